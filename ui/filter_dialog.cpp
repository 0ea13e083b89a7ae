/*
 * Edits one filter step, a TFilterItem: the statistic method, the draw counts, the sort column and
 * direction, whether selected rows are removed or kept, the selection mode with its values, the
 * "Вес" coefficients and the stop rule. The constructor fills the widgets with the defaults of a
 * blank TFilterItem and the coefficients from the registry's config. Load then lays a stored item
 * over them. Accept checks the number lists and the mode combinations, tells the first problem
 * through the showError callback and leaves the dialog open. Item reads the widgets back over the
 * loaded copy. UpdateWeightControls keeps the coefficient widgets in step with the selection mode
 * and the override box.
 */
#include "ui/filter_dialog.h"

#include "ui/decimal_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <charconv>
#include <climits>
#include <optional>

#include "core/arith.h"
#include "core/text.h"
#include "stats/stat_table.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


constexpr const char* kDrawCountsHint =
    "Количество тиражей для расчета статистики\r\n\r\nДопустимые форматы:\r\n1 - одно значение\r\n"
    "1, 2, 3 - список значений через запятую\r\n1-10;2 - нижняя и верхняя граница диапазона; шаг изменения";
constexpr const char* kValuesHint =
    "Учитываемые значения глубины\r\n\r\nДопустимые форматы:\r\n1 - одно значение\r\n"
    "1, 2, 3 - список значений через запятую\r\n1-10;2 - нижняя и верхняя граница диапазона; шаг изменения";
// These three messages are the only refusals Accept gives; each goes to Refuse together with the
// widget that caused it.
constexpr const char* kBadRange = "Введен некорректный диапазон значений!";
constexpr const char* kNoValueList = "Для данного вида статистики не доступен режим выделения по списку значений!";
constexpr const char* kMultiStop =
    "В режиме мультивыделения остановка сценария по количеству комбинаций или чисел не может быть выполнена!\r"
    "Выберите другой способ останова.";

// Coefficients are edited to three decimal places, within plus or minus 1e9.
constexpr int kCoefPlaces = 3;
constexpr double kCoefLimit = 1e9;

// Number lists only: the keys of a list or a range pass, and so do the
// editing keys and shortcuts; anything that would type other text is dropped.
class ListKeyFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true swallows the key, and false lets the line edit handle it. Ctrl and Meta
  // combinations always pass, so copy, paste and undo keep working. Every character of the key's
  // text must be a digit, a comma, a hyphen, a semicolon or a control character, which covers
  // Backspace and Delete. For example, "7" passes and "a" is dropped. Keys with empty text, such
  // as the arrows, pass because the loop has nothing to reject.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    for (QChar c : key->text()) {
      const char16_t u = c.unicode();
      const bool allowed = (u >= u'0' && u <= u'9') || u == u',' || u == u'-' || u == u';' || u < 0x20 || u == 0x7f;
      if (!allowed) return true;
    }
    return false;
  }
};

QComboBox* List(const char* name, const char* hint, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setToolTip(U(hint));
  return box;
}

QLineEdit* ListField(const char* name, const char* hint, QObject* keyFilter, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setToolTip(U(hint));
  edit->installEventFilter(keyFilter);
  return edit;
}

// A number list as the scenario run reads it; empty when it does not parse.
std::vector<int32_t> ListOf(const QLineEdit* edit) { return ParseIntList(Trim(edit->text().toStdString())); }

}  // namespace

