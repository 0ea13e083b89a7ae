/*
 * Holds the rows of the systems tab and runs its commands against the SystemCatalogue, the local
 * SystemStore and the file system. Refresh fetches the list and marks each row whose file exists.
 * It can also renew files whose time differs from the system's creation time. Download, Add,
 * Change and Delete ask the catalogue first and touch rows_ or local files only after it answers.
 * Refresh, Add and Change re-sort with the remembered column and direction. Exceptions from the
 * catalogue are caught and returned as Status.
 */
#include "catalogue/catalogue_list.h"

#include <algorithm>

#include "core/env.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/text.h"

namespace px {
namespace {

// The columns whose cells are counts or times compare as such.
enum class Key { Text, Number, Time, Status };
// Indexed by column number in the order of CatalogueColumnTitles; every non-Text column, Status
// included, compares through NumberOf.
constexpr Key kColumnKeys[kCatalogueColumns] = {Key::Text,   Key::Text,   Key::Number, Key::Number,
                                                Key::Number, Key::Time,   Key::Status, Key::Number,
                                                Key::Time,   Key::Text,   Key::Text};

// Status (column 6) gives 1 for a downloaded row, so an ascending sort puts rows without a file
// first.
int64_t NumberOf(const CatalogueRow& row, int column) {
  const tSystemInfo& i = row.info;
  switch (column) {
    case 2: return i.numberCount;
    case 3: return i.blockLength;
    case 4: return i.combinationCount;
    case 5: return i.created;
    case 6: return row.downloaded ? 1 : 0;
    case 7: return i.downloads;
    case 8: return i.lastDownload;
    default: return 0;
  }
}

// Column 0 and any number not listed fall to the title.
const std::string& TextOf(const CatalogueRow& row, int column) {
  const tSystemInfo& i = row.info;
  switch (column) {
    case 1: return i.author;
    case 9: return i.description;
    case 10: return i.url;
    default: return i.title;
  }
}

}  // namespace

SystemOwner OwnerOf(const tSystemInfo& info) {
  // Any ownership value above 2 is read as Nobody, so an unknown value never makes a row own.
  return info.ownership <= 2 ? SystemOwner(info.ownership) : SystemOwner::Nobody;
}

tSystemInfo PlaceholderSystem() {
  tSystemInfo info;
  // An id of -1 keeps the placeholder out of Download, FetchText, Change and Delete, which skip
  // ids of 0 and below.
  info.id = -1;
  info.title = kPlaceholderTitle;
  return info;
}

const std::vector<std::string>& CatalogueColumnTitles() {
  static const std::vector<std::string> titles = {"Название", "Автор",     "Числа",    "Блок",
                                                  "Комбинаций", "Дата создания", "Статус",  "Загрузок",
                                                  "Последняя", "Комментарии", "Ссылка"};
  return titles;
}

std::vector<std::string> CatalogueRowTexts(const CatalogueRow& row) {
  const tSystemInfo& i = row.info;
  // For the placeholder the count cells stay blank rather than showing 0; "%.2d" pads the count of
  // numbers to two digits, 5 becoming "05".
  const bool real = i.id > 0;
  return {i.title,
          i.author,
          real ? Fmt("%.2d", i.numberCount) : "",
          real ? std::to_string(i.blockLength) : "",
          real ? std::to_string(i.combinationCount) : "",
          LocalTimeText(i.created),
          row.downloaded ? "Загружена" : "",
          real ? std::to_string(i.downloads) : "",
          LocalTimeText(i.lastDownload),
          i.description,
          i.url};
}

CatalogueList::CatalogueList(SystemCatalogue& catalogue, SystemStore& store, Env& env, Host& host,
                             OnlineIdentity user)
    : catalogue_(catalogue), store_(store), env_(env), host_(host), user_(std::move(user)) {}

void CatalogueList::Sort(int column, bool ascending) {
  // An out-of-range column leaves both the order and the remembered column and direction
  // unchanged.
  if (column < 0 || column >= kCatalogueColumns) return;
  sortColumn_ = column;
  ascending_ = ascending;
  // Stable, with the title after the column: equal keys keep a fixed order.
  auto less = [column](const CatalogueRow& a, const CatalogueRow& b) {
    if (kColumnKeys[column] == Key::Text) {
      const int c = CompareText(TextOf(a, column), TextOf(b, column));
      if (c != 0) return c < 0;
    } else {
      const int64_t x = NumberOf(a, column), y = NumberOf(b, column);
      if (x != y) return x < y;
    }
    return CompareText(a.info.title, b.info.title) < 0;
  };
  std::stable_sort(rows_.begin(), rows_.end(), [&](const CatalogueRow& a, const CatalogueRow& b) {
    // Descending swaps the arguments instead of negating the result, so the comparison stays a
    // strict ordering and rows with equal keys and titles keep their relative order.
    return ascending ? less(a, b) : less(b, a);
  });
}

int CatalogueList::IndexOf(int32_t id) const {
  // Rows may share an id (Download expects one system listed twice); only the first is found.
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].info.id == id) return int(i);
  return -1;
}

