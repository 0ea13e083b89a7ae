// The rating: per stake comment, how many checked stakes, their matches and
// profit. Kept in Pentalux5_5v36.lrt as 296-byte entries in the view's order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/config.h"
#include "stakes/record_file.h"
#include "stakes/stake_store.h"

namespace px {

class DrawArchive;
class Env;
class Host;

inline constexpr size_t kRatingEntrySize = 296;
inline constexpr size_t kRatingCommentBytes = 255;
inline constexpr int kRatingColumns = 18;

struct RatingEntry {
  std::string comment;  // UTF-8; at most 255 cp1251 bytes are kept
  int32_t stakes = 0;
  int32_t matched = 0;
  std::array<int32_t, 6> histogram{};
  Currency profit = 0;

  bool operator==(const RatingEntry&) const = default;
};

// Little-endian, field by field; the comment as a length byte and cp1251.
void EncodeRatingEntry(const RatingEntry& e, char* out);  // exactly kRatingEntrySize bytes
RatingEntry DecodeRatingEntry(const char* in);
// Appends the entries of a file's bytes; a torn last entry throws after the
// whole ones were appended.
void DecodeRatingEntries(std::string_view bytes, std::vector<RatingEntry>& out);
std::string EncodeRatingEntries(const std::vector<RatingEntry>& entries);

std::string RatingsPath(const std::string& dataDir);

// The comment as the rating keys it: cut to what an entry holds, then
// FoldedText, so comments that differ only in case share one entry.
std::string RatingKey(std::string_view comment);
// The comment cut to what a rating entry can hold.
std::string RatingComment(std::string_view comment);
// Case-insensitive order of comments: Ё right after Е, ё after е; equal keys
// fall back to the bytes.
int CompareRatingComments(std::string_view a, std::string_view b);

// P(k) = C(5,k)·C(31,5−k) / C(36,5), k = 0..5.
using MatchProbabilities = std::array<long double, 6>;
const MatchProbabilities& TheoreticalMatchProbabilities();

struct RatingSort {
  int column = 3;
  bool descending = true;
};

// A strict weak ordering: the column's exact value (ratios compared by cross
// products), negated for descending order; entries without stakes last; ties
// by comment ascending.
bool RatingLess(const RatingEntry& a, const RatingEntry& b, const RatingSort& sort);

// The 18 titles of the rating view.
const std::vector<std::string>& RatingTitles();
// effMode 0 expected counts, 1 absolute deviation, 2 relative efficiency;
// any other mode leaves the efficiency cells empty.
std::string RatingCellText(const RatingEntry& e, int column, int effMode,
                           const MatchProbabilities& p = TheoreticalMatchProbabilities());
std::vector<std::string> RatingRow(const RatingEntry& e, int effMode,
                                   const MatchProbabilities& p = TheoreticalMatchProbabilities());

// The CSV export in cp1251 with CR LF: quoted titles, then one line a entry.
std::string RatingsCsvText(const std::vector<RatingEntry>& entries);

// The mark of a rating owed checked stakes: Pentalux5_5v36.lrt.pending.
std::string RatingsPendingPath(const std::string& dataDir);
// The mark is there: the rating file lacks stakes that were checked.
bool RatingsBehind(Env& env, const std::string& dataDir);

// The question before a rebuild that drops what deleted stakes left in the
// rating (RatingsRefresh), and before one from a stakes file just repaired.
inline constexpr const char* kRatingsRebuildQuestion =
    "Пересчитать рейтинг только по текущим ставкам?\r\rНакопленные ранее данные по удаленным ставкам будут "
    "потеряны.";
inline constexpr const char* kRatingsRebuildAfterRepairQuestion =
    "Рейтинг отстает от файла ставок: в нем учтены не все проверенные ставки, а файл ставок только что "
    "восстановлен после повреждения.\r\rПересчитать рейтинг по восстановленному файлу ставок? Накопленные ранее "
    "данные по удаленным ставкам будут потеряны.";

class Ratings final : public RatingsSink {
 public:
  Ratings(Env& env, Host& host, std::string dataDir);

