// The pages "Карта" and "Неделя" in the window: what they show, their
// keep / remove, their recompute memory, their switches and their tabs.
#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLegend>
#include <QLineSeries>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QValueAxis>

#include "core/arith.h"
#include "core/form_settings.h"
#include "core/ini.h"
#include "support/draws.h"
#include "ui/card_page.h"
#include "ui/context_menu.h"
#include "ui/week_page.h"
#include "window_fixture.h"
#include "ui/qt_text.h"
#include "ui/keys.h"

namespace px::test {

using ui::Q;
using ui::U;

namespace {

// Splits a 0xRRGGBB value, the form the sheet fills use, into its red, green and blue bytes, so
// 0xFFFF00 gives (255, 255, 0), the yellow compared below.
QColor Rgb(uint32_t c) { return QColor(int(c >> 16), int((c >> 8) & 0xFF), int(c & 0xFF)); }

// ClearAndSelect replaces any earlier selection with one rectangle from (top, left) to (bottom,
// right), both corners included; the filter commands take their numbers from these cells.
void SelectCells(QTableView* view, int top, int left, int bottom, int right) {
  view->clearSelection();
  view->selectionModel()->select(QItemSelection(view->model()->index(top, left), view->model()->index(bottom, right)),
                                 QItemSelectionModel::ClearAndSelect);
}

// Each test opens the window on its own archive and settings file; the helpers read the card and
// week models cell by cell, as text or as background colour, and read the stored settings back.
class ViewPagesTest : public WindowTest {
 protected:
  // The draws are in the archive file before the window starts.
  void OpenWith(const std::vector<DrawRecord>& draws, const std::string& frm = "") {
    DrawArchive a;
    for (const DrawRecord& d : draws) a.Append(d);
    // The archive and then the settings file are on disk before Open reads them; the extra `frm`
    // lines land in the TFormMain section after the fixed line.
    a.Save(Env::Real(), ArchivePath(dir.Path()));
    Env::Real().WriteFile(dir.File("Pentalux5_5v36.frm"), "[TFormMain]\r\nDownloadDrawsOnStart=2\r\n" + frm);
    Open();
    // Messages raised while opening are dropped, so a test's checks on `messages` count only what
    // its own commands showed.
    ClearMessages();
  }
  ui::CardPage& Card() { return *window->Card(); }
  ui::WeekPage& Week() { return *window->Week(); }
  void ShowCard() { window->MainPages()->setCurrentWidget(window->Card()); }
  void ShowWeek() { window->MainPages()->setCurrentWidget(window->Week()); }
  // A cell with no number gives an empty string, since an invalid QVariant converts to an empty
  // string.
  std::string CardText(int row, int column) {
    return Card().Model()->index(row, column).data().toString().toStdString();
  }
  QColor CardFill(int row, int column) {
    return Card().Model()->index(row, column).data(Qt::BackgroundRole).value<QColor>();
  }
  std::string WeekText(int row, int column) {
    return Week().Model()->index(row, column).data().toString().toStdString();
  }
  // The size of the frame's current combination list, the number that every keep and remove
  // changes.
  int Combs() { return window->Frame().Combs().Count(); }
  std::string FilterCell(int row, int column) {
    return window->FiltersView()->model()->index(row, column).data().toString().toStdString();
  }
  // Reads the settings through the frame's store, so a check sees what a switch wrote right after
  // it was triggered, before any close.
  IniFile Stored() { return window->Frame().SettingsStore().Read(); }
};

// The worked pair under an older draw.
std::vector<DrawRecord> CardDraws() {
  // The card lists these newest first: row 0 is 502 {3, 4, 20, 27, 35}, row 1 is 501 and row 2 is
  // 500.
  return {Draw(500, {1, 2, 18, 33, 36}, "01/03/2025"), Draw(501, {4, 9, 20, 28, 31}, "01/06/2025"),
          Draw(502, {3, 4, 20, 27, 35}, "01/08/2025")};
}

TEST_F(ViewPagesTest, TheCardShowsEveryDrawNewestFirstInItsColours) {
  OpenWith(CardDraws());
  EXPECT_EQ(window->MainPages()->tabText(window->MainPages()->indexOf(window->Card())), U("Карта"));
  ShowCard();
  ui::CardModel* m = Card().Model();
  // 37 columns: the draw number in column 0, then one column for each number 1 to 36, which holds
  // that number only where the draw has it.
  ASSERT_EQ(m->rowCount(), 3);
  ASSERT_EQ(m->columnCount(), 37);
  EXPECT_EQ(CardText(0, 0), "502");
  EXPECT_EQ(CardText(2, 0), "500");
  EXPECT_EQ(CardText(0, 4), "4");
  EXPECT_EQ(CardText(0, 5), "");
  EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "");
  EXPECT_EQ(m->headerData(36, Qt::Horizontal, Qt::DisplayRole).toString(), "36");
  // Channel width 6, both switches on.
  EXPECT_EQ(CardFill(0, 4), QColor(255, 255, 0));
  // Column 27 falls in channel index 4, since (27 − 1) / 6 = 4, and column 5 falls in index 0.
  // Column 4 is yellow instead, because 3 and 4 are consecutive in draw 502 and the sequence
  // colour covers the channel colour.
  EXPECT_EQ(CardFill(0, 27), Rgb(kChannelPalette[4]));
  EXPECT_EQ(CardFill(0, 5), Rgb(kChannelPalette[0]));
  // The draw-number column carries no background at all.
  EXPECT_FALSE(m->index(0, 0).data(Qt::BackgroundRole).isValid());

