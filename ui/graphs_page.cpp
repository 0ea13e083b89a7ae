/*
 * Charts the values that ComputeGraphs derives for the method picked in the combo box from the
 * archive's draws, with their average and mode drawn as flat lines. The constructor builds the
 * controls and one chart, which ChartAxes, PointLabels, ZoomChartView and LineLegend all share;
 * DrawGraphs clears that chart and fills it again. A redraw comes from the method box, from Enter
 * in the length field, from the bound draw command or from the frame's view callback. last_ lets
 * an unforced call skip inputs that are already drawn.
 */
#include "ui/graphs_page.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineSeries>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

#include "core/host.h"
#include "frame/frame.h"
#include "ui/graph_window.h"
#include "ui/method_selector.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


// Makes a titled line two pixels wide in the given colour and adds it to the chart, which owns it
// from then on.
QLineSeries* Line(QChart* chart, const QString& title, QColor colour) {
  auto* s = new QLineSeries;
  s->setName(title);
  // The theme sets the pen on adding: style the line after that.
  chart->addSeries(s);
  QPen pen(colour);
  pen.setWidth(2);
  s->setPen(pen);
  return s;
}

}  // namespace

GraphsPage::GraphsPage(TTemplateMain& frame, QAction* draw, QWidget* parent)
    : QWidget(parent), f_(frame), draw_(draw) {
  setObjectName("tsDrawsGraph");
  methods_ = new MethodSelector(f_.Registry(), this);
  methods_->setObjectName("cbDrawsGraphType");
  methods_->setToolTip(QString::fromUtf8("Тип графика"));
  methods_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  length_ = new QSpinBox(this);
  length_->setObjectName("edDrawsGraphLen");
  length_->setRange(1, INT_MAX);
  length_->setToolTip(QString::fromUtf8("Количество тиражей, использующихся для построения графиков"));
  length_->installEventFilter(this);
  // Runs before the valueChanged connection below, so loading the stored length does not write it
  // straight back to the settings.
  ReadSettings();
  auto* drawButton = new QToolButton(this);
  drawButton->setDefaultAction(draw);
  drawButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  showMarks_ = new QCheckBox(QString::fromUtf8("Отображать метки на графике"), this);
  showMarks_->setObjectName("cbDrawsGraphShowMarks");

  auto* top = new QHBoxLayout;
  top->addWidget(methods_, 1);
  top->addWidget(length_);
  top->addWidget(drawButton);
  top->addWidget(showMarks_);

  chart_ = new QChart;
  chart_->setMargins(QMargins(2, 2, 2, 2));
  axes_ = std::make_unique<ChartAxes>(chart_);
  // Graph values are counts and sums: the axis ticks whole numbers.
  axes_->SetValues(ChartAxes::Values::Whole);
  labels_ = std::make_unique<PointLabels>(chart_, *axes_);
  // The labels start as the box stands; the clicked connection below keeps them in step
  // afterwards.
  labels_->SetShown(showMarks_->isChecked());
  chartView_ = new ZoomChartView(chart_, *axes_, this);
  chartView_->setObjectName("crtDrawsGraph");
  chartView_->setRenderHint(QPainter::Antialiasing);
  chartView_->setContextMenuPolicy(Qt::ActionsContextMenu);
  chartView_->addAction(draw);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(top);
  layout->addWidget(chartView_, 1);
  // The view shows this bar only while zoomed; the page places it under the chart.
  layout->addWidget(chartView_->ScrollBar());
  legend_ = new LineLegend(chart_, this);
  layout->addWidget(legend_);

  // Redraws only while the draw action is enabled, and unforced, so picking a method with
  // unchanged inputs draws nothing.
  connect(methods_, &QComboBox::currentIndexChanged, this, [this] {
    if (draw_->isEnabled()) DrawGraphs(false);
  });
  connect(length_, &QSpinBox::valueChanged, this, [this](int v) { f_.SetSetting(&MainSettings::DrawsGraphLen, v); });
  connect(showMarks_, &QCheckBox::clicked, this, [this](bool checked) { labels_->SetShown(checked); });
}

GraphsPage::~GraphsPage() = default;

void GraphsPage::ReadSettings() { length_->setValue(f_.Settings().DrawsGraphLen); }

