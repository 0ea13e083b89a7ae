/*
 * Tests the stake dialogs on their own and then the stakes page over a window fixture. That
 * fixture's archive holds draw 1 (1 2 3 4 5), each stake costs 50, and the prize table pays 1000
 * for 5 matches and 100 for 3. Each test queues lambdas in dialogs to answer the next dialog, and
 * lists replies to questions in answers. messages and captions record every box that was shown,
 * and Panel reads the status bar. Stakes go into the store either directly through Append and then
 * a Refresh, or through page commands that open dialogs. The test then reads the page's model cell
 * by cell and by role.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <fstream>
#include <iterator>

#include "support/frame_access.h"
#include "frame/frame.h"
#include "tests/ui/window_fixture.h"
#include "ui/graph_window.h"
#include "ui/ratings_page.h"
#include "ui/stake_dialogs.h"
#include "ui/stakes_page.h"
#include "ui/qt_text.h"

namespace px::test {

using ui::Q;
using ui::U;

namespace {


// A window whose archive knows draw 1 (1 2 3 4 5) and whose prize table pays
// for 3 and 5 matches, with a stakes page of the test's own.
class StakesTest : public WindowTest {
 protected:
  // The test builds its own page on the window's frame; window->Stakes() is the window's page,
  // used by the tests that trigger commands.
  std::unique_ptr<ui::StakesPage> page;

  void SetUp() override {
    Open();
    TFormMain& f = window->Frame();
    // With a cost of 50, a stake with no prize shows -50.00, and one with 5 matches shows 1000 -
    // 50 = 950.00.
    test::ConfigOf(f).data.Cost = CurrencyOf(50);
    test::ConfigOf(f).data.Profits = {{5, CurrencyOf(1000)}, {3, CurrencyOf(100)}};
    // Draw 1 is added before the page exists, so stakes on it can be checked at once.
    f.DrawsAdd(DrawRecord{1, {1, 2, 3, 4, 5}});
    page = std::make_unique<ui::StakesPage>(f, *window);
    page->RefreshView(true, false);
    ClearMessages();  // whatever the start-up showed
  }
  void TearDown() override {
    // The page is destroyed before the window closes, since it was built on the window's frame.
    page.reset();
    if (window) Close();
  }
  StakeStore& Store() { return test::StakesOf(window->Frame()); }
  // The model cell's display text, the same value the table shows.
  std::string Cell(int row, int column) const {
    return page->Model()->index(row, column).data().toString().toStdString();
  }
  QVariant Role(int row, int column, int role) const { return page->Model()->index(row, column).data(role); }
  // Stakes made here are manual, with the comment "t". A failed append fails the test but returns
  // only from this helper.
  void Append(int32_t draw, Combination c, int drawCount = 1) {
    ASSERT_TRUE(Store().Append(
        MakeStake(StakeKind::Manual, draw, ToNumberSet(c), 0, "t", window->Frame().Config().data), drawCount).ok());
  }
  // Answers the next stake dialog with these fields.
  void AnswerStake(const char* numbers, int draw, int count, const char* comment) {
    // The lambda captures the arguments by value because it runs later, inside the page's call.
    // Any other kind of dialog is cancelled, and a refused Accept also counts as cancelled.
    dialogs.push_back([=](QDialog& d) {
      auto* stake = qobject_cast<ui::TFormStake*>(&d);
      if (!stake) return false;
      stake->NumbersField()->setText(U(numbers));
      stake->DrawField()->setValue(draw);
      stake->CountField()->setValue(count);
      stake->CommentField()->setText(U(comment));
      return stake->Accept();
    });
  }
  void SelectRows(int first, int last) {
    auto* m = page->Model();
    // Columns 0 to 8 cover the whole row, and ClearAndSelect drops any earlier selection.
    page->Table()->selectionModel()->select(QItemSelection(m->index(first, 0), m->index(last, 8)),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
};

// ---- the dialogs

TEST(StakesDialogs, StakeDialogIsFilledFromTheRecordAndKeepsItsSum) {
  StakeRecord r = MakeStake(StakeKind::Manual, 77, ToNumberSet({3, 9, 12, 20, 36}), 5, "abc", TConfigData{});
  ui::TFormStake d(r, 1, [](const std::string&) {});
  EXPECT_EQ(d.windowTitle(), U("Добавление ставки"));
  EXPECT_EQ(d.DrawField()->value(), 77);
  EXPECT_EQ(d.DrawField()->maximum(), 2147483646);  // the draw after it still has a number
  EXPECT_EQ(d.CountField()->maximum(), 65535);
  EXPECT_EQ(d.NumbersField()->text(), "3;9;12;20;36");
  // 3 + 9 + 12 + 20 + 36 = 80.
  EXPECT_EQ(d.SumField()->text(), "80");
  EXPECT_TRUE(d.SumField()->isReadOnly());
  EXPECT_EQ(d.CommentField()->maxLength(), 64);
  d.NumbersField()->setText("1; x ,2");
  // Unreadable parts are skipped when summing, so "1; x ,2" gives 3.
  EXPECT_EQ(d.SumField()->text(), "3");
  EXPECT_EQ(d.CountField()->toolTip(),
            U("Количество тиражей, на которые нужно сделать ставку (начиная с указанного)"));
}

TEST(StakesDialogs, StakeDialogRefusesBadNumbersAndAnEmptyComment) {
  std::vector<std::string> errors;
  ui::TFormStake d(StakeRecord{}, 1, [&](const std::string& e) { errors.push_back(e); });
  d.CommentField()->setText("c");
  // In order these are too few numbers, a number above 36, a duplicate and a non-number. Each is
  // refused and reported once.
  for (const char* bad : {"1;2;3;4", "1;2;3;4;37", "1;2;3;4;4", "1;2;3;4;x"}) {
    d.NumbersField()->setText(bad);
    EXPECT_FALSE(d.Accept()) << bad;
  }
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], kBadStakeNumbers) << "the refusal names the form expected";
  // Commas, semicolons and blanks all separate numbers, so this is accepted once the comment is
  // filled in.
  d.NumbersField()->setText(" 5 , 1;2 ,3; 4 ");
  d.CommentField()->clear();
  EXPECT_FALSE(d.Accept());
  EXPECT_EQ(errors.back(), "Необходимо ввести комментарий!");
  d.CommentField()->setText("c");
  d.CountField()->setValue(3);
  ASSERT_TRUE(d.Accept());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // The numbers come back sorted.
  EXPECT_EQ(NumberSetText(d.Result().numbers, " "), "1 2 3 4 5");
  EXPECT_EQ(d.DrawCount(), 3);
}

TEST(StakesDialogs, MultiStakeDialogNeedsAComment) {
  std::vector<std::string> errors;
  // The first two arguments come back from DrawNumber() and DrawCount() after an accept.
  ui::MultiStakeDialog d(12, 2, "x", [&](const std::string& e) { errors.push_back(e); });
  EXPECT_EQ(d.windowTitle(), U("Добавление мультиставки"));
  d.CommentField()->clear();
  EXPECT_FALSE(d.Accept());
  ASSERT_EQ(errors.size(), 1u);
  d.CommentField()->setText(U("к"));
  ASSERT_TRUE(d.Accept());
  EXPECT_EQ(d.DrawNumber(), 12);
  EXPECT_EQ(d.DrawCount(), 2);
  EXPECT_EQ(d.Comment(), "к");
}

TEST(StakesDialogs, ConditionDialogPacksModeLowAndValueHigh) {
  ui::DeleteConditionDialog d(ui::DeleteConditionDialog::Pack(4, 3));
  EXPECT_EQ(d.windowTitle(), U("Удаление по условию"));
  ASSERT_EQ(d.ModeList()->count(), 5);
  EXPECT_EQ(d.ModeList()->itemText(3), U("Менее [ < ]"));
  EXPECT_EQ(d.Mode(), 4);
  EXPECT_EQ(d.Value(), 3);
  // The value is a match count, so 5 is its upper bound.
  EXPECT_EQ(d.ValueField()->maximum(), 5);
  EXPECT_EQ(d.OkButton()->toolTip(), U("Удалить ставки"));
  d.ModeList()->setCurrentIndex(1);
  d.ValueField()->setValue(5);
  // Pack keeps the mode in the low byte and the value in the high byte: mode 1 with value 5 gives
  // 0x0501.
  EXPECT_EQ(d.Packed(), 0x0501);
}

// ---- the page

TEST_F(StakesTest, EmptyFileShowsOneBlankRow) {
  // An empty store still shows one blank row, while HasRecords reports false.
  EXPECT_EQ(page->Model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "");
  EXPECT_FALSE(page->HasRecords());
  EXPECT_FALSE(page->HasSelection());
  EXPECT_TRUE(page->CanAdd());
  EXPECT_EQ(Panel(4), "Ставок: 0");
  EXPECT_EQ(page->Model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), U("Моя ставка"));
  EXPECT_EQ(page->Table()->columnWidth(8), 1000);
}

TEST_F(StakesTest, ManualStakeThroughTheDialogBecomesARow) {
  QString proposed, comment;
  dialogs.push_back([&](QDialog& d) {
    auto& stake = dynamic_cast<ui::TFormStake&>(d);
    proposed = stake.NumbersField()->text();
    comment = stake.CommentField()->text();
    stake.NumbersField()->setText("1;2;3;4");  // refused: stays open
    EXPECT_FALSE(stake.Accept());
    stake.NumbersField()->setText(" 9 7 8 6  10 ");  // blanks separate as well
    stake.DrawField()->setValue(50);
    stake.CommentField()->setText(U("мой"));
    return stake.Accept();
  });
  page->AddManual(Combination{4, 11, 17, 25, 30});
  // The proposed numbers come from the combination passed to AddManual, joined with semicolons.
  EXPECT_EQ(proposed, "4;11;17;25;30");
  EXPECT_EQ(comment, U("Ставка \"вручную\""));
  ASSERT_EQ(messages.size(), 1u);
  // The refused four-number entry shows one message and keeps the dialog open for the second
  // attempt.
  EXPECT_EQ(messages[0].second, kBadStakeNumbers);
  ASSERT_EQ(Store().RecordCount(), 1);
  ASSERT_EQ(page->Model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "50");
  EXPECT_EQ(Cell(0, 1), "Вручную");
  EXPECT_EQ(Cell(0, 2), "6;7;8;9;10");
  // Draw 50 is not in the archive, so the draw's numbers, matches and prize stay empty, and the
  // profit is just minus the cost.
  EXPECT_EQ(Cell(0, 4), "");  // draw 50 has not taken place
  EXPECT_EQ(Cell(0, 7), "-50.00");
  EXPECT_EQ(Cell(0, 8), "мой");
  EXPECT_EQ(Role(0, 0, Qt::BackgroundRole).value<QColor>(), QColor(234, 255, 234));
  EXPECT_FALSE(Role(0, 7, Qt::ForegroundRole).isValid());
  EXPECT_EQ(Panel(4), "Ставок: 1");
  // SelectedRows counts from 1, so the new stake in model row 0 is row 1.
  EXPECT_EQ(page->SelectedRows(), std::vector<int>{1});
}

TEST_F(StakesTest, CancelledDialogAddsNothing) {
  dialogs.push_back([](QDialog&) { return false; });
  page->AddManual(std::nullopt);
  EXPECT_EQ(Store().RecordCount(), 0);
  // The queued answer is used up even though the dialog was cancelled.
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(StakesTest, StakeOnAKnownDrawIsCheckedAtOnceAndColouredBySign) {
  AnswerStake("1;2;3;4;5", 1, 1, "win");
  page->AddManual(std::nullopt);
  AnswerStake("20;21;22;23;24", 1, 1, "lose");
  page->AddManual(std::nullopt);
  ASSERT_EQ(page->Model()->rowCount(), 2);
  EXPECT_EQ(Cell(0, 4), "1;2;3;4;5");
  EXPECT_EQ(Cell(0, 5), "5");
  // Five matches pay 1000, less the cost of 50.
  EXPECT_EQ(Cell(0, 7), "950.00");
  EXPECT_EQ(Cell(1, 5), "0");
  EXPECT_EQ(Cell(1, 7), "-50.00");
  for (int column : {5, 6, 7}) {
    EXPECT_EQ(Role(0, column, Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen)) << column;
    EXPECT_EQ(Role(1, column, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red)) << column;
  }
  // Matched numbers are bold blue in both number columns, the others plain.
  const QString staked = Role(0, 2, ui::StakesModel::RichTextRole).toString();
  // Each of the five matched numbers is wrapped in bold markup.
  EXPECT_EQ(staked.count("<b"), 5);
  EXPECT_EQ(Role(1, 2, ui::StakesModel::RichTextRole).toString().count("<b"), 0);
  EXPECT_EQ(Role(1, 4, ui::StakesModel::RichTextRole).toString().count("<b"), 0);
  EXPECT_EQ(Role(0, 7, Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);

  // The rich-text cells paint: the checked row is not blank on screen.
  page->resize(900, 200);
  page->show();
  QApplication::processEvents();
  const QImage shot = page->Table()->viewport()->grab(page->Table()->visualRect(page->Model()->index(0, 2))).toImage();
  ASSERT_FALSE(shot.isNull());
  bool blue = false;
  for (int y = 0; y < shot.height() && !blue; ++y)
    for (int x = 0; x < shot.width() && !blue; ++x) {
        const QColor c = shot.pixelColor(x, y);
        // A pixel counts as blue only if blue is high and clearly above both red and green, so
        // gray text or a light background does not pass.
        blue = c.blue() > 150 && c.blue() - c.red() > 80 && c.blue() - c.green() > 80;
      }
  EXPECT_TRUE(blue);
}

TEST_F(StakesTest, AScenarioStakesCommentReadsInWordsOnHover) {
  const char* comment = "02.003: редкие @ EXCL:3#RAND#NEX + BMF1#SUMS:100#CMV:2#SC:7";
  ASSERT_TRUE(Store().Append(MakeStake(StakeKind::Scenario, 1, ToNumberSet({1, 2, 3, 4, 5}), 0, comment,
                                       window->Frame().Config().data),
                             1)
                  .ok());
  Append(1, {1, 2, 3, 30, 31});
  page->Refresh();
  // The tooltip is built from the comment text, and only its opening and two of its lines are
  // checked.
  const std::string words = Role(0, 8, Qt::ToolTipRole).toString().toStdString();
  // rfind with position 0 matches only at the start, so this is a prefix check.
  EXPECT_EQ(words.rfind("Строка сценария 2, вариант фильтров 3\nредкие\n", 0), 0u) << words;
  EXPECT_NE(words.find("Количество тиражей: 100\n"), std::string::npos) << words;
  EXPECT_NE(words.find("Режим фильтра: Оставить выделенные, все подходящие значения сразу"), std::string::npos) << words;
  EXPECT_FALSE(Role(0, 2, Qt::ToolTipRole).isValid()) << "only the comment explains itself";
  EXPECT_FALSE(Role(1, 8, Qt::ToolTipRole).isValid()) << "a stake made by hand has nothing to explain";
}

TEST_F(StakesTest, SeveralDrawsGiveSeparatedRows) {
  Append(1, {1, 2, 3, 30, 31});
  page->Refresh();
  AnswerStake("1;2;3;4;5", 7, 3, "x");
  page->AddManual(std::nullopt);
  ASSERT_EQ(Store().RecordCount(), 7);
  std::vector<std::string> draws;
  for (int row = 0; row < 7; ++row) draws.push_back(Cell(row, 0));
  // Each of the three draws added by the dialog gets a blank separator record before its stake,
  // giving seven records.
  EXPECT_EQ(draws, (std::vector<std::string>{"1", "", "7", "", "8", "", "9"}));
  EXPECT_FALSE(Role(1, 0, Qt::BackgroundRole).isValid());  // a separator has the window colour
  // SelectedRows counts from 1, so the selection moves to the last record, 7.
  EXPECT_EQ(page->SelectedRows(), std::vector<int>{7});     // moved to the last row
}

TEST_F(StakesTest, DeleteSelectedAsksFirst) {
  Append(10, {1, 2, 3, 4, 5});
  Append(11, {1, 2, 3, 4, 6});
  Append(12, {1, 2, 3, 4, 7});
  page->Refresh();
  SelectRows(0, 1);
  EXPECT_TRUE(page->HasSelection());
  // Model rows 0 and 1 are reported as 1 and 2.
  EXPECT_EQ(page->SelectedRows(), (std::vector<int>{1, 2}));
  answers = {false};
  page->DeleteSelected();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], std::make_pair(std::string("question"),
                                        std::string("Удалить все выделенные записи (всего будет удалено 2 записи(ей))?")));
  // A refused question leaves all three stakes.
  EXPECT_EQ(Store().RecordCount(), 3);

  answers = {true};
  page->DeleteSelected();
  ASSERT_EQ(Store().RecordCount(), 1);
  EXPECT_EQ(page->Model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "12");
  EXPECT_EQ(Panel(4), "Ставок: 1");

  SelectRows(0, 0);
  answers = {true};
  page->DeleteSelected();
  // A single selected row gets a shorter question without a count.
  EXPECT_EQ(messages.back().second, "Удалить выделенную запись?");
  EXPECT_EQ(Store().RecordCount(), 0);
  EXPECT_EQ(page->Model()->rowCount(), 1);
  EXPECT_FALSE(page->HasSelection());
}

TEST_F(StakesTest, DeleteByConditionLessThanTwoKeepsSeparators) {
  Append(1, {1, 2, 3, 30, 31});   // 3 matches: stays
  Append(1, {1, 30, 31, 32, 33});  // 1 match
  // A draw count of 2 puts a separator before each of draws 100 and 101, so the store holds 1, 1,
  // separator, 100, separator, 101.
  Append(100, {1, 2, 3, 4, 5}, 2);  // unchecked, between separators
  ASSERT_TRUE(Store().CheckAll(window->Frame().Archive(), window->Frame().Config().data, nullptr).ok());
  page->Refresh();
  ASSERT_EQ(Store().RecordCount(), 6);
  int shownMode = -1;
  dialogs.push_back([&](QDialog& d) {
    auto& c = dynamic_cast<ui::DeleteConditionDialog&>(d);
    shownMode = c.Mode();
    c.ModeList()->setCurrentIndex(3);
    // Mode index 3 is "less than", so stakes with fewer than 2 matches go, including the two
    // unchecked ones.
    c.ValueField()->setValue(2);
    return true;
  });
  page->DeleteByCondition();
  EXPECT_EQ(shownMode, 0);  // both 0 before the first use
  EXPECT_EQ(page->Condition(), ui::DeleteConditionDialog::Pack(3, 2));
  ASSERT_EQ(Store().RecordCount(), 3);
  ASSERT_EQ(page->Model()->rowCount(), 3);
  EXPECT_EQ(Cell(0, 5), "3");
  EXPECT_EQ(Cell(1, 0), "");
  EXPECT_EQ(Cell(2, 0), "");
  // The stake with 3 matches stays in record 0, and the two separators remain as kind 0 records.
  EXPECT_EQ(Store().ReadRecord(1).kind, 0);

  // The next use starts from the last condition.
  dialogs.push_back([&](QDialog& d) {
    shownMode = dynamic_cast<ui::DeleteConditionDialog&>(d).Mode();
    return false;
  });
  page->DeleteByCondition();
  EXPECT_EQ(shownMode, 3);
  EXPECT_EQ(Store().RecordCount(), 3);
}

TEST_F(StakesTest, ClearAsksAndEmpties) {
  Append(10, {1, 2, 3, 4, 5});
  Append(11, {1, 2, 3, 4, 6});
  page->Refresh();
  int cleared = 0;
  QObject::connect(page.get(), &ui::StakesPage::Cleared, [&] { ++cleared; });
  answers = {false};
  page->ClearAll();
  EXPECT_EQ(Store().RecordCount(), 2);
  // Clearing asks the same question as deleting a selection, with the count of all records.
  EXPECT_EQ(messages.back().second, "Удалить все выделенные записи (всего будет удалено 2 записи(ей))?");
  EXPECT_EQ(captions.back(), "Предупреждение");
  answers = {true};
  page->ClearAll();
  EXPECT_EQ(Store().RecordCount(), 0);
  // The store stays open and empty, so new stakes can be added right away.
  EXPECT_TRUE(Store().IsOpen());
  EXPECT_EQ(page->Model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "");
  EXPECT_EQ(Panel(4), "Ставок: 0");
  // Cleared is emitted only by the confirmed clear, not by the refused one.
  EXPECT_EQ(cleared, 1);
}

TEST_F(StakesTest, CheckManualChecksStakesOnNewDraws) {
  Append(2, {6, 7, 8, 9, 10});
  page->Refresh();
  page->CheckManual();
  // Draw 2 is not yet in the archive, so the check leaves the result empty.
  EXPECT_EQ(Cell(0, 5), "");
  window->Frame().DrawsAdd(DrawRecord{2, {6, 7, 8, 20, 21}});
  page->CheckManual();
  EXPECT_EQ(Cell(0, 5), "3");
  EXPECT_EQ(Cell(0, 6), "6 7 8");
  // 6, 7 and 8 match, and 3 matches pay 100 less the cost of 50.
  EXPECT_EQ(Cell(0, 7), "50.00");
}

TEST_F(StakesTest, AddAllMakesOneStakePerCombination) {
  // Three CRLF-separated lines become three combinations.
  window->Frame().CombsPaste("01 02 03 04 05\r\n06 07 08 09 10\r\n11 12 13 14 15\r\n");
  ASSERT_EQ(window->Frame().Combs().Count(), 3);
  dialogs.push_back([](QDialog& d) {
    auto& m = dynamic_cast<ui::MultiStakeDialog&>(d);
    m.DrawField()->setValue(1);
    m.CommentField()->setText("all");
    return m.Accept();
  });
  page->AddAll();
  ASSERT_EQ(Store().RecordCount(), 3);
  EXPECT_EQ(Cell(1, 2), "6;7;8;9;10");
  EXPECT_EQ(Cell(0, 3), "3");  // the list's size
  EXPECT_EQ(Cell(0, 5), "5");  // checked against draw 1 at once
  EXPECT_EQ(Cell(2, 8), "all");

  dialogs.push_back([](QDialog& d) { return dynamic_cast<ui::MultiStakeDialog&>(d).Accept(); });
  // Index 2 picks the third pasted combination, 11 to 15. Accepting without edits keeps the
  // dialog's default comment.
  page->AddSelected({2});
  ASSERT_EQ(Store().RecordCount(), 4);
  EXPECT_EQ(Cell(3, 2), "11;12;13;14;15");
  EXPECT_EQ(Cell(3, 8), "Ставка \"вручную\"");
}

TEST_F(StakesTest, DrawsGraphSumsProfitPerDraw) {
  Append(1, {1, 2, 3, 4, 5});      // +950
  Append(1, {20, 21, 22, 23, 24});  // -50
  Append(5, {1, 2, 3, 4, 5});      // unchecked: -50
  ASSERT_TRUE(Store().CheckAll(window->Frame().Archive(), window->Frame().Config().data, nullptr).ok());
  page->Refresh();
  QList<QPointF> sums, average, running;
  QString title;
  dialogs.push_back([&](QDialog& d) {
    auto& g = dynamic_cast<ui::GraphWindow&>(d);
    title = g.windowTitle();
    sums = g.Points(U("Суммарный профит ставок по тиражу"));
    average = g.Points(U("Среднее значение"));
    running = g.Points(U("Накопленное значение"));
    return true;
  });
  page->ShowDrawsGraph();
  EXPECT_EQ(title.toStdString(), "График суммарного профита ставок по тиражам");
  // Draw 1 sums 950 - 50 = 900. The unchecked draw-5 stake counts only its cost.
  EXPECT_EQ(sums, (QList<QPointF>{{1, 900}, {5, -50}}));
  // The average over the two draws, (900 - 50) / 2 = 425, is drawn at every point.
  EXPECT_EQ(average, (QList<QPointF>{{1, 425}, {5, 425}}));
  // The running total is 900, then 900 - 50 = 850.
  EXPECT_EQ(running, (QList<QPointF>{{1, 900}, {5, 850}}));
}

TEST_F(StakesTest, ClearingEveryStakeRebuildsTheRatingAfterItsQuestion) {
  Append(1, {1, 2, 3, 4, 5});
  window->Frame().CheckStakes();
  ASSERT_EQ(window->Frame().RatingsStore()->Count(), 1u);
  window->Stakes()->RefreshView(true, false);
  // The first answer confirms the clear, and the second confirms the rating rebuild that the clear
  // then asks about.
  answers = {true, true};  // delete them all; rebuild from what is left
  ASSERT_TRUE(window->Trigger("StakeClear"));
  EXPECT_EQ(Store().RecordCount(), 0);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(captions[0], "Предупреждение");
  EXPECT_EQ(messages[1].second.rfind("Пересчитать рейтинг только по текущим ставкам?", 0), 0u);
  EXPECT_EQ(captions[1], "Подтверждение");
  EXPECT_EQ(window->Frame().RatingsStore()->Count(), 0u);
  // The rating is rebuilt from the now empty store, so both its store and its table are empty.
  EXPECT_EQ(window->Ratings()->Table()->model()->rowCount(), 0);
}

TEST_F(StakesTest, CommandsFollowTheFileAndSayWhatTheyDid) {
  window->UpdateActions();
  // Nothing to check in an empty file; the logs can go whenever idle.
  EXPECT_FALSE(window->Action("StakesCheckManual")->isEnabled());
  EXPECT_TRUE(window->Action("LogStakesDelete")->isEnabled());
  Append(10, {1, 2, 3, 4, 5});
  window->UpdateActions();
  EXPECT_TRUE(window->Action("StakesCheckManual")->isEnabled());

  Append(11, {1, 2, 3, 4, 6});
  window->Stakes()->RefreshView(true, false);
  window->Stakes()->Table()->selectRow(1);
  answers = {false};
  ASSERT_TRUE(window->Trigger("StakeDel"));
  EXPECT_EQ(messages.back().second, "Удалить выделенную запись?");
  EXPECT_EQ(captions.back(), "Предупреждение");

  // Two log files are written into the test directory so that the delete command reports a count
  // of 2.
  for (const char* name : {"Pentalux5_5v36-0.log", "Pentalux5_5v36-5.log"}) WriteBytes(dir.File(name), "x");
  ASSERT_TRUE(window->Trigger("LogStakesDelete"));
  EXPECT_EQ(messages.back(),
            (std::pair<std::string, std::string>{"info", "Удаление файлов журналов завершено\r\rУдалено файлов: 2"}));
  EXPECT_EQ(captions.back(), "Информация");
  // A second run finds nothing left and says so.
  ASSERT_TRUE(window->Trigger("LogStakesDelete"));
  EXPECT_EQ(messages.back().second, "Файлы журналов не найдены!");

  // A manual check says what it found, and what still waits for its draw.
  Append(1, {1, 2, 3, 9, 10});
  ASSERT_TRUE(window->Trigger("StakesCheckManual"));
  // The draw-1 stake matches 1, 2 and 3. The stakes on draws 10 and 11 wait, since those draws are
  // not in the archive.
  EXPECT_EQ(messages.back(), (std::pair<std::string, std::string>{"info", "Проверено ставок: 1.\rЖдут своего тиража: 2."}));
  EXPECT_EQ(Store().ReadRecord(2).matches.count, 3);
  ASSERT_TRUE(window->Trigger("StakesCheckManual"));
  // A repeated check finds no new results and repeats the waiting count.
  EXPECT_EQ(messages.back().second,
            "Новых результатов нет: все ставки на тиражи из архива уже проверены.\rЖдут своего тиража: 2.");
}

TEST_F(StakesTest, ExportWritesAWorkbook) {
  Append(10, {1, 2, 3, 4, 5});
  page->Refresh();
  const std::string path = dir.File("stakes.xlsx");
  ASSERT_TRUE(page->ExportXlsx(path));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 2u);
  // An xlsx workbook is a zip archive, which starts with the bytes "PK".
  EXPECT_EQ(bytes.substr(0, 2), "PK");
  // A path into a missing directory makes the export fail and show an error box.
  EXPECT_FALSE(page->ExportXlsx(dir.File("missing/dir/x.xlsx")));
  EXPECT_EQ(messages.back().first, "error");
}

}  // namespace
}  // namespace px::test
