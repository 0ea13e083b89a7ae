// The operator's two jobs on a catalogue file, safe while a server uses it:
// a check and a copy.
#pragma once

#include <string>
#include <vector>

namespace px {

// SQLite's integrity check and the store's own rules (number counts, lines
// against the stated count, text ceilings), without changing a row. The
// problems found, one text each; empty when the file is sound. Throws Error
// when the file cannot be opened.
std::vector<std::string> CheckCatalogueFile(const std::string& path);

// An online copy through SQLite's backup API into a temporary file beside
// `target`, checked, then renamed over it: `target` is either the old copy
// or a whole new one. Throws Error.
void BackupCatalogueFile(const std::string& path, const std::string& target);

}  // namespace px
