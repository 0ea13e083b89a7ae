/*
 * Tests for the scenario page: its table of scenario lines, the line and filter dialogs it opens,
 * moving and deleting lines, and loading and saving scenario files. ScenarioTest opens the main
 * window and builds a Scenario over the data folder's working scenario path, then a ScenarioPage
 * on that scenario. Dialogs, yes-no questions and file choices are answered from the fixture's
 * dialogs, answers and files queues, and messages records what the host showed. Most tests change
 * the scenario through the page, then check the model's cells, the selected line, the first status
 * panel and the working file on disk, which must follow every change.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include "core/env.h"
#include "frame/frame.h"
#include "scenario/scenario_file.h"
#include "scenario/scenario_line.h"
#include "tests/ui/window_fixture.h"
#include "ui/filter_dialog.h"
#include "ui/line_dialog.h"
#include "ui/scenario_page.h"
#include "ui/qt_text.h"
#include "ui/keys.h"

namespace px::test {

using ui::Q;
using ui::U;

namespace {

// Three complete lines, each with options, one filter in the first of seven slots and a comment at
// the end. Tests compare them verbatim, so they must stay in their stored form.
constexpr const char* kLineA = "FULL:0#EXT|TSD1#NUMS:10#LNO:#SF:1| | | | | | |альфа";
constexpr const char* kLineB = "EXCL:2#RAND#CLR|BMF12#NUMS:10-30;10#CMV:2#SF:1| | | | | | |бета";
constexpr const char* kLineC = "CURR:0#NONE#NEX|TSD1#NUMS:5#LNO:#SF:1| | | | | | |гамма";

// A window with a scenario and a scenario page of the test's own; the page's
// dialogs and file choices are answered from the fixture's queues.
class ScenarioTest : public WindowTest {
 protected:
  std::unique_ptr<Scenario> scenario;
  std::unique_ptr<ui::ScenarioPage> page;

  void SetUp() override {
    Open();
    TFormMain& f = window->Frame();
    // AnswerFilter looks NUMS up by code, so the registry must know it.
    ASSERT_GE(f.Registry().FindByCode("NUMS"), 0);
    // The scenario writes to the data folder's working file, which WorkingLines reads back.
    scenario = std::make_unique<Scenario>(f.GetEnv(), f.GetHost(), WorkingScenarioPath(f.DataDir()));
    page = std::make_unique<ui::ScenarioPage>(f, *window, *scenario);
    // Messages produced while opening are dropped, so each test sees only its own.
    ClearMessages();
  }
  // The page was given *scenario, so the page is reset first and the scenario next, both before
  // the window closes.
  void TearDown() override {
    page.reset();
    scenario.reset();
    if (window) Close();
  }

  // A cell's display text from the page's model, as a std::string.
  std::string Cell(int row, int column) const { return S(page->Model()->index(row, column).data().toString()); }
  std::string WorkingFile() const { return dir.File("Pentalux5_5v36.lss"); }
  std::vector<std::string> WorkingLines() const { return ReadScenarioFile(Env::Real(), WorkingFile()); }
  void Fill(const std::vector<std::string>& lines) {
    // Lines go into the scenario directly, not through the page; the page's model still follows
    // them, as the list tests show.
    for (const auto& l : lines) scenario->Add(l);
  }
  void SelectRows(std::initializer_list<int> rows) {
    auto* m = page->Model();
    // Clearing first makes the selection exactly the given rows, and each row is selected whole
    // through its first cell.
    page->Table()->clearSelection();
    for (int r : rows)
      page->Table()->selectionModel()->select(m->index(r, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Answers the next line dialog by running edit on it, then accepting.
  void AnswerLine(std::function<void(ui::LineDialog&)> edit, bool accept = true) {
    // The queued callback answers the next dialog the fixture sees. Its return value is the
    // answer: true accepts and false cancels.
    dialogs.push_back([edit, accept](QDialog& d) {
      auto* line = qobject_cast<ui::LineDialog*>(&d);
      // Any other dialog fails the test and is cancelled.
      if (!line) {
        ADD_FAILURE() << "not the line dialog";
        return false;
      }
      edit(*line);
      return accept;
    });
  }
  // Answers the next filter dialog: statistic NUMS over drawCounts.
  void AnswerFilter(const char* drawCounts, std::string* loadedCounts = nullptr) {
    // loadedCounts, when given, receives the counts the dialog opened with, before they are
    // replaced.
    dialogs.push_back([this, drawCounts, loadedCounts](QDialog& d) {
      auto* filter = qobject_cast<ui::FilterDialog*>(&d);
      if (!filter) {
        ADD_FAILURE() << "not the filter dialog";
        return false;
      }
      if (loadedCounts) *loadedCounts = S(filter->DrawCountsField()->text());
      const int nums = window->Frame().Registry().FindByCode("NUMS");
      filter->FilterTypeList()->setCurrentIndex(filter->FilterTypeList()->findData(nums));
      filter->DrawCountsField()->setText(U(drawCounts));
      // The answer is Accept's own result, so a filter the dialog refuses is not taken as
      // accepted.
      return filter->Accept();
    });
  }
};

// ---- the list

TEST_F(ScenarioTest, ListShowsCommentOptionsAndNormalisedFilters) {
  // The first line is in lower case with irregular spacing between its slots, so the list must
  // show it normalised. The second line is an empty separator.
  Fill({"excl:4#sysc#clr#nex|bmf12#nums:7|  |||||| x |c1", "", kLineA});
  ASSERT_EQ(page->Model()->rowCount(), 3);
  ASSERT_EQ(page->Model()->columnCount(), 9);
  EXPECT_EQ(S(page->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString()), "Комментарии");
  EXPECT_EQ(S(page->Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString()), "Опции");
  EXPECT_EQ(S(page->Model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString()), "Фильтр 1");
  EXPECT_EQ(S(page->Model()->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString()), "Фильтр 7");
  EXPECT_EQ(page->Table()->columnWidth(5), 200);

  // Options are shown in words, joined by semicolons.
  EXPECT_EQ(Cell(0, 1), "Исключить 4 тиражей; Система [комб]; Удалить ставки; Только новые ставки");
  // Letters are tested in capitals only, so a lower-case head reads as T, S, D.
  EXPECT_EQ(Cell(0, 2), FormatFilter(ParseFilter("bmf12#nums:7", window->Frame().Registry())));
  EXPECT_EQ(Cell(0, 2).rfind("TSD", 0), 0u) << Cell(0, 2);
  EXPECT_EQ(Cell(0, 3), "");
  // An empty line is a separator, and every one of its cells is blank.
  for (int c = 0; c < 9; ++c) EXPECT_EQ(Cell(1, c), "") << c;
  EXPECT_EQ(Cell(2, 0), "альфа");
  EXPECT_EQ(Cell(2, 1), "Исходный список; Расширенная; Все создаваемые ставки");
  EXPECT_EQ(Cell(2, 2), "TSD1#NUMS:10#LNO:#SF:1");
  // The count includes the separator.
  EXPECT_EQ(S(page->Panel(0)->text()), "Строк: 3");
}

TEST_F(ScenarioTest, EnablingFollowsTheSelection) {
  // With no lines, nothing can be selected, edited or moved.
  EXPECT_FALSE(page->HasLines());
  EXPECT_FALSE(page->HasSelection());
  EXPECT_FALSE(page->CanEdit());
  EXPECT_FALSE(page->CanMoveUp());
  EXPECT_FALSE(page->CanMoveDown());

  Fill({kLineA, "", kLineB});
  EXPECT_TRUE(page->HasLines());
  EXPECT_FALSE(page->HasSelection());
  page->SelectLine(0);
  EXPECT_TRUE(page->CanEdit());
  EXPECT_FALSE(page->CanMoveUp());
  EXPECT_TRUE(page->CanMoveDown());
  page->SelectLine(1);  // the separator
  EXPECT_TRUE(page->HasSelection());
  EXPECT_FALSE(page->CanEdit());
  EXPECT_TRUE(page->CanMoveUp());
  page->SelectLine(2);
  EXPECT_TRUE(page->CanMoveUp());
  EXPECT_FALSE(page->CanMoveDown());

  // Nothing to edit: no dialog is asked for.
  page->SelectLine(1);
  page->Edit();
  page->Clone();
  emit page->Table()->doubleClicked(page->Model()->index(1, 0));
  EXPECT_EQ(scenario->Count(), 3);
}

// ---- adding, editing, cloning

TEST_F(ScenarioTest, AddThroughTheDialogAppendsAndSelectsTheLine) {
  // The combination view's exclusion count is set first, because a new line's dialog must start
  // from it.
  window->ExcludeField()->setValue(7);
  AnswerLine([this](ui::LineDialog& d) {
    EXPECT_EQ(S(d.windowTitle()), "Создание новой строки");
    // A new line starts from the first items, the flags off and the
    // combination view's exclusion count.
    EXPECT_EQ(d.SourceList()->currentIndex(), 0);
    EXPECT_EQ(S(d.SourceList()->itemText(1)), "Удалить N последних тиражей (для прогнозов)");
    EXPECT_EQ(d.StakeList()->count(), 10);
    EXPECT_EQ(d.StakeList()->currentIndex(), 0);
    EXPECT_EQ(d.ExcludeField()->value(), 7);
    EXPECT_FALSE(d.ClearStakesBox()->isChecked());
    EXPECT_FALSE(d.NewOnlyBox()->isChecked());
    for (int i = 0; i < kScenarioFilters; ++i) EXPECT_TRUE(d.FilterField(i)->text().isEmpty());
    EXPECT_TRUE(d.CommentField()->text().isEmpty());

    d.CommentField()->setText(U("первая"));
    d.SourceList()->setCurrentIndex(1);
    d.ExcludeField()->setValue(3);
    d.StakeList()->setCurrentIndex(1);
    d.NewOnlyBox()->setChecked(true);
    // Queued from inside the line dialog, this answers the filter dialog that the first filter
    // button opens while the line dialog is still showing.
    AnswerFilter("10");
    d.FilterButton(0)->click();
    EXPECT_EQ(S(d.FilterField(0)->text()), "TSD1#NUMS:10#LNO:#SF:1");
  });
  // Add opens the line dialog, which the queued callback answers.
  page->Add();

  ASSERT_EQ(scenario->Count(), 1);
  EXPECT_TRUE(dialogs.empty());
  // Empty filter slots are stored as single spaces between the bars.
  EXPECT_EQ(scenario->Get(0), "EXCL:3#RAND#NEX|TSD1#NUMS:10#LNO:#SF:1| | | | | | |первая");
  EXPECT_EQ(Cell(0, 0), "первая");
  EXPECT_EQ(Cell(0, 1), "Исключить 3 тиражей; Случайно; Только новые ставки");
  EXPECT_EQ(Cell(0, 2), "TSD1#NUMS:10#LNO:#SF:1");
  EXPECT_EQ(page->SelectedLine(), 0);
  EXPECT_EQ(S(page->Panel(0)->text()), "Строк: 1");
  // The working file holds the same lines, so the addition was written through.
  EXPECT_EQ(WorkingLines(), scenario->Lines());
}

TEST_F(ScenarioTest, CancelledDialogAddsNothing) {
  // Returning false cancels the dialog, so the typed comment is dropped.
  AnswerLine([](ui::LineDialog& d) { d.CommentField()->setText("x"); }, false);
  page->Add();
  EXPECT_EQ(scenario->Count(), 0);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(ScenarioTest, TheLineDialogRefusesAFilterThatCannotRunAndReadsFiltersInWords) {
  AnswerLine([this](ui::LineDialog& d) {
    // Each refused accept leaves the dialog open with a message, selects the bad text and sets the
    // message as the field's tool tip.
    d.FilterField(1)->setText(U("abc"));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Rejected) << "the dialog stays open";
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().second.rfind("Фильтр 2: \"abc\": первые три буквы", 0), 0u) << messages.back().second;
    EXPECT_EQ(S(d.FilterField(1)->selectedText()), "abc");
    EXPECT_EQ(S(d.FilterField(1)->toolTip()), messages.back().second);
    d.FilterField(1)->setText(U("TSD1#ZZZ:100"));
    d.accept();
    EXPECT_EQ(messages.back().second, "Фильтр 2: метод \"ZZZ\" не найден");
    d.FilterField(1)->setText(U("bsd1#NUMS:100#LNO:#SF:1"));
    d.accept();
    EXPECT_EQ(messages.back().second, "Фильтр 2: \"bsd1\": буквы режима пишутся заглавными, например BSD1");
    // A valid filter puts its reading in words into the tool tip before any accept.
    d.FilterField(1)->setText(U("BSD1#NUMS:100#LNO:#SF:1"));
    const std::string words = S(d.FilterField(1)->toolTip());
    EXPECT_EQ(words.rfind("Фильтр 2: ", 0), 0u) << words;
    EXPECT_NE(words.find("(NUMS)\nКоличество тиражей: 100\n"), std::string::npos) << words;
    EXPECT_NE(words.find("Снизу вверх"), std::string::npos) << words;
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
  });
  const size_t shown = messages.size();
  page->Add();
  // Three refusals give three messages; the valid filter adds none.
  EXPECT_EQ(messages.size(), shown + 3) << "one message for each refusal";
  ASSERT_EQ(scenario->Count(), 1);
  EXPECT_NE(scenario->Lines()[0].find("|BSD1#NUMS:100#LNO:#SF:1|"), std::string::npos) << scenario->Lines()[0];
}

TEST_F(ScenarioTest, EditFillsTheDialogFromTheLineAndReplacesIt) {
  Fill({kLineA, kLineB});
  page->SelectLine(1);
  // The dialog must show every part of kLineB, the selected second line.
  AnswerLine([](ui::LineDialog& d) {
    EXPECT_EQ(S(d.windowTitle()), "Редактирование строки");
    EXPECT_EQ(S(d.CommentField()->text()), "бета");
    EXPECT_EQ(d.SourceList()->currentIndex(), 1);
    EXPECT_EQ(d.ExcludeField()->value(), 2);
    EXPECT_EQ(d.StakeList()->currentIndex(), 1);
    EXPECT_TRUE(d.ClearStakesBox()->isChecked());
    EXPECT_FALSE(d.NewOnlyBox()->isChecked());
    EXPECT_EQ(S(d.FilterField(0)->text()), "BMF12#NUMS:10-30;10#CMV:2#SF:1");
    EXPECT_TRUE(d.FilterField(1)->text().isEmpty());
    d.CommentField()->setText(U("изменена"));
    // Stake item 9 is stored as NONE in the line below.
    d.StakeList()->setCurrentIndex(9);
  });
  emit page->Table()->doubleClicked(page->Model()->index(1, 3));  // the double click edits

  ASSERT_EQ(scenario->Count(), 2);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(scenario->Get(0), kLineA);
  // Only the comment and the stake option change; the filter is kept as it was.
  EXPECT_EQ(scenario->Get(1), "EXCL:2#NONE#CLR|BMF12#NUMS:10-30;10#CMV:2#SF:1| | | | | | |изменена");
  EXPECT_EQ(Cell(1, 1), "Исключить 2 тиражей; Не делать ставок; Удалить ставки; Все создаваемые ставки");
  EXPECT_EQ(page->SelectedLine(), 1);
  EXPECT_EQ(WorkingLines(), scenario->Lines());
}

TEST_F(ScenarioTest, FilterFieldOpensTheFilterDialogOnItsText) {
  Fill({kLineB});
  page->SelectLine(0);
  std::string loaded;
  AnswerLine([&](ui::LineDialog& d) {
    // A double click on the field opens the dialog as the button does.
    AnswerFilter("4", &loaded);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(d.FilterField(0), &click);
    // Cancelled: the field keeps what it had.
    dialogs.push_back([](QDialog&) { return false; });
    d.FilterButton(1)->click();
    EXPECT_TRUE(d.FilterField(1)->text().isEmpty());
    // Typed text is stored as typed.
    d.FilterField(2)->setText("bmf3#nums:5");
  });
  page->Edit();

  // The filter dialog opened on kLineB's counts, 10-30;10.
  EXPECT_EQ(loaded, "10-30;10");
  EXPECT_TRUE(dialogs.empty());
  const ScenarioLineText parts = ParseLineText(scenario->Get(0));
  // The dialog keeps the descriptor's other settings.
  EXPECT_EQ(parts.filters[0], "BMF12#NUMS:4#CMV:2#SF:1");
  EXPECT_EQ(parts.filters[1], "");
  // Lower case typed into a field is not normalised when stored.
  EXPECT_EQ(parts.filters[2], "bmf3#nums:5");
}

TEST_F(ScenarioTest, CloneAppendsTheEditedCopyAndKeepsUnknownStatistics) {
  // ZZQQ is not a registered statistic, yet the clone must copy it unchanged.
  const std::string unknown = "FULL:0#ALL|TSD1#ZZQQ:5#LNO:#SF:1| | | | | | |чужая";
  Fill({kLineA, unknown});
  page->SelectLine(1);
  AnswerLine([](ui::LineDialog& d) {
    EXPECT_EQ(S(d.windowTitle()), "Создание новой строки");
    EXPECT_EQ(S(d.FilterField(0)->text()), "TSD1#ZZQQ:5#LNO:#SF:1");
    EXPECT_EQ(d.StakeList()->currentIndex(), 4);
  });
  // Clone opens the dialog as for a new line, but filled from the selected line. The copy is
  // appended at the end, not after its source, and is selected.
  page->Clone();

  ASSERT_EQ(scenario->Count(), 3);
  EXPECT_EQ(scenario->Get(1), unknown);
  EXPECT_EQ(scenario->Get(2), unknown);
  EXPECT_EQ(page->SelectedLine(), 2);
  EXPECT_EQ(WorkingLines(), scenario->Lines());
}

// ---- moving, deleting

TEST_F(ScenarioTest, UpAndDownSwapAndKeepTheLineSelected) {
  Fill({kLineA, kLineB, kLineC});
  // Up on the last row swaps it with the row above, and the selection moves with it.
  page->SelectLine(2);
  page->Up();
  EXPECT_EQ(scenario->Lines(), (std::vector<std::string>{kLineA, kLineC, kLineB}));
  EXPECT_EQ(page->SelectedLine(), 1);
  EXPECT_EQ(Cell(1, 0), "гамма");
  EXPECT_EQ(WorkingLines(), scenario->Lines());
  page->Up();
  EXPECT_EQ(scenario->Lines(), (std::vector<std::string>{kLineC, kLineA, kLineB}));
  EXPECT_EQ(page->SelectedLine(), 0);
  page->Up();  // already first
  EXPECT_EQ(scenario->Get(0), kLineC);
  page->Down();
  page->Down();
  EXPECT_EQ(scenario->Lines(), (std::vector<std::string>{kLineA, kLineB, kLineC}));
  EXPECT_EQ(page->SelectedLine(), 2);
  page->Down();  // already last
  EXPECT_EQ(scenario->Get(2), kLineC);
  EXPECT_EQ(WorkingLines(), scenario->Lines());
}

TEST_F(ScenarioTest, DeleteAsksWithTheSelectedCount) {
  Fill({kLineA, kLineB, kLineC});
  // Two rows are selected, so the question counts two.
  SelectRows({0, 2});
  // The queued answer to the yes-no question: false keeps every line.
  answers = {false};
  page->Delete();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, "question");
  EXPECT_EQ(messages[0].second, "Удалить все выделенные записи (всего будет удалено 2 записи(ей))?");
  EXPECT_EQ(scenario->Count(), 3);

  answers = {true};
  page->Delete();
  EXPECT_EQ(scenario->Lines(), std::vector<std::string>{kLineB});
  EXPECT_EQ(S(page->Panel(0)->text()), "Строк: 1");
  EXPECT_EQ(WorkingLines(), scenario->Lines());

  ClearMessages();
  // With one row selected, the question uses its own wording.
  page->SelectLine(0);
  answers = {true};
  page->Delete();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].second, "Удалить выделенную запись?");
  EXPECT_TRUE(scenario->Empty());
  EXPECT_TRUE(WorkingLines().empty());
}

TEST_F(ScenarioTest, ClearAsksWithTheLineCount) {
  Fill({kLineA, "", kLineB});
  // Clear asks about every line, the separator included, in the same wording as Delete.
  answers = {false};
  page->Clear();
  EXPECT_EQ(scenario->Count(), 3);
  answers = {true};
  page->Clear();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].second, "Удалить все выделенные записи (всего будет удалено 3 записи(ей))?");
  EXPECT_TRUE(scenario->Empty());
  EXPECT_EQ(S(page->Panel(0)->text()), "Строк: 0");
  EXPECT_TRUE(WorkingLines().empty());
}

TEST_F(ScenarioTest, AddEmptyNeedsLinesAndSelectsTheSeparator) {
  // On an empty scenario, nothing is added.
  page->AddEmpty();
  EXPECT_TRUE(scenario->Empty());
  Fill({kLineA});
  page->AddEmpty();
  EXPECT_EQ(scenario->Lines(), (std::vector<std::string>{kLineA, ""}));
  EXPECT_EQ(page->SelectedLine(), 1);
  EXPECT_EQ(WorkingLines(), scenario->Lines());
}

// ---- files

TEST_F(ScenarioTest, SaveThenOpenRoundTrips) {
  const std::vector<std::string> lines{kLineA, "", kLineB};
  Fill(lines);
  const std::string path = dir.File("saved.lsc");
  // The queued path answers the save file choice.
  files = {path};
  page->Save();
  // The file holds EncodeScenario's bytes, with CRLF line ends.
  EXPECT_EQ(ReadBytes(path), EncodeScenario(lines));
  EXPECT_NE(ReadBytes(path).find("\r\n"), std::string::npos);

  // Different content goes in first, so Open is seen to replace it rather than add to it.
  scenario->Clear();
  scenario->Add(kLineC);
  files = {path};
  page->Open();
  EXPECT_EQ(scenario->Lines(), lines);
  EXPECT_EQ(Cell(2, 0), "бета");
  // Opening also rewrites the working file.
  EXPECT_EQ(WorkingLines(), lines);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ScenarioTest, ScenarioFilesAreChosenInTheDataFolder) {
  Fill({kLineA});
  files = {dir.File("a.lsc")};
  page->Save();
  files = {dir.File("a.lsc")};
  page->Open();
  // Both file choices are recorded on desktop: the save comes first, then the open, each in the
  // data folder with the scenario filter.
  ASSERT_EQ(desktop->fileChoices.size(), 2u);
  for (const auto& choice : desktop->fileChoices) {
    EXPECT_EQ(choice.filter, "Файлы сценариев (*.lsc)|*.lsc");
    EXPECT_EQ(choice.folder.toStdString(), window->Frame().DataDir());
  }
  EXPECT_TRUE(desktop->fileChoices[0].save);
  EXPECT_FALSE(desktop->fileChoices[1].save);
  // Saving and then opening the same file leaves the single line unchanged.
  EXPECT_EQ(scenario->Lines(), std::vector<std::string>{kLineA});
}

TEST_F(ScenarioTest, SaveNeedsLinesAndCancelChangesNothing) {
  files = {dir.File("never.lsc")};
  page->Save();
  EXPECT_EQ(files.size(), 1u);  // no file was asked for
  Fill({kLineA});
  // nullopt answers the open choice as cancelled, so the lines stay.
  files = {std::nullopt};
  page->Open();
  EXPECT_EQ(scenario->Lines(), std::vector<std::string>{kLineA});
}

TEST_F(ScenarioTest, AppendAddsExactlyOneSeparator) {
  const std::string path = dir.File("more.lsc");
  WriteScenarioFile(Env::Real(), path, {kLineB, kLineC});

  files = {path};
  page->Append();  // to an empty scenario: simply loaded
  EXPECT_EQ(scenario->Lines(), (std::vector<std::string>{kLineB, kLineC}));

  scenario->Clear();
  Fill({kLineA});
  files = {path};
  page->Append();
  // The existing last line is not empty, so one empty separator goes between it and the appended
  // lines.
  EXPECT_EQ(scenario->Lines(), (std::vector<std::string>{kLineA, "", kLineB, kLineC}));

  files = {path};
  page->Append();  // the last line is not empty: one separator again
  // Four lines, plus one separator, plus two appended lines make seven, with the separator at
  // index 4.
  EXPECT_EQ(scenario->Count(), 7);
  EXPECT_EQ(scenario->Get(4), "");
  EXPECT_EQ(scenario->Get(5), kLineB);
  EXPECT_EQ(S(page->Panel(0)->text()), "Строк: 7");
  EXPECT_EQ(WorkingLines(), scenario->Lines());
}

TEST_F(ScenarioTest, UnreadableFileIsReportedThroughTheHost) {
  Fill({kLineA});
  files = {dir.File("missing.lsc")};
  // The file does not exist, so Open reports an error through the host and keeps the current
  // lines.
  page->Open();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, "error");
  EXPECT_EQ(messages[0].second.rfind("Ошибка чтения файла \"" + dir.File("missing.lsc") + "\"!", 0), 0u)
      << messages[0].second;
  EXPECT_EQ(scenario->Lines(), std::vector<std::string>{kLineA});
}

// ---- the status bar

TEST_F(ScenarioTest, StatusBarHasFivePanels) {
  // Panels 0 to 4 must all exist.
  for (int i = 0; i < 5; ++i) ASSERT_NE(page->Panel(i), nullptr);
  page->SetPanel(1, U("Цикл: 2"));
  page->SetPanel(4, U("текст"));
  EXPECT_EQ(S(page->Panel(1)->text()), "Цикл: 2");
  EXPECT_EQ(S(page->Panel(4)->text()), "текст");
  // Adding a line rewrites panel 0 with the new count.
  Fill({kLineA});
  EXPECT_EQ(S(page->Panel(0)->text()), "Строк: 1");
  EXPECT_EQ(S(page->Panel(1)->text()), "Цикл: 2");  // the run's panels are left alone
}

}  // namespace
}  // namespace px::test
