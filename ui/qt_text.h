// The engine's texts are UTF-8; these turn them into Qt's strings.
#pragma once

#include <QString>
#include <string>

namespace px::ui {

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace px::ui