bool GraphsPage::eventFilter(QObject* watched, QEvent* event) {
  // Enter with acceptable text commits it and redraws, consuming the key; every other key reaches
  // the spin box as usual.
  if (watched == length_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Out of range the field puts its last value back and nothing is drawn.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && length_->hasAcceptableInput()) {
      length_->interpretText();
      DrawGraphs(false);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void GraphsPage::FillMethods() {
  // The selection is kept by row, falling back to the first entry. The blocker stops the clear and
  // the refill from firing the redraw connected in the constructor.
  const int keep = methods_->currentIndex();
  QSignalBlocker block(methods_);
  methods_->clear();
  for (const MethodListItem& item : px::MethodList(f_.Registry(), true)) methods_->addItem(Q(item.text), item.method);
  if (methods_->count() > 0) methods_->setCurrentIndex(keep >= 0 && keep < methods_->count() ? keep : 0);
  // Another list may hold another method at the same position.
  last_ = GraphInputs{};
}

bool GraphsPage::SelectMethod(const std::string& code) { return methods_->SelectCode(code); }

int GraphsPage::SelectedMethod() const {
  // -1 when nothing is selected; otherwise the method number stored as the item's data, which need
  // not equal its row.
  return methods_->currentIndex() < 0 ? -1 : methods_->currentData().toInt();
}

QLineSeries* GraphsPage::ValueSeries() const {
  const auto series = chart_->series();
  // DrawGraphs adds the values line first, so it is the chart's first series; null on an empty
  // chart.
  return series.empty() ? nullptr : qobject_cast<QLineSeries*>(series.front());
}

void GraphsPage::ClearChart() {
  labels_->Clear();
  chart_->removeAllSeries();
  axes_->Reset();
  legend_->Refresh();
}

void GraphsPage::DrawGraphs(bool forced) {
  if (!(isShown ? isShown() : isVisible())) return;
  const GraphInputs inputs{f_.Archive().Count(), f_.DrawsOffset(), length_->value(), methods_->currentIndex()};
  // Example: the same archive count, offset, length 20 and row 3 as last time returns here unless
  // forced.
  if (!forced && inputs == last_) return;
  // Stored before the early returns, so an empty archive or empty result is not retried until an
  // input changes or a call is forced.
  last_ = inputs;
  if (methods_->count() == 0) return;
  // The old lines go even when nothing new follows, leaving an empty chart for an empty archive or
  // result.
  ClearChart();
  if (methods_->currentIndex() < 0 || f_.Archive().Empty()) return;

  // Counts each computation; busy and status last until the function returns.
  ++computations_;
  TTemplateMain::Busy busy(f_);
  StatusScope status(f_.GetHost(), "Анализ тиражей и построение графиков...");
  const GraphSeries g = ComputeGraphs(f_.Registry(), SelectedMethod(), f_.Archive(), f_.DrawsOffset(),
                                      length_->value(), f_.Settings().SortedDraws);
  if (g.Empty()) return;

  QLineSeries* values = Line(chart_, methods_->currentText(), QColor(0, 128, 0));
  UseOutlinedPoints(values);
  values->setPointLabelsFormat("@yPoint");
  // The labels of the first and last points reach past the plot area.
  values->setPointLabelsClipping(false);
  labels_->Add(values);
  QLineSeries* average = Line(chart_, QString::fromUtf8("Среднее значение"), QColor(0, 0, 255));
  QLineSeries* mode = Line(chart_, QString::fromUtf8("Наиболее часто встречающееся значение"), QColor(255, 0, 0));

  QList<QPointF> valuePoints, averagePoints, modePoints;
  for (const auto& [x, y] : g.values) {
    valuePoints.append(QPointF(x, y));
    averagePoints.append(QPointF(x, g.average));
    modePoints.append(QPointF(x, g.mode));
    // Every line counts: a zoomed part keeps the average and the mode in view.
    axes_->Add(0, x, y);
    axes_->Add(1, x, g.average);
    axes_->Add(2, x, g.mode);
  }
  values->replace(valuePoints);
  average->replace(averagePoints);
  mode->replace(modePoints);
  // Attached after the points are in and before Fit, so the axes span all three lines.
  for (QAbstractSeries* s : chart_->series()) axes_->Attach(s);
  axes_->Fit();
  legend_->Refresh();
}

void GraphsPage::BindCommands(CommandBinder& c) {
  // The command always recomputes; it is enabled only with a non-empty archive and a selected
  // method.
  c.Bind("DrawsGraphDraw", [this] { DrawGraphs(true); },
         [this] { return !f_.Archive().Empty() && methods_->currentIndex() >= 0; });
  // The frame passes its own force flag; the page redraws only while the TabGraphs setting is on.
  f_.AddView([this](bool force) {
    if (f_.Settings().TabGraphs) DrawGraphs(force);
  });
}

}  // namespace px::ui
