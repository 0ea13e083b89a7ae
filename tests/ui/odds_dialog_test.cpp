/*
 * Qt widget tests check the odds window that opens from the stake and system dialogs. Each test
 * queues handlers on the fixture's dialogs list; the fixture runs them in order against each modal
 * dialog as it opens, and ExpectOdds adds one that copies an odds window into a Shown via Read.
 * The worked figures follow a prize table of 50 per line and a draw of 5 numbers from 36, where
 * C(36,5) is 376992.
 */
#include <gtest/gtest.h>
#include <QTimer>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "support/frame_access.h"
#include "core/cp1251.h"
#include "frame/frame.h"
#include "stakes/odds.h"
#include "stakes/systems.h"
#include "tests/ui/window_fixture.h"
#include "ui/odds_dialog.h"
#include "ui/stake_dialogs.h"
#include "ui/stakes_page.h"
#include "ui/system_dialog.h"
#include "support/paths.h"
#include "ui/qt_text.h"

namespace px::test {

using ui::Q;
using ui::U;

namespace {


using Table = std::vector<std::vector<std::string>>;

// What an odds window showed: its title, summary, grid and alignments.
struct Shown {
  QString title;
  QString summary;
  Table cells;
  std::vector<std::string> headers;
  // Starts true, and Read clears it for any non-empty cell other than the total label that is not
  // right-aligned.
  bool numbersRight = true;
  bool editable = false;
};

Shown Read(ui::OddsDialog& d) {
  Shown s;
  s.title = d.windowTitle();
  s.summary = d.Summary()->text();
  QTableWidget* t = d.Table();
  for (int c = 0; c < t->columnCount(); ++c) s.headers.push_back(t->horizontalHeaderItem(c)->text().toStdString());
  for (int r = 0; r < t->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < t->columnCount(); ++c) {
      QTableWidgetItem* item = t->item(r, c);
      row.push_back(item ? item->text().toStdString() : "<none>");
      if (item && !item->text().isEmpty() && item->text() != U("Итого") &&
          !(item->textAlignment() & Qt::AlignRight))
        s.numbersRight = false;
    }
    s.cells.push_back(row);
  }
  // Any edit trigger at all counts as editable.
  s.editable = t->editTriggers() != QAbstractItemView::NoEditTriggers;
  return s;
}

// The demonstration prize table: 50 a line; 50, 500, 10000, 1000000 for 2..5.
void UseDemoTable(TFormMain& frame) {
  // Goes through ConfigOf because the frame's own Config() is read-only here; every test's figures
  // depend on these values.
  TConfigData& d = test::ConfigOf(frame).data;
  d.Cost = CurrencyOf(50);
  d.Profits = {{0, 0}, {1, 0}, {2, CurrencyOf(50)}, {3, CurrencyOf(500)}, {4, CurrencyOf(10000)},
               {5, CurrencyOf(1000000)}};
}

class OddsDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    Open();
    UseDemoTable(window->Frame());
    // Drops messages from opening the window, so each test's messages.empty() checks only its own
    // steps.
    ClearMessages();
  }
  void TearDown() override {
    if (window) Close();
  }
  // Reads the next dialog if it is an odds window; closes it.
  void ExpectOdds(std::optional<Shown>& into) {
    // Captures into by reference, so the optional must outlive the dialog; a dialog of another
    // type is left unread.
    dialogs.push_back([&into](QDialog& d) {
      if (auto* odds = qobject_cast<ui::OddsDialog*>(&d)) into = Read(*odds);
      return false;
    });
  }
};

