// The commands of the tab "Регуляры": rules added, deleted, staked and tested.
#include <algorithm>

#include "core/errors.h"
#include "core/text.h"
#include "frame/frame.h"

namespace px {

namespace {

// Holds the views for a stretch of offset changes; they follow once after.
class HoldViews {
 public:
  // Counts holds rather than setting a flag, so ViewsSuspended stays true until the last of
  // several nested holds has ended.
  explicit HoldViews(int& held) : held_(held) { ++held_; }
  ~HoldViews() { --held_; }
  HoldViews(const HoldViews&) = delete;
  HoldViews& operator=(const HoldViews&) = delete;

 private:
  int& held_;
};

}  // namespace

// The store is made on the first call and kept afterwards. With the tab hidden, its rules are
// released and true is returned without touching the file, so a hidden tab never counts as a
// failure. Otherwise Report shows a failed load through the host and its result is returned.
bool TTemplateMain::LoadRegulars(RecordAccess access) {
  if (!regulars_) regulars_ = std::make_unique<RegularStakes>(env_, host_, dataDir_);
  if (!settings_.TabTables) {
    regulars_->Release();
    return true;
  }
  Busy busy(*this);
  return Report(host_, regulars_->Load(access));
}

void TTemplateMain::ReleaseRegulars() {
  if (regulars_) regulars_->Release();
}

void TTemplateMain::RegularsAdd(const RegularStake& rule, const std::vector<int>& selected) {
  if (!regulars_) return;
  // With nothing selected the rule's own start is the one: it must be a combination.
  if (!rule.useLastDraw && selected.empty() && !IsValidDrawNumbers(rule.start)) {
    host_.ShowError("Введена некорректная комбинация!");
    return;
  }
  Busy busy(*this);
  {
    StatusScope status(host_, "Создание регулярных ставок...");
    if (rule.useLastDraw || selected.size() <= 1) {
      RegularStake r = rule;
      // A rule that follows the last draw keeps no start of its own. Its current combination
      // starts from the start and its stake count from zero.
      if (r.useLastDraw) r.start = Combination{};
      r.current = r.start;
      r.stakeCount = 0;
      regulars_->Add(std::move(r));
    } else {
      for (int row : selected) {
        // Rows outside the list are skipped silently. Rows {0, 4} with the comment "A" give the
        // rules "A (1)" and "A (5)".
        if (row < 0 || row >= combs_.Count()) continue;
        RegularStake r = rule;
        r.comment = Fmt("%s (%d)", rule.comment.c_str(), row + 1);
        r.start = r.current = Sorted(combs_.Working()[row]);
        r.stakeCount = 0;
        regulars_->Add(std::move(r));
      }
    }
  }
  // The save comes after the status scope closes. A failed save is shown, and the added rules stay
  // in memory.
  Report(host_, regulars_->Save());
}

void TTemplateMain::RegularsDelete(std::vector<int> rows) {
  if (!regulars_ || rows.empty()) return;
  Busy busy(*this);
  {
    StatusScope status(host_, "Удаление регулярных ставок...");
    // Sorting and removing duplicates, then deleting from the highest row, keeps the rows still to
    // delete from shifting. Rows {5, 2, 5} become {2, 5}: row 5 goes first, then row 2. Without
    // the dedup, the second 5 would delete another rule.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) regulars_->Delete(*it);
  }
  Report(host_, regulars_->Save());
}

// Only a copy is advanced; the stored rule changes only when RegularsCommit replaces it. The unset
// offset -1 is read as 0.
TTemplateMain::RegularDraft TTemplateMain::RegularsDraft(int row) {
  if (!regulars_) throw Error("Файл регулярных ставок не загружен!");
  RegularDraft draft;
  draft.advanced = regulars_->At(row);
  const int offset = std::max(offset_, 0);
  const std::optional<Combination> next = Advance(draft.advanced, archive_, offset);
  if (!next) throw Error("Введена некорректная комбинация!");
  // The draw number is raised to at least 1.
  draft.stake = MakeStake(StakeKind::Regular, std::max(archive_.NextDrawNumber(offset), 1), ToNumberSet(*next),
                          combs_.Count(), draft.advanced.comment, Config().data);
  return draft;
}

bool TTemplateMain::RegularsCommit(int row, const RegularDraft& draft, const StakeRecord& stake, int drawCount) {
  if (!regulars_ || !stakes_) return false;
  Busy busy(*this);
  // The rule is stored and saved before the stake is made. A failed save is shown but does not
  // stop the append, and a failed append returns false with the rule already replaced.
  regulars_->Replace(row, draft.advanced);
  Report(host_, regulars_->Save());
  StatusScope status(host_, "Создание ставки...");
  if (!Report(host_, stakes_->Append(stake, drawCount))) return false;
  CheckStakes();
  host_.SetStatusPanel(4, stakes_->CountText());
  return true;
}

int TTemplateMain::RegularsTest(const std::vector<int>& rows, int count, const std::function<void()>& appended) {
  if (!regulars_ || !stakes_ || rows.empty() || count <= 0) return 0;
  for (int row : rows) regulars_->At(row);  // an unknown row fails before anything changes
  Busy busy(*this);
  // The offset is restored on both the normal and the exceptional path.
  const int savedOffset = offset_;
  int made = 0;
  bool lastOk = true;
  {
    HoldViews hold(viewsHeld_);
    StatusScope status(host_, "Создание ставок по регулярным табличным ставкам...");
    try {
      // Offsets run from the oldest down, each staking the draw after it. With count 3 and two
      // rows, six stakes are made: offset 3, 2, then 1. A false lastOk also ends this outer loop.
      for (int offset = count; offset >= 1 && lastOk; --offset) {
        SetDrawsOffset(offset);
        for (int row : rows) {
          // Rules are advanced in place, so advances made before an early end are kept and saved.
          RegularStake& rule = regulars_->Mutable(row);
          const std::optional<Combination> next = Advance(rule, archive_, offset);
          if (!next) {
            // A rule that makes no combination (a damaged record) stakes nothing.
            host_.ShowError("Введена некорректная комбинация!");
            lastOk = false;
            break;
          }
          const StakeRecord stake = MakeStake(StakeKind::Regular, std::max(archive_.NextDrawNumber(offset), 1),
                                              ToNumberSet(*next), combs_.Count(), rule.comment, Config().data);
          host_.SetStatusText("Создание ставок по регулярным табличным ставкам...");
          lastOk = Report(host_, stakes_->Append(stake, 1));
          if (!lastOk) break;
          ++made;
          if (appended) appended();
        }
      }
    } catch (...) {
      // The offset and the advanced rules are put right before the exception goes on to the
      // caller.
      SetDrawsOffset(savedOffset);
      Report(host_, regulars_->Save());
      throw;
    }
    SetDrawsOffset(savedOffset);
    Report(host_, regulars_->Save());
    // Stakes are checked only when every append succeeded.
    if (lastOk) CheckStakes();
    host_.SetStatusPanel(4, stakes_->CountText());
  }
  // Runs after the hold is released, so the views follow once for the whole test.
  RefreshViews(false);
  return made;
}

}  // namespace px
