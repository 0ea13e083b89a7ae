// The stakes file (.lsk): opened for reading as `stakes list` opens it (the
// whole records, nothing written), then as the program opens it, every row
// as the grid shows it, the duplicate test, and a checking pass into the
// rating; the repair keeps every whole record.
#include <map>
#include <string>
#include <vector>

#include "core/archive.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/sample_data.h"
#include "stakes/ratings.h"
#include "stakes/stake_store.h"

using namespace px;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const DrawArchive archive = fuzz::SampleArchive(60);
  static const GameConfig config = fuzz::SampleConfig();
  // A fresh Env each time: the backup copies of damaged files stay with
  // their input.
  fuzz::MemEnv env;
  env.files[StakesPath("d")] = std::string(fuzz::AsText(data, size));
  fuzz::QuietHost host;
  Ratings ratings(env, host, "r");
  const std::map<std::string, std::string> before = env.files;
  std::vector<StakeRecord> listed;
  {
    StakeStore reader(env, host, "d");
    reader.Open(RecordAccess::Read);
    for (int64_t i = 0; i < reader.RecordCount() && i < 64; ++i) listed.push_back(reader.ReadRecord(i));
    // A reader refuses to write.
    if (!listed.empty() && reader.WriteRecord(listed.front(), 0).ok()) __builtin_trap();
    reader.Damage();
  }
  if (env.files != before) __builtin_trap();
  {
    StakeStore store(env, host, "d");
    if (!store.Load().ok()) return 0;
    // A repair that kept records kept the ones a reader lists.
    for (size_t i = 0; store.RecordCount() > 0 && i < listed.size(); ++i)
      if (!(store.ReadRecord(int64_t(i)) == listed[i])) __builtin_trap();
    const int64_t n = store.RecordCount();
    for (int64_t i = 0; i < n && i < 64; ++i) {
      const StakeRecord r = store.ReadRecord(i);
      StakeRow(r);
      store.Contains(r.drawNumber, r.numbers);
    }
    store.CountText();
    (void)store.CheckAll(archive, config.data, &ratings);
  }
  for (size_t i = 0; i < ratings.Count(); ++i) ratings.Row(i, static_cast<int>(i % 3));
  return 0;
}
