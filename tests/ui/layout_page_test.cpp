/*
 * Exercises the layout page of the main window. The page shows a grid whose columns are the draws
 * of a window of recent draws, oldest first. Each number sits in the column of its newest draw in
 * that window, on the row of how many times it was drawn there. Beside the grid, five compare
 * lists count numbers over their own lengths. Tests write an archive with Save before Open, show
 * the page, and then read the grid's model, colours, actions, filter log and the settings file;
 * the page's computation counters show when the grid and the lists are rebuilt.
 */
#include <QScrollBar>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <filesystem>

#include "core/archive.h"
#include "core/arith.h"
#include "core/ini.h"
#include "support/draws.h"
#include "ui/context_menu.h"
#include "ui/layout_page.h"
#include "window_fixture.h"
#include "ui/qt_text.h"
#include "ui/keys.h"

namespace px::test {

using ui::Q;
using ui::U;

namespace {



// Helpers read the page's models through Qt roles and return display text as std::string, so
// expectations compare plain strings.
class LayoutPageTest : public WindowTest {
 protected:
  // Newest first {1,2,3,4,5}, {1,6,7,8,9}, {1,2,10,11,12}.
  void SaveThreeDraws() { Save({{1, {1, 2, 10, 11, 12}}, {2, {1, 6, 7, 8, 9}}, {3, {1, 2, 3, 4, 5}}}); }
  // Draws are appended in the given order and written to the archive of the test's data folder, so
  // Save must run before Open for the window to load them; an empty list gives an empty archive.
  void Save(std::vector<std::pair<int32_t, Combination>> draws) {
    DrawArchive a;
    for (const auto& [number, numbers] : draws) a.Append(Draw(number, numbers));
    a.Save(Env::Real(), ArchivePath(dir.Path()));
  }
  // The page computes only while it is shown, so tests switch to it right after opening.
  void OpenOnLayout() {
    Open();
    window->MainPages()->setCurrentWidget(window->Layout());
  }
  ui::LayoutPage& Page() { return *window->Layout(); }
  // A cell's display text is the numbers of that draw drawn as often as the row says, separated by
  // commas, or empty.
  std::string Cell(int row, int column) { return Page().GridModel()->index(row, column).data().toString().toStdString(); }
  std::string Header(Qt::Orientation o, int section) {
    return Page().GridModel()->headerData(section, o, Qt::DisplayRole).toString().toStdString();
  }
  QColor Background(int row, int column) {
    return Page().GridModel()->index(row, column).data(Qt::BackgroundRole).value<QColor>();
  }
  // The previous selection is cleared first, so each call leaves exactly one rectangle selected,
  // with both corners included.
  void SelectCells(int top, int left, int bottom, int right) {
    QTableView* grid = Page().Grid();
    grid->clearSelection();
    const QItemSelection range(grid->model()->index(top, left), grid->model()->index(bottom, right));
    grid->selectionModel()->select(range, QItemSelectionModel::Select);
  }
  std::string CompareCell(int list, int row, int column) {
    return Page().CompareModel(list)->index(row, column).data().toString().toStdString();
  }
  // The header of section 1 holds the range of draws the list covered, as "first - last".
  std::string CompareCaption(int list) {
    return Page().CompareModel(list)->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
  }
};

TEST_F(LayoutPageTest, ShowsTheGridOfTheThreeDrawsWithItsHeadersSizesAndColours) {
  SaveThreeDraws();
  OpenOnLayout();
  EXPECT_EQ(window->MainPages()->tabText(window->MainPages()->indexOf(&Page())), U("Схема"));
  EXPECT_EQ(Page().LengthField()->objectName(), "edLayoutLen");
  EXPECT_EQ(Page().LengthField()->minimum(), 1);
  EXPECT_EQ(Page().LengthField()->maximum(), 2147483647);
  EXPECT_EQ(Page().LengthField()->value(), 100);
  EXPECT_EQ(Page().LengthField()->toolTip(), U("Количество тиражей, использующихся для расчета статистики"));

  // The length of 100 exceeds the three saved draws, so the grid has one column per draw and three
  // rows, for the counts 1 to 3.
  ASSERT_EQ(Page().GridModel()->rowCount(), 3);
  ASSERT_EQ(Page().GridModel()->columnCount(), 3);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Header(Qt::Horizontal, c), std::to_string(c + 1));
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Header(Qt::Vertical, r), std::to_string(r + 1));
  // Draw 1 is {1, 2, 10, 11, 12}, but 1 and 2 recur later, so only 10, 11 and 12 stay in its
  // column, each drawn once. Newest draw 3 holds 3, 4 and 5 on row 1, then 2 (drawn in draws 1 and
  // 3) on row 2, then 1 (drawn in all three) on row 3.
  EXPECT_EQ(Cell(0, 0), "10, 11, 12");
  EXPECT_EQ(Cell(0, 1), "6, 7, 8, 9");
  EXPECT_EQ(Cell(0, 2), "3, 4, 5");
  EXPECT_EQ(Cell(1, 2), "2");
  EXPECT_EQ(Cell(2, 2), "1");
  // Row 2 of draw 1's column is empty because 2, drawn twice, sits in draw 3's column.
  EXPECT_EQ(Cell(1, 0), "");

