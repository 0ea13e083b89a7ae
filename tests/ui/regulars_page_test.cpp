// The page "Регуляры" in a real window: the rule dialog, the comments of
// rules made from several combinations, a stake that is cancelled or made,
// the test of 3, deletion and the tab switch.
#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include "support/frame_access.h"
#include "frame/frame.h"
#include "stakes/regular.h"
#include "stakes/stake_store.h"
#include "ui/combs_page.h"
#include "ui/regulars_page.h"
#include "ui/scenario_run.h"
#include "ui/stake_dialogs.h"
#include "ui/window_fixture.h"
#include "ui/qt_text.h"

namespace px {

using ui::Q;
using ui::U;

namespace {


class RegularsTest : public test::WindowTest {
 protected:
  void SetUp() override {
    Open();
    page = window->Regulars();
    // Six draws of five numbers: draw n holds n, n+6, n+12, n+18 and n+24. Draw 1 is 1,7,13,19,25,
    // and together the six draws use 1 to 30 once each.
    for (int n = 1; n <= 6; ++n) {
      DrawRecord d = window->Frame().NewDrawTemplate();
      d.numbers = {uint8_t(n), uint8_t(n + 6), uint8_t(n + 12), uint8_t(n + 18), uint8_t(n + 24)};
      window->Frame().DrawsAdd(d);
    }
  }
  void SelectRows(QTableView* view, std::initializer_list<int> rows) {
    view->clearSelection();
    for (int r : rows)
      view->selectionModel()->select(view->model()->index(r, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  std::string Cell(int row, int column) const {
    return page->Table()->model()->index(row, column).data().toString().toStdString();
  }
  // Refreshes the actions first, since their enabled state only changes in UpdateActions.
  bool Enabled(const char* name) {
    window->UpdateActions();
    return window->Action(name)->isEnabled();
  }
  ui::RegularsPage* page = nullptr;
};

TEST_F(RegularsTest, DialogChecksItsFieldsAndTheStartFollowsTheSelection) {
  std::vector<std::string> errors;
  auto show = [&](const std::string& e) { errors.push_back(e); };
  std::vector<RegularStake> existing(1);
  existing[0].comment = "Регулярная ставка";

  // The dialog is given the existing rules, the number of selected combinations and the one
  // selected combination; its errors go to the show callback.
  ui::RegularDialog one(existing, 1, {3, 7, 12, 20, 31}, show);
  EXPECT_EQ(one.windowTitle(), U("Добавление регулярной ставки"));
  EXPECT_EQ(one.StartField()->text(), "3;7;12;20;31");
  EXPECT_TRUE(one.StartField()->isEnabled());
  EXPECT_EQ(one.StepField()->value(), 1);
  EXPECT_EQ(one.StepField()->minimum(), -36);
  EXPECT_EQ(one.StepField()->maximum(), 36);
  EXPECT_EQ(one.CommentField()->maxLength(), 64);
  // The comment is taken: refused, and so is a broken start.
  EXPECT_FALSE(one.Accept());
  EXPECT_EQ(errors.back(), "Запись с таким комментарией уже присутствует в списке!\rВыберите другой комментарий.");
  one.StartField()->setText("1;2;3");
  EXPECT_FALSE(one.Accept());
  EXPECT_EQ(errors.back(), "Введена некорректная комбинация!");
  one.StartField()->setText("9;8;7;6;5");
  one.CommentField()->setText(U("Новая"));
  one.StepField()->setValue(-5);
  ASSERT_TRUE(one.Accept());
  // The typed start is sorted into ascending order, and a negative step is kept.
  EXPECT_EQ(one.Result().start, (Combination{5, 6, 7, 8, 9}));
  EXPECT_EQ(one.Result().step, -5);
  EXPECT_FALSE(one.Result().useLastDraw);

  // Nothing selected: the start is typed, and an empty one is refused, not
  // taken for no rule at all.
  ui::RegularDialog none(existing, 0, {}, show);
  EXPECT_TRUE(none.StartField()->isEnabled());
  EXPECT_TRUE(none.StartField()->text().isEmpty());
  none.CommentField()->setText(U("Своя"));
  EXPECT_FALSE(none.Accept());
  EXPECT_EQ(errors.back(), "Введена некорректная комбинация!");
  none.StartField()->setText("30;1;2;3;4");
  ASSERT_TRUE(none.Accept());
  EXPECT_EQ(none.Result().start, (Combination{1, 2, 3, 4, 30}));
  none.LastDraw()->setChecked(true);
  // Choosing the last draw as start disables the typed field.
  EXPECT_FALSE(none.StartField()->isEnabled());

  // Several selected: the field names them and takes no part.
  ui::RegularDialog many(existing, 3, {}, show);
  EXPECT_EQ(many.StartField()->text(), U("{...Выделенные комбинации...}"));
  EXPECT_FALSE(many.StartField()->isEnabled());
  many.LastDraw()->setChecked(true);
  EXPECT_FALSE(many.StartField()->isEnabled());
  // A comment of spaces only counts as empty.
  many.CommentField()->setText(U("  "));
  EXPECT_FALSE(many.Accept());
  EXPECT_EQ(errors.back(), "Необходимо ввести комментарий!");
  many.CommentField()->setText(U("По тиражу"));
  ASSERT_TRUE(many.Accept());
  EXPECT_TRUE(many.Result().useLastDraw);
}

TEST_F(RegularsTest, NothingSelectedAddsOneRuleFromTheTypedStart) {
  window->CombsView()->clearSelection();
  dialogs.push_back([](QDialog& d) {
    auto& dialog = dynamic_cast<ui::RegularDialog&>(d);
    // Spaces around the separators are accepted, and the start is stored sorted.
    dialog.StartField()->setText("5 ; 4;3;2;1");
    return dialog.Accept();
  });
  ASSERT_TRUE(window->Trigger("TablesAdd"));
  ASSERT_EQ(page->Table()->model()->rowCount(), 1);
  // A single rule gets the plain default comment with no number after it.
  EXPECT_EQ(Cell(0, 0), "Регулярная ставка");
  EXPECT_EQ(Cell(0, 1), "1;2;3;4;5");
}

TEST_F(RegularsTest, AddFromSelectedCombinationsThenStakeCancelStakeAndTest) {
  ASSERT_TRUE(window->Frame().Settings().TabTables);
  EXPECT_TRUE(Enabled("TablesAdd"));
  EXPECT_FALSE(Enabled("TablesDel"));
  EXPECT_FALSE(Enabled("TablesStakeTest"));

  // The first, fifth and ninth combinations with the fixed start chosen.
  SelectRows(window->CombsView(), {0, 4, 8});
  // Each of the three selected combinations gives a rule, and the comment has the combination's
  // position, counted from 1, in brackets.
  dialogs.push_back([](QDialog& d) { return dynamic_cast<ui::RegularDialog&>(d).Accept(); });
  ASSERT_TRUE(window->Trigger("TablesAdd"));
  ASSERT_EQ(page->Table()->model()->rowCount(), 3);
  EXPECT_EQ(Cell(0, 0), "Регулярная ставка (1)");
  EXPECT_EQ(Cell(1, 0), "Регулярная ставка (5)");
  EXPECT_EQ(Cell(2, 0), "Регулярная ставка (9)");
  // Column 1 is the start, column 2 the step, column 4 how many times the rule has advanced.
  EXPECT_EQ(Cell(1, 1), CombinationText(window->Frame().Combs().Working()[4]));
  EXPECT_EQ(Cell(1, 2), "1");
  EXPECT_EQ(Cell(1, 4), "0");

  // Deleting two of them asks first; "no" keeps them.
  SelectRows(page->Table(), {0, 2});
  EXPECT_TRUE(Enabled("TablesDel"));
  // answers feeds the confirmation: false keeps the rows, true deletes them.
  answers = {false};
  window->Trigger("TablesDel");
  EXPECT_EQ(page->Table()->model()->rowCount(), 3);
  EXPECT_EQ(messages.back().second, "Удалить все выделенные записи (всего будет удалено 2 записи(ей))?");
  EXPECT_EQ(captions.back(), "Предупреждение");
  answers = {true};
  window->Trigger("TablesDel");
  ASSERT_EQ(page->Table()->model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "Регулярная ставка (5)");
  // After deleting, the selection is cleared.
  EXPECT_TRUE(page->SelectedRows().empty());
  SelectRows(page->Table(), {0});
  answers = {true};
  // Removes the last rule, so the next add starts from an empty list.
  window->Trigger("TablesDel");

  // One combination selected: its own start.
  SelectRows(window->CombsView(), {0});
  dialogs.push_back([](QDialog& d) {
    auto& dialog = dynamic_cast<ui::RegularDialog&>(d);
    dialog.StartField()->setText("1;2;3;4;5");
    return dialog.Accept();
  });
  ASSERT_TRUE(window->Trigger("TablesAdd"));
  ASSERT_EQ(page->Table()->model()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "Регулярная ставка");
  SelectRows(page->Table(), {0});

  // The stake dialog cancelled: the rule is not advanced.
  StakeStore& stakes = test::StakesOf(window->Frame());
  const int64_t before = stakes.RecordCount();
  QString proposed;
  dialogs.push_back([&](QDialog& d) {
    proposed = dynamic_cast<ui::TFormStake&>(d).NumbersField()->text();
    return false;
  });
  ASSERT_TRUE(window->Trigger("TablesStakeAdd"));
  EXPECT_EQ(proposed, "2;3;4;5;6");
  // Cancelling the stake leaves column 3, the current combination, and the count unchanged, and
  // adds no record.
  EXPECT_EQ(Cell(0, 3), "1;2;3;4;5");
  EXPECT_EQ(Cell(0, 4), "0");
  EXPECT_EQ(stakes.RecordCount(), before);

  // Agreed to: advanced, stored, the stake made for the next draw.
  dialogs.push_back([](QDialog& d) { return dynamic_cast<ui::TFormStake&>(d).Accept(); });
  ASSERT_TRUE(window->Trigger("TablesStakeAdd"));
  EXPECT_EQ(Cell(0, 3), "2;3;4;5;6");
  EXPECT_EQ(Cell(0, 4), "1");
  ASSERT_EQ(stakes.RecordCount(), before + 1);
  // The stake goes to draw 7, the one after the six added draws.
  EXPECT_EQ(stakes.ReadRecord(-1, true).drawNumber, 7);
  EXPECT_EQ(stakes.ReadRecord(-1, true).kind, uint8_t(StakeKind::Regular));

  // The test of 3 over the rule: draws 4, 5 and 6, checked at once.
  EXPECT_TRUE(Enabled("TablesStakeTest"));
  // The count dialog's maximum is recorded, and 3 tests are chosen.
  int maximum = 0;
  dialogs.push_back([&](QDialog& d) {
    auto& count = dynamic_cast<ui::TestCountDialog&>(d);
    maximum = count.CountField()->maximum();
    count.CountField()->setValue(3);
    return true;
  });
  ASSERT_TRUE(window->Trigger("TablesStakeTest"));
  // With six draws the test can run over at most 5 of them.
  EXPECT_EQ(maximum, 5);
  // Three more steps of 1 after 2;3;4;5;6 reach 5;6;7;8;9, and the count goes from 1 to 4.
  EXPECT_EQ(Cell(0, 4), "4");
  EXPECT_EQ(Cell(0, 3), "5;6;7;8;9");
  ASSERT_EQ(stakes.RecordCount(), before + 4);
  // The record at index before is the draw 7 stake, so the test stakes start at before + 1. They
  // are for draws 4, 5 and 6, and each is already checked.
  for (int i = 0; i < 3; ++i) {
    const StakeRecord r = stakes.ReadRecord(before + 1 + i);
    EXPECT_EQ(r.drawNumber, 4 + i);
    EXPECT_EQ(r.checked, 1);
  }
  // After the test the draws offset is back to 0 and the frame is idle.
  EXPECT_EQ(window->Frame().DrawsOffset(), 0);
  EXPECT_TRUE(window->Frame().IsIdle());
}

TEST_F(RegularsTest, HidingTheTabReleasesTheRulesAndShowingReadsThemAgain) {
  RegularStake r;
  r.comment = "a";
  r.start = r.current = {1, 2, 3, 4, 5};
  // The rule is added to the frame directly, so the page must refresh to show it.
  window->Frame().RegularsAdd(r, {0});
  page->RefreshView();
  ASSERT_EQ(page->Table()->model()->rowCount(), 1);

  ASSERT_TRUE(window->Trigger("TabTables"));
  EXPECT_FALSE(window->Frame().Settings().TabTables);
  EXPECT_FALSE(window->Action("TabTables")->isChecked());
  // Hiding the tab empties the list and disables adding, but the rules file stays on disk.
  EXPECT_EQ(page->Table()->model()->rowCount(), 0);
  EXPECT_FALSE(Enabled("TablesAdd"));
  EXPECT_TRUE(std::filesystem::exists(RegularsPath(dir.Path())));

  // Showing the tab again reads the rules back from the file and makes the page current.
  ASSERT_TRUE(window->Trigger("TabTables"));
  EXPECT_TRUE(window->Action("TabTables")->isChecked());
  EXPECT_EQ(page->Table()->model()->rowCount(), 1);
  EXPECT_EQ(window->MainPages()->currentWidget(), page);
  EXPECT_TRUE(Enabled("TablesAdd"));
}

}  // namespace
}  // namespace px
