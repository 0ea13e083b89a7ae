// The rows of the systems catalogue as the tab "Системы" shows them, and the
// commands behind its buttons: refresh, download, add, change, delete. The
// window only shows the rows and passes the selection; every rule lives
// here. Failures are shown through the host and leave the rows and the
// local store as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/client.h"
#include "stakes/systems.h"

namespace px {

class Env;
class Host;

enum class SystemOwner { Nobody = 0, Other = 1, Own = 2 };
// As the catalogue told the user who asked for the list: on a server, own
// is the account of the user's key; the embedded catalogue is all the user's.
SystemOwner OwnerOf(const tSystemInfo& info);

// The row that stands alone when the catalogue gave no list.
inline constexpr char kPlaceholderTitle[] = "Список систем не доступен!";
tSystemInfo PlaceholderSystem();

struct CatalogueRow {
  tSystemInfo info;
  bool downloaded = false;
};

inline constexpr int kCatalogueColumns = 11;
// The cells of a row, column by column, in the list's order.
std::vector<std::string> CatalogueRowTexts(const CatalogueRow& row);
const std::vector<std::string>& CatalogueColumnTitles();

class CatalogueList {
 public:
  CatalogueList(SystemCatalogue& catalogue, SystemStore& store, Env& env, Host& host, OnlineIdentity user = {});

  const std::vector<CatalogueRow>& Rows() const { return rows_; }
  const OnlineIdentity& User() const { return user_; }
  // Which rows are own follows at the next refresh.
  void SetUser(OnlineIdentity user) { user_ = std::move(user); }
  // The index of the first row with the id; -1 for none.
  int IndexOf(int32_t id) const;
  SystemOwner Owner(const CatalogueRow& row) const { return OwnerOf(row.info); }
  void Clear() { rows_.clear(); }
  // Orders the rows by a column (0..10): counts and times by value, texts
  // ignoring case. The order holds until the next change of the rows; the
  // commands work in it ("in list order"). Refresh and Add keep it.
  void Sort(int column, bool ascending);
  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return ascending_; }

  // Rebuilds the rows from the catalogue and the local files, downloading
  // again every file whose time differs from its system's creation time.
  // On failure the rows stay as they were; a file that could not be renewed
  // is a notice under "Ошибка" and the list still comes.
  // Without `renew` the files are only looked at.
  Status Refresh(bool renew = true);
  // Downloads the systems of the ids given, in list order; *written is the
  // ids written. Ids of no row or of the placeholder are skipped; a failed
  // system is told and the next goes on.
  Status Download(const std::vector<int32_t>& ids, std::vector<int32_t>* written);
  // The combination text of a row for its dialog; empty on failure.
  Status FetchText(const tSystemInfo& info, std::string* text);
  // Publishes a new system (the id is ignored); its row comes at the end,
  // not downloaded. *id is the new id (0 on failure).
  Status Add(tSystemData data, int32_t* id);
  // Saves the changed system of an own row; the row takes its data.
  // *changed false for an id of no row.
  Status Change(const tSystemData& data, bool* changed);
  // Only own systems are deleted; the window asks DeleteQuestion between the
  // two. Deletes in the catalogue, then the row and the local file;
  // *deleted false for an id of no row or a failure.
  Status CanDelete(int32_t id) const;
  std::string DeleteQuestion(int32_t id) const;
  Status Delete(int32_t id, bool* deleted);

 private:
  // Steps of a download: fetch, check the lines, write the file. Throws Error.
  void FetchAndWrite(const tSystemInfo& info);
  bool IsOutdated(const tSystemInfo& info);
  Status Save(const tSystemData& data, bool remove, int32_t* answer);

  SystemCatalogue& catalogue_;
  SystemStore& store_;
  Env& env_;
  Host& host_;
  OnlineIdentity user_;
  std::vector<CatalogueRow> rows_;
  // First shown by "Числа", ascending.
  int sortColumn_ = 2;
  bool ascending_ = true;
};

}  // namespace px
