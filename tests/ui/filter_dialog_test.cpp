/*
 * Drives the filter dialog through its public accessors against a registry filled over an empty
 * draw archive. The tests check the controls it opens with, what Item() reads back and what Load()
 * writes in. They also check which inputs Accept() refuses, together with the exact message and
 * the widget left with focus. Each test opens a fresh dialog with Open(), whose error callback
 * appends every message to errors. PositionOf() maps statistic codes to positions in the same
 * method list the dialog was given.
 */
#include "ui/filter_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <memory>
#include <string>
#include <vector>

#include "core/archive.h"
#include "stats/stat_list.h"
#include "stats/stat_table.h"
#include "ui/keys.h"

namespace px::test {
namespace {

using ui::FilterDialog;

// Expected for each refused draw-count or value text; tests compare errors entries with it
// exactly, so it must match the dialog's message byte for byte.
constexpr const char* kBadRange = "Введен некорректный диапазон значений!";

// Fields are built in dependency order: the archive is attached to the registry before Fill(), and
// the list is read from the filled registry.
class FilterDialogTest : public ::testing::Test {
 protected:
  // Never given draws; these tests look at controls and items, not at computed statistics.
  DrawArchive archive;
  TStatList registry;
  std::vector<MethodListItem> list;
  // Every message the dialog reports, in order; the fixture never clears it, so tests that open
  // several dialogs clear it themselves before counting.
  std::vector<std::string> errors;

  // SetDraws must precede Fill() so the registry is filled over the archive; MethodList(registry,
  // false) gives the full list, and requiring more than two entries lets tests select position 2
  // and several codes.
  void SetUp() override {
    registry.SetDraws(&archive);
    registry.Fill();
    list = MethodList(registry, false);
    ASSERT_GT(list.size(), 2u);
  }

  // Showing and activating the dialog gives it a real focus widget for the focus checks; the
  // callback captures this, and each returned unique_ptr dies in the test body, before the
  // fixture.
  std::unique_ptr<FilterDialog> Open(int selected = 0, int windowLength = 25) {
    auto d = std::make_unique<FilterDialog>(registry, list, selected, windowLength,
                                            [this](const std::string& m) { errors.push_back(m); });
    d->show();
    d->activateWindow();
    return d;
  }

  // Position in the dialog's list of the method with that code.
  int PositionOf(const char* code) const {
    // Finds the method index for the code, then the list entry carrying it; when absent it records
    // a non-fatal failure and returns -1, so the test goes on but fails.
    const int method = registry.FindByCode(code);
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].method == method) return static_cast<int>(i);
    ADD_FAILURE() << code << " is not listed";
    return -1;
  }
};

