/*
 * Shows a scenario evaluation as a table, a caution label and a histogram chart, one above the
 * other in a splitter. EvaluationModel reads rows of the window's own EvaluationView copy through
 * a reference, so that copy must outlive the model, and the window owns both. Moving the table's
 * current row calls ShowRow, which computes a kBins histogram for that row and rebuilds the chart
 * series on axes made once in the constructor. Placement and column widths are restored from the
 * store at construction and saved in done, and store failures are ignored both ways.
 */
#include "ui/evaluation_window.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "core/form_settings.h"
#include "stakes/stake_store.h"
#include "ui/graph_window.h"
#include "ui/window_state.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


// Columns 7 and 1 hold text: they align left, show their full text as a tooltip, and column 7 also
// takes the verdict colour.
constexpr int kVerdictColumn = 7;
constexpr int kCommentColumn = 1;

// The chart's money axis is in whole currency, not in stored units.
double Amount(Currency units) { return double(units) / 10000.0; }

}  // namespace

// ---- the model

int EvaluationModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows.
  return parent.isValid() ? 0 : int(view_.rows.size());
}

int EvaluationModel::columnCount(const QModelIndex& parent) const {
  // The column count follows the engine's title list, the same list headerData uses.
  return parent.isValid() ? 0 : int(EvaluationViewTitles().size());
}

QVariant EvaluationModel::data(const QModelIndex& index, int role) const {
  // Out-of-range rows return an empty variant. The column is taken as given by the view, within
  // columnCount.
  if (!index.isValid() || index.row() >= int(view_.rows.size())) return {};
  const EvaluationViewRow& r = view_.rows[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      // All cells of the row are built on each call and only the requested one is returned.
      return Q(EvaluationViewCells(r)[size_t(index.column())]);
    case Qt::ToolTipRole:
      // A narrow column cuts these; the whole text is a hover away.
      if (index.column() == kCommentColumn || index.column() == kVerdictColumn)
        return Q(EvaluationViewCells(r)[size_t(index.column())]);
      return {};
    case Qt::TextAlignmentRole:
      return index.column() == kCommentColumn || index.column() == kVerdictColumn
                 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                 : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
      // Only the total row is bold, and the default font is used for every other row.
      if (r.total) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    // The colour applies only to the verdict cell: green for Better, red for Worse, and the
    // default colour for any other verdict.
    case Qt::ForegroundRole:
      if (index.column() != kVerdictColumn) return {};
      if (r.judgement.verdict == Verdict::Better) return QColor(0, 120, 0);
      if (r.judgement.verdict == Verdict::Worse) return QColor(170, 0, 0);
      return {};
  }
  return {};
}

QVariant EvaluationModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Titles are fetched anew on each call, and only horizontal display headers within range return
  // one.
  const std::vector<std::string> titles = EvaluationViewTitles();
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(titles.size()))
    return {};
  return Q(titles[size_t(section)]);
}

// ---- the window

EvaluationWindow::EvaluationWindow(EvaluationView view, FormSettings* store, QWidget* parent)
    : QDialog(parent), view_(std::move(view)), store_(store) {
  // The object name is kSection, the same name under which placement and columns are saved.
  setObjectName(kSection);
  setWindowTitle(QString::fromUtf8("Оценка сценария"));
  setModal(true);
  setSizeGripEnabled(true);

  model_ = new EvaluationModel(view_, this);
  table_ = new QTableView(this);
  table_->setObjectName("lvEvaluation");
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // The row height is the font height plus 6 pixels, instead of the style's default height.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  // Columns are sized to their contents first so that the width clamp below has a measured width
  // to cut.
  table_->resizeColumnsToContents();
  // A long comment must not push the verdict out of sight.
  table_->setColumnWidth(kCommentColumn, std::min(table_->columnWidth(kCommentColumn), 200));

  caution_ = new QLabel(Q(view_.caution), this);
  caution_->setObjectName("lblCaution");
  caution_->setWordWrap(true);
  caution_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // The chart view made below takes the chart over, so it is not given a parent here.
  chart_ = new QChart;
  chart_->legend()->setAlignment(Qt::AlignBottom);
  chart_->setMargins(QMargins(4, 4, 4, 4));
  // The bars stand on their bin numbers; the money axis under them spans
  // the same width, so the bin edges fall on their amounts.
  bins_ = new QBarCategoryAxis;
  bins_->setVisible(false);
  chart_->addAxis(bins_, Qt::AlignBottom);
  money_ = new QValueAxis;
  money_->setTitleText(QString::fromUtf8("Прибыль портфеля"));
  chart_->addAxis(money_, Qt::AlignBottom);
  counts_ = new QValueAxis;
  counts_->setTitleText(QString::fromUtf8("Портфелей"));
  chart_->addAxis(counts_, Qt::AlignLeft);
  auto* chartView = new QChartView(chart_, this);
  chartView->setObjectName("crtHistogram");
  chartView->setRenderHint(QPainter::Antialiasing);
  chartView->setMinimumHeight(220);
  note_ = new QLabel(this);
  note_->setObjectName("lblHistogram");
  note_->setWordWrap(true);

  auto* chartBox = new QWidget(this);
  auto* chartLayout = new QVBoxLayout(chartBox);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  chartLayout->addWidget(chartView, 1);
  chartLayout->addWidget(note_);

  auto* top = new QWidget(this);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(table_, 1);
  topLayout->addWidget(caution_);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName("splEvaluation");
  split->setChildrenCollapsible(false);
  split->addWidget(top);
  split->addWidget(chartBox);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 2);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(QString::fromUtf8("Закрыть"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(split, 1);
  layout->addWidget(buttons);

  // Keyboard or mouse movement between rows redraws the histogram for the new current row.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { ShowRow(current.row()); });

  // The default is 1120 by 740 centred on the primary screen's available area. A restored
  // placement replaces it when the store has one.
  QRect fallback(0, 0, 1120, 740);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) fallback.moveCenter(screen->availableGeometry().center());
  setGeometry(fallback);
  if (store_) {
    try {
      const IniFile ini = store_->Read();
      RestorePlacement(*this, ini, kSection, fallback);
      RestoreColumns(*table_, ini, kSection);
    } catch (const std::exception&) {
      // An unreadable store leaves the window as it opens by default.
    }
  }
  // The first row's histogram is drawn at once. With no rows, SelectRow returns and the chart
  // stays empty.
  SelectRow(0);
}

