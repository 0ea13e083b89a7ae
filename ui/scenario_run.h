// What the window shows of a scenario run: the test count dialog before a
// test, and the observer the frame reports the run to.
#pragma once

#include <QDialog>
#include <QString>
#include <chrono>

#include "scenario/run.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace px::ui {

class PageContext;
class ScenarioTab;
class StakesPage;
class StatsPage;

// "Количество тестов": how many of the last draws a test runs over.
class TestCountDialog final : public QDialog {
  Q_OBJECT
 public:
  // maxCount is the archive size less one: the oldest draw has nothing before it.
  explicit TestCountDialog(int maxCount, QWidget* parent = nullptr);
  int Count() const;
  QSpinBox* CountField() const { return count_; }
  QLabel* Label() const { return label_; }

 private:
  QLabel* label_;
  QSpinBox* count_;
};

// Asked before a test when the stakes file already holds the stakes it
// would make: another full set would count every line twice in the rating.
class RepeatTestDialog final : public QDialog {
  Q_OBJECT
 public:
  enum class Choice { Cancel, Replace, AddAgain };
  explicit RepeatTestDialog(int64_t stakes, QWidget* parent = nullptr);
  Choice Chosen() const { return chosen_; }
  QLabel* Text() const { return text_; }
  QPushButton* ReplaceButton() const { return replace_; }
  QPushButton* AddButton() const { return add_; }

 private:
  QLabel* text_;
  QPushButton* replace_;
  QPushButton* add_;
  Choice chosen_ = Choice::Cancel;
};

// The parts of the window a run shows itself on or keeps still.
struct RunPages {
  ScenarioTab& script;
  StakesPage& stakes;
  StatsPage& stats;
  QTabWidget& lists;      // the lists on the left
  QTabWidget& mainPages;  // the pages on the right
};

// Follows a run on the window: the scenario page's status bar and line, the
// stakes page, the pages a run must not be disturbed on, and afterwards the
// statistic the run used last.
// "43 из 300, осталось 1:12": a test at `cycle` of `total`, with the time
// left from what the passes before it took (none known in the first).
QString RunProgressText(int cycle, int total, double doneSeconds);

class RunView final : public RunObserver {
 public:
  RunView(PageContext& context, const RunPages& pages) : context_(context), pages_(pages) {}

  void Status(const RunStatus& status) override;
  void SelectLine(int index) override;
  void RefreshStakes(bool refreshRows, bool moveToLast) override;
  void RunningChanged(bool running) override;
  void TableUsed(int method, int length) override;
  void OpenLog(const std::string& path) override;

 private:
  void EnablePages(bool on);
  void FlushStakes();
  void FlushStatus();

  PageContext& context_;
  RunPages pages_;
  int method_ = -1;
  int length_ = 0;
  bool running_ = false;
  std::chrono::steady_clock::time_point started_;
  // The last status, shown at most every few tens of milliseconds.
  RunStatus status_;
  bool statusPending_ = false;
  std::chrono::steady_clock::time_point lastStatus_;
  int shownCycle_ = -1;
  double doneSeconds_ = 0;  // what the cycles before the shown one took
  // The stakes list follows a run a few times a second: resizing and
  // scrolling it at every stake cost a third of the run.
  std::chrono::steady_clock::time_point lastStakes_;
  bool stakesPending_ = false;
  bool pendingRows_ = false;
  bool pendingMove_ = false;
};

}  // namespace px::ui
