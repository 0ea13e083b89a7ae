/*
 * Axis and view arithmetic for charts. ChartPoints keeps each line's points sorted by x, so its
 * Span queries can find a visible slice by binary search. Those spans feed NiceRange or DrawRange
 * for axis ends and steps, and TickIntervals for how many steps fit a length. ClampWindow,
 * ZoomWindow and ScrollWindow keep a shown x window inside the full one. SpacedLabels picks which
 * point labels to draw, by priority, without overlap.
 */
#include "views/chart_range.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "core/text.h"

namespace px {

namespace {

// 1, 2 or 5 times a power of ten, the smallest not below `raw`.
double RoundStep(double raw) {
  // For example, raw 2.83 gives power 1 and step 5; raw 0.034 gives power 0.01 and step 0.05.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw * (1 - 1e-12)) return m * power;
  return 10 * power;
}

}  // namespace

AxisRange NiceRange(double min, double max, bool wholeNumbers, int maxIntervals) {
  // Non-finite ends give a default AxisRange.
  if (!std::isfinite(min) || !std::isfinite(max)) return AxisRange{};
  if (min > max) std::swap(min, max);
  // Ends on either side of 0 take two steps at the least.
  maxIntervals = std::max(min < 0 && max > 0 ? 2 : 1, maxIntervals);
  if (min == max) {
    // A flat series gets one step on either side. Whole numbers step by 1; otherwise the step is a
    // tenth of the value, rounded. For example, 7.3 gives RoundStep(0.73) = 1, so the axis runs
    // 6.3 to 8.3; 0 steps by 1.
    const double step = wholeNumbers ? 1 : (min == 0 ? 1 : RoundStep(std::fabs(min) / 10));
    return AxisRange{min - step, max + step, step};
  }
  double step = RoundStep((max - min) / maxIntervals);
  if (wholeNumbers) step = std::max(step, 1.0);
  // Rounding the ends out can add an interval: widen the step until it fits.
  for (;;) {
    // The ±1e-9 keeps an end that already lies on a step from rounding one step further out.
    const double lo = std::floor(min / step + 1e-9) * step;
    const double hi = std::ceil(max / step - 1e-9) * step;
    if ((hi - lo) / step <= maxIntervals + 1e-9) return AxisRange{lo, hi, step};
    // For example, 1 to 11 in 2 intervals: step 5 gives 0..15, which is three intervals, so the
    // step grows to 10 and gives 0..20 in two.
    step = RoundStep(step * 1.01);
  }
}

AxisRange DrawRange(double min, double max) {
  if (min > max) std::swap(min, max);
  // A single draw still needs a span to be drawn.
  if (min == max) return AxisRange{min - 1, max + 1, 1};
  // About ten whole steps, at least 1: draws 1 to 95 give step ceil(9.4) = 10.
  return AxisRange{min, max, std::max(1.0, std::ceil((max - min) / 10))};
}

int TickIntervals(double length, double labelSize) {
  // Non-positive or NaN sizes give 5. Otherwise there is one interval per two label sizes, kept
  // within 2..10: length 300 with labels 40 gives floor(3.75) = 3.
  if (!(length > 0) || !(labelSize > 0)) return 5;
  return int(std::clamp(std::floor(length / (2 * labelSize)), 2.0, 10.0));
}

std::vector<bool> SpacedLabels(const std::vector<LabelSpan>& labels, const std::vector<double>& values, double gap) {
  const size_t n = labels.size();
  // Missing values count as 0.
  auto value = [&](size_t i) { return i < values.size() ? values[i] : 0.0; };
  // 0 the last point, 1 a peak, 2 a trough, 3 the rest.
  auto rank = [&](size_t i) {
    if (i + 1 == n) return 0;
    const double v = value(i);
    const bool hasLeft = i > 0, hasRight = i + 1 < n;
    const double left = hasLeft ? value(i - 1) : v, right = hasRight ? value(i + 1) : v;
    // A point counts as a peak only if it is strictly above at least one neighbour; a point in a
    // flat run is rank 3.
    if (v >= left && v >= right && (v > left || v > right)) return 1;
    if (v <= left && v <= right && (v < left || v < right)) return 2;
    return 3;
  };
  std::vector<size_t> order(n);
  std::vector<int> ranks(n);
  for (size_t i = 0; i < n; ++i) {
    order[i] = i;
    ranks[i] = rank(i);
  }
  // Lower ranks come first. Within a rank, higher peaks and lower troughs come first, then later
  // points before earlier ones. Each label is then taken only if it stays gap clear of every label
  // already taken.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (ranks[a] != ranks[b]) return ranks[a] < ranks[b];
    if (ranks[a] == 1 && value(a) != value(b)) return value(a) > value(b);
    if (ranks[a] == 2 && value(a) != value(b)) return value(a) < value(b);
    return a > b;
  });
  // The labels shown so far by their left edges: they never meet, so a new
  // one can only meet the one before it or the one after it.
  std::map<double, double> taken;
  std::vector<bool> shown(n, false);
  for (size_t i : order) {
    const LabelSpan& l = labels[i];
    // after is the first taken label whose left edge is at or right of this one's left edge.
    auto after = taken.lower_bound(l.left);
    if (after != taken.end() && l.right + gap > after->first) continue;
    if (after != taken.begin() && std::prev(after)->second + gap > l.left) continue;
    taken.emplace(l.left, l.right);
    shown[i] = true;
  }
  return shown;
}