  QTableView* grid = Page().Grid();
  EXPECT_EQ(grid->objectName(), "sgLayout");
  EXPECT_EQ(grid->verticalHeader()->width(), 50);
  EXPECT_EQ(grid->rowHeight(0), 18);
  EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
  EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  // 40 pixels unless the text needs more; then the text and 10.
  const QFontMetrics m = grid->fontMetrics();
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(grid->columnWidth(c), std::max(40, m.horizontalAdvance(QString::fromStdString(Cell(0, c))) + 10)) << c;
  EXPECT_EQ(Page().GridModel()->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignTop));

  // Gradient by default: the grid with its headers is 4 by 4.
  EXPECT_TRUE(window->Action("ViewShemaGradient")->isChecked());
  EXPECT_EQ(Background(0, 0), QColor(216, 216, 139));
  EXPECT_EQ(Background(2, 2), QColor(139, 139, 216));
  // The chequer after the toggle, at once; the setting is written.
  ASSERT_TRUE(window->Trigger("ViewShemaGradient"));
  EXPECT_FALSE(window->Action("ViewShemaGradient")->isChecked());
  EXPECT_EQ(Background(0, 0), QColor(234, 255, 234));
  EXPECT_EQ(Background(2, 2), QColor(234, 255, 234));
  // The toggle is written to the form settings under TFormMain as "0" at once, not only on close.
  EXPECT_EQ(IniFile::Load(Env::Real(), dir.File("Pentalux5_5v36.frm")).ReadString("TFormMain", "LayoutGradient", ""),
            "0");
  ASSERT_TRUE(window->Trigger("ViewShemaGradient"));
  EXPECT_EQ(Background(0, 0), QColor(216, 216, 139));
  EXPECT_EQ(Panel(6), "");
}

TEST_F(LayoutPageTest, TheCompareListsTakeTheHeightTheGridDoesNotNeed) {
  SaveThreeDraws();
  OpenOnLayout();
  // A large window and one processed event pass let the splitter hand out sizes before they are
  // measured.
  window->resize(1920, 1080);
  QCoreApplication::processEvents();
  QTableView* grid = Page().Grid();
  const int rows = Page().GridModel()->rowCount();
  ASSERT_GT(rows, 0);
  // The grid's own rows fit; the rest of the page goes to the lists.
  EXPECT_LE(grid->height(), grid->horizontalHeader()->height() + rows * grid->verticalHeader()->defaultSectionSize() +
                                grid->horizontalScrollBar()->sizeHint().height() + 2 * grid->frameWidth() + 4);
  // Together with the check above, this holds the grid between its header plus its rows and that
  // plus a horizontal scrollbar, two frame widths and 4 pixels, so any spare height must go to the
  // lists.
  EXPECT_GE(grid->height(), grid->horizontalHeader()->height() + rows * grid->verticalHeader()->defaultSectionSize());
  // The first compare list therefore takes more than half of the window's height.
  EXPECT_GT(Page().CompareList(0)->height(), window->height() / 2);
  // A long list of numbers shows whole when pointed at.
  const QModelIndex numbers = Page().CompareModel(0)->index(0, 1);
  // The tooltip repeats the display text, so the full list of numbers can be read when the column
  // is too narrow.
  EXPECT_EQ(numbers.data(Qt::ToolTipRole), numbers.data(Qt::DisplayRole));
}

