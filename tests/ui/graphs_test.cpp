/*
 * Exercises two chart widgets. One is a stand-alone graph window that collects points into named
 * lines; the other is the main form's graphs page, which computes a method's values over a window
 * of draws and plots them with their average and mode. Window tests call AddPoint directly and
 * read lines back by title. Page tests build a real main form in a temp directory, append draws to
 * its archive, pick a method by code and call DrawGraphs, counting recomputations with
 * Computations(). The LongGraph fixture adds 200 draws so zooming, scrolling, the wheel and band
 * selection can be checked against the axis range.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QSpinBox>
#include <QToolButton>
#include <QMouseEvent>
#include <QScrollBar>
#include <QValueAxis>
#include <QWheelEvent>
#include <memory>

#include "support/frame_access.h"
#include "core/env.h"
#include "core/form_settings.h"
#include "frame/frame.h"
#include "support/draws.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"
#include "ui/graph_window.h"
#include "ui/graphs_page.h"
#include "ui/qt_text.h"
#include "ui/keys.h"

namespace px::test {

using ui::Q;
using ui::U;

namespace {


// Series names in the order chart->series() lists them.
std::vector<QString> Titles(QChart* chart) {
  std::vector<QString> titles;
  for (QAbstractSeries* s : chart->series()) titles.push_back(s->name());
  return titles;
}

// qobject_cast gives null when the series at i is not a QLineSeries.
QLineSeries* LineAt(QChart* chart, int i) { return qobject_cast<QLineSeries*>(chart->series().at(i)); }

// ---- the graph window

TEST(GraphWindow, StartsEmptyWithItsCaptionSizeAndCheckedBox) {
  // A default window has the fixed 948x630 size, a ticked marks box, an empty chart and no legend
  // names.
  ui::GraphWindow w;
  EXPECT_EQ(w.windowTitle(), U("График"));
  EXPECT_EQ(w.size(), QSize(948, 630));
  EXPECT_EQ(w.ShowMarksBox()->text(), U("Отображать метки на графиках"));
  EXPECT_TRUE(w.ShowMarksBox()->isChecked());
  // The names go under the chart in full, not into the chart's own legend.
  EXPECT_FALSE(w.Chart()->legend()->isVisible());
  EXPECT_TRUE(w.Legend()->Names().isEmpty());
  EXPECT_TRUE(w.Chart()->title().isEmpty());
  EXPECT_EQ(w.SeriesCount(), 0);
}

// Titles match without regard to case, so three calls share one line, kept in draw order. The line
// keeps the name, colour, point markers and label setting of its first call, with pen width 2 and
// marker size 3, whatever later calls pass.
TEST(GraphWindow, AddPointKeepsOneLinePerTitleWhateverItsCase) {
  ui::GraphWindow w;
  w.AddPoint(10, U("Ставки"), 1.5, true, false, QColor(255, 0, 0));
  w.AddPoint(11, U("СТАВКИ"), 2.5, false, true, QColor(0, 0, 255));
  w.AddPoint(12, U("ставки"), -1, false, true, QColor());
  ASSERT_EQ(w.SeriesCount(), 1);
  EXPECT_EQ(w.Points(U("Ставки")), (QList<QPointF>{{10, 1.5}, {11, 2.5}, {12, -1}}));
  // The first call made the line: later arguments do not restyle it.
  QLineSeries* s = w.Series(U("сТаВкИ"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name(), U("Ставки"));
  EXPECT_EQ(s->pen().color(), QColor(255, 0, 0));
  EXPECT_EQ(s->pen().width(), 2);
  EXPECT_TRUE(s->pointsVisible());
  EXPECT_EQ(s->markerSize(), 3);
  EXPECT_FALSE(s->pointLabelsVisible());

  // The arguments false and true give labels in "@yPoint" format and no point markers.
  w.AddPoint(10, U("Рейтинг"), 7, false, true, QColor(0, 0, 0));
  ASSERT_EQ(w.SeriesCount(), 2);
  QLineSeries* r = w.Series(U("Рейтинг"));
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->pointsVisible());
  EXPECT_TRUE(r->pointLabelsVisible());
  EXPECT_EQ(r->pointLabelsFormat(), "@yPoint");
  // Black means no colour of its own.
  EXPECT_NE(r->pen().color(), QColor(0, 0, 0));
  EXPECT_EQ(r->pen().width(), 2);
  EXPECT_EQ(w.Points(U("Рейтинг")), (QList<QPointF>{{10, 7}}));
  // An unknown title gives null rather than making a new line.
  EXPECT_EQ(w.Series(U("Нет такой")), nullptr);
}

// Unticking hides every line's labels; ticking again restores them only on lines made with labels,
// so B stays hidden.
TEST(GraphWindow, TheBoxShowsAndHidesTheLabelsOfLabelledLinesOnly) {
  ui::GraphWindow w;
  w.AddPoint(1, "A", 1, false, true, QColor(255, 0, 0));
  w.AddPoint(1, "B", 2, false, false, QColor(0, 255, 0));
  w.AddPoint(2, "C", 3, false, true, QColor(0, 0, 255));
  w.ShowMarksBox()->click();
  EXPECT_FALSE(w.ShowMarksBox()->isChecked());
  EXPECT_FALSE(w.LabelsVisible("A"));
  EXPECT_FALSE(w.LabelsVisible("B"));
  EXPECT_FALSE(w.LabelsVisible("C"));
  w.ShowMarksBox()->click();
  EXPECT_TRUE(w.LabelsVisible("A"));
  EXPECT_FALSE(w.LabelsVisible("B"));  // never labelled
  EXPECT_TRUE(w.LabelsVisible("C"));
}

// After the window is shown, moved and hidden, its destruction at the end of the block leaves a
// NormPos value under TFormGraph in the store. A new window on the same store opens at that
// geometry even under another title.
TEST(GraphWindow, KeepsItsPlaceAndSizeFromOneShowingToTheNext) {
  TempDir dir;
  FormSettings store(Env::Real(), dir.File("Pentalux5_5v36.frm"));
  const QRect moved(120, 90, 700, 480);
  {
    ui::GraphWindow w(QString::fromUtf8("График профита"), store);
    EXPECT_EQ(w.windowTitle().toStdString(), "График профита");
    EXPECT_EQ(w.size(), QSize(948, 630));  // nothing stored yet
    w.show();
    w.setGeometry(moved);
    w.hide();
  }
  EXPECT_FALSE(store.Read().ReadString("TFormGraph", "NormPos", "").empty());
  ui::GraphWindow again(QString::fromUtf8("Другой график"), store);
  EXPECT_EQ(again.geometry(), moved);
}

// The axes widen to take in every point, whichever line it joins, and each series is attached to
// both axes; Clear() drops all lines, so a later point starts a fresh one-point line.
TEST(GraphWindow, TheAxesCoverEveryPoint) {
  ui::GraphWindow w;
  w.AddPoint(120, "A", 5, false, false, QColor());
  w.AddPoint(100, "B", -3, false, false, QColor());
  w.AddPoint(130, "A", 9, false, false, QColor());
  auto* x = qobject_cast<QValueAxis*>(w.Chart()->axes(Qt::Horizontal).value(0));
  auto* y = qobject_cast<QValueAxis*>(w.Chart()->axes(Qt::Vertical).value(0));
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  EXPECT_LE(x->min(), 100);
  EXPECT_GE(x->max(), 130);
  EXPECT_LE(y->min(), -3);
  EXPECT_GE(y->max(), 9);
  for (QAbstractSeries* s : w.Chart()->series()) EXPECT_EQ(s->attachedAxes().size(), 2);

  w.Clear();
  EXPECT_EQ(w.SeriesCount(), 0);
  w.AddPoint(1, "A", 1, false, true, QColor());
  EXPECT_EQ(w.Points("A"), (QList<QPointF>{{1, 1}}));
}

// ---- the page

class GraphsPage : public ::testing::Test {
 protected:
  // FormCreate must let start-up continue; the graph length of 3 means tests that keep it see the
  // last three draws.
  void SetUp() override {
    frame = std::make_unique<TFormMain>(host, Env::Real(), dir.Path(), dir.File("Pentalux5_5v36"),
                                        std::vector<std::string>{});
    ASSERT_EQ(frame->FormCreate(), TTemplateMain::Start::Continue);
    frame->SetSetting(&MainSettings::DrawsGraphLen, 3);
  }
  // Builds the page on the form and the draw action, fills its method combo and shows it; tests
  // prepare draws and settings first.
  void Open() {
    page = std::make_unique<ui::GraphsPage>(*frame, &draw);
    page->FillMethods();
    page->show();
  }
  // Draws numbered from 101 on with 3, 5, 5, 3 even numbers.
  void AddEvenCounts() {
    // Even counts are 3, 5, 5 and 3, so the average is 16 / 4 = 4.
    const Combination draws[] = {{2, 4, 6, 1, 3}, {2, 4, 6, 8, 10}, {12, 14, 16, 18, 20}, {1, 3, 22, 24, 26}};
    // Numbers continue from the archive size, so an empty archive starts at 101 and these draws
    // come after any already added.
    for (const Combination& c : draws) test::ArchiveOf(*frame).Append(Draw(101 + frame->Archive().Count(), c));
  }
  // Picks the combo entry whose data is the registry index for the code; changing the selection
  // can itself trigger a computation, as the counting test shows.
  void Select(const std::string& code) {
    const int i = page->MethodList()->findData(frame->Registry().FindByCode(code));
    ASSERT_GE(i, 0) << code;
    page->MethodList()->setCurrentIndex(i);
  }

  // Members die in reverse order, so the page goes before the action and form it was built with,
  // and the form before its host and temp directory.
  TempDir dir;
  RecordingHost host;
  std::unique_ptr<TFormMain> frame;
  // The refresh command: the page puts it on the chart view and a tool button, and computes
  // nothing while it is disabled.
  QAction draw{"Обновить"};
  std::unique_ptr<ui::GraphsPage> page;
};

// The combo lists MethodList(..., true) in order, each entry a graph method and fewer than the
// full list; the length field starts from DrawsGraphLen, 3.
TEST_F(GraphsPage, OffersTheGraphMethodsOnly) {
  Open();
  const auto expected = MethodList(frame->Registry(), true);
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(page->MethodList()->count(), int(expected.size()));
  for (int i = 0; i < page->MethodList()->count(); ++i) {
    const int method = page->MethodList()->itemData(i).toInt();
    EXPECT_EQ(method, expected[size_t(i)].method);
    EXPECT_TRUE(frame->Registry().IsGraph(method));
    EXPECT_EQ(page->MethodList()->itemText(i).toStdString(), expected[size_t(i)].text);
  }
  EXPECT_LT(page->MethodList()->count(), int(MethodList(frame->Registry(), false).size()));
  EXPECT_EQ(page->MethodList()->toolTip(), U("Тип графика"));
  EXPECT_EQ(page->LengthField()->toolTip(), U("Количество тиражей, использующихся для построения графиков"));
  EXPECT_EQ(page->LengthField()->minimum(), 1);
  EXPECT_EQ(page->LengthField()->maximum(), 2147483647);
  EXPECT_EQ(page->LengthField()->value(), 3);
  EXPECT_EQ(page->ShowMarksBox()->text(), U("Отображать метки на графике"));
  EXPECT_TRUE(page->ChartView()->actions().contains(&draw));
  auto* button = page->findChild<QToolButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->defaultAction(), &draw);

  // A refill keeps the position.
  page->MethodList()->setCurrentIndex(2);
  page->FillMethods();
  EXPECT_EQ(page->MethodList()->currentIndex(), 2);
}

// With even counts 3, 5, 5, 3 over length 4, three lines appear: values, their average 4 and their
// mode; 3 and 5 each occur twice, and the mode line shows 3.
TEST_F(GraphsPage, DrawsTheValuesTheirAverageAndTheirMode) {
  AddEvenCounts();
  frame->SetSetting(&MainSettings::DrawsGraphLen, 4);
  Open();
  Select("EVEN");
  // Clears earlier statuses so only this drawing's are checked.
  host.Reset();
  page->DrawGraphs(true);

  QChart* chart = page->Chart();
  ASSERT_EQ(chart->series().size(), 3);
  EXPECT_EQ(Titles(chart), (std::vector<QString>{page->MethodList()->currentText(), U("Среднее значение"),
                                                 U("Наиболее часто встречающееся значение")}));
  EXPECT_FALSE(chart->legend()->isVisible());
  ASSERT_EQ(page->Legend()->Names().size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page->Legend()->Names()[i]->text(), Titles(chart)[size_t(i)]);
  EXPECT_TRUE(chart->title().isEmpty());

  QLineSeries* values = LineAt(chart, 0);
  EXPECT_EQ(values->points(), (QList<QPointF>{{101, 3}, {102, 5}, {103, 5}, {104, 3}}));
  // The value line is green with 2x2 magenta markers and hidden labels; the average is blue, the
  // mode red, neither with markers.
  EXPECT_EQ(values->pen().color(), QColor(0, 128, 0));
  EXPECT_EQ(values->pen().width(), 2);
  EXPECT_EQ(values->markerSize(), 2);
  ASSERT_EQ(values->lightMarker().size(), QSize(2, 2));
  EXPECT_EQ(values->lightMarker().pixelColor(0, 0), QColor(255, 0, 255));
  EXPECT_EQ(values->pointLabelsFormat(), "@yPoint");
  EXPECT_FALSE(values->pointLabelsVisible());

  QLineSeries* average = LineAt(chart, 1);
  EXPECT_EQ(average->points(), (QList<QPointF>{{101, 4}, {102, 4}, {103, 4}, {104, 4}}));
  EXPECT_EQ(average->pen().color(), QColor(0, 0, 255));
  QLineSeries* mode = LineAt(chart, 2);
  EXPECT_EQ(mode->points(), (QList<QPointF>{{101, 3}, {102, 3}, {103, 3}, {104, 3}}));
  EXPECT_EQ(mode->pen().color(), QColor(255, 0, 0));
  for (QLineSeries* s : {average, mode}) {
    EXPECT_FALSE(s->pointsVisible());
    EXPECT_TRUE(s->lightMarker().isNull());
    EXPECT_EQ(s->pen().width(), 2);
  }

  // A status is shown while computing and cleared with an empty text afterwards, and the form is
  // idle again when DrawGraphs returns.
  EXPECT_EQ(host.statuses, (std::vector<std::string>{"Анализ тиражей и построение графиков...", ""}));
  EXPECT_TRUE(frame->IsIdle());

  // The box reaches the value line at once, and the next drawing keeps it.
  page->ShowMarksBox()->click();
  EXPECT_TRUE(values->pointLabelsVisible());
  EXPECT_FALSE(average->pointLabelsVisible());
  page->DrawGraphs(true);
  EXPECT_TRUE(LineAt(page->Chart(), 0)->pointLabelsVisible());
}

// Length 3 shows draws 102..104, whose mode of 5, 5, 3 is 5; an offset of 1 moves the window one
// draw back to 101..103, and the unforced call still computes because the offset changed.
TEST_F(GraphsPage, TheWindowFollowsLengthAndOffset) {
  AddEvenCounts();
  Open();
  Select("EVEN");
  page->DrawGraphs(true);
  EXPECT_EQ(LineAt(page->Chart(), 0)->points(), (QList<QPointF>{{102, 5}, {103, 5}, {104, 3}}));
  EXPECT_EQ(LineAt(page->Chart(), 2)->points().front().y(), 5);
  frame->SetDrawsOffset(1);
  page->DrawGraphs(false);
  EXPECT_EQ(LineAt(page->Chart(), 0)->points(), (QList<QPointF>{{101, 3}, {102, 5}, {103, 5}}));
}

// An unforced DrawGraphs recomputes only when archive size, offset, length or method position
// differ from the last computation, and selecting a different method computes at once. LastInputs
// finally holds 5 draws, offset 1, length 2 and the current position.
TEST_F(GraphsPage, AnUnchangedRequestIsComputedOnce) {
  AddEvenCounts();
  Open();
  Select("EVEN");
  // Read after Select, which may already have computed.
  const int start = page->Computations();
  page->DrawGraphs(false);
  page->DrawGraphs(false);
  EXPECT_EQ(page->Computations(), start + 1);
  // The same entry chosen again changes nothing.
  Select("EVEN");
  EXPECT_EQ(page->Computations(), start + 1);
  // "Обновить" always computes.
  page->DrawGraphs(true);
  EXPECT_EQ(page->Computations(), start + 2);
  // Each of the four inputs counts.
  test::ArchiveOf(*frame).Append(Draw(105, {1, 2, 3, 4, 5}));
  page->DrawGraphs(false);
  EXPECT_EQ(page->Computations(), start + 3);
  frame->SetDrawsOffset(1);
  page->DrawGraphs(false);
  EXPECT_EQ(page->Computations(), start + 4);
  Select("POS1");
  EXPECT_EQ(page->Computations(), start + 5);
  page->LengthField()->setValue(2);
  page->DrawGraphs(false);
  EXPECT_EQ(page->Computations(), start + 6);
  EXPECT_EQ(page->LastInputs(), (GraphInputs{5, 1, 2, page->MethodList()->currentIndex()}));
}

// Enter with a changed length stores it in the form's settings and redraws with two points; a
// second Enter with nothing changed computes nothing.
TEST_F(GraphsPage, EnterInTheLengthFieldDrawsWhenTheWindowChanged) {
  AddEvenCounts();
  Open();
  Select("EVEN");
  page->DrawGraphs(true);
  const int start = page->Computations();
  page->LengthField()->setValue(2);
  PressEnter(page->LengthField());
  EXPECT_EQ(page->Computations(), start + 1);
  EXPECT_EQ(LineAt(page->Chart(), 0)->points().size(), 2);
  EXPECT_EQ(frame->Settings().DrawsGraphLen, 2);
  PressEnter(page->LengthField());
  EXPECT_EQ(page->Computations(), start + 1);
}

// A hidden page computes nothing, even when forced, and shows no series; once the page counts as
// shown, a method change computes only while the draw action is enabled.
TEST_F(GraphsPage, NothingIsComputedWhileHiddenOrWithTheCommandDisabled) {
  AddEvenCounts();
  Open();
  page->hide();
  Select("EVEN");
  page->DrawGraphs(true);
  EXPECT_EQ(page->Computations(), 0);
  EXPECT_TRUE(page->Chart()->series().isEmpty());

  // Replaces the visibility check itself, so selections act as if the page were on screen.
  page->isShown = [] { return true; };
  draw.setEnabled(false);
  Select("POS1");
  EXPECT_EQ(page->Computations(), 0);
  draw.setEnabled(true);
  Select("EVEN");
  EXPECT_EQ(page->Computations(), 1);
}

// Current index -1 gives SelectedMethod -1 and an empty chart; an empty archive empties the chart
// too, even with a method chosen.
TEST_F(GraphsPage, NoSelectionOrNoDrawsLeaveAnEmptyChart) {
  AddEvenCounts();
  Open();
  Select("EVEN");
  page->DrawGraphs(true);
  ASSERT_EQ(page->Chart()->series().size(), 3);
  page->MethodList()->setCurrentIndex(-1);
  page->DrawGraphs(true);
  EXPECT_TRUE(page->Chart()->series().isEmpty());
  EXPECT_EQ(page->SelectedMethod(), -1);

  Select("EVEN");
  test::ArchiveOf(*frame).Clear();
  page->DrawGraphs(true);
  EXPECT_TRUE(page->Chart()->series().isEmpty());
}

// POS1 plots each draw's first number as stored, 30 and 9; with SortedDraws on, the same draws
// give their smallest numbers, 2 and 3.
TEST_F(GraphsPage, SortedDrawsRedrawThePositionLine) {
  test::ArchiveOf(*frame).Append(Draw(1, {30, 2, 17, 5, 11}));
  test::ArchiveOf(*frame).Append(Draw(2, {9, 3, 36, 4, 20}));
  Open();
  Select("POS1");
  page->DrawGraphs(true);
  EXPECT_EQ(LineAt(page->Chart(), 0)->points(), (QList<QPointF>{{1, 30}, {2, 9}}));
  frame->SetSetting(&MainSettings::SortedDraws, true);
  page->DrawGraphs(true);
  EXPECT_EQ(LineAt(page->Chart(), 0)->points(), (QList<QPointF>{{1, 2}, {2, 3}}));
}

// ---- reading the charts

QValueAxis* AxisY(QChart* chart) { return qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0)); }
QValueAxis* AxisX(QChart* chart) { return qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0)); }

// Points are placed by draw number, not call order; a second point at draw 110 follows the first
// one there, so equal draws keep their call order.
TEST(GraphWindow, PointsJoinTheirLineInDrawOrder) {
  ui::GraphWindow w;
  for (int draw : {120, 100, 130, 110}) w.AddPoint(draw, "A", draw / 10.0, true, false, QColor());
  w.AddPoint(110, "A", 99, true, false, QColor());
  EXPECT_EQ(w.Points("A"), (QList<QPointF>{{100, 10}, {110, 11}, {110, 99}, {120, 12}, {130, 13}}));
}

// After SetMoneyValues, labelled lines carry text labels with two decimals in draw order (-2800 at
// draw 1, 1500000 at 2, 12.50 at 3), and the chart's own point labels stay off. LabelsVisible
// follows the box for these texts, and the value axis uses "%.2f".
TEST(GraphWindow, MoneyReadsWithTwoDecimalsOnLabelsAndAxis) {
  ui::GraphWindow w;
  w.SetMoneyValues();
  w.AddPoint(2, U("Профит"), 1500000, true, true, QColor());
  w.AddPoint(1, U("Профит"), -2800, true, true, QColor());
  w.AddPoint(3, U("Профит"), 12.5, true, true, QColor());
  w.AddPoint(1, U("Среднее"), 7, false, false, QColor());
  EXPECT_EQ(w.MoneyLabels(U("Профит")), (QStringList{"-2800.00", "1500000.00", "12.50"}));
  EXPECT_TRUE(w.MoneyLabels(U("Среднее")).isEmpty());  // never labelled
  // The chart's own labels would print "1.5e+06".
  EXPECT_FALSE(w.Series(U("Профит"))->pointLabelsVisible());
  EXPECT_TRUE(w.LabelsVisible(U("Профит")));
  EXPECT_FALSE(w.LabelsVisible(U("Среднее")));
  w.ShowMarksBox()->click();
  EXPECT_FALSE(w.LabelsVisible(U("Профит")));
  QValueAxis* y = AxisY(w.Chart());
  EXPECT_EQ(y->labelFormat(), "%.2f");
  EXPECT_LE(y->min(), -2800);
  EXPECT_GE(y->max(), 1500000);
  // A window of counts keeps whole numbers.
  ui::GraphWindow counts;
  counts.AddPoint(1, "A", 3, true, true, QColor());
  counts.AddPoint(2, "A", 5, true, true, QColor());
  EXPECT_EQ(AxisY(counts.Chart())->labelFormat(), "%i");
  EXPECT_TRUE(counts.Series("A")->pointLabelsVisible());
}

TEST_F(GraphsPage, TheValueAxisRunsFromTheLeastValueToTheLargest) {
  // Even numbers 0, 3, 5, 2: the axis is 0..5 by one, not padded past them.
  const Combination draws[] = {{1, 3, 5, 7, 9}, {2, 4, 6, 1, 3}, {2, 4, 6, 8, 10}, {2, 4, 1, 3, 5}};
  // Numbered 101 to 104 as the archive starts empty in this fixture.
  for (const Combination& c : draws) test::ArchiveOf(*frame).Append(Draw(101 + frame->Archive().Count(), c));
  frame->SetSetting(&MainSettings::DrawsGraphLen, 4);
  Open();
  Select("EVEN");
  page->DrawGraphs(true);
  QValueAxis* y = AxisY(page->Chart());
  EXPECT_EQ(y->min(), 0);
  EXPECT_EQ(y->max(), 5);
  EXPECT_EQ(y->tickInterval(), 1);
  EXPECT_EQ(y->tickType(), QValueAxis::TicksDynamic);
  EXPECT_EQ(y->labelFormat(), "%i");  // the average 2.5 does not make the ticks fractional
  QValueAxis* x = AxisX(page->Chart());
  // The draw axis likewise ends exactly at the first and last draws.
  EXPECT_EQ(x->min(), 101);
  EXPECT_EQ(x->max(), 104);
}

// Draws once at length 200 on a 900x500 page, so every test starts with the whole window
// 1001..1200 shown.
class LongGraph : public GraphsPage {
 protected:
  // 200 draws whose even count climbs 0..5 over and over, one high draw of
  // five at the start: a zoomed part shows fewer values than the window.
  void SetUp() override {
    GraphsPage::SetUp();
    const Combination odd[] = {{1, 3, 5, 7, 9},  {2, 3, 5, 7, 9},  {2, 4, 5, 7, 9},
                               {2, 4, 6, 7, 9},  {2, 4, 6, 8, 9},  {2, 4, 6, 8, 10}};
    // The six combinations cycle by i % 6; 200 = 33 x 6 + 2, so counts 0 and 1 occur 34 times, the
    // rest 33, and the average is 496 / 200 = 2.48.
    for (int i = 0; i < 200; ++i) test::ArchiveOf(*frame).Append(Draw(1001 + i, odd[i % 6]));
    frame->SetSetting(&MainSettings::DrawsGraphLen, 200);
    Open();
    page->resize(900, 500);
    Select("EVEN");
    page->DrawGraphs(true);
    view = page->ChartView();
  }
  // The average and mode lines hold one value at every draw, so the first point gives it.
  double Average() { return LineAt(page->Chart(), 1)->points().front().y(); }
  double Mode() { return LineAt(page->Chart(), 2)->points().front().y(); }
  ui::ZoomChartView* view = nullptr;
};

// ZoomAt(0.1, 1100) narrows the span to a tenth of 199, 19.9, around draw 1100, shows the scroll
// bar and keeps the average and mode within the value axis. ScrollBy stops at 1200 with the span
// kept, and the bar's value moves the left edge; ResetZoom and a new drawing both restore the
// whole window.
TEST_F(LongGraph, ZoomAndScrollKeepTheAverageAndTheModeInView) {
  QValueAxis* x = AxisX(page->Chart());
  QValueAxis* y = AxisY(page->Chart());
  EXPECT_EQ(x->min(), 1001);
  EXPECT_EQ(x->max(), 1200);
  EXPECT_FALSE(view->ScrollBar()->isVisibleTo(page.get()));

  view->ZoomAt(0.1, 1100);
  EXPECT_NEAR(x->max() - x->min(), 19.9, 1e-9);
  EXPECT_LE(x->min(), 1100);
  EXPECT_GE(x->max(), 1100);
  EXPECT_TRUE(view->ScrollBar()->isVisibleTo(page.get()));
  for (double v : {Average(), Mode()}) {
    EXPECT_GE(v, y->min());
    EXPECT_LE(v, y->max());
  }
  // Scrolling keeps the span and stops at the end.
  const double span = x->max() - x->min();
  view->ScrollBy(100);
  EXPECT_EQ(x->max(), 1200);
  EXPECT_NEAR(x->max() - x->min(), span, 1e-9);
  EXPECT_EQ(view->ScrollBar()->value(), view->ScrollBar()->maximum());
  // The scroll bar moves the part too.
  view->ScrollBar()->setValue(1001);
  EXPECT_EQ(x->min(), 1001);
  view->ResetZoom();
  EXPECT_EQ(x->min(), 1001);
  EXPECT_EQ(x->max(), 1200);
  EXPECT_FALSE(view->ScrollBar()->isVisibleTo(page.get()));
  // A new drawing shows the whole window again.
  view->ZoomAt(0.1, 1100);
  page->DrawGraphs(true);
  EXPECT_EQ(x->max() - x->min(), 199);
}

TEST_F(LongGraph, TheWheelAndABandZoomAcrossTheDraws) {
  // Shown and processed so the chart has laid out its plot area before positions are mapped.
  page->show();
  QApplication::processEvents();
  QValueAxis* x = AxisX(page->Chart());
  const QRectF plot = page->Chart()->plotArea();
  ASSERT_GT(plot.width(), 100);
  // Maps the plot centre from chart coordinates through the scene to viewport pixels, where the
  // events are sent.
  const QPoint middle = view->mapFromScene(page->Chart()->mapToScene(plot.center()));
  QWheelEvent in(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &in);
  // One wheel step of 120 up shrinks the 199-draw span to 0.8 of it, 159.2.
  EXPECT_NEAR(x->max() - x->min(), 199 * 0.8, 1e-6);
  QWheelEvent out(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &out);
  EXPECT_EQ(x->max() - x->min(), 199);  // never farther than the whole window

  // A band over the left quarter of the plot shows about that quarter.
  const int left = int(plot.left()) + 2, right = int(plot.left() + plot.width() / 4);
  // Read before the drag, since the zoom changes what ValueAt returns afterwards.
  const double from = view->ValueAt(QPoint(left, middle.y())), to = view->ValueAt(QPoint(right, middle.y()));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(left, middle.y()), view->mapToGlobal(QPoint(left, middle.y())),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent move(QEvent::MouseMove, QPointF(right, middle.y()), view->mapToGlobal(QPoint(right, middle.y())),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(right, middle.y()),
                      view->mapToGlobal(QPoint(right, middle.y())), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &press);
  QApplication::sendEvent(view->viewport(), &move);
  QApplication::sendEvent(view->viewport(), &release);
  EXPECT_NEAR(x->min(), from, 1e-6);
  EXPECT_NEAR(x->max(), to, 1e-6);
  // A quarter of the plot is about 50 draws, so the bound of 60 rules out the full 199 span.
  EXPECT_LT(x->max() - x->min(), 60);
}

}  // namespace
}  // namespace px::test
