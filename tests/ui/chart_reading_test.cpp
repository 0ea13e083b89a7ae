// What a person reads off the charts: whole ticks, value labels that do not
// run together or off the chart, legend names in full.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsLayout>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QSpinBox>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "core/env.h"
#include "frame/frame.h"
#include "support/draws.h"
#include "support/frame_access.h"
#include "support/paths.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"
#include "ui/extended_stats.h"
#include "ui/graph_window.h"
#include "ui/graphs_page.h"
#include "ui/qt_text.h"
#include "ui/stats_page.h"
#include "views/sums.h"
#include "window_fixture.h"

namespace px::test {

namespace {

void Settle() {
  // Layout, then the labels placed after it, then the layout they asked for.
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

bool RoundStep(double step) {
  if (step < 1 || step != std::floor(step)) return false;
  while (step >= 10 && std::fmod(step, 10) == 0) step /= 10;
  return step == 1 || step == 2 || step == 5;
}

// The axis ticks whole, evenly spaced values from its low end to its high one.
void ExpectWholeTicks(const QValueAxis* axis, double min, double max) {
  EXPECT_EQ(axis->tickType(), QValueAxis::TicksDynamic);
  EXPECT_EQ(axis->labelFormat(), "%d");
  const double step = axis->tickInterval();
  EXPECT_TRUE(RoundStep(step)) << step;
  EXPECT_EQ(axis->tickAnchor(), axis->min());
  EXPECT_EQ(std::fmod(axis->min(), step), 0) << axis->min() << " by " << step;
  EXPECT_EQ(std::fmod(axis->max(), step), 0) << axis->max() << " by " << step;
  EXPECT_LE(axis->min(), min);
  EXPECT_GE(axis->max(), max);
  EXPECT_GT(axis->max(), axis->min());
}

// A label the chart draws over a point: where it stands on the chart.
struct DrawnLabel {
  int index;
  QRectF box;
};

std::vector<DrawnLabel> DrawnLabels(QChart* chart, QXYSeries* line) {
  std::vector<DrawnLabel> shown;
  const QFontMetricsF metrics(line->pointLabelsFont());
  const QList<QPointF> points = line->points();
  for (int i = 0; i < points.size(); ++i) {
    const QVariant own = line->pointConfiguration(i).value(QXYSeries::PointConfiguration::LabelVisibility);
    if (!(own.isValid() ? own.toBool() : line->pointLabelsVisible())) continue;
    const QString text = QString::number(points[i].y(), 'g', 6);
    const QPointF at = chart->mapToPosition(points[i], line);
    // The chart puts the baseline two pixels over the line's half width.
    const double baseline = at.y() - line->pen().widthF() / 2 - 2;
    const double width = metrics.horizontalAdvance(text);
    shown.push_back(DrawnLabel{i, QRectF(at.x() - width / 2, baseline - metrics.ascent(), width, metrics.height())});
  }
  return shown;
}

double BackgroundTop(QChart* chart) {
  qreal left = 0, top = 0, right = 0, bottom = 0;
  chart->layout()->getContentsMargins(&left, &top, &right, &bottom);
  return top;
}

// ---- whole ticks

TEST(WholeTicks, EveryRangeTicksWholeRoundStepsAsManyAsFit) {
  QChart* chart = new QChart;
  QChartView view(chart);
  auto* y = new QValueAxis;
  chart->addAxis(y, Qt::AlignLeft);
  view.resize(500, 400);
  view.show();
  Settle();
  auto fits = [&] {
    const double intervals = (y->max() - y->min()) / y->tickInterval();
    return intervals == 2 || intervals * 2 * QFontMetricsF(y->labelsFont()).height() <= chart->plotArea().height();
  };
  const std::pair<double, double> ranges[] = {{0, 10}, {0, 7}, {0, 1234}, {0, 0}, {-50, -3}, {-7, 12}, {0, 2.5}};
  for (const auto& [min, max] : ranges) {
    SCOPED_TRACE(std::to_string(min) + ".." + std::to_string(max));
    ui::SetWholeTicks(chart, y, min, max);
    ExpectWholeTicks(y, min, max);
    EXPECT_TRUE(fits());
  }
  // A lower chart ticks fewer.
  ui::SetWholeTicks(chart, y, 0, 172);
  const double tall = (y->max() - y->min()) / y->tickInterval();
  view.resize(500, 150);
  Settle();
  EXPECT_LT((y->max() - y->min()) / y->tickInterval(), tall);
  ExpectWholeTicks(y, 0, 172);
  EXPECT_TRUE(fits());
}

TEST(RoundTicks, RoundValuesInsideARangeThatStays) {
  QValueAxis money;
  // A histogram's edges: the bars decide the ends, the ticks fall on round sums.
  money.setRange(-198400, 885900);
  ui::SetRoundTicks(&money, 6);
  EXPECT_EQ(money.min(), -198400);
  EXPECT_EQ(money.max(), 885900);
  EXPECT_EQ(money.tickType(), QValueAxis::TicksDynamic);
  EXPECT_EQ(money.tickInterval(), 200000);
  EXPECT_EQ(money.tickAnchor(), 0);
  EXPECT_EQ(money.labelFormat(), "%.0f");
}

// The y axis as drawn: the numbers left of the plot, top to bottom.
std::vector<double> YAxisTexts(QChart* chart) {
  std::set<std::pair<double, double>> found;  // (height, value); each text may come twice
  const QRectF plot = chart->plotArea();
  for (QGraphicsItem* item : chart->scene()->items()) {
    auto* text = dynamic_cast<QGraphicsTextItem*>(item);
    if (!text || !text->isVisible()) continue;
    const QRectF box = chart->mapRectFromScene(text->sceneBoundingRect());
    bool ok = false;
    const double value = text->toPlainText().toDouble(&ok);
    if (ok && box.right() <= plot.left() + 1) found.emplace(std::round(box.center().y()), value);
  }
  std::vector<double> values;
  for (const auto& [height, value] : found) values.push_back(value);
  return values;
}

class StatsChart : public WindowTest {};

TEST_F(StatsChart, TheCountsTickWholeAndEvenlyAtTheWindowsOwnSize) {
  Open();
  window->Frame().DrawsImport(DemoDir() + "demo_draws_vantora5.csv");
  window->MainPages()->setCurrentIndex(0);
  ASSERT_EQ(window->size(), QSize(1200, 750));
  ui::StatsPage& page = *window->Stats();
  ASSERT_TRUE(page.SelectMethod("NUMS"));
  page.LengthField()->setValue(1000);
  ASSERT_TRUE(window->Trigger("DrawsStatCalc"));
  Settle();
  auto* y = qobject_cast<QValueAxis*>(page.Chart()->axes(Qt::Vertical).value(0));
  ASSERT_NE(y, nullptr);
  double top = 0;
  for (QAbstractSeries* s : page.Chart()->series())
    for (const QPointF& p : qobject_cast<QXYSeries*>(s)->points()) top = std::max(top, p.y());
  ExpectWholeTicks(y, 0, top);
  EXPECT_EQ(y->min(), 0);
  // What the axis shows: whole numbers a step apart down to 0.
  const std::vector<double> shown = YAxisTexts(page.Chart());
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.back(), 0);
  for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i] - shown[i + 1], y->tickInterval()) << shown[i];
}