// separator_ is read from the locale once and is given to every DecimalBox and to ExactValue, so
// the coefficients are shown and read back with the same decimal separator.
FilterDialog::FilterDialog(const TStatList& registry, const std::vector<MethodListItem>& methods, int selected,
                           int windowLength, std::function<void(const std::string&)> showError, QWidget* parent)
    : QDialog(parent), registry_(registry), showError_(std::move(showError)), separator_(LocaleDecimalSeparator()) {
  setWindowTitle(U("Фильтр"));
  // A single filter object, a child of the dialog, serves both number-list fields.
  auto* keyFilter = new ListKeyFilter(this);

  method_ = List("cbFilterType", "Тип фильтра", this);
  // Each entry carries its registry method index as item data, and SelectedMethod reads it back,
  // so the combo's order need not follow the registry.
  for (const MethodListItem& m : methods) method_->addItem(QString::fromStdString(m.text), m.method);
  // selected is a combo position, not a method index. A value out of range leaves the current
  // index where the combo put it when the entries were added.
  if (selected >= 0 && selected < method_->count()) method_->setCurrentIndex(selected);

  drawCounts_ = ListField("edDrawCounts", kDrawCountsHint, keyFilter, this);
  // The draw counts start as the one value windowLength, which is a list Accept takes unless it is
  // 0.
  drawCounts_->setText(QString::number(windowLength));

  sortColumn_ = List("cbSortColumn", "Упорядочить полученную статистику по столбцу", this);
  for (const char* title : StatColumnTitles()) sortColumn_->addItem(U(title));
  // This is the blank item's sort column, the same fallback Load uses for a column the combo does
  // not have.
  sortColumn_->setCurrentIndex(TFilterItem{}.sortColumn);

  direction_ = List("cbDirection", "Направление движения по списку статистики при обработке", this);
  direction_->addItems({U("Сверху вниз"), U("Снизу вверх")});

  action_ = List("cbFilterMode", "Режим отбора комбинаций", this);
  action_->addItems({U("Удалить выделенные"), U("Оставить выделенные")});

  multiSelect_ = new QCheckBox(U("Использовать режим одновременного выделения нескольких значений в списке"), this);
  multiSelect_->setObjectName(QStringLiteral("chMultiSelect"));

  condition_ = List("cbConditionMode", "Режим выделения значений для фильтра в списке статистики", this);
  for (const char* text : ConditionModeTexts()) condition_->addItem(U(text));
  // The dialog starts with no selection mode, and under that mode Accept does not check the values
  // field.
  condition_->setCurrentIndex(kConditionNone);

  values_ = ListField("edConditionValues", kValuesHint, keyFilter, this);

  weightGroup_ = new QGroupBox(U(" Коэффициенты для расчета значений \"Вес\" "), this);
  weightGroup_->setObjectName(QStringLiteral("gbWeight"));
  weightOverride_ = new QCheckBox(U("Использовать приведенные ниже коэффициенты для расчета значений \"Вес\""),
                                  weightGroup_);
  weightOverride_->setObjectName(QStringLiteral("chWeightOverride"));
  coefCount_ = new DecimalBox(kCoefPlaces, -kCoefLimit, kCoefLimit, separator_, weightGroup_);
  coefCount_->setObjectName(QStringLiteral("edCoefCount"));
  coefDeviation_ = new DecimalBox(kCoefPlaces, -kCoefLimit, kCoefLimit, separator_, weightGroup_);
  coefDeviation_->setObjectName(QStringLiteral("edCoefDeviation"));
  coefDepth_ = new DecimalBox(kCoefPlaces, -kCoefLimit, kCoefLimit, separator_, weightGroup_);
  coefDepth_->setObjectName(QStringLiteral("edCoefDepth"));
  usePercents_ = new QCheckBox(U("Использовать значения в %"), weightGroup_);
  usePercents_->setObjectName(QStringLiteral("chCoefPercents"));
  useAbs_ = new QCheckBox(U("Использовать абсолютные значения"), weightGroup_);
  useAbs_->setObjectName(QStringLiteral("chCoefAbs"));
  // Without an override the disabled coefficient boxes show the config's Count, Deviation and
  // Level, which are the values in effect. Load repeats this for items that have no override.
  const TConfigData& cdl = registry_.Config().data;
  ShowCoefficients(cdl.Count, cdl.Deviation, cdl.Level);
  usePercents_->setChecked(cdl.UsePercents);
  useAbs_->setChecked(cdl.UseAbsValues);

  stopMode_ = List("cbStopMode", "Режим останова обработки", this);
  for (const char* text : StopModeTexts()) stopMode_->addItem(U(text));
  stopMode_->setCurrentIndex(0);

  stopValue_ = new QSpinBox(this);
  stopValue_->setObjectName(QStringLiteral("edStopValue"));
  // The lower bound of 1 keeps the stop value above zero, whatever Load passes in.
  stopValue_->setRange(1, INT_MAX);
  stopValue_->setValue(TFilterItem{}.stopValue);
  stopValue_->setToolTip(U("Значение для режима остановки"));

  // Both changes run UpdateWeightControls again. The explicit calls at the end of the constructor
  // and of Load cover states that no signal reports, such as an index already at its target.
  connect(condition_, &QComboBox::currentIndexChanged, this, [this] { UpdateWeightControls(); });
  connect(weightOverride_, &QCheckBox::toggled, this, [this] { UpdateWeightControls(); });

  auto* weightForm = new QFormLayout(weightGroup_);
  weightForm->addRow(weightOverride_);
  weightForm->addRow(U("Количество:"), coefCount_);
  weightForm->addRow(U("Отклонение:"), coefDeviation_);
  weightForm->addRow(U("Глубина:"), coefDepth_);
  weightForm->addRow(usePercents_);
  weightForm->addRow(useAbs_);

  auto* form = new QFormLayout;
  form->setRowWrapPolicy(QFormLayout::WrapLongRows);
  form->addRow(U("Тип фильтра:"), method_);
  form->addRow(U("Количество тиражей:"), drawCounts_);
  form->addRow(U("Сортировать по столбцу:"), sortColumn_);
  form->addRow(U("Направление:"), direction_);
  form->addRow(U("Режим фильтра:"), action_);
  form->addRow(multiSelect_);
  form->addRow(U("Режим выделения значений в списке статистики:"), condition_);
  form->addRow(U("Значения:"), values_);
  form->addRow(weightGroup_);
  form->addRow(U("Остановка по:"), stopMode_);
  form->addRow(U("Значение:"), stopValue_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &FilterDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addWidget(buttons);
  resize(520, 560);

  UpdateWeightControls();
}

// The long double values are narrowed to double for display. Item reads them back through
// ExactValue, not through the narrowed value.
void FilterDialog::ShowCoefficients(long double count, long double deviation, long double depth) {
  coefCount_->setValue(static_cast<double>(count));
  coefDeviation_->setValue(static_cast<double>(deviation));
  coefDepth_->setValue(static_cast<double>(depth));
}

// loaded_ is kept even for an undefined item, because Item builds on it. An undefined item leaves
// every widget at the constructor's defaults.
void FilterDialog::Load(const TFilterItem& item) {
  loaded_ = item;
  if (!item.defined) return;

  // The stored item is matched to a registry method by StatMethodOf, and the method to a combo
  // position by its item data. A method that is unknown or not offered selects the first entry. An
  // empty combo is left alone.
  const int method = StatMethodOf(item, registry_);
  const int position = method < 0 ? -1 : method_->findData(method);
  if (method_->count() > 0) method_->setCurrentIndex(position >= 0 ? position : 0);
  // Empty stored strings keep the current text, for example the windowLength default, rather than
  // blanking the field.
  if (!item.drawCounts.empty()) drawCounts_->setText(QString::fromStdString(item.drawCounts));
  const bool columnKnown = item.sortColumn >= 0 && item.sortColumn < sortColumn_->count();
  sortColumn_->setCurrentIndex(columnKnown ? item.sortColumn : TFilterItem{}.sortColumn);
  direction_->setCurrentIndex(item.bottomUp ? 1 : 0);
  action_->setCurrentIndex(item.keepSelected ? 1 : 0);
  multiSelect_->setChecked(item.multiSelect);
  // Only an upper bound is checked. Modes at or past kConditionModes fall back to no selection
  // mode.
  condition_->setCurrentIndex(item.conditionMode < kConditionModes ? item.conditionMode : kConditionNone);
  if (!item.conditionValues.empty()) values_->setText(QString::fromStdString(item.conditionValues));

  // Without an override the boxes show the config values again, replacing whatever an earlier Load
  // left in them, and Item then writes those config values into the item.
  weightOverride_->setChecked(item.weightOverride);
  if (item.weightOverride) {
    ShowCoefficients(item.coefCount, item.coefDeviation, item.coefDepth);
    usePercents_->setChecked(item.usePercents);
    useAbs_->setChecked(item.useAbs);
  } else {
    const TConfigData& cdl = registry_.Config().data;
    ShowCoefficients(cdl.Count, cdl.Deviation, cdl.Level);
    usePercents_->setChecked(cdl.UsePercents);
    useAbs_->setChecked(cdl.UseAbsValues);
  }

  // Stop modes are bounded in the same way. The spin box clamps a stop value below 1 up to 1.
  stopMode_->setCurrentIndex(item.stopMode < kStopModes ? item.stopMode : 0);
  stopValue_->setValue(item.stopValue);
  UpdateWeightControls();
}

// A weight mode is any selection mode from kConditionWeightFirst to kConditionWeightLast. The
// override box is enabled only in such a mode, and the coefficients only when it is also ticked. A
// disabled box keeps its tick, so Item still records it.
void FilterDialog::UpdateWeightControls() {
  const int mode = condition_->currentIndex();
  const bool weightMode = mode >= kConditionWeightFirst && mode <= kConditionWeightLast;
  weightOverride_->setEnabled(weightMode);
  const bool own = weightMode && weightOverride_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{coefCount_, coefDeviation_, coefDepth_, usePercents_, useAbs_})
    w->setEnabled(own);
}