TEST_F(LayoutPageTest, KnownNextDrawIsGreenInBothModesAndKeepRemoveUndo) {
  // Four draws and the next one, whose 7 sits alone in its cell above 12
  // and 3 of the same newest draw.
  Save({{11, {20, 21, 33, 34, 35}},
        {12, {3, 20, 21, 31, 32}},
        {13, {12, 3, 20, 21, 30}},
        {14, {7, 12, 3, 20, 21}},
        {15, {7, 1, 2, 4, 5}}});
  OpenOnLayout();
  // A length of 4 with an offset of 1 skips the newest draw 15, so the window is draws 11 to 14
  // and draw 15 is known as the next draw.
  Page().LengthField()->setValue(4);
  window->OffsetField()->setValue(1);
  ASSERT_EQ(Page().GridModel()->columnCount(), 4);
  ASSERT_EQ(Header(Qt::Horizontal, 3), "14");
  // Within draws 11 to 14, 7 was drawn once, 12 twice, 3 three times, and 20 and 21 four times,
  // all last in draw 14. The 7 is also in draw 15, which the brackets mark.
  EXPECT_EQ(Cell(0, 3), "[7]");
  EXPECT_EQ(Cell(1, 3), "12");
  EXPECT_EQ(Cell(2, 3), "3");
  EXPECT_EQ(Cell(3, 3), "20, 21");
  // A number of the known next draw is green in both colour modes, while the other cells follow
  // the mode.
  EXPECT_EQ(Background(0, 3), QColor(0, 255, 0));
  ASSERT_TRUE(window->Trigger("ViewShemaGradient"));
  EXPECT_EQ(Background(0, 3), QColor(0, 255, 0));
  EXPECT_NE(Background(1, 3), QColor(0, 255, 0));

  // Nothing selected: nothing to keep.
  window->UpdateActions();
  EXPECT_FALSE(window->Action("LayoutFilter_Include")->isEnabled());
  SelectCells(0, 3, 2, 3);
  // The selected values lose their brackets and are joined with "; " in cell order, top to bottom
  // here.
  EXPECT_EQ(Page().SelectedNumbers().valuesText, "7; 12; 3");
  ASSERT_TRUE(window->Trigger("LayoutFilter_Include"));
  // Binomial(33, 5) is the count the test expects for combinations without any of 7, 12 and 3, so
  // keeping those with at least one leaves the rest of kCapacity; Exclude below leaves exactly
  // Binomial(33, 5).
  const int with = kCapacity - int(Binomial(33, 5));
  EXPECT_EQ(window->Frame().Combs().Count(), with);
  EXPECT_EQ(Panel(3), "Комбинаций: " + std::to_string(with));
  for (int i = 0; i < window->Frame().Combs().Count(); ++i) {
    const Combination& c = window->Frame().Combs().Working()[i];
    ASSERT_TRUE(Contains(7, c) || Contains(12, c) || Contains(3, c)) << CombinationText(c);
  }
  // The filter is logged once, under the page caption, with its values and kind, and the filters
  // view shows the same values text.
  ASSERT_EQ(window->Frame().Combs().Log().size(), 1u);
  EXPECT_EQ(window->Frame().Combs().Log()[0].caption, "Схема");
  EXPECT_EQ(window->Frame().Combs().Log()[0].valuesText, "7; 12; 3");
  EXPECT_EQ(window->Frame().Combs().Log()[0].kind, LogKind::Include);
  EXPECT_EQ(window->FiltersView()->model()->index(0, 1).data().toString(), U("7; 12; 3"));

  // Undo brings the whole set back and takes the entry away.
  ASSERT_TRUE(window->Trigger("CombsUndo"));
  EXPECT_EQ(window->Frame().Combs().Count(), kCapacity);
  EXPECT_TRUE(window->Frame().Combs().Log().empty());

  // Remove keeps the others.
  ASSERT_TRUE(window->Trigger("LayoutFilter_Exclude"));
  EXPECT_EQ(window->Frame().Combs().Count(), int(Binomial(33, 5)));
  ASSERT_EQ(window->Frame().Combs().Log().size(), 1u);
  EXPECT_EQ(window->Frame().Combs().Log()[0].kind, LogKind::Exclude);
  EXPECT_EQ(window->Frame().Combs().Log()[0].count, int(Binomial(33, 5)));
}

