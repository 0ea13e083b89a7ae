// "Справочная информация": what the program is and where its help is, shown
// at a start until the person asks not to see it again.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace px::ui {

class PageContext;

class FirstRunDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit FirstRunDialog(PageContext& context, QWidget* parent = nullptr);

  // "Справка" runs GetHelp; off without a help file.
  QPushButton* HelpButton() const { return help_; }
  QCheckBox* NeverBox() const { return never_; }

 private:
  QPushButton* help_;
  QCheckBox* never_;
};

// Runs the dialog on the desktop; with "Больше не показывать данный диалог"
// ticked, FirstRun is off from now on and in the settings file.
void ShowFirstRun(PageContext& context);

}  // namespace px::ui
