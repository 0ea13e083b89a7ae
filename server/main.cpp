// pentalux-catalogue --db FILE [--listen ADDR:PORT] [--tls-cert FILE --tls-key FILE] [--per-address N]
// pentalux-catalogue --db FILE --check
// pentalux-catalogue --db FILE --backup FILE
// pentalux-catalogue --db FILE --assign SYSTEM ACCOUNT
// Serving, --latest-version X.Y.Z [--notes FILE] announces the newest version of the program.
#include <csignal>
#include <optional>
#include <iostream>
#include <string>

#include "catalogue/store.h"
#include "catalogue/updates.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/text.h"
#include "server/catalogue_server.h"
#include "server/store_tools.h"

namespace {

// Set only while Listen runs, for the signal handler.
px::CatalogueServer* running = nullptr;

void OnSignal(int) {
  // Stop only stores a flag and writes to an eventfd before stopping the listener.
  if (running) running->Stop();
}

int Usage() {
  std::cerr << "Использование: pentalux-catalogue --db ФАЙЛ [--listen АДРЕС:ПОРТ] [--tls-cert ФАЙЛ --tls-key ФАЙЛ]"
               " [--per-address N]\n"
               "                  [--latest-version X.Y.Z [--notes ФАЙЛ]]\n"
               "               pentalux-catalogue --db ФАЙЛ --check\n"
               "               pentalux-catalogue --db ФАЙЛ --backup ФАЙЛ\n"
               "               pentalux-catalogue --db ФАЙЛ --assign СИСТЕМА ПОЛЬЗОВАТЕЛЬ\n";
  // Exit status 2 for any bad command line.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string db, listen = "127.0.0.1:8080", cert, key, backup, perAddress, latest, notes;
  bool check = false;
  std::optional<int32_t> system, account;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string* value = a == "--db"            ? &db
                         : a == "--listen"      ? &listen
                         : a == "--tls-cert"    ? &cert
                         : a == "--tls-key"     ? &key
                         : a == "--backup"      ? &backup
                         : a == "--per-address" ? &perAddress
                         : a == "--latest-version" ? &latest
                         : a == "--notes"       ? &notes
                                                : nullptr;
    // An option missing its value falls through to Usage. A repeated option keeps its last value.
    if (value && i + 1 < argc)
      *value = argv[++i];
    else if (a == "--check")
      check = true;
    else if (a == "--assign" && i + 2 < argc) {
      system = px::ParseInt32(argv[++i]);
      account = px::ParseInt32(argv[++i]);
      // Both numbers must parse and be positive.
      if (!system || !account || *system <= 0 || *account <= 0) return Usage();
    } else {
      return Usage();
    }
  }
  // With --db, assigning runs before any other check, and every other option is ignored. Without
  // --db, the check below refuses the line.
  if (system && !db.empty()) {
    // A system nobody owns (from before accounts) becomes the account's.
    try {
      px::CatalogueStore store(db);
      if (!store.Assign(*system, *account)) {
        std::cerr << "Система #" << *system << " не найдена\n";
        return 1;
      }
      std::cout << "Система #" << *system << " передана пользователю #" << *account << std::endl;
      return 0;
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
  }
  std::string host;
  int port = 0;
  if (db.empty() || !px::ParseListenAddress(listen, host, port) || cert.empty() != key.empty()) return Usage();
  // A version text that CompareVersions cannot compare even with itself is refused. --notes needs
  // --latest-version.
  if ((!latest.empty() && !px::CompareVersions(latest, latest)) || (!notes.empty() && latest.empty())) return Usage();
  px::ServerLimits limits = px::CatalogueServerLimits();
  if (!perAddress.empty()) {
    auto n = px::ParseInt32(perAddress);
    // Must stay below the thread count; 0 turns the cap off.
    if (!n || *n < 0 || *n >= limits.threads) return Usage();
    limits.perAddress = *n;
  }
  try {
    // --check wins over --backup, and both win over serving. None of the three needs TLS files.
    if (check) {
      const auto problems = px::CheckCatalogueFile(db);
      for (const auto& p : problems) std::cout << p << "\n";
      std::cout << (problems.empty() ? "Каталог систем исправен" : "Каталог систем повреждён") << std::endl;
      return problems.empty() ? 0 : 1;
    }
    if (!backup.empty()) {
      px::BackupCatalogueFile(db, backup);
      std::cout << "Копия каталога систем записана в " << backup << std::endl;
      return 0;
    }
    px::CatalogueServer server(db, std::cout, limits);
    if (!cert.empty()) server.UseTls(cert, key);
    if (!latest.empty()) server.SetLatestVersion(px::ReadVersionNotes(px::Env::Real(), latest, notes));
    // Port 0 binds any free port and replaces port with the one chosen, so the printed address is
    // real.
    if (port == 0 ? (port = server.BindAnyPort(host)) <= 0 : !server.Bind(host, port)) {
      std::cerr << "Не удалось занять адрес " << listen << "\n";
      return 1;
    }
    std::cout << "Каталог систем " << db << " на " << (cert.empty() ? "http" : "https") << "://" << host << ":" << port
              << std::endl;
    // The handlers are installed only after binding, and running is cleared before the server is
    // destroyed.
    running = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    server.Listen();
    running = nullptr;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
