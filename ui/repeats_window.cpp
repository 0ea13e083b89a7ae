/*
 * Computes, for a chosen number of recent draws and a look-back depth, how many repeats each draw
 * has at each match count, and shows the results as rows in a table and as one chart line per
 * match count. Pressing the button, or Enter in either field, runs RefreshAnalyze. It empties the
 * model, runs AnalyzeRepeats with host progress, stores the resulting table, and then DrawChart
 * rebuilds every series from the model's table. The chart height, the two numbers and the column
 * layout are read from the settings store in the constructor and written back in done. Splitter
 * sizes are trusted only after the first show, which placed_ records.
 */
#include "ui/repeats_window.h"

#include <QChart>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <climits>
#include <vector>

#include "core/form_settings.h"
#include "core/host.h"
#include "frame/frame.h"
#include "ui/graph_window.h"
#include "ui/window_state.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


// The last column holds the draws text, so it is made far wider than the view.
constexpr int kColumnWidths[] = {80, 80, 80, 2000};

// The host's progress for one stage of work: the bar moves at most a few
// hundred times, however many steps the stage has.
class Progress {
 public:
  // host_ is declared before status_, so it is bound before the status scope is built; the bar
  // starts at 0 of total.
  Progress(Host& host, const char* text, int total) : host_(host), status_(host, text), total_(total) {
    host_.SetProgress(0, total_);
  }
  // Setting 0 of 0 ends the host's progress display whenever the scope ends, including on an
  // exception.
  ~Progress() { host_.SetProgress(0, 0); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void Step(int done) {
    // The share runs from 0 to 200 and is computed in 64 bits so done * 200 cannot overflow; with
    // total 1000, the bar moves once every 5 steps.
    const int64_t share = total_ > 0 ? int64_t(done) * 200 / total_ : 0;
    // The final step is always shown, so the bar ends full.
    if (share == shown_ && done != total_) return;
    shown_ = share;
    host_.SetProgress(done, total_);
    // Processing events here lets the window repaint during a long loop.
    host_.ProcessEvents();
  }

 private:
  Host& host_;
  StatusScope status_;
  int total_;
  int64_t shown_ = -1;
};

// Whole rows, and a last column far wider than the view: going to a row
// must not throw the view sideways to the start of the cell clicked.
class RowList final : public QTableView {
 public:
  using QTableView::QTableView;
  void scrollTo(const QModelIndex& index, ScrollHint hint) override {
    // Keeps the horizontal position that the base scrollTo would change.
    const int x = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(x);
  }
};

}  // namespace

// ---- the model

void RepeatsModel::SetTable(RepeatsTable table) {
  // The reset replaces the whole table, so the view drops any rows it held.
  beginResetModel();
  table_ = std::move(table);
  endResetModel();
}

int RepeatsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(table_.Size());
}

int RepeatsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(RepeatColumnTitles().size());
}

QVariant RepeatsModel::data(const QModelIndex& index, int role) const {
  // Row bounds are checked against the table itself.
  if (!index.isValid() || index.row() >= int(table_.Size())) return {};
  if (role == Qt::TextAlignmentRole)
    return index.column() == 1 || index.column() == 2 ? QVariant(int(Qt::AlignCenter)) : QVariant();
  if (role != Qt::DisplayRole) return {};
  const RepeatRow& r = table_.Rows()[size_t(index.row())];
  switch (index.column()) {
    case 0:
      return QString::number(r.draw);
    case 1:
      return QString::number(r.matches);
    case 2:
      return QString::number(r.count);
    case 3:
      // Column 3 is the text of the draws, which can be far wider than the view.
      return Q(table_.DrawsText(r));
  }
  return {};
}

QVariant RepeatsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= int(RepeatColumnTitles().size())) return {};
  if (role == Qt::DisplayRole) return Q(RepeatColumnTitles()[size_t(section)]);
  if (role == Qt::TextAlignmentRole && (section == 1 || section == 2)) return int(Qt::AlignCenter);
  return {};
}

// ---- the window