  // Fixed 18-pixel cells; the draw column as wide as the draws list's.
  QTableView* v = Card().View();
  EXPECT_EQ(v->rowHeight(1), 18);
  EXPECT_EQ(v->columnWidth(36), 18);
  // The card takes its first width from the draws list and follows later changes to it: setting 77
  // there shows 77 here.
  EXPECT_EQ(v->columnWidth(0), window->DrawsView()->columnWidth(0));
  window->DrawsView()->setColumnWidth(0, 77);
  EXPECT_EQ(v->columnWidth(0), 77);
}

TEST_F(ViewPagesTest, AnEmptyArchiveShowsTheHeaderAndOneEmptyRow) {
  OpenWith({});
  ShowCard();
  // With no draws the model still gives one row with every cell empty, so the header and the
  // channel colours show; column 7 is in the second channel, index 1.
  ASSERT_EQ(Card().Model()->rowCount(), 1);
  for (int c = 0; c < 37; ++c) EXPECT_EQ(CardText(0, c), "") << c;
  EXPECT_EQ(CardFill(0, 7), Rgb(kChannelPalette[1]));
  // A selection there has nothing to filter by.
  SelectCells(Card().View(), 0, 1, 0, 36);
  // Trigger returns true even though the command finds no numbers; the refusal comes as a single
  // message.
  ASSERT_TRUE(window->Trigger("CardFilter_Include"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].second, "В выделенном диапазоне нет значений для фильтра!");
  // Week: nothing to compute.
  ShowWeek();
  window->UpdateActions();
  // With no draws there is nothing to count, so the week's compute command is off. Its filter
  // stays on, because the week's filters take their numbers from the columns, not from the counts.
  EXPECT_FALSE(window->Action("WeekStatCalc")->isEnabled());
  EXPECT_TRUE(window->Action("WeekFilter_Include")->isEnabled());
}

TEST_F(ViewPagesTest, CardKeepThenUndoAndRemoveWithTheirEntries) {
  OpenWith(CardDraws());
  ShowCard();
  const int all = Combs();
  // The list starts at kCapacity, every combination of five of the 36 numbers.
  ASSERT_EQ(all, kCapacity);
  // Columns 3..9 of the two newest rows: 3, 4 and 9, each once.
  SelectCells(Card().View(), 0, 3, 1, 9);
  ASSERT_TRUE(window->Trigger("CardFilter_Include"));
  EXPECT_TRUE(messages.empty());
  // The keep leaves the combinations holding at least one of 3, 4 and 9. The ones avoiding all
  // three are the C(33, 5) = 237336 drawn from the other 33 numbers, and those go.
  EXPECT_EQ(Combs(), kCapacity - Binomial(33, 5));
  ASSERT_EQ(window->FiltersView()->model()->rowCount(), 1);
  EXPECT_EQ(FilterCell(0, 0), "Карта");
  EXPECT_EQ(FilterCell(0, 1), "3; 4; 9");
  // Panel 3 shows the count after the keep.
  EXPECT_EQ(Panel(3), "Комбинаций: " + std::to_string(Combs()));
  // Undo restores the full list and takes the filter's entry out of the applied filters.
  ASSERT_TRUE(window->Trigger("CombsUndo"));
  EXPECT_EQ(Combs(), all);
  EXPECT_EQ(window->FiltersView()->model()->rowCount(), 0);

  // Remove: the oldest row's 33 and 36.
  SelectCells(Card().View(), 2, 30, 2, 36);
  ASSERT_TRUE(window->Trigger("CardFilter_Exclude"));
  // The remove leaves only combinations drawn from the other 34 numbers: C(34, 5) = 278256.
  EXPECT_EQ(Combs(), Binomial(34, 5));
  EXPECT_EQ(FilterCell(0, 1), "33; 36");

  // Empty cells: the error, and nothing changes, not even the undo.
  const int before = Combs();
  // Rows 0 to 2, columns 5 to 8: none of the three draws has 5, 6, 7 or 8, so every selected cell
  // is empty.
  SelectCells(Card().View(), 0, 5, 2, 8);
  ASSERT_TRUE(window->Trigger("CardFilter_Include"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, "error");
  EXPECT_EQ(captions[0], "Ошибка");
  EXPECT_EQ(messages[0].second, "В выделенном диапазоне нет значений для фильтра!");
  EXPECT_EQ(Combs(), before);
  EXPECT_EQ(window->FiltersView()->model()->rowCount(), 1);
  // A single undo after the refusal reverses the remove, which shows the refusal pushed no step of
  // its own.
  ASSERT_TRUE(window->Trigger("CombsUndo"));
  EXPECT_EQ(Combs(), all);
  EXPECT_TRUE(window->Frame().IsIdle());
}

TEST_F(ViewPagesTest, CardCommandsAreEnabledOnlyForNumberCellsOfAVisibleTab) {
  OpenWith(CardDraws());
  ShowCard();
  // The action states are refreshed before each read, so the result follows the current selection
  // and tab.
  auto enabled = [&](const char* name) {
    window->UpdateActions();
    return window->Action(name)->isEnabled();
  };
  EXPECT_FALSE(enabled("CardFilter_Include"));  // nothing selected
  SelectCells(Card().View(), 0, 1, 2, 36);
  EXPECT_TRUE(enabled("CardFilter_Include"));
  EXPECT_TRUE(enabled("CardFilter_Exclude"));
  // A selection touching column 0 holds draw numbers rather than numbers 1 to 36, so both filters
  // turn off. Export takes the whole card and stays on.
  SelectCells(Card().View(), 0, 0, 2, 3);  // the draw column
  EXPECT_FALSE(enabled("CardFilter_Include"));
  EXPECT_FALSE(enabled("CardFilter_Exclude"));
  EXPECT_TRUE(enabled("CardXlsExport"));

  // With the tab hidden none of them runs.
  ASSERT_TRUE(window->Trigger("TabCard"));
  for (const char* name :
       {"CardFilter_Include", "CardFilter_Exclude", "CardXlsExport", "ViewColorCard", "ViewColorCardSequences"})
    EXPECT_FALSE(enabled(name)) << name;
  // Shown again, a single number cell enables the keep.
  ASSERT_TRUE(window->Trigger("TabCard"));
  SelectCells(Card().View(), 1, 2, 1, 2);
  EXPECT_TRUE(enabled("CardFilter_Include"));

  // An empty combination list has nothing to keep.
  window->Frame().CombsKeepNumbers({2}, FilterMode::KeepSelected, "Карта", "2");
  window->Frame().CombsKeepNumbers({2}, FilterMode::RemoveSelected, "Карта", "2");
  ASSERT_EQ(Combs(), 0);
  SelectCells(Card().View(), 0, 1, 2, 36);
  // With no combinations left a keep has nothing to act on, so it stays off even on number cells.
  EXPECT_FALSE(enabled("CardFilter_Include"));

  // The context menu runs the same commands.
  auto menu = ui::BuildContextMenu(*Card().View());
  ASSERT_NE(menu, nullptr);
  std::vector<QString> items;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) items.push_back(a->objectName());
  EXPECT_EQ(items, (std::vector<QString>{"CardFilter_Include", "CardFilter_Exclude", "CardXlsExport"}));
}

TEST_F(ViewPagesTest, TheCardIsBuiltOnlyWhenShownAndWhenTheDrawsChanged) {
  OpenWith(CardDraws());
  // Computations counts how often the card was built; this is the count before the page is first
  // shown.
  const int hidden = Card().Computations();
  window->Frame().RefreshViews(true);
  EXPECT_EQ(Card().Computations(), hidden);  // not the current page
  ShowCard();
  const int start = Card().Computations();
  // Showing the page builds it exactly once.
  EXPECT_EQ(start, hidden + 1);
  // An unforced refresh with unchanged draws builds nothing, however often it comes.
  window->Frame().RefreshViews(false);
  window->Frame().RefreshViews(false);
  EXPECT_EQ(Card().Computations(), start);
  window->Frame().RefreshViews(true);
  EXPECT_EQ(Card().Computations(), start + 1);
  // The offset does not change the card.
  window->Frame().SetDrawsOffset(1);
  EXPECT_EQ(Card().Computations(), start + 1);

  // A new draw: the next refresh rebuilds without being forced.
  window->Frame().DrawsAdd(Draw(503, {5, 6, 7, 8, 9}, "01/10/2025"));
  EXPECT_EQ(Card().Computations(), start + 2);
  // Four rows now, with the new draw 503 on top.
  EXPECT_EQ(Card().Model()->rowCount(), 4);
  EXPECT_EQ(CardText(0, 0), "503");
  // An edit keeps the count; the card shows the edited draw all the same.
  window->Frame().DrawsEdit(3, Draw(503, {10, 11, 12, 13, 14}, "01/10/2025"));
  EXPECT_EQ(Card().Computations(), start + 3);
  EXPECT_EQ(CardText(0, 10), "10");
  EXPECT_EQ(CardText(0, 5), "");
  EXPECT_TRUE(window->Frame().IsIdle());
}

TEST_F(ViewPagesTest, TheColourSwitchesRepaintAndAreStored) {
  OpenWith(CardDraws());
  ShowCard();
  // Turning the channel colour off writes ColorCard=0 at once and leaves only the sequence yellow:
  // column 5 loses its fill, and column 4 keeps it.
  ASSERT_TRUE(window->Trigger("ViewColorCard"));
  EXPECT_FALSE(window->Action("ViewColorCard")->isChecked());
  EXPECT_EQ(Stored().ReadString("TFormMain", "ColorCard", ""), "0");
  EXPECT_FALSE(Card().Model()->index(0, 5).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(CardFill(0, 4), QColor(255, 255, 0));
  // With sequences off as well, cell (0, 4) has no background at all.
  ASSERT_TRUE(window->Trigger("ViewColorCardSequences"));
  EXPECT_EQ(Stored().ReadString("TFormMain", "ColorCardSequences", ""), "0");
  EXPECT_FALSE(Card().Model()->index(0, 4).data(Qt::BackgroundRole).isValid());
  // With channels back on, column 4 shows its channel colour, index 0, because the sequence colour
  // that covered it is still off.
  ASSERT_TRUE(window->Trigger("ViewColorCard"));
  EXPECT_EQ(CardFill(0, 4), Rgb(kChannelPalette[0]));
}

TEST_F(ViewPagesTest, TheCardGoesToAWorkbookWithItsColours) {
  OpenWith(CardDraws());
  ShowCard();
  // Sheet is the card as the export writes it: the same texts and, for each cell, its fill as a
  // 0xRRGGBB value, with kNoFill for the uncoloured draw column.
  const SheetTable sheet = Card().Sheet();
  EXPECT_EQ(sheet.title, "Карта");
  ASSERT_EQ(sheet.headers.size(), 37u);
  ASSERT_EQ(sheet.rows.size(), 3u);
  ASSERT_EQ(sheet.fills.size(), 3u);
  EXPECT_EQ(sheet.rows[0][0], "502");
  EXPECT_EQ(sheet.rows[0][4], "4");
  EXPECT_EQ(sheet.fills[0][0], kNoFill);
  EXPECT_EQ(sheet.fills[0][4], 0xFFFF00u);
  EXPECT_EQ(sheet.fills[0][5], kChannelPalette[0]);

  // With this name in `files`, the export writes the workbook there; an xlsx file is a zip
  // package, so it starts with PK.
  files.push_back(dir.File("card.xlsx"));
  ASSERT_TRUE(window->Trigger("CardXlsExport"));
  EXPECT_EQ(ReadBytes(dir.File("card.xlsx")).substr(0, 2), "PK");
  // Cancelled: nothing written.
  ASSERT_TRUE(window->Trigger("CardXlsExport"));
  // A cancelled export shows no message at all.
  EXPECT_TRUE(messages.empty());
}

TEST_F(ViewPagesTest, TheTabTogglesHideAndBringBackTheirPagesBuilt) {
  OpenWith(CardDraws());
  QTabWidget* tabs = window->MainPages();
  // The tab indexes are taken once; hiding a tab keeps its index, so the same numbers still apply
  // after the toggles.
  const int cardTab = tabs->indexOf(window->Card()), weekTab = tabs->indexOf(window->Week());
  EXPECT_TRUE(window->Action("TabCard")->isChecked());
  ASSERT_TRUE(window->Trigger("TabCard"));
  EXPECT_FALSE(tabs->isTabVisible(cardTab));
  EXPECT_FALSE(window->Action("TabCard")->isChecked());
  // The switch is written to the settings at once, 0 for hidden.
  EXPECT_EQ(Stored().ReadString("TFormMain", "TabCard", ""), "0");
  // Hidden, a refresh leaves it alone.
  int built = Card().Computations();
  window->Frame().RefreshViews(true);
  EXPECT_EQ(Card().Computations(), built);
  ASSERT_TRUE(window->Trigger("TabCard"));
  EXPECT_TRUE(tabs->isTabVisible(cardTab));
  // Bringing a tab back makes it the current page, and being shown builds it with the draws it did
  // not see while hidden.
  EXPECT_EQ(tabs->currentWidget(), window->Card());
  EXPECT_GT(Card().Computations(), built);
  EXPECT_EQ(Card().Model()->rowCount(), 3);
  EXPECT_EQ(Stored().ReadString("TFormMain", "TabCard", ""), "1");

  ASSERT_TRUE(window->Trigger("TabWeek"));
  EXPECT_FALSE(tabs->isTabVisible(weekTab));
  EXPECT_EQ(Stored().ReadString("TFormMain", "TabWeek", ""), "0");
  built = Week().Computations();
  ASSERT_TRUE(window->Trigger("TabWeek"));
  EXPECT_TRUE(tabs->isTabVisible(weekTab));
  EXPECT_EQ(tabs->currentWidget(), window->Week());
  EXPECT_GT(Week().Computations(), built);
  // Week cell (0, 4) is number 4, held once by draw 501, a Monday draw.
  EXPECT_EQ(WeekText(0, 4), "1");
}

// ---- the week

// Two Mondays and a Wednesday, then a Friday.
std::vector<DrawRecord> WeekDraws() {
  // Rows of the week run Monday to Sunday. Number 1 is drawn twice on Monday and once on
  // Wednesday; number 2 once each on Monday, Wednesday and Friday.
  return {Draw(101, {1, 2, 3, 4, 5}, "01/06/2025"), Draw(102, {1, 6, 7, 8, 9}, "01/13/2025"),
          Draw(103, {1, 2, 10, 11, 12}, "01/08/2025"), Draw(104, {2, 30, 31, 32, 33}, "01/10/2025")};
}

TEST_F(ViewPagesTest, TheWeekCountsShadesAndNamesItsDays) {
  OpenWith(WeekDraws());
  ShowWeek();
  EXPECT_EQ(window->MainPages()->tabText(window->MainPages()->indexOf(window->Week())), U("Неделя"));
  ui::WeekModel* m = Week().Model();
  // Seven rows, one per weekday named in column 0, and the same 37 columns as the card.
  ASSERT_EQ(m->rowCount(), 7);
  ASSERT_EQ(m->columnCount(), 37);
  const char* days[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
  for (int d = 0; d < 7; ++d) EXPECT_EQ(WeekText(d, 0), days[d]);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "1");
  EXPECT_EQ(WeekText(0, 1), "2");
  EXPECT_EQ(WeekText(2, 1), "1");
  EXPECT_EQ(WeekText(0, 2), "1");
  EXPECT_EQ(WeekText(4, 30), "1");
  EXPECT_EQ(WeekText(1, 1), "");  // a zero count is an empty cell
  // The cell with the largest count, 2, is full red; a count of 1 gets the lighter shade.
  EXPECT_EQ(m->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(m->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 128, 128));
  // Empty cells carry no background.
  EXPECT_FALSE(m->index(1, 1).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(Week().View()->columnWidth(5), 30);
  // The length field goes up to INT_MAX and starts at 1000 draws, more than this archive holds, so
  // all four draws count.
  EXPECT_EQ(Week().LengthField()->maximum(), 2147483647);
  EXPECT_EQ(Week().LengthField()->value(), 1000);
  EXPECT_EQ(ui::WeekdayNames(1033).value(0), "Mon");
}

TEST_F(ViewPagesTest, TheWeekOpensWhereTheDrawsAreNotOnAnEmptyMonday) {
  // A Wednesday and two Fridays: no draw on Monday, number 2 twice on Friday.
  OpenWith({Draw(103, {1, 2, 10, 11, 12}, "01/08/2025"), Draw(104, {2, 30, 31, 32, 33}, "01/10/2025"),
            Draw(105, {2, 5, 6, 7, 8}, "01/17/2025")});
  ShowWeek();
  // CurrentCell is (number, day counted from 1). The page opens on number 2 on Friday, day 5, the
  // cell counting 2, and not on row 0, where Monday has no draw.
  EXPECT_EQ(Week().CurrentCell(), (std::pair<int, int>{2, 5}));
  auto* bars = qobject_cast<QBarSeries*>(Week().Chart()->series().front());
  ASSERT_NE(bars, nullptr);
  QBarSet* set = bars->barSets().front();
  double drawn = 0;
  // In mode 0 the bars are the current row: the two Friday draws give five numbers each, ten in
  // all.
  for (int i = 0; i < set->count(); ++i) drawn += set->at(i);
  EXPECT_EQ(drawn, 10);  // the two Fridays' numbers

  // A cell with data stays where the person put it.
  Week().View()->setCurrentIndex(Week().Model()->index(2, 12));
  Week().BuildWeek(true);
  EXPECT_EQ(Week().CurrentCell(), (std::pair<int, int>{12, 3}));
}

TEST_F(ViewPagesTest, TheWeekChartFollowsTheCurrentCellModeAndType) {
  OpenWith(WeekDraws());
  ShowWeek();
  QChart* chart = Week().Chart();
  // The chart has no legend and no title.
  EXPECT_FALSE(chart->legend()->isVisible());
  EXPECT_TRUE(chart->title().isEmpty());

  // Mode 0, a bar chart: the Friday row across the numbers.
  Week().View()->setCurrentIndex(Week().Model()->index(4, 7));
  EXPECT_EQ(Week().CurrentCell(), (std::pair<int, int>{7, 5}));
  ASSERT_EQ(chart->series().size(), 1);
  auto* bars = qobject_cast<QBarSeries*>(chart->series().front());
  ASSERT_NE(bars, nullptr);
  EXPECT_FALSE(bars->isLabelsVisible());
  ASSERT_EQ(bars->barSets().size(), 1);
  QBarSet* set = bars->barSets().front();
  // The bars are green (0, 128, 0), one per number, 36 in all.
  EXPECT_EQ(set->color(), QColor(0, 128, 0));
  ASSERT_EQ(set->count(), 36);
  // Friday has only draw 104, so 2 and 30 to 33 count 1 and every other number counts 0.
  for (int x = 1; x <= 36; ++x) EXPECT_EQ(set->at(x - 1), (x == 2 || (x >= 30 && x <= 33)) ? 1 : 0) << x;
  auto* categories = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  ASSERT_NE(categories, nullptr);
  EXPECT_EQ(categories->categories().value(0), "1");
  EXPECT_EQ(categories->categories().value(35), "36");
  auto* counts = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ(counts->min(), 0);
  // The count axis runs from 0 to the row's largest count, here 1, in whole steps.
  EXPECT_EQ(counts->max(), 1);
  EXPECT_EQ(counts->tickInterval(), 1);

  // The line type, stored at once.
  ASSERT_TRUE(window->Trigger("ViewWeekChartType"));
  EXPECT_TRUE(window->Action("ViewWeekChartType")->isChecked());
  EXPECT_EQ(Stored().ReadString("TFormMain", "WeekChartType", ""), "1");
  ASSERT_EQ(chart->series().size(), 1);
  // After the type switch the single series is a line, in the bar colour, two pixels wide, with
  // magenta markers of size 2.
  auto* line = qobject_cast<QLineSeries*>(chart->series().front());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->pen().color(), QColor(0, 128, 0));
  EXPECT_EQ(line->pen().width(), 2);
  EXPECT_EQ(line->markerSize(), 2);
  EXPECT_EQ(line->lightMarker().pixelColor(0, 0), QColor(255, 0, 255));
  ASSERT_EQ(line->points().size(), 36);
  // Point 1 is number 2 at count 1: x is the number and y is the Friday count.
  EXPECT_EQ(line->points().at(1), QPointF(2, 1));

  // Mode 1: number 1 across the week, selected by a click on its column.
  ASSERT_TRUE(window->Trigger("ViewWeekChartMode"));
  EXPECT_TRUE(window->Action("ViewWeekChartMode")->isChecked());
  EXPECT_EQ(Stored().ReadString("TFormMain", "WeekChartMode", ""), "1");
  // In mode 1 only the column matters. Row 3 is Thursday, yet the line is number 1 over all seven
  // days: 2 on Monday, 1 on Wednesday.
  Week().View()->setCurrentIndex(Week().Model()->index(3, 1));
  line = qobject_cast<QLineSeries*>(chart->series().front());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->points(), (QList<QPointF>{{1, 2}, {2, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}));
  // Switching the mode back to 0 stores 0, and the line again spans the 36 numbers.
  ASSERT_TRUE(window->Trigger("ViewWeekChartMode"));
  EXPECT_EQ(Stored().ReadString("TFormMain", "WeekChartMode", ""), "0");
  EXPECT_EQ(qobject_cast<QLineSeries*>(chart->series().front())->points().size(), 36);

  // Both menus offer the chart commands.
  EXPECT_TRUE(Week().ChartView()->actions().contains(window->Action("ViewWeekChartMode")));
  EXPECT_TRUE(Week().ChartView()->actions().contains(window->Action("ViewWeekChartType")));
  // The table's menu lists the two week filters, then the same two chart switches.
  auto menu = ui::BuildContextMenu(*Week().View());
  ASSERT_NE(menu, nullptr);
  std::vector<QString> items;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) items.push_back(a->objectName());
  EXPECT_EQ(items, (std::vector<QString>{"WeekFilter_Include", "WeekFilter_Exclude", "ViewWeekChartMode",
                                         "ViewWeekChartType"}));
}

TEST_F(ViewPagesTest, WeekKeepThenUndoAndTheDayNameColumn) {
  OpenWith(WeekDraws());
  ShowWeek();
  // Columns 5..7 of any rows.
  SelectCells(Week().View(), 2, 5, 6, 7);
  ASSERT_TRUE(window->Trigger("WeekFilter_Include"));
  EXPECT_TRUE(messages.empty());
  // As with three numbers on the card, only the C(33, 5) combinations avoiding 5, 6 and 7 go.
  EXPECT_EQ(Combs(), kCapacity - Binomial(33, 5));
  EXPECT_EQ(FilterCell(0, 0), "Неделя");
  EXPECT_EQ(FilterCell(0, 1), "5; 6; 7");
  ASSERT_TRUE(window->Trigger("CombsUndo"));
  EXPECT_EQ(Combs(), kCapacity);

  // The day names give 0, which no combination holds.
  SelectCells(Week().View(), 0, 0, 0, 2);
  ASSERT_TRUE(window->Trigger("WeekFilter_Include"));
  EXPECT_EQ(FilterCell(0, 1), "0; 1; 2");
  // The keep therefore acts on 1 and 2 alone: the C(34, 5) combinations holding neither go.
  EXPECT_EQ(Combs(), kCapacity - Binomial(34, 5));
  ASSERT_TRUE(window->Trigger("CombsUndo"));

  // Sunday, number 36, removed: the C(35, 5) = 324632 combinations of the other numbers remain.
  SelectCells(Week().View(), 6, 36, 6, 36);
  ASSERT_TRUE(window->Trigger("WeekFilter_Exclude"));
  EXPECT_EQ(Combs(), Binomial(35, 5));
  EXPECT_EQ(FilterCell(0, 1), "36");

  // No selection at all: the error, nothing changes.
  Week().View()->clearSelection();
  const int before = Combs();
  ASSERT_TRUE(window->Trigger("WeekFilter_Exclude"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].second, "В выделенном диапазоне нет значений для фильтра!");
  EXPECT_EQ(Combs(), before);
}

TEST_F(ViewPagesTest, TheWeekRecomputesOnlyWhenItsInputsChanged) {
  OpenWith(WeekDraws());
  const int hidden = Week().Computations();
  // A forced refresh does not build the hidden week page either.
  window->Frame().RefreshViews(true);
  EXPECT_EQ(Week().Computations(), hidden);
  ShowWeek();
  const int start = Week().Computations();
  EXPECT_EQ(start, hidden + 1);
  window->Frame().RefreshViews(false);
  EXPECT_EQ(Week().Computations(), start);
  // The compute command builds once even though nothing changed.
  ASSERT_TRUE(window->Trigger("WeekStatCalc"));
  EXPECT_EQ(Week().Computations(), start + 1);

  // The offset: the Friday draw falls out of the window.
  window->Frame().SetDrawsOffset(1);
  // Unlike the card, the week rebuilds when the offset changes, because the draws it counts move;
  // LastInputs records the offset it used.
  EXPECT_EQ(Week().Computations(), start + 2);
  EXPECT_EQ(WeekText(4, 30), "");
  EXPECT_EQ(Week().LastInputs().offset, 1);
  // Going back to offset 0 is also a change, so there is one more build.
  window->Frame().SetDrawsOffset(0);
  EXPECT_EQ(Week().Computations(), start + 3);

  // Enter in the length field computes once for a new length.
  Week().LengthField()->setValue(1);
  PressEnter(Week().LengthField());
  EXPECT_EQ(Week().Computations(), start + 4);
  EXPECT_EQ(WeekText(0, 1), "");
  EXPECT_EQ(WeekText(4, 30), "1");
  // A second Enter with the same length computes nothing, and the frame's settings now hold
  // WeekLen 1.
  PressEnter(Week().LengthField());
  EXPECT_EQ(Week().Computations(), start + 4);
  EXPECT_EQ(window->Frame().Settings().WeekLen, 1);

  // A new draw, and an edit of a draw inside the window.
  window->Frame().DrawsAdd(Draw(105, {20, 21, 22, 23, 24}, "01/11/2025"));  // Saturday
  EXPECT_EQ(Week().Computations(), start + 5);
  EXPECT_EQ(WeekText(5, 20), "1");
  // Index 4 is draw 105, the fifth appended; moved to Sunday, its 20 leaves row 5 for row 6, with
  // one rebuild for the edit.
  window->Frame().DrawsEdit(4, Draw(105, {20, 21, 22, 23, 24}, "01/12/2025"));  // Sunday now
  EXPECT_EQ(Week().Computations(), start + 6);
  EXPECT_EQ(WeekText(5, 20), "");
  EXPECT_EQ(WeekText(6, 20), "1");
  EXPECT_TRUE(window->Frame().IsIdle());
}

TEST_F(ViewPagesTest, TheWeekKeepsItsLengthChartHeightAndModes) {
  // The settings file starts the page at length 3, chart height 150, mode 1 and the line type.
  OpenWith(WeekDraws(), "WeekLen=3\r\nWeekHeight=150\r\nWeekChartMode=1\r\nWeekChartType=1\r\n");
  ShowWeek();
  EXPECT_EQ(Week().LengthField()->value(), 3);
  EXPECT_TRUE(window->Action("ViewWeekChartMode")->isChecked());
  EXPECT_TRUE(window->Action("ViewWeekChartType")->isChecked());
  EXPECT_EQ(WeekText(0, 1), "1");  // the newest three: one Monday
  ASSERT_NE(qobject_cast<QLineSeries*>(Week().Chart()->series().value(0)), nullptr);
  // Mode 1 draws one point per weekday: seven.
  EXPECT_EQ(qobject_cast<QLineSeries*>(Week().Chart()->series().value(0))->points().size(), 7);
  // The new length is set without Enter; the close still writes it.
  Week().LengthField()->setValue(4);
  const QList<int> sizes = Week().Splitter()->sizes();
  // The splitter keeps its total size and gives the lower, chart pane 170 pixels, which is the
  // height stored as WeekHeight.
  Week().Splitter()->setSizes({sizes.value(0) + sizes.value(1) - 170, 170});
  Close();
  // Read from the file itself after Close rather than through the window's store, so these are the
  // values Close wrote.
  const IniFile ini = FormSettings(Env::Real(), dir.File("Pentalux5_5v36.frm")).Read();
  EXPECT_EQ(ini.ReadString("TFormMain", "WeekLen", ""), "4");
  EXPECT_EQ(ini.ReadString("TFormMain", "WeekHeight", ""), "170");
}

}  // namespace
}  // namespace px::test
