/*
 * Tests for the ratings page, which lists one row per stake comment with its stake count, match
 * totals, profit and efficiency columns. The fixture builds two draws and five checked stakes
 * under three comments, then shows a page over the frame; the cell values below are traced from
 * those stakes. Sorting, column widths, CSV export, graph windows, scenario lines and refresh are
 * driven through the page's methods. Graph windows are read through handlers queued on the
 * fixture's dialogs list, and file choices and yes/no answers through its files and answers
 * queues.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>

#include "support/frame_access.h"
#include "core/env.h"
#include "frame/frame.h"
#include "scenario/ratings_script.h"
#include "scenario/scenario_file.h"
#include "tests/ui/window_fixture.h"
#include "ui/graph_window.h"
#include "ui/ratings_page.h"
#include "ui/qt_text.h"
#include "scenario/line_words.h"

namespace px::test {

using ui::Q;
using ui::U;

namespace {


// Shaped like a scenario run's comment, so it can read in words and become a scenario line; kB and
// kC are plain hand-made comments.
constexpr const char* kA = "01.001: a @ FULL#RAND + TSD#NUMS:10#LNO:#SF:1";
constexpr const char* kB = "Ставка \"вручную\"";
constexpr const char* kC = "c";

// Draws 1 (1 2 3 4 5) and 2 (6 7 8 9 10); 3 matches pay 100, 5 pay 1000, a
// stake costs 50. Entry A: 5 and 3 matches; B: 2 and 0; C: 3 on draw 1.
class RatingsPageTest : public WindowTest {
 protected:
  std::unique_ptr<ui::RatingsPage> page;

  void SetUp() override {
    Open();
    TFormMain& f = window->Frame();
    test::ConfigOf(f).data.Cost = CurrencyOf(50);
    test::ConfigOf(f).data.Profits = {{5, CurrencyOf(1000)}, {3, CurrencyOf(100)}};
    // Stakes compare against these two draws; A's draw-2 stake shares 6, 7 and 8 with draw 2,
    // giving its 3 matches.
    f.DrawsAdd(DrawRecord{1, {1, 2, 3, 4, 5}});
    f.DrawsAdd(DrawRecord{2, {6, 7, 8, 9, 10}});
    Append(1, {1, 2, 3, 4, 5}, kA);
    Append(1, {1, 2, 20, 21, 22}, kB);
    Append(1, {1, 2, 3, 20, 21}, kC);
    Append(2, {6, 7, 8, 11, 12}, kA);
    Append(2, {30, 31, 32, 33, 34}, kB);
    ASSERT_EQ(f.Stakes()->RecordCount(), 5);
    // Checking the stakes fills the ratings store, which the page then reads.
    f.CheckStakes();
    page = std::make_unique<ui::RatingsPage>(f, *window);
    page->resize(1200, 400);
    page->show();
    page->RefreshView();
    // Drops messages from setup so tests can count only their own.
    ClearMessages();
  }
  void TearDown() override {
    // The page goes before the window it refers to.
    page.reset();
    if (window) Close();
  }
  // The 1 passed to Append is the stake's count of lines.
  void Append(int32_t draw, Combination c, const char* comment) {
    ASSERT_TRUE(test::StakesOf(window->Frame()).Append(
        MakeStake(StakeKind::Scenario, draw, ToNumberSet(c), 0, comment, window->Frame().Config().data), 1).ok());
  }
  Ratings& Store() { return test::RatingsOf(window->Frame()); }
  std::string Cell(int row, int column) const {
    return page->Model()->index(row, column).data().toString().toStdString();
  }
  std::vector<std::string> Comments() const {
    std::vector<std::string> c;
    for (int r = 0; r < page->Model()->rowCount(); ++r) c.push_back(Cell(r, 0));
    return c;
  }
  int RowOf(const char* comment) const {
    for (int r = 0; r < page->Model()->rowCount(); ++r)
      if (Cell(r, 0) == comment) return r;
    return -1;
  }
  void Select(std::initializer_list<int> rows) {
    auto* sel = page->Table()->selectionModel();
    sel->clearSelection();
    for (int r : rows)
      sel->select(page->Model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Sends a press and a release at the middle of the section, in viewport coordinates, as a real
  // click would reach the header.
  void ClickTitle(int column) {
    QHeaderView* header = page->Table()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(header->viewport(), &event);
    }
  }
};

TEST_F(RatingsPageTest, RowsAndTitles) {
  ASSERT_EQ(page->Model()->columnCount(), 18);
  const char* titles[] = {"Комментарий", "Ставок", "Угадано", "Среднее", "Профит", "Ср. профит", "0", "1", "2",
                          "3",           "4",      "5",       "E0",      "E1",     "E2",         "E3", "E4", "E5"};
  for (int c = 0; c < 18; ++c)
    EXPECT_EQ(page->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), U(titles[c])) << c;
  // The widths of the layout, or wider where a title needs more.
  for (int c = 0; c < 18; ++c) {
    EXPECT_GE(page->Table()->columnWidth(c), ui::RatingsPage::kColumnWidths[size_t(c)]) << c;
    EXPECT_GE(page->Table()->columnWidth(c), page->Table()->horizontalHeader()->sectionSizeHint(c)) << c;
  }
  // The comment column also takes the width that the figures leave free.
  EXPECT_GE(page->Table()->columnWidth(0), 200);  // and what the figures leave free

  // Default order: the average descending.
  EXPECT_EQ(Comments(), (std::vector<std::string>{kA, kC, kB}));
  // A run's comment reads in words on hover; a hand-made one has nothing to explain.
  auto tip = [&](int row, int column) {
    return page->Model()->index(row, column).data(Qt::ToolTipRole).toString().toStdString();
  };
  const std::string words = tip(RowOf(kA), 0);
  EXPECT_EQ(words, StakeCommentInWords(kA, window->Frame().Registry()));
  EXPECT_EQ(words.rfind("Строка сценария 1, вариант фильтров 1\na\n", 0), 0u) << words;
  EXPECT_NE(words.find("(NUMS)\nКоличество тиражей: 10\n"), std::string::npos) << words;
  EXPECT_EQ(tip(RowOf(kB), 0), "");
  EXPECT_EQ(tip(RowOf(kA), 1), "") << "only the comment explains itself";
  // A: 5 + 3 = 8 matches over 2 stakes; 1000 + 100 won less 2 × 50 gives 1000.00 profit, 500.00
  // per stake; one stake each at 3 and at 5 matches.
  const std::vector<std::string> a = {kA, "2", "8", "4.000", "1000.00", "500.00", "0", "0", "0", "1", "0", "1"};
  for (size_t c = 0; c < a.size(); ++c) EXPECT_EQ(Cell(0, int(c)), a[c]) << c;
  // Row 2 is B: 2 and 0 matches pay nothing, so the profit is −100.00, with one stake each at 0
  // and at 2 matches.
  EXPECT_EQ(Cell(2, 4), "-100.00");
  EXPECT_EQ(Cell(2, 6), "1");
  EXPECT_EQ(Cell(2, 8), "1");

  const auto align = [&](int c) { return page->Model()->index(0, c).data(Qt::TextAlignmentRole).toInt(); };
  EXPECT_EQ(align(0) & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
  EXPECT_EQ(align(4) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
  EXPECT_EQ(align(3) & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
  EXPECT_EQ(align(15) & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
  EXPECT_EQ(page->Button(0)->text(), U("Пересчитать рейтинг по текущим данным"));
  EXPECT_EQ(page->Button(5)->text(), U("Количество совпадений"));
}

TEST_F(RatingsPageTest, TheCommentTakesTheFreeWidthAndGivesItBack) {
  QTableView* view = page->Table();
  auto total = [view] {
    int sum = 0;
    for (int c = 0; c < view->model()->columnCount(); ++c) sum += view->isColumnHidden(c) ? 0 : view->columnWidth(c);
    return sum;
  };
  page->resize(2400, 400);
  QCoreApplication::processEvents();
  EXPECT_GT(view->columnWidth(0), 200);
  // Widened, the visible columns fill the viewport exactly.
  EXPECT_EQ(total(), view->viewport()->width());
  page->resize(1000, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->columnWidth(0), 200);  // never narrower than its own width
  // A width the person chose stays.
  view->horizontalHeader()->resizeSection(0, 333);
  page->resize(2400, 400);
  QCoreApplication::processEvents();
  // After resizeSection the page stops adjusting column 0.
  EXPECT_EQ(view->columnWidth(0), 333);
}

TEST_F(RatingsPageTest, TitleClicksSortAndToggleTheDirection) {
  ClickTitle(2);  // "Угадано": a new column starts ascending
  EXPECT_EQ(Store().SortOrder().column, 2);
  EXPECT_FALSE(Store().SortOrder().descending);
  // Ascending by matches: B 2, C 3, A 8.
  EXPECT_EQ(Comments(), (std::vector<std::string>{kB, kC, kA}));
  EXPECT_EQ(page->Table()->horizontalHeader()->sortIndicatorSection(), 2);
  EXPECT_EQ(page->Table()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

  ClickTitle(2);
  EXPECT_TRUE(Store().SortOrder().descending);
  EXPECT_EQ(Comments(), (std::vector<std::string>{kA, kC, kB}));
  EXPECT_EQ(page->Table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

  // The sort is saved: the file holds the entries in the view's order.
  std::vector<RatingEntry> saved;
  // Decodes the store's own file, so this checks what was written to disk, not the model.
  DecodeRatingEntries(ReadBytes(Store().Path()), saved);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].comment, kA);
  EXPECT_EQ(saved[2].comment, kB);
}

TEST_F(RatingsPageTest, EfficiencyModeSwitchChangesTheEColumns) {
  ASSERT_EQ(page->EffMode(), 1);
  // For A, (0 − 2 × 169911 ÷ 376992) ÷ 2 gives −45.070% and (1 − 2 × 4650 ÷ 376992) ÷ 2 gives
  // 48.767%, the count found less the count expected, per stake.
  EXPECT_EQ(Cell(0, 12), "-45.070%");
  EXPECT_EQ(Cell(0, 15), "48.767%");

  int changed = 0;
  QObject::connect(page->Model(), &QAbstractItemModel::dataChanged, [&] { ++changed; });
  page->SetEffMode(0);
  // The mode is kept in the frame's settings as well.
  EXPECT_EQ(window->Frame().Settings().RatingsEffMode, 0);
  EXPECT_GE(changed, 1);  // the view repaints
  EXPECT_EQ(Cell(0, 12), "1");  // 2 × P(0) rounded
  // 2 × 4650 ÷ 376992 is about 0.025, which rounds to 0.
  EXPECT_EQ(Cell(0, 15), "0");

  page->SetEffMode(2);
  EXPECT_EQ(Cell(0, 12), "0.000%");
  EXPECT_EQ(Cell(0, 15), "4053.677%");  // 1 × 100 ÷ (2 × 4650 ÷ 376992)
  // The other columns do not depend on the mode.
  EXPECT_EQ(Cell(0, 3), "4.000");

  page->SetEffMode(7);
  // A mode outside 0 to 2 leaves the page reporting 2.
  EXPECT_EQ(page->EffMode(), 2);
}

TEST_F(RatingsPageTest, CsvExportWritesTheFileChosen) {
  const std::string path = dir.File("ratings.csv");
  // Queues the path that the fake file dialog returns for the first choice.
  files.push_back(path);
  ASSERT_TRUE(page->RatingsExport());
  ASSERT_EQ(desktop->fileChoices.size(), 1u);
  EXPECT_EQ(desktop->fileChoices[0].filter, "CSV-файлы (*.csv)|*.csv");
  EXPECT_TRUE(desktop->fileChoices[0].save);
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes, RatingsCsvText(Store().Entries()));
  // Titles and one line per entry, CR LF.
  size_t lines = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
  // One title line and one line per entry for the three comments.
  EXPECT_EQ(lines, 4u);
  EXPECT_NE(bytes.find("\"01.001: a @ FULL#RAND + TSD#NUMS:10#LNO:#SF:1\";2;8;4.000;1000.00;500.00;0;0;0;1;0;1"),
            std::string::npos);

  // No path is left in files, so the second choice is cancelled and nothing is written.
  EXPECT_FALSE(page->RatingsExport());  // cancelled
  EXPECT_EQ(desktop->fileChoices.size(), 2u);
  // The folder does not exist, so writing fails and an error message is shown.
  files.push_back(dir.File("no/such/dir.csv"));
  EXPECT_FALSE(page->RatingsExport());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().first, "error");
}

TEST_F(RatingsPageTest, MatchDistributionHasOneSeriesPerSelectedEntry) {
  Select({RowOf(kA), RowOf(kC)});
  QString title;
  int series = 0;
  QList<QPointF> normal, a, c;
  dialogs.push_back([&](QDialog& d) {
    auto& g = dynamic_cast<ui::GraphWindow&>(d);
    title = g.windowTitle();
    series = g.SeriesCount();
    normal = g.Points(U("Нормальные значения"));
    a = g.Points(U(kA));
    c = g.Points(U(kC));
    return true;
  });
  page->RatingsGraphOverlap();
  EXPECT_EQ(title, U("График количества совпадений для выделенных строк рейтинга"));
  EXPECT_EQ(series, 3);
  // A has one stake at 3 matches and one at 5; C has one at 3.
  EXPECT_EQ(a, (QList<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 0}, {5, 1}}));
  EXPECT_EQ(c, (QList<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 0}, {5, 0}}));
  ASSERT_EQ(normal.size(), 6);
  // Scaled to the larger stake count of the selection, 2.
  EXPECT_NEAR(normal[0].y(), 2.0 * 169911 / 376992, 1e-9);
  EXPECT_NEAR(normal[3].y(), 2.0 * 4650 / 376992, 1e-9);
}

TEST_F(RatingsPageTest, StakesGraphsFollowTheSelectedEntriesPerDraw) {
  Select({RowOf(kA), RowOf(kB)});
  ASSERT_TRUE(page->CanGraphStakes());
  int series = 0;
  QString title;
  QList<QPointF> a, b;
  auto capture = [&](QDialog& d) {
    auto& g = dynamic_cast<ui::GraphWindow&>(d);
    title = g.windowTitle();
    series = g.SeriesCount();
    a = g.Points(U(kA));
    b = g.Points(U(kB));
    return true;
  };
  dialogs.push_back(capture);
  page->StakesGraphOverlap();
  EXPECT_EQ(title, U("График количества совпадений для всех ставок по тиражам"));
  EXPECT_EQ(series, 2);
  // Points are (draw, matches) for each selected entry.
  EXPECT_EQ(a, (QList<QPointF>{{1, 5}, {2, 3}}));
  EXPECT_EQ(b, (QList<QPointF>{{1, 2}, {2, 0}}));

  dialogs.push_back(capture);
  page->StakesGraphProfits();
  EXPECT_EQ(title, U("График профита для всех ставок по тиражам"));
  EXPECT_EQ(series, 2);
  // Per draw, the win less the 50 stake: A 1000 − 50 and 100 − 50; B wins nothing on either draw.
  EXPECT_EQ(a, (QList<QPointF>{{1, 950}, {2, 50}}));
  EXPECT_EQ(b, (QList<QPointF>{{1, -50}, {2, -50}}));
}

TEST_F(RatingsPageTest, StakesGraphWithoutSelectionOrSecondDrawShowsTheMessage) {
  const std::string text =
      "Для построения графиков необходимо, чтобы в выделенном диапазоне данных было более одного тиража!";
  bool shown = false;
  dialogs.push_back([&](QDialog&) { return shown = true; });
  // Nothing is selected, so the message shows and no graph window opens.
  page->StakesGraphOverlap();
  EXPECT_FALSE(shown);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].second, text);

  // Only draw 1 is left among the checked stakes.
  ASSERT_TRUE(test::StakesOf(window->Frame()).DeleteRows(4, 5).ok());
  Select({RowOf(kA)});
  page->StakesGraphProfits();
  EXPECT_FALSE(shown);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].second, text);
}

TEST_F(RatingsPageTest, SelectedEntriesBecomeScenarioLines) {
  // Until SetScenario gives the page a scenario, adding lines is off and RatingsToScript adds
  // none.
  Scenario scenario(Env::Real(), *window, WorkingScenarioPath(dir.Path()));
  Select({RowOf(kA), RowOf(kB)});
  EXPECT_FALSE(page->CanAddToScript());
  EXPECT_EQ(page->RatingsToScript(), 0);
  page->SetScenario(&scenario);
  ASSERT_TRUE(page->CanAddToScript());
  std::vector<int> added;
  QObject::connect(page.get(), &ui::RatingsPage::ScenarioLinesAdded, [&](int n) { added.push_back(n); });
  // Only A's comment forms a scenario line; B is refused with the error below, and the signal
  // reports the 1 line added.
  EXPECT_EQ(page->RatingsToScript(), 1);
  ASSERT_EQ(scenario.Count(), 1);
  EXPECT_EQ(scenario.Get(0), RatingScriptLineText(kA));
  EXPECT_EQ(added, std::vector<int>{1});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, "error");
  EXPECT_EQ(messages[0].second, std::string("Строку\r\r") + kB + "\r\rневозможно добавить в сценарий!");
}

TEST_F(RatingsPageTest, RefreshRebuildsFromTheStakesLeft) {
  // Counting from 1, row 2 is the second stake appended.
  ASSERT_TRUE(test::StakesOf(window->Frame()).DeleteRows(2, 2).ok());  // B's stake on draw 1
  answers.push_back(false);
  // Answering no to the question leaves the store unchanged.
  EXPECT_FALSE(page->RatingsRefresh());
  EXPECT_EQ(Store().Find(kB)->stakes, 2);
  answers.push_back(true);
  ASSERT_TRUE(page->RatingsRefresh());
  EXPECT_EQ(Store().Find(kB)->stakes, 1);
  EXPECT_EQ(page->Model()->rowCount(), 3);
  // B's only stake left, on draw 2, matched nothing.
  EXPECT_EQ(Cell(RowOf(kB), 2), "0");
}

}  // namespace
}  // namespace px::test
