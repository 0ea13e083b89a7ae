/*
 * Turns the working combination list into a system game and writes it out as stakes.
 * PrepareSystemGame collects the list's distinct numbers, asks the system store for a system of
 * that size, and fills a draft with its combinations, file, next draw number and comment; it
 * returns nothing when the load fails. PlaySystemGame takes that draft and appends one stake per
 * combination, either every one or only those also in the working list. A separator record may go
 * in first.
 */
#include "frame/system_game.h"

#include <algorithm>
#include <unordered_set>

#include "core/text.h"
#include "frame/frame.h"
#include "stakes/stake_store.h"
#include "stakes/systems.h"

namespace px {

namespace {

// Packs the bytes in order, each shifting the earlier ones up eight bits: {1,2,3,4,5} gives
// 0x0102030405. Keys match only when the bytes match in the same order, so both sides of the
// lookup must be sorted alike.
uint64_t Key(const Combination& c) {
  uint64_t v = 0;
  for (uint8_t x : c) v = v << 8 | x;
  return v;
}

}  // namespace

std::optional<SystemGameDraft> PrepareSystemGame(TTemplateMain& frame, bool all) {
  std::vector<int> numbers;
  {
    // The braces end the busy state and the waiting text before the system is loaded and its
    // status reported.
    TTemplateMain::Busy busy(frame);
    StatusScope status(frame.GetHost(), "Подождите пожалуйста...");
    const CombBuffer& list = frame.Combs().Working();
    numbers = DistinctInOrder(list.Data(), size_t(list.Count()));
  }
  SystemStore* store = frame.Systems();
  // Without a store, MissingSystem builds a failed load for that count of numbers, so Report still
  // shows a status and the draft is refused.
  const SystemLoad load = store ? store->LoadSystemFor(numbers) : MissingSystem(int(numbers.size()));
  Report(frame.GetHost(), load.status);
  if (!load.ok) return std::nullopt;
  SystemGameDraft draft;
  draft.all = all;
  draft.k = int(numbers.size());
  draft.combinations = load.combinations;
  draft.file = load.text;
  // The draws offset is clamped to zero before asking the archive, and the draw number is raised
  // to at least 1.
  draft.drawNumber = std::max(frame.Archive().NextDrawNumber(std::max(frame.DrawsOffset(), 0)), 1);
  draft.comment = Fmt(all ? "Системная игра для %d чисел [вся система]: %s" : "Системная игра для %d чисел [комбинации]: %s",
                      draft.k, SystemFileStem(draft.file).c_str());
  return draft;
}

SystemGameResult PlaySystemGame(TTemplateMain& frame, const SystemGameDraft& draft, int32_t drawNumber,
                                int drawCount, const std::string& comment, const std::function<void()>& appended) {
  SystemGameResult result;
  const StakeStore* stakes = frame.Stakes();
  // A missing or closed store yields an untouched result, with no separator and no stakes.
  if (!stakes || !stakes->IsOpen()) return result;
  TTemplateMain::Busy busy(frame);
  StatusScope status(frame.GetHost(), "Создание ставок...");
  const CombBuffer& list = frame.Combs().Working();
  // Before any stake, and also when none follows.
  if (stakes->HasRecords() && stakes->ReadRecord(-1, true).drawNumber > 0) {
    // The separator goes in at most once, and only when the last stored record has a positive draw
    // number; if it cannot be written, no stake is attempted.
    if (!frame.StakesAppend(SeparatorRecord(), 1)) {
      result.failed = true;
      return result;
    }
    result.separator = true;
  }
  // The list's entries byte for byte, as stored: a scan per line would make
  // a large system against a full list take minutes.
  std::unordered_set<uint64_t> inList;
  if (!draft.all) {
    inList.reserve(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i) inList.insert(Key(list[i]));
  }
  // Each stake records how many lines the game was drawn from: the whole system, or the working
  // list's length when only matching combinations are played.
  const int32_t sample = draft.all ? int32_t(draft.combinations.size()) : int32_t(list.Count());
  for (Combination c : draft.combinations) {
    // The loop copies each combination, so sorting leaves the draft unchanged and lets its key
    // compare with the stored list entries.
    SortFive(c);
    if (!draft.all && !inList.count(Key(c))) continue;
    const StakeRecord r = MakeStake(StakeKind::System, drawNumber, ToNumberSet(c), sample, comment, frame.Config().data);
    frame.GetHost().SetStatusText("Создание ставок...");
    // A failed append stops the loop; stakes already written stay, and result.combinations counts
    // only those.
    if (!frame.StakesAppend(r, drawCount)) {
      result.failed = true;
      break;
    }
    ++result.combinations;
    if (appended) appended();
  }
  if (result.Refresh()) result.checked = frame.CheckStakes();
  return result;
}

}  // namespace px