// The constructor's selected position and window length go straight into the method combo and
// draw-count field, while the other controls start from fixed choices: sort column 1, 32 condition
// modes, 7 stop modes and stop value 1 within 1..2147483647.
TEST_F(FilterDialogTest, StartsFromTheMainWindow) {
  const int selected = 2;
  auto d = Open(selected, 37);
  EXPECT_EQ(S(d->windowTitle()), "Фильтр");
  // Each combo entry is compared with the list entry of the same position, text and method index
  // alike, so the combo keeps the list's order.
  ASSERT_EQ(d->FilterTypeList()->count(), static_cast<int>(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(S(d->FilterTypeList()->itemText(int(i))), list[i].text);
    EXPECT_EQ(d->FilterTypeList()->itemData(int(i)).toInt(), list[i].method);
  }
  EXPECT_EQ(d->FilterTypeList()->currentIndex(), selected);
  EXPECT_EQ(S(d->DrawCountsField()->text()), "37");
  ASSERT_EQ(d->SortColumnList()->count(), kStatColumns);
  EXPECT_EQ(d->SortColumnList()->currentIndex(), 1);
  EXPECT_EQ(S(d->SortColumnList()->currentText()), "Количество");
  EXPECT_EQ(S(d->SortColumnList()->itemText(19)), StatColumnTitles()[19]);
  EXPECT_EQ(S(d->DirectionList()->itemText(1)), "Снизу вверх");
  EXPECT_EQ(S(d->ActionList()->itemText(0)), "Удалить выделенные");
  EXPECT_EQ(S(d->ActionList()->itemText(1)), "Оставить выделенные");
  ASSERT_EQ(d->ConditionList()->count(), 32);
  EXPECT_EQ(S(d->ConditionList()->itemText(31)), ConditionModeTexts()[31]);
  ASSERT_EQ(d->StopModeList()->count(), 7);
  EXPECT_EQ(S(d->StopModeList()->itemText(3)), "Пока список не будет пуст и откатить на шаг");
  EXPECT_EQ(d->StopValueField()->minimum(), 1);
  EXPECT_EQ(d->StopValueField()->maximum(), 2147483647);
  EXPECT_EQ(d->StopValueField()->value(), 1);
  EXPECT_EQ(S(d->WeightGroup()->title()), " Коэффициенты для расчета значений \"Вес\" ");
  // The tool tip breaks lines with CRLF and the comparison is exact, so other line endings fail.
  EXPECT_EQ(S(d->DrawCountsField()->toolTip()),
            "Количество тиражей для расчета статистики\r\n\r\nДопустимые форматы:\r\n1 - одно значение\r\n"
            "1, 2, 3 - список значений через запятую\r\n1-10;2 - нижняя и верхняя граница диапазона; шаг изменения");
  // rfind with position 0 returns 0 only when the tool tip starts with that text, so only its
  // opening is pinned.
  EXPECT_EQ(S(d->ValuesField()->toolTip()).rfind("Учитываемые значения глубины\r\n\r\n", 0), 0u);
}

// Untouched, Item() is defined with the chosen method's code, the window length as text and every
// mode at its first entry; Accept() then closes with QDialog::Accepted and reports nothing.
TEST_F(FilterDialogTest, DefaultsGiveADefinedFilterOfTheSelectedMethod) {
  auto d = Open(PositionOf("NUMS"), 10);
  const TFilterItem item = d->Item();
  EXPECT_TRUE(item.defined);
  EXPECT_EQ(item.statCode, "NUMS");
  EXPECT_EQ(item.drawCounts, "10");
  EXPECT_EQ(item.sortColumn, 1);
  EXPECT_EQ(item.conditionMode, 0);
  EXPECT_EQ(item.stopMode, 0);
  EXPECT_EQ(item.stopValue, 1);
  EXPECT_TRUE(d->Accept());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

// A lone 0 is refused, focus returns to the draw-count field and the dialog stays open without a
// result; the same 0 inside the list "0, 5" is accepted and stored verbatim.
TEST_F(FilterDialogTest, RefusesTheSingleWindowZero) {
  auto d = Open();
  d->DrawCountsField()->setText("0");
  EXPECT_FALSE(d->Accept());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], kBadRange);
  EXPECT_EQ(d->focusWidget(), d->DrawCountsField());
  EXPECT_TRUE(d->isVisible());
  EXPECT_NE(d->result(), QDialog::Accepted);

  d->DrawCountsField()->setText("0, 5");
  EXPECT_TRUE(d->Accept());
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(d->Item().drawCounts, "0, 5");
}

TEST_F(FilterDialogTest, RefusesWindowListsThatDoNotParse) {
  // A fresh dialog and cleared errors per text give exactly one message per case: empty, a bare
  // dash, a descending range, a range without its step and a bare separator; "1-10;2" then passes.
  for (const char* text : {"", "-", "10-1;1", "5-10", ";"}) {
    auto d = Open();
    errors.clear();
    d->DrawCountsField()->setText(QString::fromUtf8(text));
    EXPECT_FALSE(d->Accept()) << text;
    ASSERT_EQ(errors.size(), 1u) << text;
    EXPECT_EQ(errors[0], kBadRange);
  }
  auto d = Open();
  d->DrawCountsField()->setText("1-10;2");
  EXPECT_TRUE(d->Accept());
}

