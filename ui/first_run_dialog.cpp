/*
 * Shows the program's caption text, a help button and a "don't show again" box. ShowFirstRun runs
 * the dialog and stores FirstRun as false when the box is ticked.
 */
#include "ui/first_run_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/frame.h"
#include "ui/page_context.h"

namespace px::ui {

FirstRunDialog::FirstRunDialog(PageContext& context, QWidget* parent) : QDialog(parent) {
  TFormMain& f = context.Frame();
  setWindowTitle(context.Tr("Справочная информация"));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(context.Tr(f.Caption()), this);
  text->setWordWrap(true);
  layout->addWidget(text);
  help_ = new QPushButton(context.Tr("Справка"), this);
  // The manual's first hour, over this dialog (which blocks the window).
  connect(help_, &QPushButton::clicked, this, [&context, this] { context.ShowHelp(QStringLiteral("start.md"), this); });
  layout->addWidget(help_);
  never_ = new QCheckBox(context.Tr("Больше не показывать данный диалог"), this);
  never_->setObjectName("cbFirstRunNever");
  layout->addWidget(never_);
  auto* ok = new QPushButton("OK", this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok);
}

void ShowFirstRun(PageContext& context) {
  FirstRunDialog dialog(context, &context.WindowWidget());
  context.RunDialog(dialog);
  // Only the tick matters. The dialog's result is ignored, so closing it without OK still turns
  // FirstRun off.
  if (!dialog.NeverBox()->isChecked()) return;
  TFormMain& f = context.Frame();
  // The setting is written inside the frame's Guard.
  f.Guard([&] { f.StoreSetting(&MainSettings::FirstRun, false); });
}

}  // namespace px::ui
