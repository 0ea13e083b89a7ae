/*
 * Parses INI text into a preamble and an ordered list of sections. Each section holds lines that
 * are either key=value pairs or raw comment and blank lines, and Text writes the structure back in
 * the same order. Lookups take the first section and the first key that match by SameText, while
 * the erase calls remove every match. Load and Save wrap Parse and Text with the cp1251 conversion
 * and the file access of Env.
 */
#include "core/ini.h"

#include <algorithm>

#include "core/cp1251.h"
#include "core/env.h"
#include "core/text.h"

namespace px {

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  // target points into sections_, which push_back may reallocate; it is taken again after each
  // push_back, so it never dangles.
  std::vector<Line>* target = &ini.preamble_;
  size_t pos = 0;
  // The <= lets the last line be read even when the text has no final newline.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view raw = text.substr(pos, eol - pos);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    pos = eol + 1;
    // A trailing newline leaves an empty remainder that is not a line: "a=1\n" gives one line, and
    // empty text gives none.
    if (eol == text.size() && raw.empty()) break;

    std::string_view t = TrimView(raw);
    // "[ Main ]" opens section "Main"; the brackets must be the first and last non-blank
    // characters.
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      ini.sections_.push_back(Section{Trim(t.substr(1, t.size() - 2)), {}});
      target = &ini.sections_.back().lines;
      continue;
    }
    size_t eq = t.find('=');
    // Lines starting with ";" or "#", and lines starting with "=", get no key.
    if (!t.empty() && t.front() != ';' && t.front() != '#' && eq != std::string_view::npos && eq > 0) {
      std::string key = Trim(t.substr(0, eq));
      if (!key.empty()) {
        target->push_back(Line{key, Trim(t.substr(eq + 1))});
        continue;
      }
    }
    // Any other line is kept untrimmed with no key, so Text writes it back byte for byte. Keyed
    // lines are trimmed, so "a = b " comes back as "a=b".
    target->push_back(Line{"", std::string(raw)});
  }
  return ini;
}

IniFile IniFile::Load(Env& env, const std::string& path) {
  if (!env.Exists(path)) return IniFile();
  // The file is read as cp1251, at most kIniReadLimit bytes, and parsed as UTF-8.
  return Parse(Cp1251ToUtf8(env.ReadFile(path, kIniReadLimit)));
}

// Rebuilds the whole text: the preamble first, then each section header and its lines, with every
// line ended by CR LF.
std::string IniFile::Text() const {
  std::string out;
  auto emit = [&](const std::vector<Line>& lines) {
    for (const auto& l : lines) {
      if (l.key.empty())
        out += l.value;
      else
        out += l.key + "=" + l.value;
      out += "\r\n";
    }
  };
  emit(preamble_);
  for (const auto& s : sections_) {
    out += "[" + s.name + "]\r\n";
    emit(s.lines);
  }
  return out;
}

void IniFile::Save(Env& env, const std::string& path) const { WriteFileAtomic(env, path, Utf8ToCp1251(Text())); }

IniFile::Section* IniFile::FindSection(std::string_view name) {
  for (auto& s : sections_)
    if (SameText(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  for (const auto& s : sections_)
    if (SameText(s.name, name)) return &s;
  return nullptr;
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::HasKey(std::string_view section, std::string_view key) const { return Get(section, key).has_value(); }

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  for (const auto& l : s->lines)
    if (!l.key.empty() && SameText(l.key, key)) return l.value;
  return std::nullopt;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> out;
  for (const auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = FindSection(section))
    for (const auto& l : s->lines)
      if (!l.key.empty()) out.push_back(l.key);
  return out;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  auto v = Get(section, key);
  return v ? *v : std::string(fallback);
}

int32_t IniFile::ReadInt(std::string_view section, std::string_view key, int32_t fallback) const {
  auto v = Get(section, key);
  // A value that is not an int32, such as "12x" or "3000000000", gives the fallback.
  return v ? IntOr(*v, fallback) : fallback;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  // The fallback goes in as 1 or 0, so "yes" keeps the fallback and "2" reads as true.
  return ReadInt(section, key, fallback ? 1 : 0) != 0;
}

long double IniFile::ReadDecimal(std::string_view section, std::string_view key, long double fallback) const {
  auto v = Get(section, key);
  if (!v) return fallback;
  return ParseDecimal(*v).value_or(fallback);
}

// Changes the first matching key in place. A missing section is appended at the end of the file.
void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back(Section{std::string(section), {}});
    s = &sections_.back();
  }
  for (auto& l : s->lines)
    if (!l.key.empty() && SameText(l.key, key)) {
      l.value = std::string(value);
      return;
    }
  // New keys go after the last key, before trailing blank lines.
  auto at = s->lines.end();
  while (at != s->lines.begin() && (at - 1)->key.empty() && TrimView((at - 1)->value).empty()) --at;
  // Example: for the lines a=1, ";note" and a blank line, the walk stops at the comment, so the
  // new key goes after the comment and before the blank line.
  s->lines.insert(at, Line{std::string(key), std::string(value)});
}

void IniFile::WriteInt(std::string_view section, std::string_view key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteDecimal(std::string_view section, std::string_view key, long double value) {
  // Writes the locale's separator, so a comma locale stores "3,5", which ReadDecimal reads back.
  WriteString(section, key, FormatDecimal(value, LocaleDecimalSeparator()));
}

// Removes every line with that key, not only the first one that Get returns.
void IniFile::EraseKey(std::string_view section, std::string_view key) {
  if (Section* s = FindSection(section))
    s->lines.erase(std::remove_if(s->lines.begin(), s->lines.end(),
                                  [&](const Line& l) { return !l.key.empty() && SameText(l.key, key); }),
                   s->lines.end());
}

// Removes every section of that name, where FindSection returns only the first.
void IniFile::EraseSection(std::string_view section) {
  sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                 [&](const Section& s) { return SameText(s.name, section); }),
                  sections_.end());
}

}  // namespace px