void Span::Include(double v) {
  // The first value sets both ends; the any flag keeps an empty Span apart from one holding 0.
  if (!any) {
    min = max = v;
    any = true;
    return;
  }
  min = std::min(min, v);
  max = std::max(max, v);
}

size_t ChartPoints::Add(size_t line, double x, double y) {
  // Creates empty lines up to the index asked for. The point goes after any points with an equal
  // x, so equal x values keep the order they were added in; the index it took is returned.
  if (line >= lines_.size()) lines_.resize(line + 1);
  std::vector<Point>& points = lines_[line];
  const auto at =
      std::upper_bound(points.begin(), points.end(), x, [](double value, const Point& p) { return value < p.x; });
  const size_t position = size_t(at - points.begin());
  points.insert(at, Point{x, y});
  return position;
}

void ChartPoints::Clear() { lines_.clear(); }

bool ChartPoints::Empty() const {
  return std::all_of(lines_.begin(), lines_.end(), [](const auto& l) { return l.empty(); });
}

Span ChartPoints::X() const {
  Span s;
  for (const auto& line : lines_)
    if (!line.empty()) {
      // Each line is sorted, so its front and back are its x ends.
      s.Include(line.front().x);
      s.Include(line.back().x);
    }
  return s;
}

Span ChartPoints::Y(double xLo, double xHi) const {
  Span s;
  for (const auto& line : lines_) {
    if (line.empty()) continue;
    // Binary search on the sorted x reads only the points in [xLo, xHi], plus one neighbour on
    // each side.
    auto first = std::lower_bound(line.begin(), line.end(), xLo, [](const Point& p, double v) { return p.x < v; });
    auto last = std::upper_bound(line.begin(), line.end(), xHi, [](double v, const Point& p) { return v < p.x; });
    // The neighbours outside the range: the line runs from them to the edge.
    if (first != line.begin()) --first;
    if (last != line.end()) ++last;
    for (auto p = first; p != last; ++p) s.Include(p->y);
  }
  return s;
}

Span ChartPoints::Y() const {
  Span s;
  for (const auto& line : lines_)
    for (const Point& p : line) s.Include(p.y);
  return s;
}

// Also true when there are no points.
bool ChartPoints::WholeValues() const {
  for (const auto& line : lines_)
    for (const Point& p : line)
      if (p.y != std::floor(p.y)) return false;
  return true;
}

ViewWindow ClampWindow(double a, double b, ViewWindow full, double minSpan) {
  if (a > b) std::swap(a, b);
  const double fullSpan = full.hi - full.lo;
  // The span stays between minSpan (or the full span, if smaller) and the full span. It is centred
  // on the request, then shifted to fit: full 0..100 with a 95, b 105 and minSpan 5 gives 90..100.
  double span = std::clamp(b - a, std::min(minSpan, fullSpan), fullSpan);
  double centre = (a + b) / 2;
  double lo = centre - span / 2;
  lo = std::clamp(lo, full.lo, full.hi - span);
  return ViewWindow{lo, lo + span};
}

ViewWindow ZoomWindow(ViewWindow shown, ViewWindow full, double factor, double anchor, double minSpan) {
  // A zero, negative or NaN factor leaves the window as it is.
  if (!(factor > 0)) return shown;
  anchor = std::clamp(anchor, shown.lo, shown.hi);
  const double fullSpan = full.hi - full.lo;
  const double span = std::clamp((shown.hi - shown.lo) * factor, std::min(minSpan, fullSpan), fullSpan);
  // The anchor keeps its share of the span on either side.
  const double share = shown.hi > shown.lo ? (anchor - shown.lo) / (shown.hi - shown.lo) : 0.5;
  // For example, shown 0..100, anchor 25 and factor 0.5 give span 50 and share 0.25, so the window
  // becomes 12.5..62.5.
  double lo = anchor - span * share;
  lo = std::clamp(lo, full.lo, full.hi - span);
  return ViewWindow{lo, lo + span};
}

ViewWindow ScrollWindow(ViewWindow shown, ViewWindow full, double delta) {
  // The window keeps its width, shrunk to the full span if wider, and stops at either end.
  const double span = std::min(shown.hi - shown.lo, full.hi - full.lo);
  const double lo = std::clamp(shown.lo + delta, full.lo, full.hi - span);
  return ViewWindow{lo, lo + span};
}

std::string MoneyText(double value) {
  // "-0.00" reads as a loss that is not there.
  if (std::fabs(value) < 0.005) value = 0;
  return Fmt("%.2f", value);
}

}  // namespace px
