/*
 * Shows a scenario run on the window: two modal questions asked before a test, and RunView, which
 * receives the run's reports. RunView turns those reports into the scenario page's status panels
 * and progress bar, refreshes the stakes page and disables the other pages. Status and
 * RefreshStakes store what they receive and mark it pending. While a run goes on, they pass it on
 * only when their interval has elapsed. RunningChanged(true) has to come first, because it resets
 * the clocks and the cycle bookkeeping that the time-left estimate is built from.
 * RunningChanged(false) flushes whatever is still pending and then enables the pages again.
 */
#include "ui/scenario_run.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "frame/frame.h"
#include "ui/desktop.h"
#include "ui/page_context.h"
#include "ui/scenario_page.h"
#include "ui/scenario_tab.h"
#include "ui/stakes_page.h"
#include "ui/stats_page.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


// Qt hands a disabled current tab's place to its neighbour; the person
// keeps looking at the page they chose.
void SetTabEnabled(QTabWidget* tabs, QWidget* page, bool on) {
  if (!tabs || !page) return;
  const int i = tabs->indexOf(page);
  if (i < 0) return;
  // The current index is read before the change and restored after it, and the blocker stops
  // currentChanged from reporting the brief jump to a neighbour; a null pointer or a page not in
  // tabs is left alone.
  const int current = tabs->currentIndex();
  QSignalBlocker block(tabs);
  tabs->setTabEnabled(i, on);
  tabs->setCurrentIndex(current);
}

}  // namespace

// ---- TestCountDialog