TEST_F(LayoutPageTest, EmptyCellsAloneGiveTheErrorAndChangeNothing) {
  SaveThreeDraws();
  OpenOnLayout();
  // With nothing selected, the action is disabled, so Trigger reports false.
  EXPECT_FALSE(window->Trigger("LayoutFilter_Include"));  // no selection yet
  // Rows 2 and 3 of the first two columns are empty here, because every number drawn more than
  // once sits in draw 3's column.
  SelectCells(1, 0, 2, 1);
  ClearMessages();
  ASSERT_TRUE(window->Trigger("LayoutFilter_Include"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], (std::pair<std::string, std::string>{"error", "В выделенном диапазоне нет значений для фильтра!"}));
  EXPECT_EQ(captions[0], "Ошибка");
  // The error leaves the combinations, the log, the undo state and the idle state untouched.
  EXPECT_EQ(window->Frame().Combs().Count(), kCapacity);
  EXPECT_TRUE(window->Frame().Combs().Log().empty());
  EXPECT_FALSE(window->Frame().Combs().CanUndo());
  EXPECT_TRUE(window->Frame().IsIdle());
  // With one number among the empty cells the filter runs.
  SelectCells(0, 0, 2, 1);
  ASSERT_TRUE(window->Trigger("LayoutFilter_Exclude"));
  ASSERT_EQ(window->Frame().Combs().Log().size(), 1u);
  EXPECT_EQ(window->Frame().Combs().Log()[0].valuesText, "10; 11; 12; 6; 7; 8; 9");
}

TEST_F(LayoutPageTest, RecomputesOnlyWhileShownAndWhenItsInputsChanged) {
  SaveThreeDraws();
  Open();
  window->MainPages()->setCurrentIndex(0);
  const int start = Page().Computations();
  const int startCompare = Page().CompareComputations();
  window->Frame().RefreshViews(true);
  // RefreshViews does not compute a hidden page; showing the page then runs the pending grid and
  // list computations once each.
  EXPECT_EQ(Page().Computations(), start);  // not shown
  window->MainPages()->setCurrentWidget(&Page());
  EXPECT_EQ(Page().Computations(), start + 1);
  EXPECT_EQ(Page().CompareComputations(), startCompare + 1);
  // Back and forth changes nothing.
  window->MainPages()->setCurrentIndex(0);
  window->MainPages()->setCurrentWidget(&Page());
  window->Frame().RefreshViews(false);
  // Returning to the page with no input changed, and a non-forced refresh, compute nothing.
  EXPECT_EQ(Page().Computations(), start + 1);
  EXPECT_EQ(Page().CompareComputations(), startCompare + 1);
  // "Обновить" always computes its own part only.
  ASSERT_TRUE(window->Trigger("LayoutCalc"));
  EXPECT_EQ(Page().Computations(), start + 2);
  EXPECT_EQ(Page().CompareComputations(), startCompare + 1);
  ASSERT_TRUE(window->Trigger("LayoutCmpCalc"));
  EXPECT_EQ(Page().CompareComputations(), startCompare + 2);
  // The offset moves both; the length only the grid.
  window->OffsetField()->setValue(1);
  EXPECT_EQ(Page().Computations(), start + 3);
  EXPECT_EQ(Page().CompareComputations(), startCompare + 3);
  // An offset of 1 drops the newest draw 3, so the last column is draw 2.
  EXPECT_EQ(Header(Qt::Horizontal, Page().GridModel()->columnCount() - 1), "2");
  Page().LengthField()->setValue(1);
  window->Frame().RefreshViews(false);
  // After the length change and a refresh, only the grid is rebuilt, now one draw wide.
  EXPECT_EQ(Page().Computations(), start + 4);
  EXPECT_EQ(Page().CompareComputations(), startCompare + 3);
  EXPECT_EQ(Page().GridModel()->columnCount(), 1);
  // Enter builds the grid when its window changed; the lists at every Enter.
  PressEnter(Page().LengthField());
  // Enter on an unchanged length does not rebuild the grid.
  EXPECT_EQ(Page().Computations(), start + 4);
  Page().LengthField()->setValue(2);
  PressEnter(Page().LengthField());
  EXPECT_EQ(Page().Computations(), start + 5);
  // Enter after a change rebuilds the grid and stores the length in the settings.
  EXPECT_EQ(window->Frame().Settings().LayoutLen, 2);
  PressEnter(Page().CompareField(2));
  // Enter in a compare field rebuilds the lists even though its value did not change.
  EXPECT_EQ(Page().CompareComputations(), startCompare + 4);
  // A new draw counts too.
  window->Frame().DrawsAdd(Draw(4, {30, 31, 32, 33, 34}));
  // Adding a draw rebuilds both the grid and the lists while the page is shown.
  EXPECT_EQ(Page().Computations(), start + 6);
  EXPECT_EQ(Page().CompareComputations(), startCompare + 5);
}

