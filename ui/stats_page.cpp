/*
 * Shows the statistics of the draw archive for one chosen method: a sortable table above a chart.
 * Compute collects the archive count, offset, length and method index, and skips the work when
 * they equal the last run unless forced. Otherwise it builds a StatTable, draws its actual and
 * ideal points, and hands the table to StatTableModel, which keeps it sorted by the header's
 * column. The method list, Enter in the length box and the page's commands all lead into Compute.
 * FillMethods resets the remembered inputs, so the next call recomputes.
 */
#include "ui/stats_page.h"

#include <QAction>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <climits>
#include <optional>

#include "core/host.h"
#include "core/text.h"
#include "frame/frame.h"
#include "stats/prefetch.h"
#include "ui/command_bar.h"
#include "ui/graph_window.h"
#include "ui/list_view.h"
#include "ui/method_selector.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {
// The columns shown only while prefetch is on; ShowComparisonColumns hides or shows exactly these.
constexpr int kComparisonColumns[] = {kColNorm, kColDeviation, kColDeviationPct};
// A long caption of "Значение" is cut rather than push the numbers away.
constexpr int kWidestValue = 320;
}  // namespace

// The table is flat: any valid parent has no children.
int StatTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(table_.rows.size());
}
int StatTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kStatColumns; }

QVariant StatTableModel::data(const QModelIndex& index, int role) const {
  // Rows past the end of the table return no data instead of reading out of range.
  if (!index.isValid() || index.row() >= int(table_.rows.size())) return {};
  const int c = index.column();
  if (role == Qt::DisplayRole) return Q(CellText(table_.rows[size_t(index.row())], c));
  if (role == Qt::TextAlignmentRole) {
    if (c == kColValue) return int(Qt::AlignLeft | Qt::AlignVCenter);
    // The value column is left-aligned, and the last-draw column and every column from
    // kColForecastPrd on are centred. All other columns are right-aligned.
    if (c == kColLastDraw || c >= kColForecastPrd) return int(Qt::AlignCenter);
    return int(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant StatTableModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || section < 0 || section >= kStatColumns) return {};
  // Serves the per-column widest text that SetTable stored for the current rows.
  if (role == kWidestTextRole) return widest_[size_t(section)];
  if (role != Qt::DisplayRole) return {};
  return QString::fromUtf8(StatColumnTitles()[size_t(section)]);
}

// The column and order are remembered, so SetTable sorts each new table the same way. The layout
// signals let the view keep its selection and persistent indexes across the reorder.
void StatTableModel::sort(int column, Qt::SortOrder order) {
  sortColumn_ = column;
  descending_ = order == Qt::DescendingOrder;
  emit layoutAboutToBeChanged();
  SortStatRows(table_.rows, sortColumn_, descending_);
  emit layoutChanged();
}

void StatTableModel::SetTable(StatTable table) {
  beginResetModel();
  table_ = std::move(table);
  // Sorting comes before the widest texts are measured, though the width does not depend on the
  // order.
  SortStatRows(table_.rows, sortColumn_, descending_);
  // The longest text of a column is its widest one, near enough: the
  // numbers are digits of one width.
  for (int c = 0; c < kStatColumns; ++c) {
    std::string widest;
    for (const StatRow& row : table_.rows) {
      std::string text = CellText(row, c);
      if (text.size() > widest.size()) widest = std::move(text);
    }
    // Only the value column keeps its widest text as is; the other columns pass through AnyDigits.
    widest_[size_t(c)] = c == kColValue ? Q(widest) : AnyDigits(Q(widest));
  }
  endResetModel();
}

// Clearing goes through SetTable, so the widest texts are emptied along with the rows.
void StatTableModel::Clear() { SetTable(StatTable{}); }

StatsPage::StatsPage(TTemplateMain& frame, QAction* calc, QWidget* parent) : QWidget(parent), f_(frame) {
  setObjectName("tsDrawsStat");
  methods_ = new MethodSelector(f_.Registry(), this);
  methods_->setObjectName("cbDrawsStatType");
  methods_->setToolTip(QString::fromUtf8("Вид расчета статистики"));
  methods_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  length_ = new QSpinBox(this);
  length_->setObjectName("edDrawsStatLen");
  // A length below 1 cannot be entered; the upper bound is only the int range.
  length_->setRange(1, INT_MAX);
  length_->setToolTip(QString::fromUtf8("Количество тиражей, использующихся для расчета статистики"));
  length_->setValue(f_.Settings().DrawsStatLen);
  // Enter in the spin box is handled in eventFilter, which stores the length and recomputes.
  length_->installEventFilter(this);
  auto* calcButton = new QToolButton(this);
  calcButton->setDefaultAction(calc);
  calcButton->setToolButtonStyle(Qt::ToolButtonTextOnly);

  auto* top = new QHBoxLayout;
  top->addWidget(methods_, 1);
  top->addWidget(new QLabel(QString::fromUtf8("Тиражей:"), this));
  top->addWidget(length_);
  top->addWidget(calcButton);
  top->addWidget(MakeCommandBar(this, {"Оставить выделенные", "Удалить выделенные"}, filterButtons_));

  view_ = new QTableView(this);
  view_->setObjectName("lvDrawsStat");
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->verticalHeader()->setVisible(false);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
  view_->setWordWrap(false);
  model_ = new StatTableModel(this);
  view_->setModel(model_);
  view_->setSortingEnabled(true);
  // Because sorting is already enabled, setting the indicator sorts the model by the count column
  // at once.
  view_->horizontalHeader()->setSortIndicator(kColCount, Qt::AscendingOrder);
  view_->setColumnWidth(kColValue, 140);
  // Every column from 1 on starts 80 pixels wide.
  for (int c = 1; c < kStatColumns; ++c) view_->setColumnWidth(c, 80);

  chart_ = new QChart;
  chart_->legend()->hide();
  chart_->setMargins(QMargins(2, 2, 2, 2));
  chartView_ = new QChartView(chart_, this);
  chartView_->setRenderHint(QPainter::Antialiasing);

  split_ = new QSplitter(Qt::Vertical, this);
  split_->addWidget(view_);
  split_->addWidget(chartView_);
  // The table takes the spare height and the chart keeps its share.
  split_->setStretchFactor(0, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(top);
  layout->addWidget(split_, 1);

  // A method change recomputes only while the calculation command is enabled. It passes no force,
  // so an unchanged method index does no work.
  connect(methods_, &QComboBox::currentIndexChanged, this, [this, calc] {
    if (calc->isEnabled()) Compute(false);
  });
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit SelectionChanged(); });
  // The comparison columns start out matching the stored prefetch setting.
  ShowComparisonColumns(f_.Settings().PrefetchsEnabled);
}