// ---- value labels

TEST(ValueLabels, TheGraphsPageShowsWhatFitsWholeAndTheNewest) {
  TempDir dir;
  RecordingHost host;
  TFormMain frame(host, Env::Real(), dir.Path(), dir.File("Pentalux5_5v36"), {});
  ASSERT_EQ(frame.FormCreate(), TTemplateMain::Start::Continue);
  // 200 draws whose even count climbs 0..5 over and over.
  const Combination odd[] = {{1, 3, 5, 7, 9}, {2, 3, 5, 7, 9}, {2, 4, 5, 7, 9},
                             {2, 4, 6, 7, 9}, {2, 4, 6, 8, 9}, {2, 4, 6, 8, 10}};
  for (int i = 0; i < 200; ++i) test::ArchiveOf(frame).Append(Draw(1001 + i, odd[i % 6]));
  frame.SetSetting(&MainSettings::DrawsGraphLen, 200);
  QAction draw("Обновить");
  ui::GraphsPage page(frame, &draw);
  page.FillMethods();
  page.resize(900, 500);
  page.show();
  ASSERT_TRUE(page.SelectMethod("EVEN"));
  page.DrawGraphs(true);
  page.ShowMarksBox()->click();
  Settle();
  QLineSeries* values = page.ValueSeries();
  // Labels stand outside what the chart repaints of their line.
  EXPECT_EQ(page.ChartView()->viewportUpdateMode(), QGraphicsView::FullViewportUpdate);

  auto check = [&](size_t least, size_t most) {
    const std::vector<DrawnLabel> shown = DrawnLabels(page.Chart(), values);
    EXPECT_GE(shown.size(), least);
    EXPECT_LE(shown.size(), most);
    const QRectF plot = page.Chart()->plotArea();
    for (size_t i = 0; i < shown.size(); ++i) {
      const QRectF& box = shown[i].box;
      // On the chart, over a point of the part shown, clear of the next.
      EXPECT_GE(box.top(), BackgroundTop(page.Chart())) << shown[i].index;
      EXPECT_GE(box.center().x(), plot.left() - 1);
      EXPECT_LE(box.center().x(), plot.right() + 1);
      if (i + 1 < shown.size()) EXPECT_LE(box.right(), shown[i + 1].box.left()) << shown[i].index;
    }
    return shown;
  };
  // 200 one-digit labels over some 800 pixels cannot all show; the newest
  // and each 5 can, but the one two draws before the newest.
  const std::vector<DrawnLabel> whole = check(40, 150);
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(whole.back().index, 199);
  const auto fives =
      std::count_if(whole.begin(), whole.end(), [&](const DrawnLabel& l) { return values->at(l.index).y() == 5; });
  EXPECT_EQ(fives, 200 / 6 - 1);
  // About twenty draws of a part: each has room for its label.
  page.ChartView()->ZoomAt(0.1, 1100);
  Settle();
  check(19, 21);
}