TEST_F(LayoutPageTest, TheTabToggleHidesAndThenBuildsAndActivates) {
  SaveThreeDraws();
  Open();
  window->MainPages()->setCurrentIndex(0);
  const int tab = window->MainPages()->indexOf(&Page());
  window->UpdateActions();
  EXPECT_TRUE(window->Action("TabLayout")->isChecked());
  EXPECT_TRUE(window->Action("LayoutCalc")->isEnabled());
  // Hiding the tab writes TabLayout as false, unchecks the action and disables the page's actions,
  // which need the page to be visible.
  ASSERT_TRUE(window->Trigger("TabLayout"));
  EXPECT_FALSE(window->Frame().Settings().TabLayout);
  EXPECT_FALSE(window->MainPages()->isTabVisible(tab));
  EXPECT_FALSE(window->Action("TabLayout")->isChecked());
  for (const char* name : {"LayoutCalc", "LayoutCmpCalc", "LayoutXlsExport", "ViewShemaGradient"})
    EXPECT_FALSE(window->Action(name)->isEnabled()) << name;
  EXPECT_EQ(IniFile::Load(Env::Real(), dir.File("Pentalux5_5v36.frm")).ReadString("TFormMain", "TabLayout", ""), "0");

  const int start = Page().Computations();
  const int startCompare = Page().CompareComputations();
  // Showing the tab again makes it current and computes the grid and the lists at once, which
  // enables the actions again.
  ASSERT_TRUE(window->Trigger("TabLayout"));
  EXPECT_TRUE(window->MainPages()->isTabVisible(tab));
  EXPECT_EQ(window->MainPages()->currentIndex(), tab);
  EXPECT_GT(Page().Computations(), start);
  EXPECT_GT(Page().CompareComputations(), startCompare);
  EXPECT_EQ(Page().GridModel()->rowCount(), 3);
  EXPECT_EQ(CompareCaption(0), "1 - 3");
  for (const char* name : {"LayoutCalc", "LayoutCmpCalc", "LayoutXlsExport", "ViewShemaGradient"})
    EXPECT_TRUE(window->Action(name)->isEnabled()) << name;
}

