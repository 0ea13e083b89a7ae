/*
 * A tool window that plots lines of (draw, value) points with Qt Charts. ChartAxes keeps every
 * point, tracks the x window being shown and refits both axes whenever the window changes, then
 * reports through shownChanged. ZoomChartView changes that window by rubber band, wheel, keys,
 * double click and its scroll bar, and feeds it back into the scroll bar. PointLabels decides
 * which value labels show, leaving out those that overlap or fall outside the plot, and raises the
 * chart's top margin so that they fit; its updates are gathered into one per event-loop turn.
 * LineLegend replaces the chart's legend with a wrapping grid. GraphWindow finds lines by title,
 * adds points to them and saves its placement when hidden.
 */
#include "ui/graph_window.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsSimpleTextItem>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPixmap>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/form_settings.h"
#include "core/text.h"
#include "ui/window_state.h"

namespace px::ui {

namespace {
// The settings section for the window's placement, read by the titled constructor and written on
// hide.
constexpr const char* kSection = "TFormGraph";
}  // namespace

// addAxis hands both axes to the chart, which owns them from then on.
ChartAxes::ChartAxes(QChart* chart) : x_(new QValueAxis), y_(new QValueAxis) {
  // Draw numbers: no fractions, ticks on whole numbers.
  x_->setLabelFormat("%i");
  x_->setTickType(QValueAxis::TicksDynamic);
  y_->setTickType(QValueAxis::TicksDynamic);
  chart->addAxis(x_, Qt::AlignBottom);
  chart->addAxis(y_, Qt::AlignLeft);
}

void ChartAxes::Attach(QAbstractSeries* series) {
  series->attachAxis(x_);
  series->attachAxis(y_);
}

int ChartAxes::Add(int line, double x, double y) { return int(points_.Add(size_t(std::max(0, line)), x, y)); }

void ChartAxes::Reset() {
  points_.Clear();
  shown_ = ViewWindow{};
}

// Without points the full window is a default ViewWindow.
ViewWindow ChartAxes::Full() const {
  const Span x = points_.X();
  return x.any ? ViewWindow{x.min, x.max} : ViewWindow{};
}

// The view counts as zoomed when either end of the shown window lies inside the full x span.
bool ChartAxes::Zoomed() const {
  const ViewWindow full = Full();
  return shown_.lo > full.lo || shown_.hi < full.hi;
}

void ChartAxes::Fit() { Show(Full()); }

void ChartAxes::Show(ViewWindow part) {
  if (points_.Empty()) return;
  const ViewWindow full = Full();
  shown_ = ClampWindow(part.lo, part.hi, full, 0);
  const bool all = shown_ == full;
  const AxisRange x = all ? DrawRange(full.lo, full.hi) : DrawRange(shown_.lo, shown_.hi);
  // A zoomed axis keeps the fractions of the part, ticks on whole draws.
  const double xLo = all ? x.lo : shown_.lo, xHi = all ? x.hi : shown_.hi;
  x_->setTickAnchor(std::ceil(xLo));
  x_->setTickInterval(x.step);
  x_->setRange(xLo, xHi);
  const Span y = points_.Y(shown_.lo, shown_.hi);
  const bool whole = kind_ == Values::Whole || (kind_ == Values::Auto && points_.WholeValues());
  const AxisRange r = NiceRange(y.min, y.max, whole);
  // Fractional values on whole ticks still read best without decimals.
  const bool wholeTicks = kind_ != Values::Money && r.step == std::floor(r.step) && r.lo == std::floor(r.lo);
  ApplyRange(y_, r, whole || wholeTicks ? "%i" : "%.2f");
  if (shownChanged) shownChanged();
}

// Anchoring the ticks at the range's low end makes the first label fall on range.lo.
void ApplyRange(QValueAxis* axis, const AxisRange& range, const char* format) {
  axis->setLabelFormat(format);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(range.lo);
  axis->setTickInterval(range.step);
  axis->setRange(range.lo, range.hi);
}

namespace {

// Remembers an axis's values so that its ticks can be fitted again when the
// plot's height changes; a child of the axis, gone with it.
class WholeTicks final : public QObject {
 public:
  // As a child of the axis it is deleted with it. Every change of the plot area refits the ticks.
  WholeTicks(QChart* chart, QValueAxis* axis) : QObject(axis), chart_(chart), axis_(axis) {
    connect(chart, &QChart::plotAreaChanged, this, [this] { Fit(false); });
  }
  void Set(double min, double max) {
    min_ = min;
    max_ = max;
    Fit(true);
  }

