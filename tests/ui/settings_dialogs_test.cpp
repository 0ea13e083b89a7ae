/*
 * Drives the settings and shredding dialogs the way a user would and checks both what the widgets
 * show and what Result(), Formulas() and Digits() return. A test types into spin boxes, edits
 * table cells and commits with Enter or drops the edit with Escape, or sets values directly.
 * SeparatorScope fixes the locale decimal separator for one scope, because costs, prizes and
 * coefficients are both shown and read with the separator in force. Dialog owns a shown
 * SettingsDialog whose error callback appends to a vector, so validation messages are counted
 * rather than displayed. Money is held with four implied decimals: 25000 shows as 2.50.
 */
#include "ui/settings_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/text.h"
#include "ui/keys.h"

namespace px::test {
namespace {

using ui::SettingsDialog;
using ui::ShreddingDialog;

// Sets the decimal separator for one test and puts the previous one back.
struct SeparatorScope {
  // The member initializer runs before the constructor body, so the separator in force is read
  // before SetLocaleDecimalSeparator overwrites it.
  char saved = LocaleDecimalSeparator();
  explicit SeparatorScope(char separator) { SetLocaleDecimalSeparator(separator); }
  // A failed ASSERT returns from the test body, and the destructor still runs, so later tests
  // start with the saved separator.
  ~SeparatorScope() { SetLocaleDecimalSeparator(saved); }
};

// Replaces a spin field's text by typing.
void TypeInto(QAbstractSpinBox* box, const QString& text) {
  // Selecting first makes the typed text replace the current value instead of being inserted into
  // it.
  box->selectAll();
  Type(box, text);
}

// Opens the cell's editor, types the text and presses Enter.
void EnterCell(QTableWidget* table, QTableWidgetItem* item, const QString& text) {
  table->setCurrentItem(item);
  table->editItem(item);
  // The cell's editor is looked up at the item's model index. The cast gives null if no editor
  // opened or it is not a line edit, and the ASSERT then ends only this helper.
  auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(table->indexFromItem(item)));
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  Type(editor, text);
  // Enter commits through the delegate, so the dialog's own checks run exactly as they would for a
  // user.
  Key(editor, Qt::Key_Return);
  QApplication::processEvents();  // the view commits Enter through a queued call
}

// The text an open cell editor holds after typing, without committing it.
std::string TypedInCell(QTableWidget* table, QTableWidgetItem* item, const QString& text) {
  table->editItem(item);
  auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(table->indexFromItem(item)));
  // A marker string makes the caller's comparison fail with a readable value instead of
  // dereferencing null.
  if (editor == nullptr) return "<no editor>";
  editor->selectAll();
  Type(editor, text);
  // The text has to be read before Escape, which closes the editor and discards the edit.
  std::string typed = S(editor->text());
  // Escape leaves the cell unchanged, so the caller can also check that no error was reported for
  // the typed text.
  Key(editor, Qt::Key_Escape);
  return typed;
}

// The error callback captures this, so a Dialog has to stay where it was built. Each test
// constructs one in place and never copies or moves it.
struct Dialog {
  std::vector<std::string> errors;
  std::unique_ptr<SettingsDialog> d;
  explicit Dialog(const TConfigData& data) {
    d = std::make_unique<SettingsDialog>(data, [this](const std::string& e) { errors.push_back(e); });
    d->show();
  }
  // d-> reaches the dialog's accessors, while d.errors reaches the collected messages.
  SettingsDialog* operator->() const { return d.get(); }
};

// Concatenates the text of cells 1 to 36 in number order; it is used only in a failure message.
// With all segments at 1 it gives thirty-six "1" characters.
std::string SegmentsText(const SettingsDialog& d) {
  std::string out;
  for (int n = 1; n <= 36; ++n) out += S(d.SegmentCell(n)->text());
  return out;
}

