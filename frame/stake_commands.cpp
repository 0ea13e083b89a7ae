// The commands that change the stakes file and the rating from a page.
#include <algorithm>
#include <set>
#include <utility>

#include "frame/frame.h"
#include "scenario/evaluate.h"
#include "stakes/ratings.h"

namespace px {

namespace {
// The status text shared by every deletion of stakes.
constexpr const char* kDeletingStakes = "Удаление ставок...";
}  // namespace

void TTemplateMain::ApplyStakesLogSetting() {
  if (stakes_) stakes_->SetLogEnabled(settings_.StakesLogEnabled);
}

bool TTemplateMain::StakesAppend(const StakeRecord& stake, int drawCount) {
  // Without a stakes store this returns false and shows nothing.
  return stakes_ && Report(host_, stakes_->Append(stake, drawCount));
}

bool TTemplateMain::StakesDeleteRows(int64_t first, int64_t last) {
  if (!stakes_) return false;
  Busy busy(*this);
  StatusScope status(host_, kDeletingStakes);
  return Report(host_, stakes_->DeleteRows(first, last));
}

bool TTemplateMain::StakesDeleteWhere(MatchComparison comparison, int value) {
  if (!stakes_) return false;
  Busy busy(*this);
  StatusScope status(host_, kDeletingStakes);
  return Report(host_, stakes_->DeleteWhere(comparison, value));
}

namespace {

// What a test of testCount passes stakes on: the draw after each offset.
std::set<int32_t> TestDraws(const DrawArchive& archive, int testCount) {
  std::set<int32_t> draws;
  // The offset is capped at archive size - 1. An archive of 10 draws with testCount 20 gives
  // offsets 9..1, nine draws. Fewer than two draws leave the set empty, so no stake counts as
  // repeated.
  for (int offset = std::min(testCount, archive.Count() - 1); offset >= 1; --offset)
    draws.insert(archive.NextDrawNumber(offset));
  return draws;
}

}  // namespace

int64_t TTemplateMain::RepeatedStakes(const std::vector<std::string>& lines, int testCount) const {
  if (!stakes_ || !stakes_->IsOpen()) return 0;
  const std::set<int32_t> draws = TestDraws(archive_, testCount);
  int64_t n = 0;
  for (int64_t i = 0; i < stakes_->RecordCount(); ++i) {
    const StakeRecord r = stakes_->ReadRecord(i);
    // The condition adds 0 or 1 for each record.
    n += draws.count(r.drawNumber) && IsStakeOfLines(r, lines);
  }
  return n;
}

int64_t TTemplateMain::StakesAwaitingDraw() const {
  if (!stakes_ || !stakes_->IsOpen()) return 0;
  int64_t n = 0;
  for (int64_t i = 0; i < stakes_->RecordCount(); ++i) {
    const StakeRecord r = stakes_->ReadRecord(i);
    // A stake awaits its draw when it is unchecked, has a draw number and full numbers, and that
    // draw is not in the archive.
    n += r.checked == 0 && r.drawNumber > 0 && r.numbers.count >= kDrawSize && archive_.IndexOfDraw(r.drawNumber) < 0;
  }
  return n;
}

bool TTemplateMain::DeleteRepeatedStakes(const std::vector<std::string>& lines, int testCount) {
  if (!stakes_ || !ratings_) return false;
  Busy busy(*this);
  StatusScope status(host_, kDeletingStakes);
  const std::set<int32_t> draws = TestDraws(archive_, testCount);
  const auto repeated = [&](const StakeRecord& r) { return draws.count(r.drawNumber) && IsStakeOfLines(r, lines); };
  // The rating is rebuilt only after the deletion succeeded, and the rebuild's result is returned.
  if (!Report(host_, stakes_->DeleteStakesIf(repeated))) return false;
  return Report(host_, ratings_->Rebuild(*stakes_));
}

void TTemplateMain::StakesClear() {
  if (!stakes_) return;
  Busy busy(*this);
  StatusScope status(host_, kDeletingStakes);
  stakes_->Clear();
  // The file is reopened after clearing, and a failed reopen is shown through the host.
  Report(host_, stakes_->Reopen());
}

std::function<void()> TTemplateMain::ListenToRatings(std::function<void()> listener) {
  if (!ratings_) return {};
  // Without ratings the listener is dropped and an empty function is returned.
  return std::exchange(ratings_->onViewChanged, std::move(listener));
}

void TTemplateMain::RatingsSort(RatingSort sort) {
  if (!ratings_) return;
  Busy busy(*this);
  ratings_->SetSortOrder(sort);
  Report(host_, ratings_->Sort());
}

bool TTemplateMain::RatingsRebuild() {
  if (!ratings_ || !StakesOpen()) return false;
  // The question is asked only when the rating has entries. A "no" returns false before the busy
  // counter is taken.
  if (ratings_->Count() > 0 && !host_.AskYesNo(kRatingsRebuildQuestion)) return false;
  Busy busy(*this);
  return Report(host_, ratings_->Rebuild(*stakes_));
}

}  // namespace px