 private:
  // The number of tick intervals follows from the plot's height and the height of a label. A
  // resize refits only when that number changes, while Set always refits. For example, the same
  // values on a taller plot may get more, smaller steps.
  void Fit(bool always) {
    const int intervals = TickIntervals(chart_->plotArea().height(), QFontMetricsF(axis_->labelsFont()).height());
    if (!always && intervals == intervals_) return;
    intervals_ = intervals;
    ApplyRange(axis_, NiceRange(min_, max_, true, intervals), "%d");
  }
  QChart* chart_;
  QValueAxis* axis_;
  double min_ = 0, max_ = 0;
  int intervals_ = 0;
};

}  // namespace

// The WholeTicks already attached to the axis is reused, so repeated calls do not stack more
// plotAreaChanged listeners.
void SetWholeTicks(QChart* chart, QValueAxis* axis, double min, double max) {
  WholeTicks* ticks = nullptr;
  for (QObject* child : axis->children())
    if ((ticks = dynamic_cast<WholeTicks*>(child))) break;
  if (!ticks) ticks = new WholeTicks(chart, axis);
  ticks->Set(min, max);
}

// Works from the axis's current min and max. The anchor is the first multiple of the step at or
// above min, and the 1e-9 tolerance keeps a min that is already a multiple from moving up a step.
// For example, min 0.3 with step 0.5 gives ceil(0.6) = 1, so the anchor is 0.5.
void SetRoundTicks(QValueAxis* axis, int intervals) {
  const double step = NiceRange(axis->min(), axis->max(), false, intervals).step;
  axis->setLabelFormat(step == std::floor(step) ? "%.0f" : "%.2f");
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(std::ceil(axis->min() / step - 1e-9) * step);
  axis->setTickInterval(step);
}

// ---- PointLabels

namespace {
// Between two labels shown side by side.
constexpr double kLabelGap = 4;
// Where the chart puts a label over its point: the baseline this far above
// the line's half width.
constexpr double kLabelLift = 2;
}  // namespace

// margins_ keeps the chart's margins at construction as the base that KeepRoomAbove grows from.
// Any change of the plot area or of either axis range schedules a new placement.
PointLabels::PointLabels(QChart* chart, const ChartAxes& axes) : chart_(chart), margins_(chart->margins()) {
  connect(chart, &QChart::plotAreaChanged, this, [this] { Changed(); });
  connect(axes.X(), &QValueAxis::rangeChanged, this, [this] { Changed(); });
  connect(axes.Y(), &QValueAxis::rangeChanged, this, [this] { Changed(); });
}

// Lines added this way use the chart's own labels, which follow shown_. Lines given a text
// function hide the chart's labels and get their own text items instead.
void PointLabels::Add(QXYSeries* line) {
  line->setPointLabelsVisible(shown_);
  lines_.push_back(Line{line, {}, {}, {}});
  Changed();
}

void PointLabels::Add(QXYSeries* line, std::function<QString(double)> text) {
  line->setPointLabelsVisible(false);
  lines_.push_back(Line{line, std::move(text), {}, {}});
  Changed();
}

// Deletes the window's own text items, forgets every line and brings the top margin back to its
// base.
void PointLabels::Clear() {
  for (Line& l : lines_)
    for (QGraphicsSimpleTextItem* item : l.items) delete item;
  lines_.clear();
  KeepRoomAbove(0);
}

// Switches the chart's labels of the plain lines at once. Lines with their own text are shown or
// hidden when Update places them.
void PointLabels::SetShown(bool shown) {
  shown_ = shown;
  for (Line& l : lines_)
    if (l.series && !l.text) l.series->setPointLabelsVisible(shown);
  Update();
}

const PointLabels::Line* PointLabels::Find(const QXYSeries* line) const {
  for (const Line& l : lines_)
    if (line && l.series == line) return &l;
  return nullptr;
}

bool PointLabels::Has(const QXYSeries* line) const { return Find(line) != nullptr; }

QStringList PointLabels::Texts(const QXYSeries* line) const {
  QStringList texts;
  if (const Line* l = Find(line); l && l->text)
    for (const QPointF& p : line->points()) texts.append(l->text(p.y()));
  return texts;
}

std::vector<bool> PointLabels::Showing(const QXYSeries* line) const {
  const Line* l = Find(line);
  // Gives the per-point flags only while labels are shown. Otherwise it gives all false, sized to
  // the line, or empty for a null line.
  return l && shown_ ? l->showing : std::vector<bool>(line ? size_t(line->count()) : 0, false);
}

QString PointLabels::Text(const Line& line, double value) const {
  if (line.text) return line.text(value);
  // As the chart prints "@yPoint".
  return chart_->localizeNumbers() ? chart_->locale().toString(value, 'g', 6) : QString::number(value, 'g', 6);
}

QFont PointLabels::Font(const Line& line) const {
  return line.text ? chart_->font() : line.series->pointLabelsFont();
}

// The room a label needs above its point: the font's height, the lift and half the line's pen.
double PointLabels::Height(const Line& line) const {
  return QFontMetricsF(Font(line)).height() + kLabelLift + line.series->pen().widthF() / 2;
}

// Many calls in a row, for example one per added point, lead to a single Update after control
// returns to the event loop.
void PointLabels::Changed() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] { Update(); });
}

