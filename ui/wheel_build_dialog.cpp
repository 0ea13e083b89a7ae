/*
 * Runs a wheel search from a dialog. Spin boxes set the count of numbers, the guarantee of t
 * matches among m drawn, the time limit and the seed, and a box asks to search past a shipped
 * scheme. Build checks that t is not above m, then calls BuildWheel on the calling thread. Its
 * progress callback updates the bar and text, pumps events so Stop and Close can be clicked, and
 * returns false once stop_ is set. running_ drives which controls are enabled through
 * FollowRunning, and a close asked for mid-search is carried out after BuildWheel returns.
 */
#include "ui/wheel_build_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/text.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {

QSpinBox* Spin(QWidget* parent, int from, int to, int value, const char* tip) {
  auto* box = new QSpinBox(parent);
  box->setRange(from, to);
  box->setValue(value);
  box->setToolTip(U(tip));
  return box;
}
}  // namespace

WheelBuildDialog::WheelBuildDialog(std::function<void(const std::string&)> showError, QWidget* parent)
    : QDialog(parent), showError_(std::move(showError)) {
  setWindowTitle(U("Построить систему"));
  numbers_ = Spin(this, kSystemMinNumbers, kSystemMaxNumbers, 10, "Сколько чисел играет система");
  t_ = Spin(this, 1, 5, 3, "Сколько совпадений гарантирует хотя бы одна комбинация");
  m_ = Spin(this, 1, 5, 5, "Сколько выпавших чисел должно оказаться среди выбранных");
  seconds_ = Spin(this, 1, 86400, 30, "Поиск останавливается по истечении этого времени");
  seconds_->setSuffix(U(" с"));
  // The seed starts at 1 and is widened to uint64_t for the search.
  seed_ = Spin(this, 1, 999999999, 1, "То же начальное число - тот же путь поиска");
  improve_ = new QCheckBox(U("Искать дальше поставляемой схемы"), this);
  improve_->setToolTip(U("Для частых гарантий программа знает готовые схемы и выдаёт их сразу"));
  progress_ = new QProgressBar(this);
  // The bar counts in thousandths of the time limit.
  progress_->setRange(0, 1000);
  progress_->setValue(0);
  state_ = new QLabel(this);
  state_->setWordWrap(true);
  setMinimumWidth(460);

  auto* form = new QFormLayout;
  form->addRow(U("Количество чисел:"), numbers_);
  form->addRow(U("Гарантия - совпадений:"), t_);
  form->addRow(U("если выпавших среди выбранных:"), m_);
  form->addRow(U("Предел времени:"), seconds_);
  form->addRow(U("Начальное число:"), seed_);
  auto* buttons = new QDialogButtonBox(this);
  build_ = buttons->addButton(U("Построить"), QDialogButtonBox::ActionRole);
  stopButton_ = buttons->addButton(U("Остановить"), QDialogButtonBox::ActionRole);
  close_ = buttons->addButton(U("Закрыть"), QDialogButtonBox::RejectRole);
  build_->setDefault(true);
  connect(build_, &QPushButton::clicked, this, [this] { Build(); });
  connect(stopButton_, &QPushButton::clicked, this, [this] { Stop(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(improve_);
  layout->addWidget(progress_);
  layout->addWidget(state_);
  layout->addWidget(buttons);
  // Starts idle: every field and Build enabled, Stop disabled.
  FollowRunning();
}

int WheelBuildDialog::Numbers() const { return numbers_->value(); }
WheelGuarantee WheelBuildDialog::Guarantee() const { return {t_->value(), m_->value()}; }

void WheelBuildDialog::FollowRunning() {
  for (QWidget* w : std::initializer_list<QWidget*>{numbers_, t_, m_, seconds_, seed_, improve_, build_, close_})
    w->setEnabled(!running_);
  stopButton_->setEnabled(running_);
}

void WheelBuildDialog::reject() {
  // Closing mid-search stops it first; the dialog closes when it has.
  if (running_) {
    // closing_ tells Build, once the search returns, to drop the wheel and reject.
    stop_ = closing_ = true;
    return;
  }
  QDialog::reject();
}

bool WheelBuildDialog::Build() {
  if (running_) return false;
  const WheelGuarantee g = Guarantee();
  // For example, t 4 with m 3 is refused: four matches cannot come from three drawn numbers.
  if (g.t > g.m) {
    showError_("Совпадений не может быть больше, чем выпавших чисел среди выбранных!");
    t_->setFocus();
    return false;
  }
  WheelBuildOptions options;
  options.improve = improve_->isChecked();
  options.search.seconds = seconds_->value();
  options.search.seed = uint64_t(seed_->value());
  options.search.progress = [this](const WheelProgress& p) {
    // For example, 12 s into a 30 s limit gives 1000 × 12 / 30 = 400. The value is capped at 1000
    // past the limit, and max(1, …) keeps the divisor above zero.
    progress_->setValue(int(std::min(1000.0, 1000 * p.seconds / std::max(1, seconds_->value()))));
    state_->setText(Q(Fmt("Строк: %d, лучшее: %d, нижняя граница: %d, прошло %.0f с", p.lines, p.best, p.bound,
                          p.seconds)));
    // Lets clicks on Stop and Close be handled during the search; the flags they set are read on
    // the return below.
    QCoreApplication::processEvents();
    return !stop_;
  };
  running_ = true;
  // Flags from an earlier run are cleared and the old wheel dropped before the new search starts.
  stop_ = closing_ = false;
  wheel_.reset();
  progress_->setValue(0);
  state_->setText(U("Поиск..."));
  FollowRunning();
  try {
    wheel_ = BuildWheel(Numbers(), g, options);
  } catch (const std::exception& e) {
    // A thrown error leaves no wheel, restores the controls and shows its message; the dialog
    // stays open.
    running_ = false;
    FollowRunning();
    state_->clear();
    showError_(e.what());
    return false;
  }
  running_ = false;
  FollowRunning();
  // A close during the search wins over a finished wheel.
  if (closing_) {
    wheel_.reset();
    QDialog::reject();
    return false;
  }
  progress_->setValue(1000);
  state_->setText(Q(Fmt("Готово: %zu комбинаций%s (нижняя граница %d)", wheel_->lines.size(),
                        wheel_->shipped ? ", готовая схема" : "", wheel_->bound)));
  // Accepting ends the dialog with the wheel available from Result().
  accept();
  return true;
}

}  // namespace px::ui
