// What a person reads off the charts: whole ticks, evenly spaced.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QSpinBox>
#include <QValueAxis>
#include <cmath>
#include <set>
#include <utility>

#include "support/paths.h"
#include "ui/graph_window.h"
#include "ui/stats_page.h"
#include "window_fixture.h"

namespace px::test {

namespace {

void Settle() {
  // The layout, and what the chart does after it.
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

}  // namespace
}  // namespace px::test
