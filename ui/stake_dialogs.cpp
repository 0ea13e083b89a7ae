/*
 * Builds the three modal dialogs of the stakes page: a single-stake editor, a multi-stake editor
 * that applies one draw, count and comment to many combinations, and a picker for deleting stakes
 * by match count. The anonymous helpers give the first two dialogs the same draw and count spin
 * boxes, comment field and OK/Cancel wiring. OK runs the dialog's own Accept, which closes the
 * dialog only when validation passes. TFormStake re-checks the typed numbers on every edit to
 * update the sum and the odds button, and that button works only after SetOdds has supplied a
 * prize table and a desktop. Refusals go to the caller's ShowErrorFn.
 */
#include "ui/stake_dialogs.h"

#include "core/archive.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "core/errors.h"
#include "stakes/odds.h"
#include "ui/desktop.h"
#include "ui/odds_dialog.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


// Both the edit's length limit and the truncation of the starting text use this, so a longer
// stored comment is shown, and saved back by Accept, as its first 64 characters.
constexpr int kCommentChars = 64;

QSpinBox* DrawSpin(QWidget* parent, int32_t value) {
  auto* box = new QSpinBox(parent);
  box->setRange(1, kMaxDrawNumber);
  // A draw number of 0 or below starts at 1; QSpinBox itself clamps values above kMaxDrawNumber.
  box->setValue(std::max<int32_t>(value, 1));
  return box;
}

QSpinBox* CountSpin(QWidget* parent, int value) {
  auto* box = new QSpinBox(parent);
  box->setRange(1, 65535);
  // For example, a count of 0 starts at 1 and 70000 starts at 65535.
  box->setValue(std::clamp(value, 1, 65535));
  return box;
}

QLineEdit* CommentEdit(QWidget* parent, const std::string& text) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(kCommentChars);
  edit->setText(QString::fromStdString(text).left(kCommentChars));
  // Room for the longest comment, such as the system game's, read from its start.
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * kCommentChars);
  edit->setCursorPosition(0);
  return edit;
}

void Report(const ShowErrorFn& showError, const std::string& text) {
  // A null callback drops the message silently; the caller still moves the focus and refuses.
  if (showError) showError(text);
}

QDialogButtonBox* Buttons(QDialog* dialog, std::function<void()> ok) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  // OK goes to the validating callback instead of QDialog::accept, so the dialog closes only when
  // that callback calls accept() itself.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, std::move(ok));
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

// ---- TFormStake

