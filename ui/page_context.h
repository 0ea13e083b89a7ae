// What a page of the main window gets from the window that assembles it:
// the frame, the host (boxes, status, file choosers), the desktop (dialogs,
// clipboard), the window as a parent and the interface language. The
// program's own commands and the run's view get the same.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "core/host.h"

class QDialog;
class QTableView;
class QWidget;

namespace px {
class TFormMain;
}  // namespace px

namespace px::ui {

class Desktop;

class PageContext {
 public:
  virtual ~PageContext() = default;
  virtual TFormMain& Frame() = 0;
  virtual Host& GetHost() = 0;
  virtual Desktop& GetDesktop() = 0;
  // The main window: the parent of the dialogs that belong to no page, and
  // what "Выход" closes.
  virtual QWidget& WindowWidget() = 0;
  virtual QString Tr(const std::string& russian) const = 0;
  // Every dialog of a page runs through here.
  virtual bool RunDialog(QDialog& dialog) = 0;
  // The commands' enabled states after a change of selection or state.
  virtual void UpdateActions() = 0;
  // Runs a command as its menu item does, when it is enabled.
  virtual bool Trigger(const std::string& name) = 0;
  // The method lists of every page, after the registry changed.
  virtual void FillMethodLists(bool keepSelection) = 0;
  // The manual at a section (docs/manual/<topic>); from a dialog, over it.
  virtual void ShowHelp(const QString& topic, QWidget* from) = 0;
  // The section for the widget with the focus, else the current page's.
  virtual QString CurrentHelpTopic() const = 0;
};

inline const FileFilter kSpreadsheetFiles{"Книги Microsoft Excel (*.xlsx)|*.xlsx", "xlsx"};

// The rows selected in a list, ascending.
std::vector<int> SelectedRows(const QTableView& view);
// DrawsXlsExport, CombsXlsExport: the list as shown, titled with its page
// caption, into a workbook the person chooses.
void ExportListToXlsx(PageContext& context, const QTableView& view, const char* title);

}  // namespace px::ui
