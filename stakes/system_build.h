// The wheel builder: a system over k positions whose lines guarantee t
// matches whenever m of the drawn numbers fall among the k.
//
// A design shipped with the program answers at once where there is one; any
// other (or `improve`) is searched for (stakes/wheel_search.h) from the
// shipped design, a greedy start for small k, or a quick cover otherwise.
// Every wheel returned has passed the exact guarantee check.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "stakes/system_check.h"
#include "stakes/systems.h"
#include "stakes/wheel_search.h"

namespace px {

// C(14,5) = 2002 candidate lines: the greedy start pays candidates × subsets.
inline constexpr int kWheelGreedyMaxNumbers = 14;

struct WheelGuarantee {
  int t = 0;  // matches guaranteed
  int m = 0;  // drawn numbers among the k
};
// "T:M" with 1 <= t <= m <= 5; throws Error otherwise.
WheelGuarantee ParseWheelGuarantee(const std::string& text);

struct Wheel {
  std::vector<SystemLine> lines;  // each ascending, in the order chosen
  SystemCheck check;               // of the lines, by the guarantee check
  bool shipped = false;            // the shipped design, unsearched
  int bound = 0;                   // no wheel of this guarantee is smaller
};

struct WheelBuildOptions {
  bool improve = false;  // search on from the shipped design
  WheelSearchOptions search;
};

// Throws Error for k outside kSystemMinNumbers..kSystemMaxNumbers, a bad
// guarantee, or lines the guarantee check finds short of it.
Wheel BuildWheel(int k, WheelGuarantee g, const WheelBuildOptions& options = {});

// The shipped designs by (k, t, m), read from `text`: a line "K T M" and
// then lines of five characters, each a position less one in base 36
// ("0".."9", "a".."z"); "#" starts a comment. A design that is not such, or
// that names a position past k, is left out.
using WheelDesigns = std::map<std::tuple<int, int, int>, std::vector<WheelMask>>;
WheelDesigns ParseWheelDesigns(const std::string& text);
// The same form, for the file the search's results are kept in.
std::string WheelDesignText(int k, WheelGuarantee g, const std::vector<WheelMask>& lines);
const WheelDesigns& ShippedWheelDesigns();

WheelMask MaskOfLine(const SystemLine& line);
SystemLine LineOfMask(WheelMask mask);

// Whether the lines hold the guarantee, by the exact check (`check`, when
// the lines' check is at hand).
bool WheelHolds(const std::vector<SystemLine>& lines, int k, WheelGuarantee g);
bool WheelHolds(const SystemCheck& check, const std::vector<SystemLine>& lines, int k, WheelGuarantee g);

// The title and the description a built wheel is published with.
std::string WheelTitle(int k, WheelGuarantee g);
std::string WheelDescription(int k, WheelGuarantee g, const Wheel& wheel);

}  // namespace px