void EvaluationWindow::SelectRow(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  table_->setCurrentIndex(model_->index(row, 0));
  // The current row was this one already: no signal, but the chart may be empty.
  if (shown_ != row) ShowRow(row);
}

void EvaluationWindow::ShowRow(int row) {
  if (row < 0 || row >= int(view_.rows.size())) return;
  shown_ = row;
  const EvaluationViewRow& r = view_.rows[size_t(row)];
  // The histogram is kept in histogram_ so ShownHistogram reports what the chart shows.
  histogram_ = HistogramOf(r.portfolios, r.profit, kBins);
  note_->setText(Q(HistogramNote(r)));

  // Removing the series also drops the previous profit mark and its connection. The axes stay and
  // are only refilled.
  chart_->removeAllSeries();
  bins_->clear();
  chart_->setTitle(QString::fromUtf8("Прибыль случайных портфелей той же стоимости"));
  // With no counts, only the title is shown and the axes keep their previous ranges.
  if (histogram_.counts.empty()) return;

  const int bins = int(histogram_.counts.size());
  auto* others = new QBarSet(QString::fromUtf8("Случайные портфели"));
  auto* own = new QBarSet(QString::fromUtf8("Столбец, в который попала прибыль строки"));
  others->setColor(QColor(110, 150, 200));
  own->setColor(QColor(240, 160, 40));
  QStringList categories;
  int64_t highest = 0;
  // Each bin goes into exactly one of the two sets, with a zero in the other. For example, with
  // marked equal to 4, bin 4 stacks as a single orange bar and every other bin is blue.
  for (int i = 0; i < bins; ++i) {
    const int64_t n = histogram_.counts[size_t(i)];
    others->append(i == histogram_.marked ? 0 : double(n));
    own->append(i == histogram_.marked ? double(n) : 0);
    categories << QString::number(i);
    highest = std::max(highest, n);
  }
  auto* bars = new QStackedBarSeries;
  // Full-width bars touch each other, so each bin's bar spans its whole interval on the money
  // axis.
  bars->setBarWidth(1.0);
  bars->append(others);
  bars->append(own);
  chart_->addSeries(bars);

  bins_->append(categories);
  bars->attachAxis(bins_);
  // The money axis spans histogram_.low to histogram_.Low(bins), converted from stored units to
  // whole currency.
  money_->setRange(Amount(histogram_.low), Amount(histogram_.Low(bins)));
  SetRoundTicks(money_, 6);
  // The count axis is given at least 1 as its maximum, so a histogram of all-zero counts still
  // gets a usable range.
  SetWholeTicks(chart_, counts_, 0, std::max<double>(1, double(highest)));
  bars->attachAxis(counts_);
  // The ceiling is read after SetWholeTicks, which may have rounded the maximum up.
  const double ceiling = counts_->max();

  // The row's own profit is drawn as a vertical line from 0 to the top of the count axis.
  auto* mark = new QLineSeries;
  mark->setName(QString::fromUtf8("Прибыль строки: %1").arg(Q(MoneyText(r.profit))));
  mark->append(Amount(r.profit), 0);
  mark->append(Amount(r.profit), ceiling);
  chart_->addSeries(mark);
  mark->attachAxis(money_);
  mark->attachAxis(counts_);
  // The theme sets the pen on adding.
  mark->setPen(QPen(QColor(200, 0, 0), 2));
  // A taller or shorter chart may tick the counts to another end.
  connect(counts_, &QValueAxis::rangeChanged, mark,
          [mark](qreal, qreal top) { mark->replace(1, QPointF(mark->at(1).x(), top)); });
}

// State is saved before QDialog::done, whichever button or key closed the window. A null store
// saves nothing.
void EvaluationWindow::done(int result) {
  if (store_) {
    try {
      store_->Update([&](IniFile& ini) {
        SavePlacement(*this, ini, kSection);
        SaveColumns(*table_, ini, kSection);
      });
    } catch (const std::exception&) {
      // The window's place is not worth a box over a closing window.
    }
  }
  QDialog::done(result);
}

}  // namespace px::ui
