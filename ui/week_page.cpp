/*
 * Shows weekday statistics of the archive as a grid and a chart. The grid has seven weekday rows;
 * column 0 holds the day name and columns 1..36 hold the counts from ComputeWeekCounts. The chart
 * below it plots the points that WeekChartPoints picks for the current cell. BuildWeek recomputes
 * only when forced or when the archive, offset or length differ from the last run; it then calls
 * RedrawChart, which rebuilds every series and axis from the model's counts. Moving the current
 * cell redraws the chart without recomputing. The stored chart height waits in pendingHeight_
 * until the page has a real size.
 */
#include "ui/week_page.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "core/host.h"
#include "frame/frame.h"
#include "ui/command_bar.h"
#include "ui/context_menu.h"
#include "ui/graph_window.h"
#include "ui/page_context.h"
#include "views/card.h"
#include "views/chart_range.h"

namespace px::ui {

namespace {

const QColor kChartGreen(0, 128, 0);

// Unpacks 0xRRGGBB by shifting: for 0x008000, bits 16..23 give red 0, bits 8..15 give green 128
// and bits 0..7 give blue 0.
QColor Rgb(uint32_t rgb) { return QColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }

// Picks the locale that names the weekdays for a language id; any id not listed here falls back to
// Russian.
QLocale LocaleOf(int32_t lcid) {
  switch (lcid) {
    case 1033: return QLocale(QLocale::English, QLocale::UnitedStates);
    case 1058: return QLocale(QLocale::Ukrainian);
    case 1059: return QLocale(QLocale::Belarusian);
    case 1031: return QLocale(QLocale::German);
    case 1036: return QLocale(QLocale::French);
    case 1040: return QLocale(QLocale::Italian);
    case 1034: return QLocale(QLocale::Spanish);
    case 1045: return QLocale(QLocale::Polish);
    case 1029: return QLocale(QLocale::Czech);
    case 1087: return QLocale(QLocale::Kazakh);
    case 1091: return QLocale(QLocale::Uzbek);
    default: return QLocale(QLocale::Russian);
  }
}

// Thirty-six numbers under a chart as wide as the page: small, and never
// cut to "…".
void SmallWholeLabels(QAbstractAxis* axis) {
  QFont small = axis->labelsFont();
  // Four fifths of the axis's current size, so a 10-point font becomes 8.
  small.setPointSizeF(small.pointSizeF() * 0.8);
  axis->setLabelsFont(small);
  axis->setTruncateLabels(false);
}

}  // namespace

QStringList WeekdayNames(int32_t lcid) {
  const QLocale locale = LocaleOf(lcid);
  QStringList names;
  // QLocale::dayName numbers Monday as 1 and Sunday as 7, so names[0] is Monday's short name and
  // row r of the grid is weekday r + 1.
  for (int d = 1; d <= 7; ++d) names << locale.dayName(d, QLocale::ShortFormat);
  return names;
}

// ---- the model

WeekModel::WeekModel(QObject* parent) : QAbstractTableModel(parent), days_(WeekdayNames(kBaseLanguage)) {}

void WeekModel::SetDayNames(QStringList names) {
  // A list that is not exactly seven names is ignored and the old names stay. Only column 0 shows
  // names, so only that column is reported changed.
  if (names.size() != 7) return;
  days_ = std::move(names);
  emit dataChanged(index(0, 0), index(6, 0), {Qt::DisplayRole});
}

void WeekModel::SetCounts(const WeekCounts& counts) {
  // index(6, 36) is the bottom-right cell of the 7 x 37 grid, so every cell is asked again for its
  // text and its colour.
  counts_ = counts;
  // The same cells with new counts: the current cell and the selection stay.
  emit dataChanged(index(0, 0), index(6, 36));
}

// A flat table with no children: 7 weekday rows by 37 columns.
int WeekModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }
int WeekModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 37; }

QVariant WeekModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Column x is the number and row + 1 is the weekday, the same (x, d) pair that counts_.At and
  // WeekCellColour take. For example, row 2, column 17 asks for number 17 on weekday 3. Zero
  // counts show as blank, and cells with no colour keep the view's background.
  const int x = index.column(), d = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole:
      if (x == 0) return days_.value(index.row());
      if (const int32_t n = counts_.At(x, d); n > 0) return QString::number(n);
      return {};
    case Qt::BackgroundRole:
      if (auto fill = WeekCellColour(counts_, x, d)) return Rgb(*fill);
      return {};
    case Qt::TextAlignmentRole:
      return int(Qt::AlignHCenter | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant WeekModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  // Only the horizontal header has text: numbers 1..36 over their columns and an empty title over
  // the day-name column.
  if (role == Qt::DisplayRole) return section >= 1 && section <= 36 ? QString::number(section) : QString();
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignHCenter | Qt::AlignVCenter);
  return {};
}