TEST_F(LayoutPageTest, CompareListsFieldsCaptionsAndSorting) {
  SaveThreeDraws();
  OpenOnLayout();
  // These are the default lengths of the five lists, in field order.
  const int defaults[] = {50, 100, 200, 300, 400};
  for (int k = 0; k < 5; ++k) {
    QSpinBox* field = Page().CompareField(k);
    EXPECT_EQ(field->objectName().toStdString(), "edLayoutCmp" + std::to_string(k + 1));
    EXPECT_EQ(field->value(), defaults[k]);
    EXPECT_EQ(field->maximum(), 2147483647);
    EXPECT_EQ(field->toolTip().toStdString(),
              "Количество тиражей, использующихся для расчета статистики в списке " + std::to_string(k + 1));
    EXPECT_EQ(Page().CompareList(k)->objectName().toStdString(), "lvLayoutCmp" + std::to_string(k + 1));
    EXPECT_EQ(Page().CompareModel(k)->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), U("Кол-во"));
    EXPECT_GE(Page().CompareList(k)->columnWidth(0), Page().CompareList(k)->horizontalHeader()->sectionSizeHint(0));
    // Longer than the archive: from the oldest draw.
    EXPECT_EQ(CompareCaption(k), "1 - 3");
  }
  // List 1 sorts by count, highest first: 1, drawn three times, heads it, and the ten numbers
  // drawn once close it.
  EXPECT_EQ(CompareCell(0, 0, 0), "3");
  EXPECT_EQ(CompareCell(0, 0, 1), "1");
  EXPECT_EQ(CompareCell(0, 2, 0), "1");
  EXPECT_EQ(CompareCell(0, 2, 1), "3, 4, 5, 6, 7, 8, 9, 10, 11, 12");

  Page().CompareField(0)->setValue(1);
  Page().CompareField(1)->setValue(2);
  // A length of 1 covers only draw 3, so each of its numbers counts once; a length of 2 covers
  // draws 2 and 3, where 1 counts twice.
  ASSERT_TRUE(window->Trigger("LayoutCmpCalc"));
  EXPECT_EQ(CompareCaption(0), "3 - 3");
  EXPECT_EQ(CompareCell(0, 0, 1), "1, 2, 3, 4, 5");
  EXPECT_EQ(CompareCaption(1), "2 - 3");
  EXPECT_EQ(CompareCell(1, 0, 0), "2");
  EXPECT_EQ(CompareCell(1, 1, 0), "1");
  // The field values are stored in the settings when the lists are computed.
  EXPECT_EQ(window->Frame().Settings().LayoutCompareLen2, 2);

  // The person may sort the other way; a new computation keeps that order.
  Page().CompareList(4)->sortByColumn(0, Qt::AscendingOrder);
  EXPECT_EQ(CompareCell(4, 0, 0), "1");
  ASSERT_TRUE(window->Trigger("LayoutCmpCalc"));
  // The ascending order chosen in the view survives recomputation, so the lowest count stays
  // first.
  EXPECT_EQ(CompareCell(4, 0, 0), "1");
  EXPECT_EQ(CompareCell(4, 2, 0), "3");
  Page().CompareList(4)->sortByColumn(1, Qt::AscendingOrder);
  // Sorting by the numbers column in ascending order puts the single number first and the long
  // list last.
  EXPECT_EQ(CompareCell(4, 0, 1), "1");
  EXPECT_EQ(CompareCell(4, 2, 1), "3, 4, 5, 6, 7, 8, 9, 10, 11, 12");

  // Lists 1 to 4 get a fifth of the panel less a handle, list 5 the rest.
  window->resize(1500, 900);
  QApplication::processEvents();
  QSplitter* lists = Page().CompareSplitter();
  // For example, a splitter 1000 pixels wide with 5-pixel handles gives 195 to each of lists 1 to
  // 4 and 1000 - 4 * 200 = 200 to list 5.
  const int each = lists->width() / 5 - lists->handleWidth();
  const QList<int> sizes = lists->sizes();
  ASSERT_EQ(sizes.size(), 5);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sizes[k], each) << k;
  EXPECT_EQ(sizes[4], lists->width() - 4 * (each + lists->handleWidth()));
}

TEST_F(LayoutPageTest, ExportAndItsEnabledState) {
  // An empty archive leaves no columns and disables the export and both recompute actions.
  Save({});
  OpenOnLayout();
  window->UpdateActions();
  EXPECT_FALSE(window->Action("LayoutXlsExport")->isEnabled());
  EXPECT_FALSE(window->Action("LayoutCalc")->isEnabled());
  EXPECT_FALSE(window->Action("LayoutCmpCalc")->isEnabled());
  EXPECT_EQ(Page().GridModel()->columnCount(), 0);

  // One draw is one column, and it exports.
  window->Frame().DrawsAdd(Draw(1, {5, 4, 3, 2, 1}));
  // One draw with a length of 1 gives a single column, which is enough to enable export.
  Page().LengthField()->setValue(1);
  ASSERT_TRUE(window->Trigger("LayoutCalc"));
  EXPECT_EQ(Page().GridModel()->columnCount(), 1);
  window->UpdateActions();
  EXPECT_TRUE(window->Action("LayoutXlsExport")->isEnabled());
  const std::string path = dir.File("layout.xlsx");
  // files holds the path the test hands to the export's file choice.
  files.push_back(path);
  ASSERT_TRUE(window->Trigger("LayoutXlsExport"));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(messages.empty() || messages.back().first != "error");
  // Cancelling the file choice writes nothing.
  std::filesystem::remove(path);
  // This time the file choice is cancelled, so the removed file must not reappear.
  ASSERT_TRUE(window->Trigger("LayoutXlsExport"));
  EXPECT_FALSE(std::filesystem::exists(path));

  // The sheet: the header row, each count with its cells and their colours.
  LayoutGrid g;
  // A grid built by hand: two count rows and two draw columns, with "[3]" marking a number of the
  // next draw.
  g.counts = {1, 2};
  g.draws = {7, 9};
  g.cells = {{"1, 2", "[3]"}, {"", "4"}};
  SheetTable t = ui::LayoutSheet(g, true, "Схема");
  EXPECT_EQ(t.title, "Схема");
  EXPECT_EQ(t.headers, (std::vector<std::string>{"Кол-во", "7", "9"}));
  // Each row starts with its count, and the header puts the count column before the draw numbers.
  EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"1", "1, 2", "[3]"}, {"2", "", "4"}}));
  ASSERT_EQ(t.fills.size(), 2u);
  // The count column has no fill, and the bracketed cell gets pure green. The other cells get the
  // colour LayoutCellColour gives for them in the chosen mode.
  EXPECT_EQ(t.fills[0], (std::vector<uint32_t>{kNoFill, LayoutCellColour("1, 2", 1, 1, 3, 3, true), 0x00FF00}));
  EXPECT_EQ(t.fills[1][2], LayoutCellColour("4", 2, 2, 3, 3, true));
  // The mode flag changes only the computed fills.
  EXPECT_EQ(ui::LayoutSheet(g, false, "Схема").fills[0][1], LayoutCellColour("1, 2", 1, 1, 3, 3, false));
}

