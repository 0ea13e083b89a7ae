// Requests per second of a catalogue server with 20 clients at once: each
// client publishes a system of its own, then asks for the list three times
// for every change of its system. Each round counts the answers of a few
// seconds; the median of the rounds is printed.
//
//   bench_catalogue_server SERVER_PROGRAM [SECONDS_PER_ROUND] [ROUNDS]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/client.h"
#include "catalogue/store.h"
#include "core/errors.h"

// The environment block handed to posix_spawn, so the server starts with this process's
// environment.
extern char** environ;

namespace {

// Builds `lines` copies of the same five-number line, each ended by CRLF; 50 gives the 50 lines
// that match combinationCount below.
std::string Wheel(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "01 02 03 04 05\r\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "bench_catalogue_server SERVER_PROGRAM [SECONDS_PER_ROUND] [ROUNDS]\n";
    return 2;
  }
  // atof and atoi give 0 for text that is not a number.
  const double seconds = argc > 2 ? std::atof(argv[2]) : 3;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  const int clients = 20;
  const auto dir = std::filesystem::temp_directory_path() / ("bench_catalogue_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string db = (dir / "c.db").string(), out = (dir / "out").string();

  {
    // Twenty clients on one address would meet the limits meant for strangers.
    px::CatalogueStore store(db);
    // The block ends the store before the server is spawned on the same database file, with the
    // limits already written.
    px::CatalogueLimits open;
    open.changesPerAccountHour = open.changesPerAddressMinute = open.changesPerAddressHour = 1000000000;
    open.registrationsPerAddressDay = open.systemsPerAccount = 1000000000;
    store.SetLimits(open);
  }
  // Port 0 lets the system choose a free port; the server's address is then read from its standard
  // output.
  std::vector<std::string> args = {argv[1], "--db", db, "--listen", "127.0.0.1:0"};
  std::vector<char*> argvChild;
  for (auto& a : args) argvChild.push_back(a.data());
  argvChild.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's descriptor 1 goes to the file `out`, truncated, which the polling loop below
  // reads.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[1], &actions, nullptr, argvChild.data(), environ) != 0) return 1;
  int port = 0;
  for (int i = 0; i < 500 && port == 0; ++i) {
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (auto at = text.find("://127.0.0.1:"); at != std::string::npos && text.find('\n', at) != std::string::npos)
      port = std::atoi(text.c_str() + at + 13);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (port == 0) return 1;
  const std::string url = "http://127.0.0.1:" + std::to_string(port);

  std::vector<double> rates;
  std::atomic<long> failures{0};
  // Setup runs one client at a time. Each registers its own identity and saves one 50-line system,
  // and the returned id goes back into d.id so later saves change that same system.
  std::vector<px::tSystemData> mine(clients);
  std::vector<px::OnlineIdentity> users(clients);
  for (int c = 0; c < clients; ++c) {
    auto& d = mine[c];
    d.numberCount = 6;
    d.title = "система " + std::to_string(c);
    d.author = "клиент";
    d.ownerMail = "c" + std::to_string(c) + "@x.ru";
    d.combinations = Wheel(50);
    d.combinationCount = 50;
    px::HttpCatalogue catalogue(url);
    users[c] = px::RegisterOnlineIdentity(catalogue, {"клиент", d.ownerMail, ""});
    d.id = catalogue.SaveSystem(d, users[c]);
  }
  for (int r = 0; r < rounds; ++r) {
    std::atomic<long> done{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        px::HttpCatalogue catalogue(url);
        const px::OnlineIdentity& me = users[c];
        // Requests i = 0, 1 and 2 fetch the list and i = 3 saves, giving three fetches per change.
        for (long i = 0; !stop; ++i) {
          try {
            if (i % 4 == 3)
              catalogue.SaveSystem(mine[c], me);
            else
              catalogue.FetchList(me);
            ++done;
          } catch (const px::Error&) {
            ++failures;
          }
        }
      });
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // The count is taken before stop is set, so requests finishing while threads are joined are
    // left out. The elapsed time is the measured span, not the nominal seconds.
    const long counted = done.load();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop = true;
    for (auto& t : threads) t.join();
    rates.push_back(double(counted) / elapsed);
    std::printf("round %d: %.0f requests/s\n", r + 1, rates.back());
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  // Run after the server has exited: one stored system per client is expected.
  const size_t stored = px::CatalogueStore(db).List().size();
  std::filesystem::remove_all(dir);
  std::sort(rates.begin(), rates.end());
  std::printf("median: %.0f requests/s over %d rounds, %ld failed requests, %zu of %d systems stored\n",
              rates[rates.size() / 2], rounds, failures.load(), stored, clients);
  // Exits 0 only with no failed requests and all 20 systems stored.
  return failures == 0 && stored == size_t(clients) ? 0 : 1;
}