  const std::string& Path() const { return path_; }
  const std::vector<RatingEntry>& Entries() const { return entries_; }
  size_t Count() const { return entries_.size(); }
  // The entry of a comment, ignoring case; null when there is none.
  const RatingEntry* Find(std::string_view comment) const;

  // Checked stakes only (match count 0..5); one entry per comment.
  void AddStake(const StakeRecord& r) override;
  // Marks the rating as owed stakes (RatingsPendingPath) until it is saved,
  // so stakes checked but never saved into the rating are not lost when the
  // save fails or the process ends first.
  void BeforeChecking() override;

  // Reads the file as it is (missing: no entries); of a torn file the whole
  // entries, and Damage() names the torn end. On failure the entries read so
  // far are kept.
  Status Read();
  // Start-up of a writer: Read and Sort when the file exists. The sort's
  // save repairs a torn file (see Save) and the warning says so.
  Status Load();
  // Rewrites the file through a temporary file, then refreshes the view. A
  // file read torn is first copied whole to Pentalux5_5v36.lrt.<yyyy-mm-dd-
  // hh-nn-ss>.bak; when that copy fails, so does the save.
  Status Save();
  // The torn end of the file as read, for "Файл рейтинга поврежден: %s";
  // empty once the file is whole or its copy is made.
  const std::string& Damage() const { return damage_; }
  // Start-up, with the stakes file open: when an earlier check's rating was
  // never saved, rebuilds the rating from the checked stakes and saves it.
  // A stakes file the store has just repaired is no source: the rating then
  // stays behind, its mark with it, and the warning says so, unless
  // rebuildAfterRepair (the person agreed to
  // kRatingsRebuildAfterRepairQuestion).
  Status Recover(StakeStore& store, bool rebuildAfterRepair = false);
  // An earlier check's stakes never reached the saved rating (the mark).
  bool Owed() const;
  // Stakes checked by another process, or before a failed save of an
  // earlier one, are missing from this rating (the mark is not its own).
  bool Behind() const;
  // Sorts by SortOrder() and saves.
  Status Sort();

  // A scenario run checks stakes many times in a row. Between BeginRun and
  // EndRun a save only keeps the rating in memory; SyncRun (once per pass)
  // writes it through the temporary file and the rename without waiting for
  // the disk, and EndRun waits once. The pending mark stays until then, so a
  // crash in between costs nothing the next start does not rebuild from the
  // stakes file.
  void BeginRun();
  // On failure the mark stays.
  Status SyncRun();
  Status EndRun();
  void Clear();
  void RefreshView();

  RatingSort SortOrder() const { return sort_; }
  void SetSortOrder(RatingSort sort) { sort_ = sort; }

  // A checking pass that feeds the rating; the rating is sorted and saved
  // whenever a stake reached it, also when the pass failed part-way.
  Status CheckStakes(StakeStore& store, const DrawArchive& archive, const TConfigData& config,
                     int* checked = nullptr);
  // Rebuilds from the checked stakes, sorts and saves; unchanged on failure.
  // RatingsRefresh asks kRatingsRebuildQuestion first when entries exist.
  Status Rebuild(StakeStore& store);

  // RatingsExport. Throws Error.
  void ExportCsvTo(const std::string& path) const;

  // Row texts of the virtual view; a row out of range is "# bad data #".
  std::vector<std::string> Row(size_t index, int effMode) const;
  // "Рейтинг: %d" for the rating panel of the status bar.
  std::string CountText() const;

  // Called after every change the view has to show.
  std::function<void()> onViewChanged;
  // Stakes added since the last successful save.
  int64_t Unsaved() const { return unsaved_; }

 private:
  void Reindex();
  Status Write();

  Env& env_;
  Host& host_;
  std::string dataDir_;
  std::string path_;
  std::vector<RatingEntry> entries_;
  std::unordered_map<std::string, size_t> index_;
  RatingSort sort_;
  int64_t unsaved_ = 0;
  bool marked_ = false;  // this rating made the pending mark
  bool inRun_ = false;   // saves wait for SyncRun
  bool dirty_ = false;   // changed in a run and not written yet
  bool lazySaved_ = false;
  std::string damage_;
  std::string tornBytes_;  // the file as read while damage_ is set
  std::string backup_;     // the copy the last repairing save made
};

}  // namespace px