TEST_F(OddsDialogTest, FromTheStakeDialogForTheTypedNumbers) {
  ui::StakesPage page(window->Frame(), *window);
  std::optional<Shown> shown;
  bool disabledForFour = false, disabledForThirteen = false;
  dialogs.push_back([&](QDialog& d) {
    auto& stake = dynamic_cast<ui::TFormStake&>(d);
    EXPECT_EQ(stake.OddsButton()->text(), U("Шансы..."));
    stake.NumbersField()->setText("1;2;3;4");
    // Four numbers are too few and thirteen too many, so both disable the button.
    disabledForFour = !stake.OddsButton()->isEnabled();
    stake.NumbersField()->setText("1;2;3;4;5;6;7;8;9;10;11;12;13");
    disabledForThirteen = !stake.OddsButton()->isEnabled();
    // Spaces, commas and semicolons all separate numbers, giving six of them here.
    stake.NumbersField()->setText(" 7, 3;30 ;12;1;36 ");
    EXPECT_TRUE(stake.OddsButton()->isEnabled());
    ExpectOdds(shown);
    stake.OddsButton()->click();
    // Rejecting the stake dialog is why RecordCount stays 0 below.
    return false;  // the stake itself is not made
  });
  page.AddManual(std::nullopt);
  EXPECT_TRUE(disabledForFour);
  EXPECT_TRUE(disabledForThirteen);
  ASSERT_TRUE(shown.has_value());
  // Empty only if the odds handler queued inside the first one was also used.
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(window->Frame().Stakes()->RecordCount(), 0);

  EXPECT_EQ(shown->title, U("Шансы и ожидаемый выигрыш"));
  // Six numbers make C(6,5) = 6 lines at 50, so the cost is 300; 113.36 ÷ 300 gives the 37.79 %
  // return.
  EXPECT_EQ(shown->summary, U("Ставка из 6 чисел: стоимость 300.00; ожидаемый выигрыш 113.36; ожидаемая прибыль "
                              "-186.64; возврат 37.79 %; шанс выигрыша 18.582888 %"));
  EXPECT_EQ(shown->headers, OddsTitles());
  // Six numbers: C(6,j)·C(30,5-j) draws with j of them, worked by hand.
  ASSERT_EQ(shown->cells.size(), 7u);
  EXPECT_EQ(shown->cells[0], (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "6", "142506", "0.3780080214",
                                                       "0.00", "-300.00", "", ""}));
  // With 4 of the 6 drawn, 2 lines hold all four and 4 lines hold three: 2 × 10000 + 4 × 500 =
  // 22000, less the 300 cost gives 21700. C(6,4) · C(30,1) = 450 draws do this.
  EXPECT_EQ(shown->cells[4], (std::vector<std::string>{"4", "0", "2", "4", "0", "0", "0", "450", "0.0011936593",
                                                       "22000.00", "21700.00", "", ""}));
  EXPECT_EQ(shown->cells[6][0], "Итого");
  // The total of the draws column is C(36,5).
  EXPECT_EQ(shown->cells[6][7], "376992");
  EXPECT_TRUE(shown->numbersRight);
  EXPECT_FALSE(shown->editable);
  EXPECT_TRUE(messages.empty());
}