TFormStake::TFormStake(const StakeRecord& record, int drawCount, ShowErrorFn showError, QWidget* parent)
    : QDialog(parent), result_(record), showError_(std::move(showError)) {
  setWindowTitle(U("Добавление ставки"));
  draw_ = DrawSpin(this, record.drawNumber);
  draw_->setToolTip(U("Номер первого тиража"));
  count_ = CountSpin(this, drawCount);
  count_->setToolTip(U("Количество тиражей, на которые нужно сделать ставку (начиная с указанного)"));
  // The numbers are prefilled joined by ";", a separator that both the parser and SumOf accept.
  numbers_ = new QLineEdit(QString::fromStdString(NumberSetText(record.numbers, ";")), this);
  numbers_->setToolTip(U("Введите числа, разделенные точкой с запятой или запятой"));
  sum_ = new QLineEdit(this);
  // Read-only because FollowNumbers recomputes it from the numbers field on every edit.
  sum_->setReadOnly(true);
  comment_ = CommentEdit(this, record.comment);

  auto* form = new QFormLayout;
  form->addRow(U("Номер тиража:"), draw_);
  form->addRow(U("Кол-во тиражей:"), count_);
  form->addRow(U("Ставка:"), numbers_);
  form->addRow(U("Сумма:"), sum_);
  form->addRow(U("Комментарий к ставке:"), comment_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  QDialogButtonBox* buttons = Buttons(this, [this] { Accept(); });
  odds_ = buttons->addButton(U("Шансы..."), QDialogButtonBox::ActionRole);
  odds_->setObjectName("btnOdds");
  // Without auto-default, focusing this button does not make it the button that Enter presses, so
  // Enter still goes to OK.
  odds_->setAutoDefault(false);
  odds_->setToolTip(U("Шансы и ожидаемый выигрыш ставки из введенных чисел (от 5 до 12 разных чисел от 1 до 36)"));
  connect(odds_, &QPushButton::clicked, this, [this] { ShowOdds(); });
  layout->addWidget(buttons);

  connect(numbers_, &QLineEdit::textChanged, this, [this] { FollowNumbers(); });
  // The first call fills the sum and leaves the odds button disabled, because desktop_ is still
  // null until SetOdds.
  FollowNumbers();
}

void TFormStake::FollowNumbers() {
  // The sum is computed leniently, even when the text is not a valid stake.
  sum_->setText(QString::number(SumOf(numbers_->text())));
  bool stake = false;
  try {
    // Parsing here is only a validity test; the result is discarded, and any Error means the text
    // is not a stake.
    ParseStakeNumbers(numbers_->text().toStdString());
    stake = true;
  } catch (const Error&) {
  }
  // The button needs both a parsable stake and a desktop. SetOdds sets oddsConfig_ together with
  // desktop_, so checking one of them is enough here.
  odds_->setEnabled(stake && desktop_);
}

void TFormStake::SetOdds(const TConfigData& config, Desktop& desktop) {
  oddsConfig_ = config;
  desktop_ = &desktop;
  // Re-evaluates at once so that the button becomes usable without waiting for an edit.
  FollowNumbers();
}

bool TFormStake::ShowOdds() {
  // Guards direct calls made before SetOdds.
  if (!oddsConfig_ || !desktop_) return false;
  StakeOdds odds;
  try {
    // Only how many numbers were parsed affects the odds, not which numbers they are.
    odds = ExtendedStakeOdds(*oddsConfig_, ParseStakeNumbers(numbers_->text().toStdString()).count);
  } catch (const Error& e) {
    Report(showError_, e.what());
    numbers_->setFocus();
    return false;
  }
  OddsDialog dialog(odds, StakeOddsSubject(odds.numbers), this);
  desktop_->RunDialog(dialog);
  return true;
}

int TFormStake::SumOf(const QString& text) {
  int sum = 0;
  // Splits on either separator. For example, "1; 2,x;;3" gives the words "1", " 2", "x", "" and
  // "3", and the sum is 6, because empty and non-numeric words add nothing.
  for (const QString& word : text.split(QRegularExpression("[,;]"))) {
    bool ok = false;
    const int n = word.trimmed().toInt(&ok);
    if (ok) sum += n;
  }
  return sum;
}

int TFormStake::DrawCount() const { return count_->value(); }

bool TFormStake::Accept() {
  NumberSet numbers;
  try {
    // The numbers are validated before the comment, so a numbers error is the one reported when
    // both fields are bad.
    numbers = ParseStakeNumbers(numbers_->text().toStdString());
  } catch (const Error& e) {
    Report(showError_, e.what());
    numbers_->setFocus();
    return false;
  }
  if (comment_->text().trimmed().isEmpty()) {
    Report(showError_, "Необходимо ввести комментарий!");
    comment_->setFocus();
    return false;
  }
  // result_ changes only after both checks pass; its other fields keep the values of the record
  // given to the constructor.
  result_.drawNumber = draw_->value();
  result_.numbers = numbers;
  result_.comment = comment_->text().toStdString();
  accept();
  return true;
}

// ---- MultiStakeDialog

MultiStakeDialog::MultiStakeDialog(int32_t drawNumber, int drawCount, const std::string& comment,
                                   ShowErrorFn showError, QWidget* parent)
    : QDialog(parent), showError_(std::move(showError)) {
  setWindowTitle(U("Добавление мультиставки"));
  draw_ = DrawSpin(this, drawNumber);
  count_ = CountSpin(this, drawCount);
  comment_ = CommentEdit(this, comment);
  auto* form = new QFormLayout;
  form->addRow(U("Номер тиража:"), draw_);
  form->addRow(U("Кол-во тиражей:"), count_);
  form->addRow(U("Комментарий к ставке:"), comment_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  // Here Accept checks only the comment; callers read the draw, count and comment through the
  // getters after the dialog is accepted.
  layout->addWidget(Buttons(this, [this] { Accept(); }));
}

bool MultiStakeDialog::Accept() {
  if (comment_->text().trimmed().isEmpty()) {
    Report(showError_, "Необходимо ввести комментарий!");
    comment_->setFocus();
    return false;
  }
  accept();
  return true;
}

int32_t MultiStakeDialog::DrawNumber() const { return draw_->value(); }
int MultiStakeDialog::DrawCount() const { return count_->value(); }
std::string MultiStakeDialog::Comment() const { return comment_->text().toStdString(); }

// ---- DeleteConditionDialog

DeleteConditionDialog::DeleteConditionDialog(uint16_t packed, QWidget* parent) : QDialog(parent) {
  setWindowTitle(U("Удаление по условию"));
  mode_ = new QComboBox(this);
  // In the order of MatchComparison's numbers.
  for (const char* item : {"Равно [ = ]", "Более [ > ]", "Не менее [ >= ]", "Менее [ < ]", "Не более [ <= ]"})
    mode_->addItem(U(item));
  // The low byte holds the mode. For example, packed 0x0302 gives mode 2 and value 3, and a mode
  // that MatchComparisonOf does not recognise falls back to the first entry.
  const int mode = packed & 0xFF;
  mode_->setCurrentIndex(MatchComparisonOf(mode) ? mode : 0);
  value_ = new QSpinBox(this);
  value_->setRange(0, 5);
  // The high byte is capped at the spin box's top, so 0x0900 gives 9, which becomes 5.
  value_->setValue(std::min(packed >> 8, 5));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setToolTip(U("Удалить ставки"));
  // OK closes the dialog directly with no validation, because both controls limit their own
  // ranges.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(U("Выберите условие:"), this));
  layout->addWidget(mode_);
  layout->addWidget(new QLabel(U("Количество совпадений"), this));
  layout->addWidget(value_);
  layout->addWidget(buttons);
}

int DeleteConditionDialog::Mode() const { return mode_->currentIndex(); }
int DeleteConditionDialog::Value() const { return value_->value(); }
// Pack masks each part to a byte; with list places 0..4 and values 0..5, unpacking and packing
// again gives back the same value.
uint16_t DeleteConditionDialog::Packed() const { return Pack(Mode(), Value()); }

}  // namespace px::ui
