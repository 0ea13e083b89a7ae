/*
 * Two small modal dialogs. DrawDialog edits a copy of a DrawRecord through a draw-number spin box,
 * a numbers field and, when withDates is set, a date and time row. Its Accept parses the numbers
 * first and writes the record only when they are accepted. GenerateDialog offers five generation
 * modes and a parameters field whose file can be chosen through the Desktop. Its Accept checks the
 * pair with UserNumbersProblem, and the caller reads the choice back through Mode, Parameters and
 * SaveDefaults.
 */
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/dates.h"
#include "core/errors.h"
#include "ui/desktop.h"
#include "ui/qt_text.h"

namespace px::ui {

DrawDialog::DrawDialog(const DrawRecord& draw, bool withDates, std::function<void(const std::string&)> showError,
                       QWidget* parent)
    : QDialog(parent), result_(draw), withDates_(withDates), showError_(std::move(showError)) {
  setWindowTitle(QString::fromUtf8("Введите данные следующего тиража"));
  auto* form = new QFormLayout;
  number_ = new QSpinBox(this);
  number_->setRange(1, kMaxDrawNumber);
  // The spin box starts at 1, so a template whose number is 0 or negative opens showing 1.
  number_->setValue(std::max(draw.number, 1));
  form->addRow(QString::fromUtf8("Номер тиража:"), number_);
  numbers_ = new QLineEdit(this);
  // A default-constructed Combination counts as no numbers yet, so the field stays empty instead
  // of showing its text.
  if (draw.numbers != Combination{}) numbers_->setText(Q(CombinationText(draw.numbers)));
  form->addRow(new QLabel(QString::fromUtf8("Выпавшие числа, разделенные точкой с запятой или запятой:"), this));
  form->addRow(numbers_);
  if (withDates) {
    std::optional<Date> stored;
    // A date string that ParseDate rejects throws Error. The date then falls back to today and the
    // time to now, as for a record with no date.
    try {
      stored = ParseDate(draw.DateString());
    } catch (const Error&) {
      stored.reset();
    }
    const QDateTime now = QDateTime::currentDateTime();
    date_ = new QDateEdit(this);
    date_->setCalendarPopup(true);
    date_->setDisplayFormat("dd.MM.yyyy");
    date_->setToolTip(QString::fromUtf8("Дата проведения тиража"));
    // Year, month and day come from the stored Date, with month and day converted through unsigned
    // into QDate's int arguments.
    date_->setDate(stored ? QDate(int(stored->year()), int(unsigned(stored->month())), int(unsigned(stored->day())))
                          : now.date());
    time_ = new QTimeEdit(this);
    time_->setToolTip(QString::fromUtf8("Время проведения тиража"));
    // With a stored date the time shows midnight. Without one it shows the current time of day.
    time_->setTime(stored ? QTime(0, 0) : now.time());
    auto* row = new QHBoxLayout;
    row->addWidget(date_);
    row->addWidget(time_);
    form->addRow(QString::fromUtf8("Дата и время тиража:"), row);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // The lambda drops Accept's bool. The dialog closes only when Accept reaches accept(), so
  // refused input keeps it open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Without the date row the dialog keeps its width and is made 200 pixels high.
  if (!withDates) resize(width(), 200);
}

bool DrawDialog::Accept() {
  // Parsing comes before any write, so refused numbers leave result_ exactly as the constructor
  // copied it.
  Combination numbers;
  try {
    numbers = ParseDrawNumbers(numbers_->text().toStdString());
  } catch (const Error& e) {
    // The error callback may be empty. The field still takes focus so the user can correct it.
    if (showError_) showError_(e.what());
    numbers_->setFocus();
    return false;
  }
  result_.number = number_->value();
  result_.numbers = numbers;
  // date_ exists only when withDates_ was set, so this branch is the only place it is read. Only
  // the date part goes into the record.
  if (withDates_) {
    const QDate d = date_->date();
    result_.SetDate(DateText(Date{std::chrono::year{d.year()}, std::chrono::month{unsigned(d.month())},
                                  std::chrono::day{unsigned(d.day())}}));
  }
  accept();
  return true;
}

GenerateDialog::GenerateDialog(int mode, const std::string& parameters, Desktop& desktop, QWidget* parent)
    : QDialog(parent), desktop_(desktop) {
  setWindowTitle(QString::fromUtf8("Создание нового списка комбинаций"));
  mode_ = new QComboBox(this);
  mode_->setToolTip(QString::fromUtf8("Режим генерации списка комбинаций"));
  for (const char* caption : {"Полный список (все возможные для данного лото варианты)",
                              "Мои числа - должно присутствовать любое из указанных",
                              "Мои числа - комбинации только из списка указанных",
                              "Мои числа - исключить комбинации с любым из указанных",
                              "Загрузить список из заранее подготовленного CSV-файла"})
    mode_->addItem(QString::fromUtf8(caption));
  // An index outside 0..4 falls back to 0, the full list. For example, -1 or 5 both open on mode
  // 0.
  mode_->setCurrentIndex(mode >= 0 && mode <= 4 ? mode : 0);
  parameters_ = new QLineEdit(Q(parameters), this);
  // Parameters() also cuts the text to 255, so text set from code cannot get past the limit
  // either.
  parameters_->setMaxLength(255);
  parameters_->setToolTip(QString::fromUtf8(
      "Список \"моих чисел\" через точку с запятой или имя файла для режима \"Загрузка из файла\""));
  browse_ = new QPushButton("...", this);
  browse_->setToolTip(QString::fromUtf8("Выбор файла"));
  save_ = new QCheckBox(QString::fromUtf8("Сохранить эти параметры для генерации комбинаций \"по умолчанию\""), this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString::fromUtf8("Режим генерации списка комбинаций:"), this));
  layout->addWidget(mode_);
  layout->addWidget(new QLabel(QString::fromUtf8("Мои числа или имя файла для загрузки:"), this));
  auto* row = new QHBoxLayout;
  row->addWidget(parameters_);
  row->addWidget(browse_);
  layout->addLayout(row);
  layout->addWidget(save_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setToolTip(QString::fromUtf8("Создать список возможных комбинаций"));
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(mode_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
  // The "..." button offers the current text as the starting point. A cancelled choice returns no
  // file and leaves the text unchanged.
  connect(browse_, &QPushButton::clicked, this, [this, &desktop] {
    if (auto file = desktop.ChooseFile(this, false, kCombFiles, parameters_->text()))
      parameters_->setText(Q(*file));
  });
  // The mode was set before the signal was connected, so the enabled state is set once here to
  // match it.
  UpdateEnabled();
  resize(520, sizeHint().height());
}

void GenerateDialog::UpdateEnabled() {
  // Mode 0 takes no parameters. Only mode 4 takes a file, so only mode 4 gets the browse button.
  parameters_->setEnabled(mode_->currentIndex() != 0);
  browse_->setEnabled(mode_->currentIndex() == 4);
}

bool GenerateDialog::Accept() {
  // A present message means the mode and parameters would be refused. The box shows it and the
  // dialog stays open.
  if (const auto problem = UserNumbersProblem(Mode(), Parameters())) {
    desktop_.Box(this, "error", "Ошибка", *problem);
    parameters_->setFocus();
    return false;
  }
  accept();
  return true;
}

int GenerateDialog::Mode() const { return mode_->currentIndex(); }
// left(255) counts UTF-16 units before the UTF-8 conversion, so Cyrillic text can come out longer
// than 255 bytes.
std::string GenerateDialog::Parameters() const { return parameters_->text().left(255).toStdString(); }
bool GenerateDialog::SaveDefaults() const { return save_->isChecked(); }

}  // namespace px::ui