// Mode 31 with values is refused for a method whose class lacks numeric values, with focus on the
// condition combo; switching the method to NUMS makes the same values pass, and Item() keeps both
// mode and text.
TEST_F(FilterDialogTest, ValueListModeNeedsNumericValues) {
  auto d = Open(PositionOf("DIFO"));
  // Guards the premise: if DIFO had numeric values, the refusal below would not happen.
  ASSERT_FALSE(registry.Method(registry.FindByCode("DIFO")).cls->numericValues);
  d->ConditionList()->setCurrentIndex(31);
  d->ValuesField()->setText("1, 2");
  EXPECT_FALSE(d->Accept());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Для данного вида статистики не доступен режим выделения по списку значений!");
  EXPECT_EQ(d->focusWidget(), d->ConditionList());
  EXPECT_TRUE(d->isVisible());

  d->FilterTypeList()->setCurrentIndex(PositionOf("NUMS"));
  EXPECT_TRUE(d->Accept());
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(d->Item().conditionMode, 31);
  EXPECT_EQ(d->Item().conditionValues, "1, 2");
}

// Even with a numeric method, mode 31 with an empty values field is refused with the range
// message, and focus goes to the values field, not the condition combo.
TEST_F(FilterDialogTest, ValueListModeWithNumsStillNeedsValues) {
  auto d = Open(PositionOf("NUMS"));
  d->ConditionList()->setCurrentIndex(31);
  EXPECT_FALSE(d->Accept());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], kBadRange);
  EXPECT_EQ(d->focusWidget(), d->ValuesField());
}

// At condition mode 0 the values text is not checked, so a bare dash passes; at mode 13 the same
// dash is refused until it becomes a number.
TEST_F(FilterDialogTest, ValuesMatterOnlyWithACondition) {
  auto d = Open();
  d->ValuesField()->setText("-");
  EXPECT_TRUE(d->Accept());

  auto e = Open();
  e->ConditionList()->setCurrentIndex(13);
  e->ValuesField()->setText("-");
  EXPECT_FALSE(e->Accept());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], kBadRange);
  EXPECT_EQ(e->focusWidget(), e->ValuesField());
  e->ValuesField()->setText("2");
  EXPECT_TRUE(e->Accept());
}

// Stop modes 1 and 2 are refused only while multi-selection is ticked, focusing the stop combo;
// unticking lets the same dialog accept, and stop mode 4 passes with multi-selection on.
TEST_F(FilterDialogTest, MultiSelectionCannotStopByCounts) {
  const std::string message =
      "В режиме мультивыделения остановка сценария по количеству комбинаций или чисел не может быть выполнена!\r"
      "Выберите другой способ останова.";
  for (int stop : {1, 2}) {
    auto d = Open();
    errors.clear();
    d->MultiSelectBox()->setChecked(true);
    d->StopModeList()->setCurrentIndex(stop);
    EXPECT_FALSE(d->Accept()) << stop;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], message);
    EXPECT_EQ(d->focusWidget(), d->StopModeList());
    d->MultiSelectBox()->setChecked(false);
    EXPECT_TRUE(d->Accept()) << "single selection may stop by counts";
  }
  auto d = Open();
  d->MultiSelectBox()->setChecked(true);
  d->StopModeList()->setCurrentIndex(4);
  EXPECT_TRUE(d->Accept());
}