// Gives -1 when the combo is empty and has no current data.
int FilterDialog::SelectedMethod() const {
  const QVariant data = method_->currentData();
  return data.isValid() ? data.toInt() : -1;
}

// The callback is optional. The focus moves to the culprit in either case, and the dialog stays
// open.
void FilterDialog::Refuse(const char* message, QWidget* culprit) {
  if (showError_) showError_(message);
  culprit->setFocus();
}

// The checks run in order and stop at the first failure. The draw counts must parse to a non-empty
// list other than the single value 0, so "0" is refused and "0, 5" passes. Any selection mode
// except None needs a values list that parses. The value-list mode also needs a method whose class
// has numeric values. Multi-select cannot be combined with stopping by combinations or by numbers.
bool FilterDialog::Accept() {
  const std::vector<int32_t> counts = ListOf(drawCounts_);
  if (counts.empty() || (counts.size() == 1 && counts[0] == 0)) {
    Refuse(kBadRange, drawCounts_);
    return false;
  }
  const int mode = condition_->currentIndex();
  if (mode != kConditionNone) {
    if (mode == kConditionValueList) {
      const int method = SelectedMethod();
      // The method < 0 test comes first, so Method is never called with -1.
      if (method < 0 || !registry_.Method(method).cls->numericValues) {
        Refuse(kNoValueList, condition_);
        return false;
      }
    }
    if (ListOf(values_).empty()) {
      Refuse(kBadRange, values_);
      return false;
    }
  }
  const int stop = stopMode_->currentIndex();
  if (multiSelect_->isChecked() && (stop == kStopByCombinations || stop == kStopByNumbers)) {
    Refuse(kMultiStop, stopMode_);
    return false;
  }
  // QDialog::accept is called directly, once every check has passed.
  QDialog::accept();
  return true;
}