// Lines whose series pointer reads null are dropped first, together with their items. The room
// kept above the plot is the tallest label height among non-empty lines, or 0 while labels are
// hidden.
void PointLabels::Update() {
  pending_ = false;
  std::erase_if(lines_, [](const Line& l) {
    if (l.series) return false;
    for (QGraphicsSimpleTextItem* item : l.items) delete item;
    return true;
  });
  const QRectF plot = chart_->plotArea();
  double room = 0;
  for (Line& l : lines_) {
    Place(l, plot);
    if (shown_ && !l.series->points().isEmpty()) room = std::max(room, Height(l));
  }
  KeepRoomAbove(room);
}

// Points lying more than half a pixel outside the plot horizontally are skipped, as are all points
// when the plot area is empty. SpacedLabels chooses among the rest from their text spans and
// values, with a gap of kLabelGap. Skipped points stay hidden.
void PointLabels::Place(Line& line, const QRectF& plot) {
  const QList<QPointF> points = line.series->points();
  const size_t n = size_t(points.size());
  // Outside the part shown a label would float over the axes.
  std::vector<size_t> inside;
  std::vector<LabelSpan> spans;
  std::vector<double> values;
  std::vector<QPointF> at(n);
  const QFontMetricsF metrics(Font(line));
  for (size_t i = 0; i < n; ++i) {
    at[i] = chart_->mapToPosition(points[qsizetype(i)], line.series);
    if (plot.isEmpty() || at[i].x() < plot.left() - 0.5 || at[i].x() > plot.right() + 0.5) continue;
    const double half = metrics.horizontalAdvance(Text(line, points[qsizetype(i)].y())) / 2;
    inside.push_back(i);
    spans.push_back(LabelSpan{at[i].x() - half, at[i].x() + half});
    values.push_back(points[qsizetype(i)].y());
  }
  const std::vector<bool> spaced = SpacedLabels(spans, values, kLabelGap);
  std::vector<bool> showing(n, false);
  for (size_t k = 0; k < inside.size(); ++k) showing[inside[k]] = spaced[k];

  if (line.text) {
    // The own text items are recreated only when the number of points has changed.
    if (line.items.size() != n) {
      for (QGraphicsSimpleTextItem* item : line.items) delete item;
      line.items.clear();
      for (const QPointF& p : points) {
        auto* item = new QGraphicsSimpleTextItem(line.text(p.y()), chart_);
        item->setFont(chart_->font());
        item->setZValue(10);
        line.items.push_back(item);
      }
    }
    const double lift = kLabelLift + line.series->pen().widthF() / 2;
    for (size_t i = 0; i < n; ++i) {
      QGraphicsSimpleTextItem* item = line.items[i];
      const QRectF box = item->boundingRect();
      // Each item is centred on its point, with its bottom edge the lift above it. A z value of 10
      // draws it over the line.
      item->setPos(at[i].x() - box.width() / 2, at[i].y() - lift - box.height());
      item->setVisible(shown_ && showing[i]);
    }
  } else if (showing != line.showing) {
    // Only the labels left out are configured: the series' own switch still
    // shows or hides the rest.
    QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>> hidden;
    for (size_t i = 0; i < n; ++i)
      if (!showing[i]) hidden[int(i)][QXYSeries::PointConfiguration::LabelVisibility] = false;
    line.series->setPointsConfiguration(hidden);
  }
  line.showing = std::move(showing);
}