// %s receives the raw text that was entered, so "12", "0" and "x" each appear in the message
// exactly as typed.
const char* const kBadSegment = "Некорректное значение: %s!\r\rУкажите любое число от 1 до 9";

TEST(SettingsDialog, DefaultsShowSixColumnsSixRowsAndSegmentOne) {
  // A fixed point separator keeps the expected texts such as "0.00" and "-1.000" independent of
  // the machine's locale.
  SeparatorScope sep('.');
  Dialog d{TConfigData{}};
  EXPECT_EQ(S(d->windowTitle()), "Параметры системы");
  EXPECT_EQ(d->MatrixColsField()->value(), 6);
  EXPECT_EQ(d->MatrixRowsField()->value(), 6);
  // Rows are derived from the columns, 36 numbers divided by the column count and rounded up, so
  // the field only displays the result.
  EXPECT_TRUE(d->MatrixRowsField()->isReadOnly());
  EXPECT_EQ(d->ChannelSizeField()->value(), 6);
  EXPECT_EQ(S(d->CostField()->text()), "0.00");
  EXPECT_EQ(d->StakeMaxLenField()->value(), 12);
  EXPECT_EQ(S(d->CoefCountField()->text()), "0.000");
  EXPECT_EQ(S(d->CoefDeviationField()->text()), "-1.000");
  EXPECT_EQ(S(d->CoefLevelField()->text()), "1.000");
  EXPECT_FALSE(d->PercentsBox()->isChecked());
  EXPECT_FALSE(d->AbsValuesBox()->isChecked());

  QTableWidget* grid = d->SegmentsGrid();
  ASSERT_EQ(grid->columnCount(), 6);
  ASSERT_EQ(grid->rowCount(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      QTableWidgetItem* cell = grid->item(y, x);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(S(cell->text()), "1") << x << "," << y;
      EXPECT_TRUE(cell->flags() & Qt::ItemIsEditable);
      // Numbers run row by row from 1: with six columns, row 1 column 2 holds number 9.
      EXPECT_EQ(d->SegmentCell(y * 6 + x + 1), cell);
    }
  // An empty prize table still shows six rows of zero.
  QTableWidget* profits = d->ProfitsTable();
  ASSERT_EQ(profits->rowCount(), 6);
  for (int row = 0; row < 6; ++row) {
    // Column 0 shows the match count, which equals the row index whether or not a prize is stored
    // for it.
    EXPECT_EQ(S(profits->item(row, 0)->text()), std::to_string(row));
    EXPECT_EQ(S(profits->item(row, 1)->text()), "0.00");
  }
  EXPECT_TRUE(d.errors.empty());
}

TEST(SettingsDialog, ControlsCarryTheirNamesCaptionsHintsAndRanges) {
  Dialog d{TConfigData{}};
  struct Range {
    const char* name;
    int min, max;
    const char* hint;
  };
  for (const Range& r : {Range{"edMatrixCol", 1, 36, "Количество столбцов"},
                         Range{"edMatrixRow", 1, 36, "Количество строк"},
                         Range{"edChannelSize", 2, 36, "Ширина канала"},
                         Range{"edStakeMaxLen", 6, 12, "Максимально допустимая расширенная ставка"}}) {
    // Controls are found by object name, so renaming one in the dialog fails here.
    auto* box = d->findChild<QSpinBox*>(QString::fromLatin1(r.name));
    ASSERT_NE(box, nullptr) << r.name;
    EXPECT_EQ(box->minimum(), r.min) << r.name;
    EXPECT_EQ(box->maximum(), r.max) << r.name;
    EXPECT_EQ(S(box->toolTip()), r.hint) << r.name;
  }
  EXPECT_EQ(d->findChild<QDoubleSpinBox*>("edCost"), d->CostField());
  EXPECT_EQ(S(d->CostField()->toolTip()), "Стоимость одной ставки");
  EXPECT_EQ(d->CostField()->decimals(), 2);
  for (const char* name : {"edCoefCount", "edCoefDeviation", "edCoefLevel"}) {
    auto* box = d->findChild<QDoubleSpinBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    EXPECT_EQ(box->decimals(), 3) << name;
    EXPECT_LT(box->minimum(), 0) << name;  // the deviation defaults to -1
  }
  EXPECT_EQ(d->findChild<QTableWidget*>("edProfits"), d->ProfitsTable());
  EXPECT_EQ(d->findChild<QTableWidget*>("sgSegments"), d->SegmentsGrid());
  EXPECT_EQ(S(d->findChild<QCheckBox*>("cbCoefPercents")->text()), "Использовать значения в %");
  EXPECT_EQ(S(d->findChild<QCheckBox*>("cbCoefAbs")->text()), "Использовать абсолютные значения");
  EXPECT_EQ(S(d->ProfitsTable()->horizontalHeaderItem(0)->text()), "Совпадений");
  EXPECT_EQ(S(d->ProfitsTable()->horizontalHeaderItem(1)->text()), "Сумма выигрыша");
  EXPECT_EQ(S(d->findChild<QGroupBox*>()->title()), " Коэффициенты для поля \"Вес\" ");

  // Collecting the captions into a set checks that each one is present, whatever the order of the
  // labels.
  std::set<std::string> labels;
  for (QLabel* label : d->findChildren<QLabel*>()) labels.insert(S(label->text()));
  for (const char* caption : {"Размер матрицы:", "Размер канала:", "Стоимость ставки:", "Расширенная ставка:",
                              "Размеры выигрышей:", "Количество:", "Отклонение:", "Глубина:", "Сегменты матрицы:"})
    EXPECT_TRUE(labels.count(caption)) << caption;
}

TEST(SettingsDialog, SevenColumnsRelayTheGridKeepingEachNumbersSegment) {
  TConfigData data;
  // n % 9 + 1 keeps every segment within 1 to 9: number 1 gets 2, number 8 gets 9 and number 9
  // gets 1.
  for (int n = 1; n <= 36; ++n) data.MatrixSegments[size_t(n - 1)] = uint8_t(n % 9 + 1);
  Dialog d{data};
  // A value typed before the change survives it too.
  EnterCell(d->SegmentsGrid(), d->SegmentCell(36), "5");
  ASSERT_EQ(S(d->SegmentCell(36)->text()), "5");
  // The expected copy follows the typed value, so later comparisons against data include it.
  data.MatrixSegments[35] = 5;

  // Setting the value relays the grid at once, with no Enter or dialog close. 36 / 7 rounded up
  // gives 6 rows.
  d->MatrixColsField()->setValue(7);
  EXPECT_EQ(d->MatrixRowsField()->value(), 6);
  QTableWidget* grid = d->SegmentsGrid();
  ASSERT_EQ(grid->columnCount(), 7);
  ASSERT_EQ(grid->rowCount(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x) {
      // With seven columns, row 5 column 0 is number 36, and columns 1 to 6 of that row would be
      // 37 to 42.
      const int n = y * 7 + x + 1;
      QTableWidgetItem* cell = grid->item(y, x);
      ASSERT_NE(cell, nullptr) << n;
      if (n <= 36) {
        // Each cell shows the segment of its number, not of its old position: row 1 column 0 is
        // now number 8, which holds 9.
        EXPECT_EQ(S(cell->text()), std::to_string(data.MatrixSegments[size_t(n - 1)])) << n;
        EXPECT_TRUE(cell->flags() & Qt::ItemIsEditable) << n;
      } else {
        // Only number 36 is usable in the last row.
        EXPECT_TRUE(cell->text().isEmpty()) << n;
        // Cells past 36 keep no flags at all, so they cannot be selected, edited or reached.
        EXPECT_FALSE(cell->flags() & (Qt::ItemIsEditable | Qt::ItemIsSelectable | Qt::ItemIsEnabled)) << n;
      }
    }
  EXPECT_TRUE(d.errors.empty());
  // The column change moves cells but leaves the 36 segments in Result() unchanged.
  EXPECT_EQ(d->Result().MatrixSegments, data.MatrixSegments);
  EXPECT_EQ(d->Result().MatrixCols, 7);

  d->MatrixColsField()->setValue(36);
  // With 36 columns all numbers fit in one row.
  EXPECT_EQ(d->MatrixRowsField()->value(), 1);
  EXPECT_EQ(grid->rowCount(), 1);
  d->MatrixColsField()->setValue(5);
  // 36 / 5 = 7.2 rounds up to 8 rows.
  EXPECT_EQ(d->MatrixRowsField()->value(), 8);
  EXPECT_EQ(grid->columnCount(), 5);
  // With five columns, number 6 wraps to row 1 column 0.
  EXPECT_EQ(grid->item(1, 0), d->SegmentCell(6));
  EXPECT_EQ(d->Result().MatrixSegments, data.MatrixSegments);
}

TEST(SettingsDialog, SegmentOutsideOneToNineIsReportedAndBecomesOne) {
  Dialog d{TConfigData{}};
  QTableWidget* grid = d->SegmentsGrid();
  EnterCell(grid, d->SegmentCell(10), "12");
  ASSERT_EQ(d.errors.size(), 1u);
  // A value outside 1 to 9 is reported once through the callback with its raw text, and the cell
  // is then reset to "1".
  EXPECT_EQ(d.errors[0], Fmt(kBadSegment, "12"));
  EXPECT_EQ(S(d->SegmentCell(10)->text()), "1");

  EnterCell(grid, d->SegmentCell(11), "0");
  ASSERT_EQ(d.errors.size(), 2u);
  EXPECT_EQ(d.errors[1], Fmt(kBadSegment, "0"));
  EXPECT_EQ(S(d->SegmentCell(11)->text()), "1");

  // A value set without the keyboard is checked the same way.
  d->SegmentCell(12)->setText("x");
  ASSERT_EQ(d.errors.size(), 3u);
  EXPECT_EQ(d.errors[2], Fmt(kBadSegment, "x"));
  EXPECT_EQ(S(d->SegmentCell(12)->text()), "1");

  EnterCell(grid, d->SegmentCell(13), "9");
  EXPECT_EQ(d.errors.size(), 3u);
  EXPECT_EQ(S(d->SegmentCell(13)->text()), "9");
  // Index 12 is number 13. Index 9 is number 10, whose rejected 12 reads back as 1.
  EXPECT_EQ(d->Result().MatrixSegments[12], 9);
  EXPECT_EQ(d->Result().MatrixSegments[9], 1);
}

TEST(SettingsDialog, SegmentCellsTakeDigitsOnly) {
  Dialog d{TConfigData{}};
  // The cell editor drops everything but digits, so "a7-," becomes "7". Escape keeps it
  // uncommitted, and no error follows.
  EXPECT_EQ(TypedInCell(d->SegmentsGrid(), d->SegmentCell(3), "a7-,"), "7");
  EXPECT_TRUE(d.errors.empty());
}

TEST(SettingsDialog, EmptyOrUnreadableSegmentReadsAsOne) {
  TConfigData data;
  data.MatrixSegments.fill(4);
  Dialog d{data};
  d->SegmentCell(1)->setText("");
  EXPECT_TRUE(d.errors.empty());  // clearing is not an entry
  TConfigData r = d->Result();
  // The empty cell is not reported, but Result() still reads it as segment 1.
  EXPECT_EQ(r.MatrixSegments[0], 1);
  EXPECT_EQ(r.MatrixSegments[1], 4);
}

TEST(SettingsDialog, ProfitsAreShownByPositionAndSavedAsSixEntries) {
  SeparatorScope sep(',');
  TConfigData data;
  data.Profits = {{5, 10000000}, {4, 12345}, {3, 10050}};  // 1000; 1.2345; 1.005
  Dialog d{data};
  QTableWidget* profits = d->ProfitsTable();
  ASSERT_EQ(profits->rowCount(), 6);
  // Entries fill the rows in stored order, so the one with overlap 5 lands in row 0. Its 10000000
  // shows as 1000,00.
  EXPECT_EQ(S(profits->item(0, 1)->text()), "1000,00");
  EXPECT_EQ(S(profits->item(1, 1)->text()), "1,23");
  // 1.005 is shown as 1,01, rounding half up at two decimals.
  EXPECT_EQ(S(profits->item(2, 1)->text()), "1,01");
  for (int row = 3; row < 6; ++row) EXPECT_EQ(S(profits->item(row, 1)->text()), "0,00") << row;

  EnterCell(profits, profits->item(3, 1), "1,5");
  profits->item(4, 1)->setText("1.5");  // the other separator is unreadable
  profits->item(5, 1)->setText("2,34567");
  TConfigData r = d->Result();
  ASSERT_EQ(r.Profits.size(), 6u);
  // Result() reads the shown texts, not the stored values. 1,23 gives 12300, 1,01 gives 10100, 1,5
  // gives 15000, the point in "1.5" makes it unreadable and gives 0, and 2,34567 rounds to four
  // decimals as 23457.
  const Currency expected[6] = {10000000, 12300, 10100, 15000, 0, 23457};
  for (int i = 0; i < 6; ++i) {
    // Each saved entry's overlap is its row index, whatever overlap it was loaded with.
    EXPECT_EQ(r.Profits[size_t(i)].overlap, i);
    EXPECT_EQ(r.Profits[size_t(i)].profit, expected[i]) << i;
  }
  EXPECT_TRUE(d.errors.empty());
}

TEST(SettingsDialog, ProfitsFollowThePointSeparatorWhenItIsInForce) {
  SeparatorScope sep('.');
  TConfigData data;
  data.Profits = {{0, 25000}};
  Dialog d{data};
  QTableWidget* profits = d->ProfitsTable();
  EXPECT_EQ(S(profits->item(0, 1)->text()), "2.50");
  profits->item(1, 1)->setText("1.5");
  // With the point in force the comma text is unreadable and becomes 0, as does the empty cell.
  profits->item(2, 1)->setText("1,5");
  profits->item(3, 1)->setText("");
  TConfigData r = d->Result();
  EXPECT_EQ(r.Profits[0].profit, 25000);
  EXPECT_EQ(r.Profits[1].profit, 15000);
  EXPECT_EQ(r.Profits[2].profit, 0);
  EXPECT_EQ(r.Profits[3].profit, 0);
}

TEST(SettingsDialog, ProfitCellsTakeDigitsAndTheSeparatorInForceOnly) {
  {
    SeparatorScope sep(',');
    Dialog d{TConfigData{}};
    // Digits and the comma pass, while the letter, point and minus are dropped: "123,45".
    EXPECT_EQ(TypedInCell(d->ProfitsTable(), d->ProfitsTable()->item(0, 1), "1a2.3,4-5"), "123,45");
  }
  {
    SeparatorScope sep('.');
    Dialog d{TConfigData{}};
    // With the point in force the same keystrokes keep the point and drop the comma: "12.345".
    EXPECT_EQ(TypedInCell(d->ProfitsTable(), d->ProfitsTable()->item(0, 1), "1a2.3,4-5"), "12.345");
  }
  // The match counts are fixed.
  Dialog d{TConfigData{}};
  // The match-count column is fixed text, so only the prize column can be edited.
  EXPECT_FALSE(d->ProfitsTable()->item(2, 0)->flags() & Qt::ItemIsEditable);
}

TEST(SettingsDialog, CostIsReadAtTheSeparatorInForceAndRounded) {
  {
    SeparatorScope sep('.');
    Dialog d{TConfigData{}};
    TypeInto(d->CostField(), "2.50");
    EXPECT_EQ(S(d->CostField()->text()), "2.50");
    // 2.50 is stored with four implied decimals as 25000.
    EXPECT_EQ(d->Result().Cost, 25000);
  }
  {
    SeparatorScope sep(',');
    Dialog d{TConfigData{}};
    TypeInto(d->CostField(), "2,50");
    EXPECT_EQ(d->Result().Cost, 25000);
    // The point is refused while the comma is the separator.
    TypeInto(d->CostField(), "3.75");
    // The refused point leaves "375", which reads as 375.00 and is stored as 3750000.
    EXPECT_EQ(S(d->CostField()->text()), "375");
    EXPECT_EQ(d->Result().Cost, 3750000);
  }
  {
    SeparatorScope sep(',');
    TConfigData data;
    data.Cost = 12345;  // shown with two decimals, so saved as 1.23
    Dialog d{data};
    EXPECT_EQ(S(d->CostField()->text()), "1,23");
    // The field keeps two decimals, so 1.2345 is shown as 1,23 and Result() returns 12300.
    EXPECT_EQ(d->Result().Cost, 12300);
  }
}

TEST(SettingsDialog, CoefficientsTakeThreeDecimalsAtTheSeparatorInForce) {
  SeparatorScope sep(',');
  TConfigData data;
  data.Count = 0.1L;
  Dialog d{data};
  // Coefficients are shown with three decimals in the separator in force.
  EXPECT_EQ(S(d->CoefCountField()->text()), "0,100");
  TypeInto(d->CoefDeviationField(), "-2,125");
  // "0,3" with fewer than three decimals is still read as 0.3.
  TypeInto(d->CoefLevelField(), "0,3");
  TConfigData r = d->Result();
  EXPECT_EQ(r.Count, 0.1L);  // exactly as read from text, not via double
  EXPECT_EQ(r.Deviation, -2.125L);
  EXPECT_EQ(r.Level, 0.3L);
}

TEST(SettingsDialog, EveryFieldSurvivesARoundTrip) {
  for (char separator : {',', '.'}) {
    SeparatorScope sep(separator);
    TConfigData data;
    data.MatrixCols = 9;
    data.ChannelSize = 5;
    data.Cost = 12345000;
    data.MaxStake = 8;
    // The overlaps 0 to 5 match the row positions, and every prize has at most two decimals, so
    // nothing is renumbered or rounded on the way back.
    data.Profits = {{0, 0}, {1, 100}, {2, 25000}, {3, 1234500}, {4, 99999900}, {5, 10000000000}};
    data.Count = 0.1L;
    data.Deviation = -2.5L;
    data.Level = 3.75L;
    data.UsePercents = true;
    data.UseAbsValues = true;
    // (n * 7) % 9 + 1 stays within 1 to 9 and differs between neighbouring numbers, so a shifted
    // cell would show up in the comparison.
    for (int n = 1; n <= 36; ++n) data.MatrixSegments[size_t(n - 1)] = uint8_t((n * 7) % 9 + 1);
    Dialog d{data};
    // Nine columns give 36 / 9 = 4 rows.
    EXPECT_EQ(d->MatrixRowsField()->value(), 4);
    EXPECT_EQ(d->SegmentsGrid()->columnCount(), 9);
    TConfigData r = d->Result();
    EXPECT_TRUE(r == data) << separator << ": " << SegmentsText(*d.d);
    EXPECT_EQ(r.MatrixSegments, data.MatrixSegments);
    EXPECT_EQ(r.Profits.size(), 6u);
    EXPECT_EQ(r.Cost, data.Cost);

    // And each control's change reaches the record.
    d->MatrixColsField()->setValue(4);
    d->ChannelSizeField()->setValue(12);
    d->StakeMaxLenField()->setValue(6);
    d->PercentsBox()->setChecked(false);
    d->AbsValuesBox()->setChecked(false);
    r = d->Result();
    EXPECT_EQ(r.MatrixCols, 4);
    EXPECT_EQ(r.ChannelSize, 12);
    EXPECT_EQ(r.MaxStake, 6);
    EXPECT_FALSE(r.UsePercents);
    EXPECT_FALSE(r.UseAbsValues);
    // The relay to four columns, 9 rows, keeps every segment.
    EXPECT_EQ(r.MatrixSegments, data.MatrixSegments);
  }
}

TEST(SettingsDialog, ProfitTableOfSixIsRewrittenInOverlapOrder) {
  // Entries kept by position: a table stored in another order gets the
  // overlaps 0..5 of the rows.
  TConfigData data;
  // Stored in reverse, so row 0 holds the entry with overlap 5 and prize 50000.
  data.Profits = {{5, 50000}, {4, 40000}, {3, 30000}, {2, 20000}, {1, 10000}, {0, 0}};
  Dialog d{data};
  TConfigData r = d->Result();
  ASSERT_EQ(r.Profits.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(r.Profits[size_t(i)].overlap, i);
    // Prizes stay in the row they were shown in; only the overlaps are renumbered 0 to 5.
    EXPECT_EQ(r.Profits[size_t(i)].profit, data.Profits[size_t(i)].profit);
  }
}

TEST(ShreddingDialog, ShowsAndReturnsTheFormulasAndDigits) {
  const std::array<std::string, 3> formulas = {"(n1+n2+n3)/(n4+n5)", "SIN(p1)*t5", "n1/(n2-n2)"};
  const std::array<uint8_t, 3> digits = {2, 5, 1};
  ShreddingDialog d(formulas, digits);
  EXPECT_EQ(S(d.windowTitle()), "Методы шинковки");
  EXPECT_EQ(d.Formulas(), formulas);
  EXPECT_EQ(d.Digits(), digits);
  for (int i = 0; i < 3; ++i) {
    // The fields are named with suffixes 1 to 3, while FormulaField and DigitsField take the
    // indices 0 to 2.
    auto* formula = d.findChild<QLineEdit*>(QStringLiteral("edFormula%1").arg(i + 1));
    auto* count = d.findChild<QSpinBox*>(QStringLiteral("edDigits%1").arg(i + 1));
    ASSERT_EQ(formula, d.FormulaField(i));
    ASSERT_EQ(count, d.DigitsField(i));
    EXPECT_EQ(S(formula->toolTip()), "Используемая формула");
    EXPECT_EQ(S(formula->text()), formulas[size_t(i)]);
    EXPECT_EQ(count->value(), digits[size_t(i)]);
    // Every digits field shares the same range, which comes from the dialog's constants.
    EXPECT_EQ(count->minimum(), ShreddingDialog::kMinDigits);
    EXPECT_EQ(count->maximum(), ShreddingDialog::kMaxDigits);
  }

  d.FormulaField(0)->setText("n5-n4");
  d.FormulaField(2)->setText("");
  d.DigitsField(1)->setValue(3);
  d.DigitsField(2)->setValue(4);
  const std::array<std::string, 3> newFormulas = {"n5-n4", "SIN(p1)*t5", ""};
  const std::array<uint8_t, 3> newDigits = {2, 3, 4};
  // Formulas() and Digits() read the live fields, so edits show up without any accept step. An
  // empty formula is returned as it stands.
  EXPECT_EQ(d.Formulas(), newFormulas);
  EXPECT_EQ(d.Digits(), newDigits);

  // Feeding the returned values into a new dialog reproduces them exactly.
  ShreddingDialog again(d.Formulas(), d.Digits());
  EXPECT_EQ(again.Formulas(), newFormulas);
  EXPECT_EQ(again.Digits(), newDigits);
}

}  // namespace
}  // namespace px::test