bool StatsPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == length_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The typed text is committed with interpretText before value is read; otherwise the value
    // from before the edit would be stored. Returning true keeps the spin box from seeing the
    // Enter.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      length_->interpretText();
      f_.SetSetting(&MainSettings::DrawsStatLen, length_->value());
      Compute(false);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void StatsPage::FillMethods(bool keepSelection) {
  // Without keepSelection the first method is chosen.
  const int keep = keepSelection ? methods_->currentIndex() : 0;
  // Blocking the signals keeps the refill from triggering Compute for each added item.
  QSignalBlocker block(methods_);
  methods_->clear();
  for (const MethodListItem& item : px::MethodList(f_.Registry(), false)) methods_->addItem(Q(item.text), item.method);
  // A kept index outside the new list falls back to the first item; for example, index 7 with a
  // list of 5 items becomes 0.
  if (methods_->count() > 0) methods_->setCurrentIndex(keep >= 0 && keep < methods_->count() ? keep : 0);
  // Resetting last_ makes the next unforced Compute run even with the same inputs.
  last_ = StatTableInputs{};
}

int StatsPage::SelectedMethod() const {
  // Each item's data is its method number; -1 means the list is empty.
  return methods_->currentIndex() < 0 ? -1 : methods_->currentData().toInt();
}

bool StatsPage::SelectMethod(const std::string& code) {
  const int m = f_.Registry().FindByCode(code);
  const int i = methods_->findData(m);
  // Both an unknown code and a method missing from the list return false and leave the selection
  // unchanged.
  if (m < 0 || i < 0) return false;
  methods_->setCurrentIndex(i);
  return true;
}

void StatsPage::ShowMethod(int method, int length) {
  const int i = methods_->findData(method);
  if (method < 0 || i < 0) return;
  {
    // The views compute once the run is over, not on every field change.
    QSignalBlocker block(methods_);
    methods_->setCurrentIndex(i);
  }
  // A length of 0 or less keeps the spin box's value; the setting is stored in either case.
  if (length > 0) length_->setValue(length);
  f_.SetSetting(&MainSettings::DrawsStatLen, length_->value());
}

std::string StatsPage::SelectedCaption() const { return methods_->currentText().toStdString(); }

void StatsPage::ShowComparisonColumns(bool show) {
  for (int c : kComparisonColumns) {
    view_->setColumnHidden(c, !show);
    // Only columns the user has not resized get the default width of 80.
    if (show && !UserWidth(*view_, c)) SetColumnWidth(view_, c, 80);
  }
  if (show) FitColumns(*view_, kWidestValue);
}