bool CatalogueList::IsOutdated(const tSystemInfo& info) {
  // No creation time: nothing to compare, so the file is never outdated.
  if (info.created == 0) return false;
  const std::string path = store_.FilePath(info);
  int64_t ns = env_.OpenFile(path, FileMode::Update)->ModifiedNs();
  // Rounds nanoseconds toward minus infinity: 1500000000 ns gives 1 s, -1 ns gives -1 s. Any
  // difference from the creation time, in either direction, counts as outdated.
  int64_t seconds = ns >= 0 ? ns / 1000000000 : -((-ns + 999999999) / 1000000000);
  return seconds != info.created;
}

Status CatalogueList::Refresh(bool renew) {
  StatusScope progress(host_, "Загрузка списка систем...");
  Status status;
  std::optional<std::vector<tSystemInfo>> list;
  try {
    // The whole answer is read before any row changes, so a broken one leaves the list whole.
    list = catalogue_.FetchList(user_);
  } catch (const std::exception& e) {
    // Returns before rows_ is touched, so a failed fetch keeps the old rows.
    return Status::Failed(Fmt("Ошибка загрузки списка систем!\r\r%s", e.what()));
  }
  std::vector<CatalogueRow> rows;
  if (!list) {
    // A catalogue that gave no list is shown as the single placeholder row.
    rows.push_back({PlaceholderSystem(), false});
  } else {
    for (tSystemInfo& info : *list) {
      CatalogueRow row{std::move(info), false};
      try {
        // The existence check and the renewal share one try, so a failing system is reported and
        // its row is still listed. A failed renewal leaves the row marked downloaded.
        row.downloaded = env_.Exists(store_.FilePath(row.info));
        if (renew && row.downloaded && IsOutdated(row.info)) FetchAndWrite(row.info);
      } catch (const std::exception& e) {
        status.TellError(Fmt("Ошибка загрузки системы #%d!\r\r%s", row.info.id, e.what()));
      }
      rows.push_back(std::move(row));
    }
  }
  // The rows are replaced whole, then ordered by the remembered column.
  rows_ = std::move(rows);
  Sort(sortColumn_, ascending_);
  return status;
}

void CatalogueList::FetchAndWrite(const tSystemInfo& info) {
  std::string text;
  {
    StatusScope status(host_, Fmt("Загрузка \"%s\"...", info.title.c_str()));
    // The progress text covers only the fetch; the checks below run after it is gone.
    text = catalogue_.FetchSystemText(info.id, user_);
  }
  const auto lines = SplitSystemLines(text);
  // An empty answer fails even when the expected count is 0. Otherwise the line count must equal
  // combinationCount exactly, e.g. 120 lines for 120 combinations.
  if (text.empty() || int64_t(lines.size()) != info.combinationCount)
    throw Error(Fmt("Количество скачанных комбинаций ( %zu ) отличается от ожидаемого значения ( %d )", lines.size(),
                    info.combinationCount));
  // Every line must be one the system game can play before it reaches the store.
  ParseSystemText(text, info.numberCount, info.title);
  tSystemData data;
  // The row's info fills the base part of tSystemData, then the fetched text is attached as its
  // combinations.
  static_cast<tSystemInfo&>(data) = info;
  data.combinations = text;
  store_.SaveLocalFile(data);
}

Status CatalogueList::Download(const std::vector<int32_t>& ids, std::vector<int32_t>* downloaded) {
  Status status;
  std::vector<int32_t>& written = *downloaded;
  written.clear();
  // Walks rows_, not ids, so systems are written in list order, and an id with no row is silently
  // skipped.
  for (size_t i = 0; i < rows_.size(); ++i) {
    const tSystemInfo info = rows_[i].info;
    if (info.id <= 0 || std::find(ids.begin(), ids.end(), info.id) == ids.end()) continue;
    // A system listed twice is fetched and written once.
    if (std::find(written.begin(), written.end(), info.id) != written.end()) continue;
    try {
      FetchAndWrite(info);
    } catch (const std::exception& e) {
      status.TellError(Fmt("Ошибка загрузки системы #%d!\r\r%s", info.id, e.what()));
      continue;
    }
    written.push_back(info.id);
    const std::string path = store_.FilePath(info);
    // After each write, rows with the same count of numbers and the same file path become
    // downloaded. Any other downloaded row with that count has its file deleted, so at most one
    // downloaded file per count is left.
    for (CatalogueRow& other : rows_) {
      if (other.info.numberCount != info.numberCount || other.info.id <= 0) continue;
      if (store_.FilePath(other.info) == path) {
        other.downloaded = true;  // this system, perhaps listed twice
      } else if (other.downloaded) {
        const Status removed = store_.DeleteLocalFile(other.info);
        // A failed delete is reported and its row stays marked downloaded.
        if (removed.ok())
          other.downloaded = false;
        else
          status.TellError(removed.ErrorText());
      }
    }
  }
  return status;
}