// The override box is enabled only for condition modes 19 to 21, and the weight fields follow it
// only while it is both enabled and ticked: at mode 22 a ticked box still leaves them off, and
// back at 19 they return without another click.
TEST_F(FilterDialogTest, WeightGroupOnlyForWeightConditions) {
  auto d = Open();
  // Asserts that all five weight controls share one enabled state and returns it, so each call
  // also catches a control that drifts apart.
  auto fieldsEnabled = [&] {
    const bool a = d->CoefCountField()->isEnabled();
    EXPECT_EQ(d->CoefDeviationField()->isEnabled(), a);
    EXPECT_EQ(d->CoefDepthField()->isEnabled(), a);
    EXPECT_EQ(d->PercentsBox()->isEnabled(), a);
    EXPECT_EQ(d->AbsValuesBox()->isEnabled(), a);
    return a;
  };
  EXPECT_FALSE(d->WeightOverrideBox()->isEnabled());
  EXPECT_FALSE(fieldsEnabled());
  for (int mode = 0; mode < 32; ++mode) {
    d->ConditionList()->setCurrentIndex(mode);
    EXPECT_EQ(d->WeightOverrideBox()->isEnabled(), mode >= 19 && mode <= 21) << mode;
    EXPECT_FALSE(fieldsEnabled()) << mode;
  }
  d->ConditionList()->setCurrentIndex(20);
  // Ticking at mode 20, inside the weight range, is what turns the fields on.
  d->WeightOverrideBox()->click();
  EXPECT_TRUE(d->WeightOverrideBox()->isChecked());
  EXPECT_TRUE(fieldsEnabled());
  d->ConditionList()->setCurrentIndex(22);
  EXPECT_FALSE(fieldsEnabled()) << "ticked but disabled";
  d->ConditionList()->setCurrentIndex(19);
  EXPECT_TRUE(fieldsEnabled());
  d->WeightOverrideBox()->click();
  EXPECT_FALSE(fieldsEnabled());
}

// Fields start from the registry's configuration; Load() replaces them with the item's
// coefficients only when weightOverride is set. Item() reads them back even while disabled, so a
// non-overridden item returns carrying the configured values, not its own.
TEST_F(FilterDialogTest, WeightFieldsShowTheConfiguredValuesUnlessOverridden) {
  // Edited before Open() so the new dialog shows these values.
  TConfigData& cdl = registry.Config().data;
  cdl.Count = 1.25L;
  cdl.Deviation = -0.5L;
  cdl.Level = 3;
  cdl.UsePercents = true;
  cdl.UseAbsValues = false;
  auto d = Open();
  EXPECT_DOUBLE_EQ(d->CoefCountField()->value(), 1.25);
  EXPECT_DOUBLE_EQ(d->CoefDeviationField()->value(), -0.5);
  EXPECT_DOUBLE_EQ(d->CoefDepthField()->value(), 3.0);
  EXPECT_TRUE(d->PercentsBox()->isChecked());
  EXPECT_FALSE(d->AbsValuesBox()->isChecked());

  TFilterItem item;
  item.defined = true;
  item.statCode = "NUMS";
  item.coefCount = 9;  // not overridden: the configured values stay
  item.usePercents = false;
  d->Load(item);
  EXPECT_DOUBLE_EQ(d->CoefCountField()->value(), 1.25);
  EXPECT_TRUE(d->PercentsBox()->isChecked());
  // Saved from the fields even though they are disabled.
  EXPECT_EQ(d->Item().coefCount, 1.25L);
  EXPECT_EQ(d->Item().coefDeviation, -0.5L);
  EXPECT_TRUE(d->Item().usePercents);

  // The same item with the override set: every weight value now comes from it, including the false
  // percents flag.
  item.weightOverride = true;
  item.coefDeviation = 0.125L;
  item.coefDepth = -2;
  item.useAbs = true;
  d->Load(item);
  EXPECT_DOUBLE_EQ(d->CoefCountField()->value(), 9.0);
  EXPECT_DOUBLE_EQ(d->CoefDeviationField()->value(), 0.125);
  EXPECT_DOUBLE_EQ(d->CoefDepthField()->value(), -2.0);
  EXPECT_FALSE(d->PercentsBox()->isChecked());
  EXPECT_TRUE(d->AbsValuesBox()->isChecked());
}

