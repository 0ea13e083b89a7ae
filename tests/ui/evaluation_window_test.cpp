/*
 * Tests the desktop's scenario evaluation command. SetUp writes a 60-draw archive, opens the main
 * window and fixes the run seed. Each test then pushes dialog handlers onto `dialogs`, in the
 * order the dialogs are expected to open, before it triggers an action. ExpectEvaluation copies
 * what the evaluation window shows into a Shown while the window is still open, and the checks run
 * on that copy after the trigger returns. The tests cover when the command is enabled, that a
 * scratch evaluation leaves the user's stakes, combinations and offset as they were, that a real
 * test with the same seed repeats the scratch run, stopping, and the window's saved placement.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QBarSet>
#include <QApplication>
#include <QChart>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QValueAxis>
#include <numeric>

#include "support/frame_access.h"
#include "core/archive.h"
#include "core/ini.h"
#include "frame/frame.h"
#include "support/draws.h"
#include "tests/ui/window_fixture.h"
#include "ui/evaluation_window.h"
#include "ui/scenario_run.h"
#include "ui/qt_text.h"

namespace px::test {

using ui::Q;
using ui::U;

namespace {


// Number of draws SetUp writes to the archive, numbered 1 to kDraws.
constexpr int kDraws = 60;
// The text after the last bar is the label the evaluation table shows in its second column for
// this line, as the checks on cells[n][1] confirm.
constexpr const char* kFirstLine = "FULL:0#FIRST|TSD1#NUMS:25#LNO:#SF:1| | | | | | |первая";
constexpr const char* kRandomLine = "FULL:0#RAND|TSD1#NUMS:25#LNO:#SF:1| | | | | | |случайная";

// What an evaluation window showed when the desktop ran it.
struct Shown {
  QString title;
  std::vector<std::vector<QString>> cells;  // as the table shows them
  // The model behind the table, one row per compared line plus the total, each with its portfolio
  // results.
  EvaluationView view;
  QString caution;
  // -1 marks a value never read, so a test can tell whether the handler ran at all.
  int histogramRow = -1;
  // Sum of all histogram bins, which is the number of portfolios the histogram holds.
  int64_t histogramCount = 0;
  int marked = -1;
  int bars = 0;          // bar sets on the chart
  bool markLine = false;  // the vertical line at the row's profit
  int histogramRowAfterSelect = -1;
  QString noteAfterSelect;
};

// Fixture with the archive saved and the window open, plus helpers that queue answers for the test
// count dialog and the evaluation window.
class EvaluationWindowTest : public WindowTest {
 protected:
  // Draw i gets numbers (i*7 + k*11) % 36 + 1, which always lie in 1..36. For i = 1 that gives {8,
  // 19, 30, 5, 16}. The archive is saved before Open so the window loads it. Seed 3 makes the
  // random line's stakes repeatable, which the scratch-versus-test comparison needs. ClearMessages
  // drops whatever opening produced, so tests can expect no messages.
  void SetUp() override {
    DrawArchive archive;
    for (int i = 1; i <= kDraws; ++i) {
      Combination c{};
      for (int k = 0; k < 5; ++k) c[size_t(k)] = uint8_t((i * 7 + k * 11) % 36 + 1);
      archive.Append(Draw(i, c));
    }
    archive.Save(Env::Real(), ArchivePath(dir.Path()));
    Open();
    F().SetRunSeed(3);
    ClearMessages();
  }
  // A test may already have closed the window, so Close runs only while one is still open.
  void TearDown() override {
    if (window) Close();
  }
  TFormMain& F() { return window->Frame(); }
  StakeStore& Store() { return test::StakesOf(F()); }

  // Queues a handler that fills in the test count. Returning true lets the dialog proceed with
  // that count. Any other dialog in that slot fails the test.
  void AnswerTestCount(int count) {
    dialogs.push_back([count](QDialog& d) {
      auto* dialog = qobject_cast<ui::TestCountDialog*>(&d);
      if (!dialog) {
        ADD_FAILURE() << "not the test count dialog";
        return false;
      }
      dialog->CountField()->setValue(count);
      return true;
    });
  }
  // Reads the evaluation window into `into` and closes it as Esc would.
  void ExpectEvaluation(Shown& into) {
    // The handler captures `into` by reference, so the Shown must outlive the trigger that opens
    // the window.
    dialogs.push_back([&into](QDialog& d) {
      auto* w = qobject_cast<ui::EvaluationWindow*>(&d);
      if (!w) {
        ADD_FAILURE() << "not the evaluation window";
        return false;
      }
      into.title = w->windowTitle();
      const QAbstractItemModel* model = w->Table()->model();
      for (int r = 0; r < model->rowCount(); ++r) {
        std::vector<QString> row;
        // Cells are read as display strings, exactly as the user sees them.
        for (int c = 0; c < model->columnCount(); ++c) row.push_back(model->index(r, c).data().toString());
        into.cells.push_back(row);
      }
      into.view = w->View();
      into.caution = w->Caution()->text();
      into.histogramRow = w->ShownRow();
      const Histogram& h = w->ShownHistogram();
      // The accumulator starts as int64_t, so the sum is taken in 64 bits and not in the bins' own
      // type.
      into.histogramCount = std::accumulate(h.counts.begin(), h.counts.end(), int64_t(0));
      into.marked = h.marked;
      for (QAbstractSeries* s : w->Chart()->series()) {
        // Records how many bar sets the stacked series holds, and whether a two-point line with
        // equal x values exists, meaning a vertical marker.
        if (auto* bars = qobject_cast<QStackedBarSeries*>(s)) into.bars = int(bars->count());
        if (auto* line = qobject_cast<QLineSeries*>(s))
          into.markLine = line->count() == 2 && line->at(0).x() == line->at(1).x();
      }
      // The total row's histogram follows its selection.
      w->Table()->setCurrentIndex(model->index(model->rowCount() - 1, 3));
      into.histogramRowAfterSelect = w->ShownRow();
      into.noteAfterSelect = w->ChartNote()->text();
      // Returning false rejects the window, as Esc would, so the trigger can return.
      return false;
    });
  }
};

// The command needs at least one scenario line, follows ScriptTest's enabled state, and goes off
// while the frame is busy.
TEST_F(EvaluationWindowTest, CommandFollowsTheRunsRules) {
  const QAction* evaluate = window->Action("ScenarioEvaluate");
  ASSERT_NE(evaluate, nullptr);
  EXPECT_EQ(evaluate->text(), U("Оценка сценария..."));
  window->UpdateActions();
  EXPECT_FALSE(evaluate->isEnabled());  // no lines
  F().ScenarioStore()->Add(kFirstLine);
  window->UpdateActions();
  EXPECT_TRUE(evaluate->isEnabled());
  EXPECT_EQ(evaluate->isEnabled(), window->Action("ScriptTest")->isEnabled());
  {
    // Busy holds the frame busy only for this scope, so the command's state after the braces is
    // not checked here.
    TTemplateMain::Busy busy(F());
    window->UpdateActions();
    EXPECT_FALSE(evaluate->isEnabled());
  }
}

TEST_F(EvaluationWindowTest, EvaluateRunsOnAScratchCopyAndShowsEveryLine) {
  F().ScenarioStore()->Add(kFirstLine);
  F().ScenarioStore()->Add("");
  F().ScenarioStore()->Add(kRandomLine);
  // Set before the run so the check afterwards shows the scratch run left the offset alone.
  window->OffsetField()->setValue(2);
  // Counts taken before the run, to compare with afterwards.
  const int64_t records = Store().RecordCount();
  const int combs = F().Combs().Count();
  AnswerTestCount(6);
  Shown shown;
  ExpectEvaluation(shown);
  ASSERT_TRUE(window->Trigger("ScenarioEvaluate"));
  // An empty queue means both the count dialog and the evaluation window opened and consumed their
  // handlers.
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(messages.empty()) << messages.front().second;

  // Nothing of the user's changed.
  EXPECT_EQ(Store().RecordCount(), records);
  EXPECT_EQ(F().Combs().Count(), combs);
  EXPECT_EQ(F().DrawsOffset(), 2);
  EXPECT_FALSE(F().ScenarioRunning());
  EXPECT_FALSE(F().ViewsSuspended());
  EXPECT_TRUE(F().IsIdle());
  // The cycle count equals the 6 answered in the count dialog.
  EXPECT_EQ(window->LastRun().cycles, 6);

  EXPECT_EQ(shown.title, U("Оценка сценария"));
  // Lines 1 and 3 (the separator is no line) and the total.
  ASSERT_EQ(shown.cells.size(), 3u);
  ASSERT_EQ(shown.cells[0].size(), 8u);
  EXPECT_EQ(shown.cells[0][0], "1");
  EXPECT_EQ(shown.cells[0][1], U("первая"));
  EXPECT_EQ(shown.cells[0][2], "6");  // one stake per pass
  EXPECT_EQ(shown.cells[1][0], "3");
  EXPECT_EQ(shown.cells[1][1], U("случайная"));
  EXPECT_EQ(shown.cells[1][2], "6");
  EXPECT_EQ(shown.cells[2][0], U("Итого"));
  // The total's stakes are the sum of both lines: 6 + 6 = 12.
  EXPECT_EQ(shown.cells[2][2], "12");
  for (const auto& row : shown.cells) {
    EXPECT_FALSE(row[5].isEmpty());  // the baseline's mean
    EXPECT_FALSE(row[6].isEmpty());  // p
    EXPECT_TRUE(row[7].contains(U("случайных ставок"))) << row[7].toStdString();
  }
  // Every line was compared with the portfolios of the frame's count.
  ASSERT_EQ(shown.view.rows.size(), 3u);
  for (const EvaluationViewRow& r : shown.view.rows)
    EXPECT_EQ(r.portfolios.size(), size_t(TTemplateMain::kEvaluationPortfolios));
  EXPECT_TRUE(shown.caution.contains(U("Сравнено строк: 2."))) << shown.caution.toStdString();
  EXPECT_TRUE(shown.caution.contains(U("Тест охватил тиражей: 6."))) << shown.caution.toStdString();

  // The first line's histogram opens with the window, every portfolio in it.
  EXPECT_EQ(shown.histogramRow, 0);
  // Each portfolio falls into exactly one bin, so the bin total equals the portfolio count.
  EXPECT_EQ(shown.histogramCount, TTemplateMain::kEvaluationPortfolios);
  EXPECT_GE(shown.marked, 0);
  EXPECT_EQ(shown.bars, 2);
  EXPECT_TRUE(shown.markLine);
  // Selecting the last table row (index 2, the total) switches the histogram to it.
  EXPECT_EQ(shown.histogramRowAfterSelect, 2);
  EXPECT_TRUE(shown.noteAfterSelect.startsWith(U("Итого: прибыль"))) << shown.noteAfterSelect.toStdString();
}

TEST_F(EvaluationWindowTest, TestShowsTheStakesItMadeAsTheScratchRunSawThem) {
  F().ScenarioStore()->Add(kFirstLine);
  F().ScenarioStore()->Add(kRandomLine);
  AnswerTestCount(5);
  Shown scratch;
  ExpectEvaluation(scratch);
  ASSERT_TRUE(window->Trigger("ScenarioEvaluate"));
  ASSERT_EQ(scratch.cells.size(), 3u);

  // Stakes made before the test are not the test's.
  ASSERT_TRUE(window->Trigger("ScriptRun"));
  const int64_t before = Store().RecordCount();
  ASSERT_GT(before, 0);
  AnswerTestCount(5);
  Shown tested;
  ExpectEvaluation(tested);
  ASSERT_TRUE(window->Trigger("ScriptTest"));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_FALSE(window->LastRun().stopped);
  int64_t made = 0;
  // Only non-blank records written after `before` count: 5 passes times 2 lines gives 10.
  for (int64_t i = before; i < Store().RecordCount(); ++i) made += !Store().ReadRecord(i).IsBlankRow();
  EXPECT_EQ(made, 10);
  ASSERT_EQ(tested.cells.size(), 3u);
  EXPECT_EQ(tested.cells[0][2], "5");
  EXPECT_EQ(tested.cells[1][2], "5");
  EXPECT_EQ(tested.cells[2][2], "10");
  EXPECT_TRUE(tested.caution.contains(U("Тест охватил тиражей: 5."))) << tested.caution.toStdString();
  // The same seed: the real test's stakes, and their portfolios, are those
  // of the scratch run.
  EXPECT_EQ(tested.cells, scratch.cells);
  ASSERT_EQ(tested.view.rows.size(), scratch.view.rows.size());
  for (size_t i = 0; i < tested.view.rows.size(); ++i)
    EXPECT_EQ(tested.view.rows[i].portfolios, scratch.view.rows[i].portfolios) << i;
}

TEST_F(EvaluationWindowTest, NoWindowWithoutStakesOrAfterAStop) {
  F().ScenarioStore()->Add(kFirstLine);
  int windows = 0;
  auto countWindows = [&] {
    // Counts evaluation windows among whatever dialogs open. It returns false, so each dialog is
    // dismissed.
    dialogs.push_back([&windows](QDialog& d) {
      windows += qobject_cast<ui::EvaluationWindow*>(&d) != nullptr;
      return false;
    });
  };
  // A forecast is no test.
  countWindows();
  ASSERT_TRUE(window->Trigger("ScriptRun"));
  EXPECT_EQ(windows, 0);
  // Drops the handler no dialog used, so it cannot answer a dialog in the next step.
  dialogs.clear();

  // A test stopped before its first pass.
  AnswerTestCount(5);
  countWindows();
  // A zero-delay timer fires from inside the test's own event processing. It pushes a yes into
  // `answers` before ScriptStop, for any confirmation the stop asks for.
  QTimer::singleShot(0, [&] {
    answers.push_back(true);
    EXPECT_TRUE(window->Trigger("ScriptStop"));
  });
  ASSERT_TRUE(window->Trigger("ScriptTest"));
  EXPECT_TRUE(window->LastRun().stopped);
  EXPECT_EQ(windows, 0);
  dialogs.clear();

  // The count dialog cancelled.
  dialogs.push_back([](QDialog&) { return false; });
  countWindows();
  ASSERT_TRUE(window->Trigger("ScenarioEvaluate"));
  EXPECT_EQ(windows, 0);
}

TEST_F(EvaluationWindowTest, StopReachesTheScratchRun) {
  // Twenty windows with coefficients of their own: long enough to stop.
  F().ScenarioStore()->Add("FULL:0#FIRST|TSD1#NUMS:10-200;10#LNO:#SF:1#1.5:-0.25:3:0:0| | | | | | |тяжелая");
  AnswerTestCount(20);
  int windows = 0;
  dialogs.push_back([&windows](QDialog& d) {
    windows += qobject_cast<ui::EvaluationWindow*>(&d) != nullptr;
    return false;
  });
  bool running = false, stopEnabled = false;
  // Polled from the run's own event pumps: the stop comes once the scratch
  // run has begun, however long the set-up before it takes.
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // `running` makes the stop happen once. Until the scratch run has started, each tick just
    // waits.
    if (running || !F().ScenarioRunning()) return;
    running = true;
    poll.stop();
    // Actions are refreshed first, so the Stop state is read as it stands during the run.
    window->UpdateActions();
    stopEnabled = window->Action("ScriptStop")->isEnabled();
    answers.push_back(true);
    EXPECT_TRUE(window->Trigger("ScriptStop"));
  });
  poll.start();
  ASSERT_TRUE(window->Trigger("ScenarioEvaluate"));
  EXPECT_TRUE(running);
  EXPECT_TRUE(stopEnabled);
  EXPECT_TRUE(window->LastRun().stopped);
  // Fewer than the 20 requested cycles shows the stop cut the run short.
  EXPECT_LT(window->LastRun().cycles, 20);
  EXPECT_EQ(windows, 0);
  EXPECT_FALSE(F().ScenarioRunning());
  window->UpdateActions();
  // After the stop the frame is idle enough for the command to be offered again.
  EXPECT_TRUE(window->Action("ScenarioEvaluate")->isEnabled());
}

TEST_F(EvaluationWindowTest, WindowKeepsItsPlacementAndEscCloses) {
  // One line with four portfolio profits, enough for MakeEvaluationView to build a window without
  // running anything.
  LineEvaluation line;
  line.line = 1;
  line.stakes = 3;
  line.profit = -30000;
  line.portfolios = {-30000, 10000, -30000, 40000};
  ui::EvaluationWindow first(MakeEvaluationView({line}, 3), &F().SettingsStore());
  first.show();
  // The geometry is set after show, so the placement saved on close is this one.
  first.setGeometry(120, 90, 900, 640);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&first, &escape);
  EXPECT_FALSE(first.isVisible());
  EXPECT_EQ(first.result(), QDialog::Rejected);
  const IniFile ini = F().SettingsStore().Read();
  // Closing wrote NormPos into the window's settings section.
  EXPECT_FALSE(ini.ReadString(ui::EvaluationWindow::kSection, "NormPos", "").empty());
  // A new window reading the same settings store takes back the saved size.
  ui::EvaluationWindow second(MakeEvaluationView({line}, 3), &F().SettingsStore());
  EXPECT_EQ(second.size(), QSize(900, 640));
}

}  // namespace
}  // namespace px::test