void StatsPage::Compute(bool force) {
  // For example, a newly added draw changes the archive count, so an unforced call recomputes.
  const StatTableInputs inputs{f_.Archive().Count(), f_.DrawsOffset(), length_->value(), methods_->currentIndex()};
  if (!force && inputs == last_) return;
  last_ = inputs;
  // The length is stored even when no method is chosen.
  f_.SetSetting(&MainSettings::DrawsStatLen, length_->value());
  const int method = SelectedMethod();
  if (method < 0) {
    model_->Clear();
    chart_->removeAllSeries();
    return;
  }
  model_->Clear();
  chart_->removeAllSeries();
  // With an empty archive the table and chart stay cleared.
  if (f_.Archive().Empty()) return;

  ++computations_;
  TTemplateMain::Busy busy(f_);
  Host& host = f_.GetHost();
  StatusScope status(host, "Анализ тиражей и расчет статистики...");
  std::optional<PrefetchData> prefetch;
  // Prefetch data is loaded only when prefetch is on and the method has a full set; otherwise
  // ComputeStatTable gets a null pointer.
  if (f_.Settings().PrefetchsEnabled && f_.Registry().HasFullSet(method))
    Report(host, f_.FullSets().Open(f_.Registry(), method, &host, &prefetch));
  StatTableParams params;
  // A negative frame offset counts as 0.
  params.offset = std::max(f_.DrawsOffset(), 0);
  params.length = length_->value();
  params.sorted = f_.Settings().SortedDraws;
  params.separator = LocaleDecimalSeparator();
  StatTable table = ComputeStatTable(f_.Registry(), method, params, prefetch ? &*prefetch : nullptr,
                                     f_.Settings().ShowTotalLine);
  DrawChart(table);
  model_->SetTable(std::move(table));
  FitColumns(*view_, kWidestValue);
}

void StatsPage::DrawChart(const StatTable& t) {
  chart_->removeAllSeries();
  // removeAxis hands the axis back to us.
  for (QAbstractAxis* axis : chart_->axes()) {
    chart_->removeAxis(axis);
    delete axis;
  }
  // With neither series present, the chart is left with no series and no axes.
  if (t.actual.empty() && t.ideal.empty()) return;
  auto* actual = new QLineSeries;
  actual->setName(QString::fromUtf8("Фактические данные"));
  QPen pen(QColor(0, 128, 0));
  pen.setWidth(2);
  actual->setPen(pen);
  // No value marks: the values name themselves on the x axis.
  UseOutlinedPoints(actual);
  for (const ChartPoint& p : t.actual) actual->append(p.x, p.y);
  QLineSeries* ideal = nullptr;
  if (!t.ideal.empty()) {
    ideal = new QLineSeries;
    ideal->setName(QString::fromUtf8("Все возможные комбинации"));
    ideal->setPen(QPen(QColor(255, 0, 0)));
    for (const ChartPoint& p : t.ideal) ideal->append(p.x, p.y);
  }
  chart_->addSeries(actual);
  if (ideal) chart_->addSeries(ideal);
  // The x axis names the values.
  auto* x = new QCategoryAxis;
  x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // Labels come from the ideal series when it exists, else from the actual one. The check above
  // guarantees that the chosen series is non-empty, so front and back are valid.
  const auto& labelled = t.ideal.empty() ? t.actual : t.ideal;
  // Few enough labels to stay legible under a narrow chart.
  const size_t step = std::max<size_t>(1, (labelled.size() + 17) / 18);
  for (size_t i = 0; i < labelled.size(); i += step) x->append(Q(labelled[i].label), labelled[i].x);
  x->setRange(labelled.front().x, labelled.back().x);
  auto* y = new QValueAxis;
  chart_->addAxis(x, Qt::AlignBottom);
  chart_->addAxis(y, Qt::AlignLeft);
  // Both series share the two axes.
  for (QAbstractSeries* s : chart_->series()) {
    s->attachAxis(x);
    s->attachAxis(y);
  }
  // Starting at 1 keeps the y axis positive when every point is 0.
  double top = 1;
  for (const auto& p : t.actual) top = std::max(top, p.y);
  for (const auto& p : t.ideal) top = std::max(top, p.y);
  // Counts from nothing, the axis's end a round tick at or above the highest.
  SetWholeTicks(chart_, y, 0, top);
}

std::vector<int> StatsPage::SelectedRows() const {
  std::vector<int> rows;
  // Rows are 0-based model rows, sorted ascending whatever order they were selected in.
  for (const QModelIndex& i : view_->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The selected row numbers pick their values out of the model's current rows, so they must come
// from the same table.
Selection StatsPage::SelectedValues() const { return SelectRows(model_->Table().rows, SelectedRows()); }

}  // namespace px::ui
