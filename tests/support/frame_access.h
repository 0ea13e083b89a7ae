// What a test sets up on a frame before it drives it: state a person would
// have built through the commands, reached directly so a test can start from
// it in one line.
#pragma once

#include "frame/frame.h"

namespace px {

struct FrameTestAccess {
  static DrawArchive& Archive(TTemplateMain& f) { return f.archive_; }
  static GameConfig& Config(TTemplateMain& f) { return f.registry_.Config(); }
  static TStatList& Registry(TTemplateMain& f) { return f.registry_; }
  static CombinationSet& Combs(TTemplateMain& f) { return f.combs_; }
  static Ratings* RatingsOf(TTemplateMain& f) { return f.ratings_.get(); }
  static RegularStakes* Regulars(TTemplateMain& f) { return f.regulars_.get(); }
  static StakeStore* Stakes(TTemplateMain& f) { return f.stakes_.get(); }
};

namespace test {

inline DrawArchive& ArchiveOf(TTemplateMain& f) { return FrameTestAccess::Archive(f); }
inline GameConfig& ConfigOf(TTemplateMain& f) { return FrameTestAccess::Config(f); }
inline TStatList& RegistryOf(TTemplateMain& f) { return FrameTestAccess::Registry(f); }
inline CombinationSet& CombsOf(TTemplateMain& f) { return FrameTestAccess::Combs(f); }
inline Ratings& RatingsOf(TTemplateMain& f) { return *FrameTestAccess::RatingsOf(f); }
inline RegularStakes& RegularsOf(TTemplateMain& f) { return *FrameTestAccess::Regulars(f); }
inline StakeStore& StakesOf(TTemplateMain& f) { return *FrameTestAccess::Stakes(f); }

}  // namespace test
}  // namespace px