// ---- the page

WeekPage::WeekPage(PageContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  setObjectName("tsWeek");
  length_ = new QSpinBox(this);
  length_->setObjectName("edWeekLen");
  // Any positive length is accepted; ReadSettings replaces the 1000 with the stored WeekLen.
  length_->setRange(1, INT_MAX);
  length_->setValue(1000);
  length_->setToolTip(context.Tr("Количество тиражей, использующихся для расчета статистики"));
  // The filter lets Enter start a computation at once (see eventFilter).
  length_->installEventFilter(this);

  // BindCommands later binds three actions to these buttons, in this order.
  auto* bar = MakeCommandBar(this, {"Обновить", "|", "Оставить выделенные", "Удалить выделенные"}, buttons_);
  auto* top = new QHBoxLayout;
  top->addWidget(length_);
  top->addWidget(bar, 1);

  model_ = new WeekModel(this);
  view_ = new QTableView(this);
  view_->setObjectName("sgWeek");
  view_->setModel(model_);
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Single cells in one rectangular block, since Filter reads only the left and right columns of
  // the selection.
  view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setWordWrap(false);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Fixed row heights of one font line plus 6 pixels let ApplyChartHeight work out the grid's full
  // height from rowHeight(0).
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
  view_->horizontalHeader()->setHighlightSections(false);
  view_->horizontalHeader()->setMinimumSectionSize(12);
  view_->horizontalHeader()->setDefaultSectionSize(30);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Starts on Monday's number 1, so CurrentCell has a cell before the user picks one.
  view_->setCurrentIndex(model_->index(0, 1));

  chart_ = new QChart;
  chart_->legend()->hide();
  chart_->setBackgroundRoundness(0);
  chart_->setDropShadowEnabled(false);
  chart_->setMargins(QMargins(2, 2, 2, 2));
  // The chart view takes ownership of chart_.
  chartView_ = new QChartView(chart_, this);
  chartView_->setObjectName("crtWeek");
  chartView_->setRenderHint(QPainter::Antialiasing);
  // Right-clicking the chart shows the two view actions that BindCommands adds to it.
  chartView_->setContextMenuPolicy(Qt::ActionsContextMenu);

  split_ = new QSplitter(Qt::Vertical, this);
  split_->setObjectName("splWeek");
  split_->addWidget(view_);
  split_->addWidget(chartView_);
  // The chart pane takes any extra height, and neither pane can be collapsed to nothing.
  split_->setStretchFactor(1, 1);
  split_->setChildrenCollapsible(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(top);
  layout->addWidget(split_, 1);

  // Each change of the length is stored in the settings at once; no computation starts here.
  connect(length_, &QSpinBox::valueChanged, this,
          [this](int v) { context_.Frame().SetSetting(&MainSettings::WeekLen, v); });
  // A new current cell only redraws the chart from the counts already held.
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { RedrawChart(); });
}

void WeekPage::SetUpGrid() { model_->SetDayNames(WeekdayNames(context_.Frame().CurrentLanguage().lcid)); }

void WeekPage::ReadSettings() {
  const MainSettings& s = context_.Frame().Settings();
  length_->setValue(s.WeekLen);
  pendingHeight_ = s.WeekHeight;
  // The height stays pending: on a hidden page the splitter has no real height yet, so showEvent
  // applies it later.
  if (isVisible()) ApplyChartHeight();
  SetUpGrid();
}

void WeekPage::StoreSettings() {
  TFormMain& f = context_.Frame();
  f.SetSetting(&MainSettings::WeekLen, length_->value());
  // A page never shown keeps the height it was given.
  if (pendingHeight_ < 0 && split_->sizes().value(1) > 0) f.SetSetting(&MainSettings::WeekHeight, split_->sizes().value(1));
}

void WeekPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each show applies a pending height. After that pendingHeight_ is -1, so later shows leave the
  // user's split alone.
  ApplyChartHeight();
}