TEST_F(LayoutPageTest, TheGridMenuOffersKeepRemoveExportAndGradient) {
  SaveThreeDraws();
  OpenOnLayout();
  std::unique_ptr<QMenu> menu = ui::BuildContextMenu(*Page().Grid());
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> names;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) names.push_back(a->objectName().toStdString());
  // Separators aside, the menu holds exactly these four actions, in this order.
  EXPECT_EQ(names, (std::vector<std::string>{"LayoutFilter_Include", "LayoutFilter_Exclude", "LayoutXlsExport",
                                             "ViewShemaGradient"}));
  EXPECT_EQ(window->Action("LayoutCalc")->statusTip(), U("Пересчитать схему"));
  EXPECT_EQ(window->Action("LayoutCmpCalc")->statusTip(), U("Пересчитать таблицы сравнения"));
  EXPECT_EQ(window->Action("LayoutFilter_Exclude")->statusTip(),
            U("Из списка комбинаций удалить комбинации с выделенными  значениями"));
}

TEST_F(LayoutPageTest, LengthsHeightAndModeAreKeptFromOneStartToTheNext) {
  SaveThreeDraws();
  OpenOnLayout();
  Page().LengthField()->setValue(77);
  for (int k = 0; k < 5; ++k) Page().CompareField(k)->setValue(11 + k);
  Page().Splitter()->setSizes({300, 222});
  // The height that is kept is the splitter's second pane as laid out, which may differ from the
  // 222 asked for.
  const int height = Page().Splitter()->sizes().value(1);
  ASSERT_TRUE(window->Trigger("ViewShemaGradient"));
  // Close writes the lengths, the list height and the colour mode to the form settings file.
  Close();
  IniFile frm = IniFile::Load(Env::Real(), dir.File("Pentalux5_5v36.frm"));
  EXPECT_EQ(frm.ReadString("TFormMain", "LayoutLen", ""), "77");
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(frm.ReadString("TFormMain", "LayoutCompareLen" + std::to_string(k + 1), ""), std::to_string(11 + k));
  EXPECT_EQ(frm.ReadString("TFormMain", "LayoutCompareHeight", ""), std::to_string(height));
  EXPECT_EQ(frm.ReadString("TFormMain", "LayoutGradient", ""), "0");

  OpenOnLayout();
  EXPECT_EQ(Page().LengthField()->value(), 77);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Page().CompareField(k)->value(), 11 + k);
  EXPECT_FALSE(window->Action("ViewShemaGradient")->isChecked());
  EXPECT_EQ(Background(0, 0), QColor(234, 255, 234));
  QApplication::processEvents();
  // The restored height may be off by up to 2 pixels after layout.
  EXPECT_NEAR(Page().Splitter()->sizes().value(1), height, 2);
}

}  // namespace
}  // namespace px::test