// Starting from loaded_ keeps the fields this dialog does not edit. statCode is overwritten only
// when a method is selected; otherwise the loaded code stays. The coefficients and their two boxes
// are recorded even when the override is off.
TFilterItem FilterDialog::Item() const {
  TFilterItem item = loaded_;
  item.defined = true;
  const int method = SelectedMethod();
  if (method >= 0) item.statCode = registry_.CodeOf(method);
  // The texts are stored trimmed, in the form ListOf parsed them for Accept.
  item.drawCounts = Trim(drawCounts_->text().toStdString());
  item.sortColumn = sortColumn_->currentIndex();
  item.bottomUp = direction_->currentIndex() == 1;
  item.keepSelected = action_->currentIndex() == 1;
  item.multiSelect = multiSelect_->isChecked();
  item.conditionMode = static_cast<uint8_t>(condition_->currentIndex());
  item.conditionValues = Trim(values_->text().toStdString());
  item.weightOverride = weightOverride_->isChecked();
  item.coefCount = ExactValue(coefCount_, separator_);
  item.coefDeviation = ExactValue(coefDeviation_, separator_);
  item.coefDepth = ExactValue(coefDepth_, separator_);
  item.usePercents = usePercents_->isChecked();
  item.useAbs = useAbs_->isChecked();
  item.stopMode = static_cast<uint8_t>(stopMode_->currentIndex());
  item.stopValue = stopValue_->value();
  return item;
}

}  // namespace px::ui