TEST_F(OddsDialogTest, StakeDialogWithoutAStakeSaysSo) {
  std::vector<std::string> errors;
  ui::TFormStake d(StakeRecord{}, 1, [&](const std::string& e) { errors.push_back(e); });
  d.NumbersField()->setText("1;2;3;4;5");
  // Without SetOdds the dialog has no prize table to price by.
  EXPECT_FALSE(d.OddsButton()->isEnabled());  // nothing to price by yet
  int opened = 0;
  d.SetOdds(window->Frame().Config().data, *desktop);
  EXPECT_TRUE(d.OddsButton()->isEnabled());
  // A repeated number disables the button, and ShowOdds reports kBadStakeNumbers through the error
  // callback.
  d.NumbersField()->setText("1;2;3;4;4");
  EXPECT_FALSE(d.OddsButton()->isEnabled());
  EXPECT_FALSE(d.ShowOdds());
  EXPECT_EQ(errors, std::vector<std::string>{kBadStakeNumbers});
  d.NumbersField()->setText("1;2;3;4;5");
  dialogs.push_back([&](QDialog& odds) {
    opened += qobject_cast<ui::OddsDialog*>(&odds) != nullptr;
    return false;
  });
  EXPECT_TRUE(d.ShowOdds());
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(OddsDialogTest, FromTheSystemDialogForItsLinesAndNumbers) {
  const std::string text = Cp1251ToUtf8(ReadBytes(px::test::DemoDir() + "demo_system_10.txt"));
  tSystemData data;
  data.title = "demo";
  data.numberCount = 10;
  data.combinationCount = 8;
  data.combinations = text;
  ui::TFormSystem s(*window, data, false);
  EXPECT_EQ(s.OddsButton()->text(), U("Шансы..."));
  std::optional<Shown> shown;
  ExpectOdds(shown);
  s.OddsButton()->click();
  ASSERT_TRUE(shown.has_value());
  // The same figures are worked directly from the config and the parsed text, so the grid must
  // match OddsTable cell for cell.
  const StakeOdds odds = SystemOdds(window->Frame().Config().data, ParseSystemText(text, 10, "demo"), 10);
  EXPECT_EQ(shown->cells, OddsTable(odds));
  EXPECT_TRUE(shown->summary.startsWith(U("Система для 10 чисел (комбинаций: 8): стоимость 400.00;")))
      << shown->summary.toStdString();
  // No number of the ten drawn: C(26,5) draws, every line misses.
  EXPECT_EQ(shown->cells[0][6], "8");
  EXPECT_EQ(shown->cells[0][7], "65780");
  EXPECT_TRUE(shown->numbersRight);
  EXPECT_TRUE(messages.empty());
}

TEST_F(OddsDialogTest, SystemDialogFiguresFollowTheTextWhileItIsTyped) {
  tSystemData data;
  data.title = "mine";
  data.numberCount = 7;
  data.combinations = "01 02 03 04 05\r\n03 04 05 06 07\r\n";
  ui::TFormSystem s(*window, data, true);
  // A freshly built dialog has no pending preview.
  EXPECT_FALSE(s.PreviewTimer()->isActive());
  const QString typed = "1 2 3 4 5\n4 5 6 7 8\n6 7 8 9 10\n";
  s.CombinationsField()->setPlainText(typed);
  EXPECT_TRUE(s.PreviewTimer()->isActive());  // a moment after the change
  // Called directly instead of waiting for the timer.
  s.Preview();
  // The fields show the highest number used and the line count of the typed text, not the values
  // in data.
  EXPECT_EQ(s.NumbersField()->text(), "10");
  EXPECT_EQ(s.CountField()->text(), "3");
  EXPECT_TRUE(s.GuaranteeNote()->text().startsWith(U("Гарантия для 10 чисел"))) << S(s.GuaranteeNote()->text());
  EXPECT_EQ(s.CombinationsField()->toPlainText(), typed);  // the text is the person's until they leave it
  // Half a line: the figures wait.
  s.CombinationsField()->setPlainText(typed + "11 12");
  // The unfinished last line is left out, so the number field still reads 10.
  s.Preview();
  EXPECT_EQ(s.NumbersField()->text(), "10");
  EXPECT_TRUE(messages.empty());
  // A read-only system has nothing to follow.
  ui::TFormSystem shown(*window, data, false);
  shown.CombinationsField()->setPlainText(typed);
  // Only an editable system starts the timer.
  EXPECT_FALSE(shown.PreviewTimer()->isActive());
}

TEST_F(OddsDialogTest, SystemDialogFollowsTheTextAndRefusesANonSystem) {
  tSystemData data;
  data.title = "mine";
  data.numberCount = 7;
  data.combinations = "01 02 03 04 05\r\n03 04 05 06 07\r\n";
  ui::TFormSystem s(*window, data, true);
  std::optional<Shown> shown;
  ExpectOdds(shown);
  ASSERT_TRUE(s.ShowOdds());
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(shown->summary.startsWith(U("Система для 7 чисел (комбинаций: 2): стоимость 100.00;")));
  // Edited to eight numbers, the draws missing them all are C(28,5).
  s.CombinationsField()->setPlainText("1 2 3 4 5\n4 5 6 7 8\n");
  // CheckCombinations must accept the edit before ShowOdds sees eight numbers.
  ASSERT_TRUE(s.CheckCombinations());
  shown.reset();
  ExpectOdds(shown);
  ASSERT_TRUE(s.ShowOdds());
  ASSERT_TRUE(shown.has_value());
  // C(28,5) = 98280.
  EXPECT_EQ(shown->cells[0][7], "98280");

  shown.reset();
  ExpectOdds(shown);
  s.CombinationsField()->setPlainText("1 2 3 4 x\n");
  EXPECT_FALSE(s.ShowOdds());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, "error");
  EXPECT_EQ(messages[0].second.rfind("Шансы не определены: ", 0), 0u) << messages[0].second;
  s.CombinationsField()->clear();
  EXPECT_FALSE(s.ShowOdds());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].second, "Шансы не определены: список комбинаций пуст.");
  // Neither opened a window.
  EXPECT_FALSE(shown.has_value());
  // The handler queued above was never used, because neither failure opened a window; it is
  // cleared so it cannot catch another dialog.
  EXPECT_EQ(dialogs.size(), 1u);
  dialogs.clear();
}

TEST_F(OddsDialogTest, EscapeClosesTheWindow) {
  ui::OddsDialog d(ExtendedStakeOdds(window->Frame().Config().data, 5), ui::StakeOddsSubject(5));
  d.show();
  ASSERT_TRUE(d.isVisible());
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&d, &esc);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  // Being the default button, the close button also takes Enter.
  EXPECT_TRUE(d.CloseButton()->isDefault());
}

}  // namespace
}  // namespace px::test