// above is the space between the top of the plot and the layout's top margin, less the extra
// margin already added. When the labels are taller, the top margin grows by the shortfall, rounded
// up. For example, a base of 10, an above of 6 and a height of 15 give a top margin of 19. Setting
// it only on a change lets the plotAreaChanged that a new margin causes end in a pass that changes
// nothing.
void PointLabels::KeepRoomAbove(double height) {
  // Nothing shows above the chart's background, which the layout's margin
  // keeps inside the chart; the chart's own top margin when the plot starts
  // low enough already.
  qreal left = 0, top = 0, right = 0, bottom = 0;
  if (chart_->layout()) chart_->layout()->getContentsMargins(&left, &top, &right, &bottom);
  QMargins margins = margins_;
  const double above = chart_->plotArea().top() - top - (chart_->margins().top() - margins_.top());
  if (height > 0 && above < height) margins.setTop(margins_.top() + int(std::ceil(height - above)));
  if (margins != chart_->margins()) chart_->setMargins(margins);
}

// ---- LineLegend

namespace {
constexpr int kSwatchWidth = 18;

// A transparent pixmap crossed by a 3-pixel line in the series' colour. A series that is not an XY
// series gets a blank swatch.
QPixmap Swatch(const QAbstractSeries* series) {
  QPixmap swatch(kSwatchWidth, 10);
  swatch.fill(Qt::transparent);
  if (const auto* xy = qobject_cast<const QXYSeries*>(series)) {
    QPainter p(&swatch);
    p.setPen(QPen(xy->color(), 3));
    p.drawLine(1, 5, kSwatchWidth - 1, 5);
  }
  return swatch;
}
}  // namespace

// Takes the place of the chart's own legend, which is hidden; stays hidden until there are
// entries.
LineLegend::LineLegend(QChart* chart, QWidget* parent) : QWidget(parent), chart_(chart), grid_(new QGridLayout(this)) {
  setObjectName("Legend");
  grid_->setContentsMargins(6, 2, 6, 2);
  grid_->setHorizontalSpacing(16);
  grid_->setVerticalSpacing(2);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  chart_->legend()->hide();
  setVisible(false);
}

// Rebuilds every entry from scratch, in the chart's series order, and always lays them out again.
void LineLegend::Refresh() {
  for (QWidget* entry : entries_) delete entry;
  entries_.clear();
  names_.clear();
  for (QAbstractSeries* series : chart_->series()) {
    auto* entry = new QWidget(this);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* swatch = new QLabel(entry);
    swatch->setPixmap(Swatch(series));
    auto* name = new QLabel(series->name(), entry);
    name->setWordWrap(true);
    name->setTextFormat(Qt::PlainText);
    row->addWidget(swatch, 0, Qt::AlignTop);
    row->addWidget(name, 1);
    entries_.append(entry);
    names_.append(name);
  }
  setVisible(!entries_.isEmpty());
  Arrange(width(), true);
}

void LineLegend::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange(width(), false);
}

