/*
 * Reads, writes and checks the version announcement that an update server answers with, and tells
 * the user what it means. A version string becomes one to four numbers, and two versions compare
 * number by number after both are padded to four with zeros. FormatVersionAnswer and
 * ParseVersionAnswer are each other's inverse, and ReadVersionNotes relies on that round trip to
 * refuse notes that would not read back. CheckForUpdate fetches the answer over HTTP and turns any
 * failure into the Failed state, which UpdateMessage then turns into text.
 */
#include "catalogue/updates.h"

#include <exception>
#include <vector>

#include "core/cp1251.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/ini.h"
#include "core/text.h"

namespace px {

namespace {

constexpr char kVersionLabel[] = "Версия: ";

// Splits on dots and keeps the numbers, e.g. "1.2.3" gives {1, 2, 3}, while "1.2.3.4.5", "1.x" or
// any empty part give nullopt.
std::optional<std::vector<int>> VersionNumbers(std::string_view text) {
  std::vector<int> numbers;
  for (const std::string& part : SplitAny(text, ".", false)) {
    // At most six digits keeps each part within 999999, so stoi below never throws or overflows.
    if (part.empty() || part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    numbers.push_back(std::stoi(part));
  }
  if (numbers.empty() || numbers.size() > 4) return std::nullopt;
  return numbers;
}

}  // namespace

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  auto x = VersionNumbers(a), y = VersionNumbers(b);
  if (!x || !y) return std::nullopt;
  // Padding makes "1.2" equal to "1.2.0"; numbers compare as numbers, so "1.2" against "1.10" is 2
  // < 10 and gives -1.
  x->resize(4, 0);
  y->resize(4, 0);
  for (size_t i = 0; i < 4; ++i)
    if ((*x)[i] != (*y)[i]) return (*x)[i] < (*y)[i] ? -1 : 1;
  return 0;
}

std::string FormatVersionAnswer(const VersionAnnouncement& announcement) {
  std::string text = kVersionLabel + announcement.version + "\n";
  if (!announcement.notes.empty()) text += "\n" + announcement.notes + "\n";
  return text;
}

VersionAnnouncement ParseVersionAnswer(std::string_view body) {
  // One error serves every kind of malformed answer.
  const Error broken("Сервер обновлений прислал непонятный ответ");
  if (body.size() > kMaxVersionAnswer || !IsWellFormedUtf8(body)) throw broken;
  // With no line break the whole body is the version line and the notes stay empty.
  const size_t end = body.find('\n');
  std::string_view first = TrimView(body.substr(0, end));
  // sizeof includes the terminating NUL, hence the minus one; the label is compared byte by byte
  // as UTF-8.
  if (first.substr(0, sizeof kVersionLabel - 1) != kVersionLabel) throw broken;
  VersionAnnouncement a;
  a.version = Trim(first.substr(sizeof kVersionLabel - 1));
  if (!VersionNumbers(a.version)) throw broken;
  // Trimming drops the blank line FormatVersionAnswer puts before the notes, so a formatted
  // announcement parses back equal.
  if (end != std::string_view::npos) a.notes = Trim(body.substr(end + 1));
  return a;
}

VersionAnnouncement ReadVersionNotes(Env& env, const std::string& version, const std::string& notesPath) {
  // The notes file is read no further than kMaxVersionAnswer and trimmed, as the parser would trim
  // them.
  VersionAnnouncement a{version, notesPath.empty() ? std::string() : Trim(env.ReadFile(notesPath, kMaxVersionAnswer))};
  if (!VersionNumbers(version)) throw Error("Версия должна быть вида X.Y.Z: " + version);
  // The answer must read back as it is meant.
  try {
    // The empty error only carries control to the catch; the round trip fails when the notes are
    // not UTF-8 or, with the version line, exceed kMaxVersionAnswer.
    if (ParseVersionAnswer(FormatVersionAnswer(a)) != a) throw Error("");
  } catch (const Error&) {
    throw Error("Файл " + notesPath + " должен быть текстом в UTF-8 не длиннее " +
                std::to_string(kMaxVersionAnswer / 1024) + " КБ");
  }
  return a;
}

std::string LoadUpdateAddress(Env& env, const std::string& configPath) {
  return Trim(IniFile::Load(env, configPath).ReadString("GLOBAL", "UpdateServer", ""));
}

UpdateCheck CheckForUpdate(const std::string& address, std::string_view current, long timeoutMs,
                           const std::atomic<bool>* cancel) {
  UpdateCheck check;
  try {
    std::string base = Trim(address);
    while (!base.empty() && base.back() == '/') base.pop_back();
    HttpClient client;
    client.SetReadTimeoutMs(timeoutMs);
    // The callback's throw aborts the request and lands in the catch below as a failed check.
    if (cancel) client.SetIdleCallback([cancel] {
        if (*cancel) throw Error("Проверка обновлений прервана");
      });
    check.latest = ParseVersionAnswer(client.Get(base + kVersionPath).body);
    const auto order = CompareVersions(current, check.latest.version);
    if (!order) throw Error("Версия программы не читается: " + std::string(current));
    // A current version newer than the announced one also counts as Same.
    check.state = *order < 0 ? UpdateCheck::Newer : UpdateCheck::Same;
  } catch (const std::exception& e) {
    check.state = UpdateCheck::Failed;
    check.error = e.what();
  }
  return check;
}

std::string UpdateMessage(const UpdateCheck& check, std::string_view current, bool installedPackage) {
  const std::string version(current);
  switch (check.state) {
    case UpdateCheck::Failed:
      return "Не удалось проверить обновления: " + check.error;
    case UpdateCheck::Same:
      return "У вас последняя версия программы (" + version + ").";
    case UpdateCheck::Newer:
      break;
  }
  std::string text = "Вышла новая версия программы: " + check.latest.version + " (у вас " + version + ").";
  // These messages use "\r" for their line breaks.
  if (!check.latest.notes.empty()) text += "\r\rЧто нового:\r" + check.latest.notes;
  text += installedPackage ? "\r\rОбновите пакет pentalux средствами системы, например: sudo apt update && sudo apt "
                             "install --only-upgrade pentalux"
                           : "\r\rПрограмма собрана из исходных текстов: получите новые (git pull) и соберите её "
                             "заново (./run.sh).";
  return text;
}

}  // namespace px