Status CatalogueList::FetchText(const tSystemInfo& info, std::string* text) {
  // Cleared first, so the text is empty on failure and for the placeholder; an id of 0 or below is
  // not an error.
  text->clear();
  if (info.id <= 0) return {};
  try {
    StatusScope progress(host_, Fmt("Загрузка \"%s\"...", info.title.c_str()));
    *text = catalogue_.FetchSystemText(info.id, user_);
    return {};
  } catch (const std::exception& e) {
    return Status::Failed(Fmt("Ошибка загрузки системы #%d!\r\r%s", info.id, e.what()));
  }
}

Status CatalogueList::Save(const tSystemData& data, bool remove, int32_t* answer) {
  try {
    StatusScope progress(host_, Fmt(remove ? "Удаление \"%s\"..." : "Сохранение \"%s\"...", data.title.c_str()));
    *answer = remove ? catalogue_.DeleteSystem(data, user_) : catalogue_.SaveSystem(data, user_);
    return {};
  } catch (const std::exception& e) {
    return Status::Failed(Fmt("Ошибка сохранения системы #%d!\r\r%s", data.id, e.what()));
  }
}

Status CatalogueList::Add(tSystemData data, int32_t* newId) {
  *newId = 0;
  // Id 0 asks the catalogue for a new system, and the combination count is recounted from the text
  // rather than taken from the caller.
  data.id = 0;
  data.combinationCount = int32_t(SplitSystemLines(data.combinations).size());
  int32_t id = 0;
  Status saved = Save(data, false, &id);
  if (!saved.ok()) return saved;
  // SaveSystem answers -1 when no id came back; that and 0 are failures, and no row is added.
  if (id <= 0) return Status::Failed("Ошибка добавления системы!\r\rКаталог не сообщил номер новой системы");
  data.id = id;
  // The row is marked own locally without a refresh, and its combinations are dropped because rows
  // keep only info.
  data.ownership = uint8_t(SystemOwner::Own);
  data.combinations.clear();
  // A lone placeholder gives way to the first real row.
  if (rows_.size() == 1 && rows_.front().info.id <= 0) rows_.clear();
  rows_.push_back({static_cast<const tSystemInfo&>(data), false});
  Sort(sortColumn_, ascending_);
  *newId = id;
  return {};
}

Status CatalogueList::Change(const tSystemData& data, bool* done) {
  *done = false;
  // An unknown id or one of 0 and below returns success with *done left false.
  const int index = data.id > 0 ? IndexOf(data.id) : -1;
  if (index < 0) return {};
  // Ownership comes from the listed row, not from the data passed in.
  if (Owner(rows_[size_t(index)]) != SystemOwner::Own)
    return Status::Failed("Ошибка изменения системы!\r\rВы можете изменять только свои системы!");
  tSystemData changed = data;
  changed.combinationCount = int32_t(SplitSystemLines(changed.combinations).size());
  // A change keeps the owner, whatever the dialog carried back.
  changed.ownership = rows_[size_t(index)].info.ownership;
  changed.ownerAccount = rows_[size_t(index)].info.ownerAccount;
  int32_t answer = 0;
  Status saved = Save(changed, false, &answer);
  if (!saved.ok()) return saved;
  changed.combinations.clear();
  // Every row with the id takes the new info, covering a system listed twice; the catalogue's
  // answer is not checked.
  for (CatalogueRow& row : rows_)
    if (row.info.id == data.id) row.info = changed;
  Sort(sortColumn_, ascending_);
  *done = true;
  return {};
}

Status CatalogueList::CanDelete(int32_t id) const {
  // An id with no row passes here; Delete returns early for it before asking.
  const int index = id > 0 ? IndexOf(id) : -1;
  if (index >= 0 && OwnerOf(rows_[size_t(index)].info) != SystemOwner::Own)
    return Status::Failed("Вы можете удалять только свои системы!");
  return {};
}

std::string CatalogueList::DeleteQuestion(int32_t id) const {
  const int index = IndexOf(id);
  // An id with no row gives a question with an empty title.
  const std::string title = index >= 0 ? rows_[size_t(index)].info.title : std::string();
  return Fmt("Вы действительно хотите удалить систему \"%s\"?", title.c_str());
}

Status CatalogueList::Delete(int32_t id, bool* deleted) {
  *deleted = false;
  const int index = id > 0 ? IndexOf(id) : -1;
  if (index < 0) return {};
  Status allowed = CanDelete(id);
  if (!allowed.ok()) return allowed;
  const tSystemInfo info = rows_[size_t(index)].info;
  tSystemData data;
  static_cast<tSystemInfo&>(data) = info;
  int32_t answer = 0;
  Status saved = Save(data, true, &answer);
  if (!saved.ok()) return saved;
  // Any nonzero answer is a failure, and the rows stay as they were.
  if (answer != 0) return Status::Failed(Fmt("Ошибка удаления системы!\r\rКаталог ответил %d", answer));
  std::erase_if(rows_, [&](const CatalogueRow& r) { return r.info.id == id; });
  *deleted = true;
  // The catalogue's system is gone whatever happens to the file.
  Status status;
  const Status removed = store_.DeleteLocalFile(info);
  // A failed file delete is only reported; *deleted stays true because the rows are already gone.
  if (!removed.ok()) status.TellError(removed.ErrorText());
  return status;
}

}  // namespace px