// The widest entry is its name plus the swatch and spacing. The columns are as many as fit, at
// least 1 and at most the number of entries. For example, room 600, gap 16 and widest 184 give 616
// / 200 = 3 columns. A resize that keeps the same count leaves the grid alone. Old stretches are
// cleared because the grid may have had more columns.
void LineLegend::Arrange(int width, bool always) {
  int widest = 0;
  for (const QLabel* name : names_)
    widest = std::max(widest, name->fontMetrics().horizontalAdvance(name->text()) + kSwatchWidth + 4 + 2);
  const QMargins m = grid_->contentsMargins();
  const int room = width - m.left() - m.right(), gap = grid_->horizontalSpacing();
  const int columns = std::clamp((room + gap) / std::max(1, widest + gap), 1, std::max<int>(1, int(entries_.size())));
  if (!always && columns == columns_) return;
  for (QWidget* entry : entries_) grid_->removeWidget(entry);
  for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
  columns_ = columns;
  for (int i = 0; i < entries_.size(); ++i) grid_->addWidget(entries_[i], i / columns, i % columns);
  // Equal columns, so that each holds the widest name.
  for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
}

// ---- ZoomChartView

ZoomChartView::ZoomChartView(QChart* chart, ChartAxes& axes, QWidget* parent)
    : QChartView(chart, parent), axes_(axes), scroll_(new QScrollBar(Qt::Horizontal, parent)) {
  setFocusPolicy(Qt::StrongFocus);
  setDragMode(QGraphicsView::NoDrag);
  // Value labels reach past the plot, out of what the chart repaints of
  // their line: a part repainted alone would cut them or leave old ones.
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  scroll_->setVisible(false);
  // The view takes the axes' single shownChanged callback. The scroll bar belongs to the view's
  // parent, which lays it out below the chart.
  axes_.shownChanged = [this] { Follow(); };
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
    const ViewWindow shown = axes_.Shown();
    axes_.Show(ViewWindow{double(v), double(v) + (shown.hi - shown.lo)});
  });
}

// The scroll bar's signals are blocked, so setting its range and value does not call Show again.
// The value is the window's left draw, and its maximum lets the window reach full.hi. For example,
// full 1 to 100 with 20 to 40 shown gives a range of 1 to 80, a page step of 20 and a single step
// of 2.
void ZoomChartView::Follow() {
  const ViewWindow full = axes_.Full(), shown = axes_.Shown();
  const bool zoomed = axes_.Zoomed();
  QSignalBlocker block(scroll_);
  const int span = int(std::lround(shown.hi - shown.lo));
  scroll_->setRange(int(std::lround(full.lo)), int(std::lround(full.hi)) - span);
  scroll_->setPageStep(std::max(1, span));
  scroll_->setSingleStep(std::max(1, span / 10));
  scroll_->setValue(int(std::lround(shown.lo)));
  scroll_->setVisible(zoomed);
}

namespace {
// Draws are whole: closer than a few draws shows nothing more.
constexpr double kMinDraws = 4;
}  // namespace

// ZoomWindow derives the new window from the current one, the full span, the factor and the
// anchor, never narrower than kMinDraws.
void ZoomChartView::ZoomAt(double factor, double anchor) {
  axes_.Show(ZoomWindow(axes_.Shown(), axes_.Full(), factor, anchor, kMinDraws));
}

// share is a fraction of the shown width; 0.1 of a 20-draw window moves it 2 draws.
void ZoomChartView::ScrollBy(double share) {
  const ViewWindow shown = axes_.Shown();
  axes_.Show(ScrollWindow(shown, axes_.Full(), share * (shown.hi - shown.lo)));
}

void ZoomChartView::ResetZoom() { axes_.Fit(); }

// Maps a widget point to the scene, then to chart coordinates, then to an x value.
double ZoomChartView::ValueAt(QPoint at) const {
  const QPointF inChart = chart()->mapFromScene(mapToScene(at));
  return chart()->mapToValue(inChart).x();
}

