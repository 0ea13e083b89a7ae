/*
 * Builds the dialog that edits one scenario line: a comment field, an options group (start list
 * source, draws to exclude, stake mode, two flags) and one text field with a button for each
 * scenario filter. The constructor fills the controls from the parsed line unless the text is a
 * separator line or no registry is given. Options, LineText and Text read the controls back into
 * the stored form. A filter field can be typed into, and ShowWords refreshes its tooltip on every
 * change, or edited through the filter dialog, which its button or a double-click opens via
 * EditFilter. accept keeps the dialog open while any field's text has a problem.
 */
#include "ui/line_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "core/text.h"
#include "scenario/line_words.h"
#include "ui/desktop.h"
#include "ui/filter_dialog.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {

// Converts a Qt string to a std::string, which toStdString encodes as UTF-8.
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

LineDialog::LineDialog(const QString& title, const std::string& lineText, int excludeDraws, FilterEditing editing,
                       QWidget* parent)
    : QDialog(parent), editing_(std::move(editing)) {
  setWindowTitle(title.isEmpty() ? U("Элемент сценария") : title);

  comment_ = new QLineEdit(this);
  comment_->setObjectName(QStringLiteral("edComment"));
  comment_->setToolTip(U("Комментарии (можно оставить пустым)"));

  auto* optionsGroup = new QGroupBox(U(" Опции "), this);
  source_ = new QComboBox(optionsGroup);
  source_->setObjectName(QStringLiteral("cbListSource"));
  for (const char* text : ListSourceTexts()) source_->addItem(U(text));
  exclude_ = new QSpinBox(optionsGroup);
  exclude_->setObjectName(QStringLiteral("edExcludeDraws"));
  // Negative counts are ruled out by the lower bound; the upper bound is only the int range.
  exclude_->setRange(0, INT_MAX);
  exclude_->setToolTip(U("Исключить указанное количество тиражей из списка комбинаций перед применением фильтров"));
  stake_ = new QComboBox(optionsGroup);
  stake_->setObjectName(QStringLiteral("cbStakeMode"));
  for (const char* text : StakeModeTexts()) stake_->addItem(U(text));
  clearStakes_ = new QCheckBox(U("Удалить все ставки перед выполнением (накопление только рейтинга)"), optionsGroup);
  clearStakes_->setObjectName(QStringLiteral("chClearStakes"));
  newOnly_ = new QCheckBox(U("Только новые ставки (пропускать те ставки, которые уже есть в списке)"), optionsGroup);
  newOnly_->setObjectName(QStringLiteral("chNewOnly"));

  auto* optionsForm = new QFormLayout(optionsGroup);
  optionsForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
  optionsForm->addRow(U("Начальный список комбинаций:"), source_);
  optionsForm->addRow(U("Кол-во тиражей:"), exclude_);
  optionsForm->addRow(U("В случае неоднозначного результата после применения фильтров:"), stake_);
  optionsForm->addRow(clearStakes_);
  optionsForm->addRow(newOnly_);

  auto* filtersGroup = new QGroupBox(U(" Фильтры "), this);
  auto* filtersForm = new QFormLayout(filtersGroup);
  for (int i = 0; i < kScenarioFilters; ++i) {
    auto* field = new QLineEdit(filtersGroup);
    field->setObjectName(QStringLiteral("edFilter%1").arg(i + 1));
    field->installEventFilter(this);
    auto* button = new QToolButton(filtersGroup);
    button->setText(QStringLiteral("..."));
    button->setToolTip(U("Редактировать фильтр"));
    connect(button, &QToolButton::clicked, this, [this, i] { EditFilter(i); });
    connect(field, &QLineEdit::textChanged, this, [this, i] { ShowWords(i); });
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    filtersForm->addRow(U("Фильтр %1:").arg(i + 1), row);
    filters_[size_t(i)] = field;
    buttons_[size_t(i)] = button;
  }

  auto* form = new QFormLayout;
  form->addRow(U("Комментарии:"), comment_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &LineDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(optionsGroup);
  layout->addWidget(filtersGroup);
  layout->addStretch(1);
  layout->addWidget(buttons);
  resize(640, 560);

  // Set before the early return so that a new or separator line shows the caller's count; a parsed
  // line overwrites it below. A negative argument shows as 0, e.g. -3 becomes 0.
  exclude_->setValue(std::max(excludeDraws, 0));
  // Separator lines, or a missing registry, leave the defaults: first combo items, unchecked boxes
  // and empty filter fields.
  if (IsSeparatorLine(lineText) || !editing_.registry) return;
  const ScenarioLine line = ParseLine(lineText, *editing_.registry);
  comment_->setText(Q(line.comment));
  const auto& o = line.options;
  // A stored index outside the combo's items falls back to the first item, e.g. listSource equal
  // to kListSources selects item 0; the stake mode is treated the same way.
  source_->setCurrentIndex(o.listSource < kListSources ? o.listSource : 0);
  exclude_->setValue(std::max(o.excludeDraws, 0));
  stake_->setCurrentIndex(o.stakeMode < kStakeModes ? o.stakeMode : 0);
  clearStakes_->setChecked(o.clearStakes);
  newOnly_->setChecked(o.newOnly);
  // setText fires textChanged, so each field's tooltip is also refreshed here through ShowWords.
  for (int i = 0; i < kScenarioFilters; ++i) filters_[size_t(i)]->setText(Q(FormatFilter(line.filters[size_t(i)])));
}

bool LineDialog::EditFilter(int i) {
  // An index out of range, or a missing registry or desktop, returns false and leaves the field
  // untouched.
  if (i < 0 || i >= kScenarioFilters || !editing_.registry || !editing_.desktop) return false;
  QLineEdit* field = filters_[size_t(i)];
  FilterDialog dialog(*editing_.registry, editing_.methods, editing_.selected, editing_.windowLength,
                      editing_.showError, this);
  // The dialog starts from the field's current text parsed against the registry, so hand-typed
  // text carries into it.
  dialog.Load(ParseFilter(S(field->text()), *editing_.registry));
  // Cancel leaves the field's text as it was.
  if (!editing_.desktop->RunDialog(dialog)) return false;
  // The field takes the dialog's item in formatted form, which refreshes its tooltip; true is
  // returned after OK even when the text comes out the same.
  field->setText(Q(FormatFilter(dialog.Item())));
  return true;
}

ScenarioOptions LineDialog::Options() const {
  ScenarioOptions o;
  // currentIndex is -1 when nothing is selected, so it is clamped to 0 before narrowing to
  // uint8_t.
  o.listSource = static_cast<uint8_t>(std::max(source_->currentIndex(), 0));
  o.excludeDraws = exclude_->value();
  o.stakeMode = static_cast<uint8_t>(std::max(stake_->currentIndex(), 0));
  o.clearStakes = clearStakes_->isChecked();
  o.newOnly = newOnly_->isChecked();
  return o;
}

ScenarioLineText LineDialog::LineText() const {
  ScenarioLineText line;
  // Options are re-formatted from the controls, while filters are stored as typed, without parsing
  // or reformatting.
  line.options = FormatOptions(Options());
  for (int i = 0; i < kScenarioFilters; ++i) line.filters[size_t(i)] = S(filters_[size_t(i)]->text());
  line.comment = S(comment_->text());
  return line;
}

std::string LineDialog::Text() const { return FormatLineText(LineText()); }

std::optional<std::string> LineDialog::Problem(int i) const {
  // Without a registry no text can be checked, so every field counts as free of problems.
  if (!editing_.registry) return std::nullopt;
  auto problem = FilterTextProblem(S(filters_[size_t(i)]->text()), *editing_.registry);
  // The field is named 1-based: index 2 yields "Фильтр 3: " followed by the problem text.
  if (problem) return Fmt("Фильтр %d: %s", i + 1, problem->c_str());
  return std::nullopt;
}

void LineDialog::ShowWords(int i) {
  if (!editing_.registry) return;
  QLineEdit* field = filters_[size_t(i)];
  // A problem replaces the description, so hovering shows the error instead.
  if (auto problem = Problem(i)) {
    field->setToolTip(Q(*problem));
    return;
  }
  // FilterInWords receives the 1-based field number; an empty description clears the tooltip.
  const std::string words = FilterInWords(ParseFilter(S(field->text()), *editing_.registry), i + 1, *editing_.registry);
  field->setToolTip(words.empty() ? QString() : Q(words));
}

void LineDialog::accept() {
  // Fields are checked in order; only the first one with a problem is reported, focused and
  // selected, and the dialog stays open.
  for (int i = 0; i < kScenarioFilters; ++i) {
    if (auto problem = Problem(i)) {
      if (editing_.showError) editing_.showError(*problem);
      filters_[size_t(i)]->setFocus();
      filters_[size_t(i)]->selectAll();
      return;
    }
  }
  QDialog::accept();
}

bool LineDialog::eventFilter(QObject* watched, QEvent* event) {
  // Only double-clicks on a filter field are consumed; all other events and objects go to the base
  // filter. The click is consumed even when EditFilter returns false without opening anything.
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (int i = 0; i < kScenarioFilters; ++i)
      if (watched == filters_[size_t(i)]) {
        EditFilter(i);
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace px::ui
