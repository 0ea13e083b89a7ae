// The catalogue's own store: one SQLite file with its systems (an index by
// number count), its accounts, the first answers of changes, and what the
// limits count. The store numbers systems and accounts; every change runs
// in one transaction, so a failure in the middle leaves the file as it was.
// The file carries its schema version and is brought up to date when opened.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stakes/systems.h"

struct sqlite3;

namespace px {

inline constexpr int kCatalogueSchemaVersion = 1;

// What the catalogue keeps of an account; the e-mail is never read back out.
struct CatalogueAccount {
  int32_t id = 0;
  std::string name;
  std::string digest;  // of the key
  int64_t created = 0;
};

// How much a stranger may do; kept in the store, so an administrator changes
// them without a restart and a restart keeps what was counted.
struct CatalogueLimits {
  int32_t changesPerAccountHour = 30;
  int32_t changesPerAddressMinute = 10;
  int32_t changesPerAddressHour = 60;
  int32_t registrationsPerAddressDay = 5;
  int32_t systemsPerAccount = 100;
};

class CatalogueStore {
 public:
  // Opens the file, creating it, or bringing an older one up to date. Throws Error.
  explicit CatalogueStore(const std::string& path);
  ~CatalogueStore();
  CatalogueStore(const CatalogueStore&) = delete;
  CatalogueStore& operator=(const CatalogueStore&) = delete;

  // Every system without its text, by number count and then by id.
  std::vector<tSystemInfo> List();
  std::optional<tSystemData> Find(int32_t id);
  // The text of a system; nullopt for none. The download counts once a day
  // for each `who` (an account or an address).
  std::optional<std::string> TakeText(int32_t id, int64_t now, const std::string& who = {});
  // A new system (id 0) gets the next id; an existing one is replaced but
  // keeps its download count. Returns the id; throws Error.
  int32_t Save(const tSystemData& data);
  // False when there was no such system.
  bool Remove(int32_t id);

  // A new account with the digest of its key. With `claimByMail` the
  // systems nobody owns whose recorded owner had this e-mail become its.
  // Returns the id; throws Error.
  int32_t AddAccount(const std::string& name, const std::string& mail, const std::string& digest, int64_t now,
                     bool claimByMail);
  std::optional<CatalogueAccount> FindAccount(int32_t id);
  // An administrator's decision: the system becomes the account's. False
  // when there is no such system; throws Error for no such account.
  bool Assign(int32_t system, int32_t account);
  int32_t CountOwned(int32_t account);
  // The secret the key digests are made under; made with the file.
  const std::string& Secret() const { return secret_; }

  // The first answer to the account's request id, if it was given.
  std::optional<std::string> Answered(int32_t account, const std::string& request);
  // Runs `change` once per (account, request id) in one transaction with
  // keeping its answer; a request id met again gives the first answer and
  // runs nothing. A throw from `change` keeps nothing.
  std::string Once(int32_t account, const std::string& request, int64_t now, const std::function<std::string()>& change);

  // One window of a limit: at most `limit` events of the kind and who
  // within the last `seconds`.
  struct Window {
    int64_t seconds;
    int32_t limit;
  };
  // Counts the event unless a window is full; returns the index of the
  // full window, or -1 when counted.
  int Admit(std::string_view kind, std::string_view who, int64_t now, const std::vector<Window>& windows);
  CatalogueLimits Limits();
  void SetLimits(const CatalogueLimits& limits);

  // Called with the name of each statement a change runs, before it runs; a
  // throw from here fails that statement. A test's way to break a change
  // in the middle.
  void SetStatementHook(std::function<void(std::string_view)> hook) { hook_ = std::move(hook); }

 private:
  class Statement;
  void Exec(std::string_view name, const char* sql);
  void Migrate();
  template <class F>
  auto InTransaction(F&& change);

  sqlite3* db_ = nullptr;
  std::string path_;
  std::string secret_;
  int depth_ = 0;
  std::function<void(std::string_view)> hook_;
};

}  // namespace px