// A left press inside the plot starts a band. The rubber band is created once and reused.
void ZoomChartView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && chart()->plotArea().contains(chart()->mapFromScene(mapToScene(event->pos())))) {
    bandStart_ = event->pos().x();
    if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

// The band always spans the full plot height, and its x is clamped to the plot.
void ZoomChartView::mouseMoveEvent(QMouseEvent* event) {
  if (bandStart_ >= 0 && band_) {
    const QRectF plot = chart()->plotArea();
    const QPoint top = mapFromScene(chart()->mapToScene(plot.topLeft()));
    const QPoint bottom = mapFromScene(chart()->mapToScene(plot.bottomRight()));
    const int x = std::clamp(event->pos().x(), top.x(), bottom.x());
    band_->setGeometry(QRect(QPoint(std::min(bandStart_, x), top.y()), QPoint(std::max(bandStart_, x), bottom.y())));
    band_->show();
    event->accept();
    return;
  }
  QChartView::mouseMoveEvent(event);
}

// A band narrower than 4 pixels is treated as a click. Otherwise its ends become x values and the
// window is clamped to at least kMinDraws.
void ZoomChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (bandStart_ >= 0 && event->button() == Qt::LeftButton) {
    const int from = bandStart_, to = event->pos().x();
    bandStart_ = -1;
    if (band_) band_->hide();
    // A click is no band.
    if (std::abs(to - from) >= 4)
      axes_.Show(ClampWindow(ValueAt(QPoint(from, event->pos().y())), ValueAt(event->pos()), axes_.Full(), kMinDraws));
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

void ZoomChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ResetZoom();
    event->accept();
    return;
  }
  QChartView::mouseDoubleClickEvent(event);
}

// Shift or a horizontal wheel scrolls; otherwise the wheel zooms around the pointer's x. One notch
// is 120 units. Scrolling moves a tenth of the window per notch, against the wheel's sign. Zooming
// multiplies by 0.8 per notch, so two notches give 0.64. A zero delta is ignored.
void ZoomChartView::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  const bool scroll = (event->modifiers() & Qt::ShiftModifier) || delta.x() != 0;
  const double notches = double(scroll && delta.x() != 0 ? delta.x() : delta.y()) / 120.0;
  if (notches == 0) return;
  if (scroll)
    ScrollBy(-0.1 * notches);
  else
    ZoomAt(std::pow(0.8, notches), ValueAt(event->position().toPoint()));
  event->accept();
}

// The arrows scroll a tenth of the window. Plus or equals zooms in by 0.8 and minus zooms out by
// 1.25, both around the centre. Home shows everything. Other keys go to the chart view.
void ZoomChartView::keyPressEvent(QKeyEvent* event) {
  const ViewWindow shown = axes_.Shown();
  const double centre = (shown.lo + shown.hi) / 2;
  switch (event->key()) {
    case Qt::Key_Left:
      ScrollBy(-0.1);
      break;
    case Qt::Key_Right:
      ScrollBy(0.1);
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      ZoomAt(0.8, centre);
      break;
    case Qt::Key_Minus:
      ZoomAt(1.25, centre);
      break;
    case Qt::Key_Home:
      ResetZoom();
      break;
    default:
      QChartView::keyPressEvent(event);
      return;
  }
  event->accept();
}

// Shows a small 2×2 image at every point of the series.
void UseOutlinedPoints(QLineSeries* series) {
  QImage marker(2, 2, QImage::Format_ARGB32);
  marker.fill(QColor(255, 0, 255));
  series->setLightMarker(marker);
  series->setMarkerSize(2);
  series->setPointsVisible(true);
}

// A tool window centred on the primary screen's available area. The axes are created before the
// view, which binds to them, and the labels are created after the axes, which they watch.
GraphWindow::GraphWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormGraph");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromUtf8("График"));
  setSizeGripEnabled(true);

  showMarks_ = new QCheckBox(QString::fromUtf8("Отображать метки на графиках"), this);
  showMarks_->setObjectName("cbShowMarks");
  showMarks_->setChecked(true);

  chart_ = new QChart;
  axes_ = std::make_unique<ChartAxes>(chart_);
  labels_ = std::make_unique<PointLabels>(chart_, *axes_);
  // clicked, unlike toggled, fires only on the user's own clicks.
  connect(showMarks_, &QCheckBox::clicked, this, [this](bool checked) { labels_->SetShown(checked); });
  view_ = new ZoomChartView(chart_, *axes_, this);
  view_->setObjectName("Chart");
  view_->setRenderHint(QPainter::Antialiasing);
  legend_ = new LineLegend(chart_, this);

  auto* bar = new QHBoxLayout;
  bar->addWidget(showMarks_);
  bar->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(bar);
  layout->addWidget(view_, 1);
  layout->addWidget(view_->ScrollBar());
  layout->addWidget(legend_);

  resize(948, 630);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r(QPoint(0, 0), size());
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

