// pentalux-catalogue --db FILE [--listen ADDR:PORT]
// pentalux-catalogue --db FILE --assign SYSTEM ACCOUNT
#include <csignal>
#include <optional>
#include <iostream>
#include <string>

#include "catalogue/store.h"
#include "core/errors.h"
#include "core/text.h"
#include "server/catalogue_server.h"

namespace {

px::CatalogueServer* running = nullptr;

void OnSignal(int) {
  if (running) running->Stop();
}

int Usage() {
  std::cerr << "Использование: pentalux-catalogue --db ФАЙЛ [--listen АДРЕС:ПОРТ]\n"
               "               pentalux-catalogue --db ФАЙЛ --assign СИСТЕМА ПОЛЬЗОВАТЕЛЬ\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string db, listen = "127.0.0.1:8080";
  std::optional<int32_t> system, account;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--db" || a == "--listen") && i + 1 < argc) {
      (a == "--db" ? db : listen) = argv[++i];
    } else if (a == "--assign" && i + 2 < argc) {
      system = px::ParseInt32(argv[++i]);
      account = px::ParseInt32(argv[++i]);
      if (!system || !account || *system <= 0 || *account <= 0) return Usage();
    } else {
      return Usage();
    }
  }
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
  if (db.empty() || !px::ParseListenAddress(listen, host, port)) return Usage();
  try {
    px::CatalogueServer server(db, std::cout);
    if (port == 0 ? (port = server.BindAnyPort(host)) <= 0 : !server.Bind(host, port)) {
      std::cerr << "Не удалось занять адрес " << listen << "\n";
      return 1;
    }
    std::cout << "Каталог систем " << db << " на http://" << host << ":" << port << std::endl;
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
