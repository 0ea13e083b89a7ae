// Whether a newer version of the program exists: the catalogue server
// announces the newest one (pentalux-catalogue --latest-version X.Y.Z
// [--notes FILE]) and the program compares it with its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace px {

class Env;

inline constexpr char kVersionPath[] = "/scripts/version.php";
// An answer or a notes file longer than this is not read.
inline constexpr size_t kMaxVersionAnswer = size_t{64} << 10;

struct VersionAnnouncement {
  std::string version;  // "X.Y.Z"
  std::string notes;    // UTF-8, what the version brings; may be empty
  bool operator==(const VersionAnnouncement&) const = default;
};

// Negative, zero or positive as a is older than, the same as or newer than
// b; versions are one to four dot-separated numbers. Nullopt when either is
// not a version.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

// The answer's text: "Версия: X.Y.Z", a blank line, the notes. The reader
// throws Error for anything else (too long, no version, text that is not
// UTF-8).
std::string FormatVersionAnswer(const VersionAnnouncement& announcement);
VersionAnnouncement ParseVersionAnswer(std::string_view body);

// What a server announces: the version and the notes file (UTF-8, at most
// kMaxVersionAnswer with the version line; "" for none). Throws Error.
VersionAnnouncement ReadVersionNotes(Env& env, const std::string& version, const std::string& notesPath);

// Key UpdateServer of section GLOBAL of the configuration; empty: none, and
// the program neither checks nor offers to.
std::string LoadUpdateAddress(Env& env, const std::string& configPath);

struct UpdateCheck {
  enum State { Newer, Same, Failed } state = Failed;
  VersionAnnouncement latest;
  std::string error;  // why the check failed
};

// Asks `address` (http://host:port) for the newest version; a server silent
// for timeoutMs fails the check, and so does `cancel` turning true (within
// about a second). Never throws.
UpdateCheck CheckForUpdate(const std::string& address, std::string_view current, long timeoutMs,
                           const std::atomic<bool>* cancel = nullptr);

// What the user is told: whether a newer version exists and what it
// brings, and how this installation is updated (the package manager for an
// installed package, a new build for a checkout).
std::string UpdateMessage(const UpdateCheck& check, std::string_view current, bool installedPackage);

}  // namespace px