// The default geometry is the fallback for the stored placement.
GraphWindow::GraphWindow(const QString& title, FormSettings& store, QWidget* parent) : GraphWindow(parent) {
  setWindowTitle(title);
  store_ = &store;
  try {
    RestorePlacement(*this, store.Read(), kSection, geometry());
  } catch (const std::exception&) {
    // An unreadable store leaves the window where it would open anyway.
  }
}

GraphWindow::~GraphWindow() = default;

// The placement is saved on every hide, closing included.
void GraphWindow::hideEvent(QHideEvent* event) {
  if (store_) {
    try {
      store_->Update([&](IniFile& ini) { SavePlacement(*this, ini, kSection); });
    } catch (const std::exception&) {
      // The window's place is not worth a box over a chart being closed.
    }
  }
  QDialog::hideEvent(event);
}

// Gives the first series whose name matches by SameText, or null when none matches or the match is
// not a line series.
QLineSeries* GraphWindow::Series(const QString& title) const {
  for (QAbstractSeries* s : chart_->series())
    if (SameText(s->name().toStdString(), title.toStdString())) return qobject_cast<QLineSeries*>(s);
  return nullptr;
}

// Affects only series created afterwards, because AddPoint picks the money labels when a series is
// created.
void GraphWindow::SetMoneyValues() {
  moneyValues_ = true;
  axes_->SetValues(ChartAxes::Values::Money);
}

// A series is created on the first point of a new title. Its colour is used unless it is invalid
// or black, in which case the theme's colour stays.
void GraphWindow::AddPoint(int x, const QString& seriesTitle, double y, bool showPointers, bool showMarks,
                           QColor colour) {
  QLineSeries* series = Series(seriesTitle);
  if (!series) {
    series = new QLineSeries;
    series->setName(seriesTitle);
    // The theme sets the pen on adding: style the line after that.
    chart_->addSeries(series);
    axes_->Attach(series);
    QPen pen = series->pen();
    if (colour.isValid() && (colour.rgb() & 0xFFFFFF) != 0) pen.setColor(colour);
    pen.setWidth(2);
    series->setPen(pen);
    series->setMarkerSize(3);
    series->setPointsVisible(showPointers);
    series->setPointLabelsFormat("@yPoint");
    series->setPointLabelsVisible(false);
    // The labels of the first and last points reach past the plot area.
    series->setPointLabelsClipping(false);
    // Money labels are the window's own: the chart's print large values
    // with an exponent.
    if (showMarks && moneyValues_)
      labels_->Add(series, [](double v) { return QString::fromStdString(MoneyText(v)); });
    else if (showMarks)
      labels_->Add(series);
    legend_->Refresh();
  }
  // Points join their line in draw order, whatever order they come in.
  const int position = axes_->Add(int(chart_->series().indexOf(series)), x, y);
  series->insert(position, QPointF(x, y));
  axes_->Fit();
  labels_->Changed();
}

// Labels are cleared first, while their series still exist.
void GraphWindow::Clear() {
  labels_->Clear();
  chart_->removeAllSeries();
  axes_->Reset();
  legend_->Refresh();
}

QStringList GraphWindow::MoneyLabels(const QString& title) const { return labels_->Texts(Series(title)); }

int GraphWindow::SeriesCount() const { return int(chart_->series().size()); }

QList<QPointF> GraphWindow::Points(const QString& title) const {
  const QLineSeries* s = Series(title);
  return s ? s->points() : QList<QPointF>{};
}

// True only for lines that have labels, and only while labels are switched on.
bool GraphWindow::LabelsVisible(const QString& title) const {
  const QLineSeries* s = Series(title);
  return labels_->Has(s) && labels_->Shown();
}

}  // namespace px::ui