// ---- the sums chart's legend

class SumsLegend : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SumsLegend, EveryRangeReadsInFull) {
  DrawArchive archive;
  const Combination draws[] = {{30, 10, 20, 25, 15}, {1, 2, 3, 4, 5}, {32, 33, 34, 35, 36}};
  for (const Combination& c : draws) archive.Append(Draw(101 + archive.Count(), c));
  ui::GraphWindow w;
  ui::FillSumsChart(w, ComputeSums(archive));
  w.resize(GetParam().first, GetParam().second);
  w.show();
  Settle();
  EXPECT_FALSE(w.Chart()->legend()->isVisible());
  const QList<QLabel*> names = w.Legend()->Names();
  ASSERT_EQ(names.size(), w.SeriesCount());
  for (int i = 0; i < names.size(); ++i) {
    QLabel* name = names[i];
    SCOPED_TRACE(name->text().toStdString());
    EXPECT_EQ(name->text(), w.Chart()->series()[i]->name());
    // Whole on one line, or wrapped with the height the wrapping needs, and
    // nothing of it cut off by the window.
    const bool oneLine = name->width() >= name->fontMetrics().horizontalAdvance(name->text());
    EXPECT_TRUE(oneLine || name->height() >= name->heightForWidth(name->width()));
    EXPECT_EQ(name->visibleRegion().boundingRect(), name->rect());
  }
  EXPECT_EQ(names[2]->text(), ui::Q(SumLevelTitle(0, ComputeSums(archive).levels[0])));
  // The chart keeps most of the window.
  EXPECT_GT(w.View()->height(), w.height() / 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SumsLegend,
                         ::testing::Values(std::pair{948, 630}, std::pair{1200, 750}, std::pair{640, 480}),
                         [](const auto& size) {
                           return std::to_string(size.param.first) + "x" + std::to_string(size.param.second);
                         });

}  // namespace
}  // namespace px::test