void WeekPage::ApplyChartHeight() {
  if (pendingHeight_ < 0) return;
  // The grid never needs more than its seven rows: what the page gains
  // beyond them goes to the chart.
  view_->setMaximumHeight(view_->horizontalHeader()->sizeHint().height() + 7 * view_->rowHeight(0) +
                          2 * view_->frameWidth() + view_->horizontalScrollBar()->sizeHint().height());
  // Activating the layout first gives split_ its current height before it is read.
  layout()->activate();
  const int room = split_->height() - split_->handleWidth();
  // With no room yet, the height stays pending for a later show.
  if (room <= 0) return;
  // Whatever the grid cannot use is the chart's too.
  const int chart = std::clamp(std::max(pendingHeight_, room - view_->maximumHeight()), 30, std::max(room - 30, 30));
  // Example: room 400, grid maximum 230, stored 100. max(100, 170) = 170, clamped to [30, 370], so
  // the grid gets 230 and the chart 170.
  split_->setSizes({room - chart, chart});
  pendingHeight_ = -1;
}

// Reads the TabWeek setting, not widget visibility; it gates the commands, while BuildWeek tests
// visibility.
bool WeekPage::TabShown() const { return context_.Frame().Settings().TabWeek; }

bool WeekPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == length_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Out of range the field puts its last value back and nothing is computed.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && length_->hasAcceptableInput()) {
      // interpretText commits the typed text, so length_->value() holds the new number when
      // BuildWeek reads it.
      length_->interpretText();
      BuildWeek(false);
      // The key is consumed here and goes no further.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

std::pair<int, int> WeekPage::CurrentCell() const {
  const QModelIndex current = view_->currentIndex();
  if (!current.isValid()) return {0, 0};
  // Returns (number, weekday). With no current cell it returns (0, 0): the day-name column and no
  // weekday.
  return {current.column(), current.row() + 1};
}

void WeekPage::BuildWeek(bool forced) {
  TFormMain& f = context_.Frame();
  // isShown, when set, replaces the widget's own visibility as the test. A hidden page computes
  // nothing and leaves last_ unchanged, so its next call compares against the older inputs.
  if (!(isShown ? isShown() : isVisible())) return;
  const WeekInputs inputs = WeekInputsOf(f.Archive(), f.DrawsOffset(), length_->value());
  // Unforced calls with the same archive, offset and length as last time stop here; the refresh
  // command always passes true.
  if (!forced && inputs == last_) return;
  last_ = inputs;
  ++computations_;
  {
    // The braces end the busy state and the status message before the chart is built.
    TTemplateMain::Busy busy(f);
    StatusScope status(context_.GetHost(), "Построение статистики по дням недели...");
    model_->SetCounts(ComputeWeekCounts(f.Archive(), f.DrawsOffset(), length_->value()));
  }
  // An empty chart tells nothing (no draw on that weekday, or that number
  // never drawn): the page moves to where the draws are.
  const auto [column, row] = CurrentCell();
  const std::vector<WeekPoint> points =
      WeekChartPoints(model_->Counts(), f.Settings().WeekChartMode == 1 ? 1 : 0, column, row);
  if (std::all_of(points.begin(), points.end(), [](const WeekPoint& p) { return p.y == 0; })) {
    const auto [x, d] = BusiestWeekCell(model_->Counts());
    // The busiest cell becomes current only if its count is above zero, so an all-zero table
    // leaves the cell where it was. A changed cell also fires currentChanged, which redraws as
    // well.
    if (model_->Counts().At(x, d) > 0) view_->setCurrentIndex(model_->index(d - 1, x));
  }
  RedrawChart();
}

void WeekPage::RedrawChart() {
  const auto [column, row] = CurrentCell();
  DrawWeekChart(column, row);
}

void WeekPage::DrawWeekChart(int column, int row) {
  const MainSettings& s = context_.Frame().Settings();
  StatusScope status(context_.GetHost(), "Построение статистики по дням недели...");
  chart_->removeAllSeries();
  // Axes are deleted as well as removed, because removeAxis hands ownership back to the caller.
  for (QAbstractAxis* axis : chart_->axes()) {
    chart_->removeAxis(axis);
    delete axis;
  }
  const bool acrossWeek = s.WeekChartMode == 1;
  const std::vector<WeekPoint> points = WeekChartPoints(model_->Counts(), acrossWeek ? 1 : 0, column, row);
  QStringList labels;
  // Starts at 1 so an all-zero chart still gets a range above 0.
  int32_t highest = 1;
  for (const WeekPoint& p : points) {
    labels << (acrossWeek ? model_->DayNames().value(p.x - 1) : QString::number(p.x));
    highest = std::max(highest, p.y);
  }

  // Counts from 0, ticking at a round step up to one above the highest.
  const AxisRange range = NiceRange(0, highest, true, 6);
  auto* y = new QValueAxis;
  y->setRange(range.lo, range.hi);
  y->setLabelFormat("%i");
  y->setTickType(QValueAxis::TicksDynamic);
  y->setTickAnchor(range.lo);
  // Ticks fall on lo, lo + step and so on. For example, highest 17 with six intervals gives step 5
  // and an axis from 0 to 20.
  y->setTickInterval(range.step);
  chart_->addAxis(y, Qt::AlignLeft);

  // A non-zero WeekChartType draws a line; zero draws bars.
  if (s.WeekChartType) {
    auto* line = new QLineSeries;
    // The theme sets the pen on adding: style the line after that.
    chart_->addSeries(line);
    QPen pen(kChartGreen);
    pen.setWidth(2);
    line->setPen(pen);
    UseOutlinedPoints(line);
    line->setPointLabelsVisible(false);
    QList<QPointF> xy;
    for (const WeekPoint& p : points) xy.append(QPointF(p.x, p.y));
    line->replace(xy);
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Each label sits on its own point's x value.
    for (size_t i = 0; i < points.size(); ++i) x->append(labels[qsizetype(i)], points[i].x);
    // Half a unit on either side keeps the first and last points off the axis edges.
    x->setRange(points.front().x - 0.5, points.back().x + 0.5);
    SmallWholeLabels(x);
    chart_->addAxis(x, Qt::AlignBottom);
    line->attachAxis(x);
    line->attachAxis(y);
  } else {
    // One unnamed bar set in chart green, with one bar per point in the same order as the labels.
    auto* set = new QBarSet(QString());
    set->setColor(kChartGreen);
    set->setBorderColor(kChartGreen);
    for (const WeekPoint& p : points) *set << p.y;
    auto* bars = new QBarSeries;
    bars->append(set);
    bars->setLabelsVisible(false);
    chart_->addSeries(bars);
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    SmallWholeLabels(x);
    chart_->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    bars->attachAxis(y);
  }
}

void WeekPage::Filter(FilterMode mode) {
  std::vector<int> numbers;
  const QItemSelection selection = view_->selectionModel()->selection();
  if (!selection.isEmpty()) {
    // Only the columns matter: the leftmost and rightmost selected columns give the range that
    // WeekSelectionNumbers turns into numbers, whatever rows are chosen. An empty selection passes
    // an empty list on.
    int first = INT_MAX, last = INT_MIN;
    for (const QItemSelectionRange& range : selection) {
      first = std::min(first, range.left());
      last = std::max(last, range.right());
    }
    numbers = WeekSelectionNumbers(first, last);
  }
  context_.Frame().CombsKeepNumbers(numbers, mode, "Неделя", SelectionValuesText(numbers));
}

void WeekPage::BindCommands(CommandBinder& c) {
  TFormMain& f = context_.Frame();
  auto tabShown = [this] { return TabShown(); };
  // Filtering needs the tab switched on and at least one combination to filter.
  auto canFilter = [this, &f] { return TabShown() && f.Combs().Count() > 0; };

  BindCommandBar(buttons_, {c.Action("WeekStatCalc"), c.Action("WeekFilter_Include"), c.Action("WeekFilter_Exclude")});
  SetContextMenu(*view_, context_, c,
                 {"WeekFilter_Include", "WeekFilter_Exclude", "-", "ViewWeekChartMode", "ViewWeekChartType"}, nullptr);
  chartView_->addAction(c.Action("ViewWeekChartMode"));
  chartView_->addAction(c.Action("ViewWeekChartType"));

  // Refresh always forces a recomputation and needs a non-empty archive.
  c.Bind("WeekStatCalc", [this] { BuildWeek(true); }, [this, &f] { return TabShown() && !f.Archive().Empty(); });
  c.Bind("WeekFilter_Include", [this] { Filter(FilterMode::KeepSelected); }, canFilter);
  c.Bind("WeekFilter_Exclude", [this] { Filter(FilterMode::RemoveSelected); }, canFilter);
  c.Bind("ViewWeekChartMode", [this, &f] {
    // Flips the mode between 0 and 1; any other stored value becomes 1.
    f.StoreSetting(&MainSettings::WeekChartMode, f.Settings().WeekChartMode == 1 ? 0 : 1);
    RedrawChart();
  }, tabShown);
  c.Bind("ViewWeekChartType", [this, &f] {
    f.Toggle(&MainSettings::WeekChartType);
    RedrawChart();
  }, tabShown);
  // The frame's view callback rebuilds only while TabWeek is set, and passes its force flag
  // through.
  f.AddView([this, &f](bool force) {
    if (f.Settings().TabWeek) BuildWeek(force);
  });
}

}  // namespace px::ui