TestCountDialog::TestCountDialog(int maxCount, QWidget* parent) : QDialog(parent) {
  setObjectName("TestCountDialog");
  setWindowTitle(U("Количество тестов"));
  const QString hint = U("Укажите количество последних тиражей, на которых будет производится тестирование");
  label_ = new QLabel(U("Укажите количество тестов:"), this);
  count_ = new QSpinBox(this);
  count_->setObjectName("edTestCount");
  // top is at least 1, so the range stays valid for an archive of one draw or none (maxCount 0 or
  // -1); the default of 10 is cut to top, so maxCount 4 gives a range of 1..4 showing 4.
  const int top = std::max(maxCount, 1);
  count_->setRange(1, top);
  count_->setValue(std::clamp(10, 1, top));
  count_->setToolTip(hint);
  count_->setStatusTip(hint);
  label_->setBuddy(count_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(count_);
  layout->addWidget(buttons);
}

int TestCountDialog::Count() const {
  // Commits text still being typed, so OK takes what the field shows.
  count_->interpretText();
  return count_->value();
}

// ---- RepeatTestDialog

RepeatTestDialog::RepeatTestDialog(int64_t stakes, QWidget* parent) : QDialog(parent) {
  setObjectName("RepeatTestDialog");
  setWindowTitle(U("Повторный тест"));
  text_ = new QLabel(
      Q(Fmt("На тиражах этого теста уже есть %lld %s этого сценария с теми же строками. Если сделать их ещё раз, "
            "рейтинг и оценка посчитают каждую такую строку дважды.\n\nУдалить прежние ставки перед тестом "
            "(рейтинг будет пересчитан) или добавить ещё раз?",
            static_cast<long long>(stakes), RussianPlural(stakes, "ставка", "ставки", "ставок"))),
      this);
  text_->setWordWrap(true);
  text_->setMinimumWidth(420);
  auto* buttons = new QDialogButtonBox(this);
  // Both answers accept the dialog, and their clicked handlers record which one was pressed;
  // chosen_ starts as Cancel, so Escape also reads as Cancel.
  replace_ = buttons->addButton(U("Удалить прежние"), QDialogButtonBox::AcceptRole);
  add_ = buttons->addButton(U("Добавить ещё раз"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel)->setText(U("Отмена"));
  replace_->setDefault(true);
  connect(replace_, &QPushButton::clicked, this, [this] { chosen_ = Choice::Replace; });
  connect(add_, &QPushButton::clicked, this, [this] { chosen_ = Choice::AddAgain; });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, [this] {
    chosen_ = Choice::Cancel;
    reject();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
}

// ---- RunView

namespace {

constexpr auto kStakesEvery = std::chrono::milliseconds(250);
constexpr auto kStatusEvery = std::chrono::milliseconds(40);

// Rounds to whole seconds and treats negatives as zero; 72.4 gives "1:12", and from an hour on the
// hours lead, so 3725 gives "1:02:05".
QString Duration(double seconds) {
  const long long s = std::llround(std::max(seconds, 0.0));
  const QString mmss = QStringLiteral("%1:%2").arg(s / 60 % 60).arg(s % 60, 2, 10, QLatin1Char('0'));
  if (s < 3600) return mmss;
  return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString RunProgressText(int cycle, int total, double doneSeconds) {
  QString text = U("%1 из %2").arg(cycle).arg(total);
  const int done = cycle - 1;
  if (done >= 1 && cycle <= total) text += U(", осталось %1").arg(Duration(doneSeconds / done * (total - done)));
  return text;
}

void RunView::Status(const RunStatus& status) {
  const auto now = std::chrono::steady_clock::now();
  // The elapsed time is taken at the first report of a new cycle, so doneSeconds_ covers exactly
  // the cycles before it.
  const bool newCycle = status.cycle != shownCycle_;
  if (newCycle) {
    shownCycle_ = status.cycle;
    doneSeconds_ = std::chrono::duration<double>(now - started_).count();
  }
  // The report is always kept and marked pending, so one skipped here is shown by a later report
  // or by the flush at the end of the run.
  status_ = status;
  statusPending_ = true;
  // The window paints a few times a second; setting its labels at every
  // stake only relaid them out. A new cycle shows at once.
  if (running_ && !newCycle && now - lastStatus_ < kStatusEvery) return;
  lastStatus_ = now;
  FlushStatus();
}

void RunView::FlushStatus() {
  ScenarioPage* page = pages_.script.Page();
  if (!statusPending_ || !page) return;
  statusPending_ = false;
  // The bar appears only during a run that reports a cycle count; the final flush, with running_
  // already false, sets only the panels.
  if (running_ && status_.cycles > 0)
    page->ShowProgress(status_.cycle, status_.cycles, RunProgressText(status_.cycle, status_.cycles, doneSeconds_));
  page->SetPanel(1, U("Цикл: %1").arg(status_.cycle));
  page->SetPanel(2, U("Строка: %1").arg(status_.line));
  page->SetPanel(3, U("Ставок: %1").arg(status_.stakes));
  page->SetPanel(4, QString::fromStdString(context_.Frame().Texts().Translate(status_.text)));
}

void RunView::SelectLine(int index) {
  if (ScenarioPage* page = pages_.script.Page()) page->SelectLine(index);
}

void RunView::RefreshStakes(bool refreshRows, bool moveToLast) {
  // Requests are OR-ed, so one skipped by the throttle still counts: refreshRows true followed by
  // false within 250 ms still refreshes the rows at the next flush.
  pendingRows_ = pendingRows_ || refreshRows;
  pendingMove_ = pendingMove_ || moveToLast;
  stakesPending_ = true;
  const auto now = std::chrono::steady_clock::now();
  if (running_ && now - lastStakes_ < kStakesEvery) return;
  lastStakes_ = now;
  FlushStakes();
}

void RunView::FlushStakes() {
  if (!stakesPending_) return;
  stakesPending_ = false;
  const bool rows = pendingRows_, move = pendingMove_;
  pendingRows_ = pendingMove_ = false;
  // The page also writes the stakes panel of the status bar.
  pages_.stakes.RefreshView(rows, move);
}

void RunView::EnablePages(bool on) {
  QTabWidget& lists = pages_.lists;
  // The lists on the left and the statistics page go dark, and the scenario table is disabled so
  // its selection cannot move under the run.
  for (int i = 0; i < lists.count(); ++i) SetTabEnabled(&lists, lists.widget(i), on);
  SetTabEnabled(&pages_.mainPages, &pages_.stats, on);
  // The lists and the statistics are refreshed once the run is over; until
  // then they keep the picture they had, with no layout or paint per step.
  for (int i = 0; i < lists.count(); ++i) lists.widget(i)->setUpdatesEnabled(on);
  pages_.stats.setUpdatesEnabled(on);
  if (ScenarioPage* page = pages_.script.Page()) page->Table()->setEnabled(on);
}

void RunView::RunningChanged(bool running) {
  // running_ is set first so that the final FlushStatus below sees the run as over and does not
  // show the bar again before HideProgress.
  running_ = running;
  if (running) {
    // With method_ at -1, a statistic is shown afterwards only if TableUsed came during this run;
    // shownCycle_ -1 makes the first report a new cycle, shown at once.
    method_ = -1;
    length_ = 0;
    started_ = lastStakes_ = lastStatus_ = std::chrono::steady_clock::now();
    shownCycle_ = -1;
    doneSeconds_ = 0;
    EnablePages(false);
  } else {
    FlushStatus();
    FlushStakes();
    if (ScenarioPage* page = pages_.script.Page()) page->HideProgress();
    EnablePages(true);
    // Shown when the frame refreshes the views after the run.
    if (method_ >= 0) pages_.stats.ShowMethod(method_, length_);
  }
  context_.UpdateActions();
}

void RunView::TableUsed(int method, int length) {
  // The last report wins; it is used only when the run ends.
  method_ = method;
  length_ = length;
}

void RunView::OpenLog(const std::string& path) {
  context_.GetDesktop().OpenFile(path);
}

}  // namespace px::ui