// Every field is set away from its default, the stop value at the spin box maximum, and Item()
// must equal the item exactly. Then every flag flips and the item is reloaded into the same
// dialog, so a control that kept its earlier state breaks the equality.
TEST_F(FilterDialogTest, LoadingAnItemRoundTripsEveryField) {
  TFilterItem item;
  item.defined = true;
  // Item() must return this text unchanged for the equality below to hold.
  item.statText = "difo:5-15;5";
  item.statCode = "DIFO";
  item.drawCounts = "5-15;5";
  item.sortColumn = 12;
  item.bottomUp = true;
  item.multiSelect = true;
  item.keepSelected = true;
  item.conditionMode = 21;
  item.conditionValues = "1, 3";
  item.weightOverride = true;
  item.coefCount = 0.1L;
  item.coefDeviation = -2.5L;
  item.coefDepth = 7.125L;
  item.usePercents = true;
  item.useAbs = true;
  item.stopMode = 5;
  item.stopValue = 2147483647;

  auto d = Open(0, 30);
  d->Load(item);
  EXPECT_EQ(d->FilterTypeList()->currentIndex(), PositionOf("DIFO"));
  EXPECT_EQ(S(d->DrawCountsField()->text()), "5-15;5");
  EXPECT_EQ(d->SortColumnList()->currentIndex(), 12);
  EXPECT_EQ(d->DirectionList()->currentIndex(), 1);
  EXPECT_EQ(d->ActionList()->currentIndex(), 1);
  // Mode 21 is inside the weight range, so the box is enabled, and with the override ticked the
  // fields are enabled too.
  EXPECT_TRUE(d->WeightOverrideBox()->isEnabled());
  EXPECT_TRUE(d->CoefDepthField()->isEnabled());
  EXPECT_EQ(d->Item(), item);

  // Every flag the other way round, to catch a control that ignores the item.
  TFilterItem other = item;
  other.statCode = "NUMS";
  other.sortColumn = 0;
  other.bottomUp = false;
  other.multiSelect = false;
  other.keepSelected = false;
  other.conditionMode = 3;
  other.usePercents = false;
  other.useAbs = false;
  other.stopMode = 1;
  other.stopValue = 4;
  d->Load(other);
  EXPECT_EQ(d->Item(), other);
  // Mode 3 lies outside 19..21, so the fields turn off although the item still has weightOverride
  // set.
  EXPECT_FALSE(d->CoefDepthField()->isEnabled());
  // Stop mode 1 passes here because multi-selection is off.
  EXPECT_TRUE(d->Accept());
  EXPECT_TRUE(errors.empty());
}

// An unknown code in statText selects combo entry 0, and Item() reports that entry's code while
// still returning the loaded statText.
TEST_F(FilterDialogTest, UnknownStatisticSelectsTheFirstEntry) {
  TFilterItem item;
  item.defined = true;
  item.statText = "XYZ:10";
  auto d = Open(PositionOf("NUMS"), 12);
  d->Load(item);
  EXPECT_EQ(d->FilterTypeList()->currentIndex(), 0);
  // Empty texts keep the first guesses.
  EXPECT_EQ(S(d->DrawCountsField()->text()), "12");
  const TFilterItem result = d->Item();
  EXPECT_EQ(result.statCode, registry.CodeOf(list[0].method));
  EXPECT_EQ(result.statText, "XYZ:10");
}

// An item whose defined flag is false changes nothing: method, draw count, sort column and stop
// mode keep what the dialog opened with despite the item's values.
TEST_F(FilterDialogTest, UndefinedItemLeavesTheFirstGuesses) {
  TFilterItem item;
  item.sortColumn = 7;
  item.stopMode = 4;
  item.drawCounts = "99";
  auto d = Open(PositionOf("NUMS"), 12);
  d->Load(item);
  EXPECT_EQ(d->FilterTypeList()->currentIndex(), PositionOf("NUMS"));
  EXPECT_EQ(S(d->DrawCountsField()->text()), "12");
  EXPECT_EQ(d->SortColumnList()->currentIndex(), 1);
  EXPECT_EQ(d->StopModeList()->currentIndex(), 0);
}

// Both fields drop letters, spaces and dots as they are typed and keep digits, dash, semicolon and
// comma; a backspace still passes and removes the last character.
TEST_F(FilterDialogTest, KeyFilterDropsLetters) {
  auto d = Open();
  for (QLineEdit* field : {d->DrawCountsField(), d->ValuesField()}) {
    // Cleared first because the draw-count field opens holding the window length.
    field->clear();
    Type(field, QStringLiteral("1a-b;2,x3 .Z"));
    EXPECT_EQ(S(field->text()), "1-;2,3");
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QApplication::sendEvent(field, &back);
    EXPECT_EQ(S(field->text()), "1-;2,") << "control keys pass";
  }
}

}  // namespace
}  // namespace px::test
