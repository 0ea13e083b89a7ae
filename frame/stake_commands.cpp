// The commands that change the stakes file and the rating from a page.
#include <utility>

#include "frame/frame.h"
#include "stakes/ratings.h"

namespace px {

namespace {
constexpr const char* kDeletingStakes = "Удаление ставок...";
}  // namespace

void TTemplateMain::ApplyStakesLogSetting() {
  if (stakes_) stakes_->SetLogEnabled(settings_.StakesLogEnabled);
}

bool TTemplateMain::StakesAppend(const StakeRecord& stake, int drawCount) {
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

void TTemplateMain::StakesClear() {
  if (!stakes_) return;
  Busy busy(*this);
  StatusScope status(host_, kDeletingStakes);
  stakes_->Clear();
  Report(host_, stakes_->Reopen());
}

std::function<void()> TTemplateMain::ListenToRatings(std::function<void()> listener) {
  if (!ratings_) return {};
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
  if (ratings_->Count() > 0 && !host_.AskYesNo(kRatingsRebuildQuestion)) return false;
  Busy busy(*this);
  return Report(host_, ratings_->Rebuild(*stakes_));
}

}  // namespace px