RepeatsWindow::RepeatsWindow(TTemplateMain& frame, QWidget* parent)
    : QDialog(parent), f_(frame), random_(std::random_device{}()) {
  setObjectName(kSection);
  setWindowTitle(QString::fromUtf8("Количество повторов в зависимости от тиража"));
  setModal(true);
  setSizeGripEnabled(true);

  // Both fields share one set-up: range 1 to INT_MAX, default 100, and this window as their event
  // filter so Enter can be caught.
  auto spin = [this](const char* name, const char* hint) {
    auto* s = new QSpinBox(this);
    s->setObjectName(name);
    s->setRange(1, INT_MAX);
    s->setValue(100);
    s->setToolTip(QString::fromUtf8(hint));
    s->setMinimumWidth(100);
    s->installEventFilter(this);
    return s;
  };
  length_ = spin("edDrawsLen", "Количество тиражей, использующихся для расчета статистики");
  depth_ = spin("edDeep", "Количество тиражей, просматриваемых \"в глубину\" для поиска совпадений");
  calc_ = new QPushButton(QString::fromUtf8("Рассчитать"), this);
  calc_->setObjectName("btnDrawsStatCalc");
  // Enter in a field is the fields' own; it must not press the button twice.
  calc_->setAutoDefault(false);
  connect(calc_, &QPushButton::clicked, this, [this] { RefreshAnalyze(); });

  // The two numbers mean different things: each says which it is.
  auto* lengthLabel = new QLabel(QString::fromUtf8("Тиражей:"), this);
  lengthLabel->setBuddy(length_);
  lengthLabel->setToolTip(length_->toolTip());
  auto* depthLabel = new QLabel(QString::fromUtf8("Глубина:"), this);
  depthLabel->setBuddy(depth_);
  depthLabel->setToolTip(depth_->toolTip());
  auto* bar = new QHBoxLayout;
  bar->addWidget(lengthLabel);
  bar->addWidget(length_);
  bar->addSpacing(8);
  bar->addWidget(depthLabel);
  bar->addWidget(depth_);
  bar->addWidget(calc_);
  bar->addStretch(1);

  model_ = new RepeatsModel(this);
  list_ = new RowList(this);
  list_->setObjectName("lvList");
  list_->setModel(model_);
  list_->setSortingEnabled(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setWordWrap(false);
  // The draws column is wider than the view: it scrolls by pixels, not by columns.
  list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have a fixed height of one text line plus 4 pixels.
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
  list_->horizontalHeader()->setHighlightSections(false);
  list_->horizontalHeader()->setStretchLastSection(false);
  // A title wider than its column would be cut: the column starts at its width.
  for (int c = 0; c < int(std::size(kColumnWidths)); ++c)
    list_->setColumnWidth(c, std::max(kColumnWidths[c], list_->horizontalHeader()->sectionSizeHint(c)));

  chart_ = new QChart;
  chart_->legend()->setAlignment(Qt::AlignBottom);
  chart_->setMargins(QMargins(2, 2, 2, 2));
  // The axes are owned by the window, and the chart view takes them by reference.
  axes_ = std::make_unique<ChartAxes>(chart_);
  axes_->SetValues(ChartAxes::Values::Whole);
  chartView_ = new ZoomChartView(chart_, *axes_, this);
  chartView_->setObjectName("crtGraph");
  chartView_->setRenderHint(QPainter::Antialiasing);
  auto* chartBox = new QWidget(this);
  auto* chartLayout = new QVBoxLayout(chartBox);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  chartLayout->setSpacing(0);
  chartLayout->addWidget(chartView_, 1);
  // The chart view's own scroll bar sits right under the chart in the same box.
  chartLayout->addWidget(chartView_->ScrollBar());

  split_ = new QSplitter(Qt::Vertical, this);
  split_->setObjectName("splGraph");
  split_->setChildrenCollapsible(false);
  split_->addWidget(list_);
  split_->addWidget(chartBox);
  // The list takes what the window gains; the chart keeps its height.
  split_->setStretchFactor(0, 1);
  split_->setStretchFactor(1, 0);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(bar);
  layout->addWidget(split_, 1);

  // This is the default size; ReadSettings restores the numbers and columns but not the size.
  resize(1086, 693);
  ReadSettings();
  // The splitter has no real height yet, so these sizes are provisional; showEvent applies the
  // height again.
  SetGraphHeight(graphHeight_);
}

RepeatsWindow::~RepeatsWindow() = default;

void RepeatsWindow::ReadSettings() {
  try {
    const IniFile ini = f_.SettingsStore().Read();
    // Stored values are clamped to at least 1; a missing graph height keeps the member's current
    // value.
    graphHeight_ = std::max(1, ini.ReadInt(kSection, "GraphHeight", graphHeight_));
    length_->setValue(std::max(1, ini.ReadInt(kSection, "DrawsLength", 100)));
    depth_->setValue(std::max(1, ini.ReadInt(kSection, "DrawsDeep", 100)));
    RestoreColumns(*list_, ini, kSection);
  } catch (const std::exception&) {
    // An unreadable store leaves the window as it opens by default.
  }
}

void RepeatsWindow::WriteSettings() {
  // The height is read before the store is opened, while the splitter still holds the user's
  // sizes.
  const int height = GraphHeight();
  try {
    f_.SettingsStore().Update([&](IniFile& ini) {
      ini.WriteInt(kSection, "GraphHeight", height);
      ini.WriteInt(kSection, "DrawsLength", length_->value());
      ini.WriteInt(kSection, "DrawsDeep", depth_->value());
      SaveColumns(*list_, ini, kSection);
    });
  } catch (const std::exception& e) {
    // Unlike reading, a failed write is reported to the user.
    f_.GetHost().ShowError(e.what());
  }
}

int RepeatsWindow::GraphHeight() const {
  // Before the first show the splitter's sizes are not real, so the stored value is returned; a
  // zero-height chart pane falls back to it too.
  if (!placed_) return graphHeight_;
  const QList<int> sizes = split_->sizes();
  return sizes.size() == 2 && sizes[1] > 0 ? sizes[1] : graphHeight_;
}

void RepeatsWindow::SetGraphHeight(int height) {
  graphHeight_ = std::max(1, height);
  // The total leaves at least one pixel for the list: with a 600-pixel splitter and a 200-pixel
  // graph the sizes are 400 and 200, and with a 0-pixel splitter before show they are 1 and 200.
  const int total = std::max(split_->height(), graphHeight_ + 1);
  split_->setSizes({total - graphHeight_, graphHeight_});
}

void RepeatsWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show centres the window and places the splitter; later shows keep what the user
  // set.
  if (placed_) return;
  placed_ = true;
  // Centred on its owner; the splitter has its real height only now.
  if (QWidget* owner = parentWidget()) {
    QRect r(QPoint(0, 0), size());
    r.moveCenter(owner->window()->geometry().center());
    move(r.topLeft());
  }
  SetGraphHeight(graphHeight_);
}

void RepeatsWindow::done(int result) {
  // Every close path passes through done, so the settings are written on both accept and reject.
  WriteSettings();
  QDialog::done(result);
}

bool RepeatsWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == length_ || watched == depth_) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      auto* field = static_cast<QSpinBox*>(watched);
      // Out of range the field puts its last value back and nothing is computed.
      if (field->hasAcceptableInput()) {
        // interpretText copies the typed text into the value before it is used.
        field->interpretText();
        RefreshAnalyze();
      }
      // Enter is consumed even when the input is rejected, so it never reaches the dialog.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void RepeatsWindow::RefreshAnalyze() {
  ++computations_;
  // The Busy scope spans both the analysis and the chart.
  TTemplateMain::Busy busy(f_);
  Host& host = f_.GetHost();
  const DrawArchive& archive = f_.Archive();
  // Emptying first means the view shows no old rows while the progress loop processes events.
  model_->SetTable(RepeatsTable{});
  {
    const int newest = archive.Count() - 1;
    // For example, with 500 draws and a length of 100, newest is 499, oldest is 400 and the total
    // is 100; a length of 1000 clamps oldest to 0; an empty archive gives newest -1 and a total of
    // 0.
    const int oldest = int(std::max<int64_t>(0, int64_t(newest) - length_->value() + 1));
    // The inner block ends this progress before DrawChart starts its own.
    Progress progress(host, "Идет сбор статистики....", std::max(0, newest - oldest + 1));
    model_->SetTable(
        AnalyzeRepeats(archive, length_->value(), depth_->value(), [&](int done, int) { progress.Step(done); }));
  }
  DrawChart();
}

void RepeatsWindow::DrawChart() {
  const RepeatsTable& table = model_->Table();
  Progress progress(f_.GetHost(), "Создание графиков...", int(table.Size()));
  // removeAllSeries deletes the old series before the axes are reset.
  chart_->removeAllSeries();
  axes_->Reset();
  // Each call draws three fresh channels, so the line and its marker get different random colours,
  // and new ones on every redraw.
  std::uniform_int_distribution<int> channel(0, 255);
  auto colour = [&] {
    const int r = channel(random_), g = channel(random_), b = channel(random_);
    return QColor(r, g, b);
  };

  // Lines off the chart while they fill: the chart sees each one once.
  std::vector<QLineSeries*> lines;
  // There is one point list per match count; match count m uses index m - 1.
  std::vector<QList<QPointF>> points(size_t(table.Top()));
  for (int m = 1; m <= table.Top(); ++m) {
    auto* s = new QLineSeries;
    s->setName(Q(RepeatSeriesTitle(m)));
    QPen pen(colour());
    pen.setWidth(1);
    s->setPen(pen);
    // The marker is a 2x2 image filled with its own random colour, drawn at size 2.
    QImage marker(2, 2, QImage::Format_ARGB32);
    marker.fill(colour());
    s->setLightMarker(marker);
    s->setMarkerSize(2);
    s->setPointsVisible(true);
    s->setPointLabelsVisible(false);
    lines.push_back(s);
  }
  const auto& rows = table.Rows();
  int done = 0;
  // Rows are walked from last to first; Add returns the position at which each point goes in its
  // line's list.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // Match counts are taken to run from 1 to Top, one line each.
    const int line = it->matches - 1;
    const int at = axes_->Add(line, it->draw, it->count);
    QList<QPointF>& list = points[size_t(line)];
    list.insert(at, QPointF(it->draw, it->count));
    progress.Step(++done);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    QLineSeries* s = lines[i];
    const QPen pen = s->pen();
    s->replace(points[i]);
    chart_->addSeries(s);
    // The theme sets the pen on adding: the line's own colour goes back after it.
    s->setPen(pen);
    // Axes are attached only after the series is in the chart.
    axes_->Attach(s);
  }
  // Fit runs once, after every line is attached.
  axes_->Fit();
}

}  // namespace px::ui
