// "Менеджер избранных методов расчета статистики": which methods the lists
// offer and under which names. The marks, names and options are a working
// copy until OK; importing names is the one command that changes the
// registry at once.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace px {
class Env;
class Host;
class Status;
class TStatList;
}  // namespace px

namespace px::ui {

class Desktop;

class FavouritesManager final : public QDialog {
  Q_OBJECT
 public:
  enum class Command { ResetAll, SelectAll, ResetGroup, SelectGroup, Rename, Restore, Describe, Import, Export };

  // namesFile is the program's own names file, read back after an export;
  // the names files are chosen in its folder. The file choosers, the new
  // name's prompt and the description window run on the desktop.
  FavouritesManager(TStatList& registry, Env& env, std::string namesFile, Host* host, Desktop& desktop,
                    QWidget* parent = nullptr);

  // What OK does: the tree's marks and names and the options go to the
  // registry, then the dialog accepts. Never refuses, so always true.
  bool ApplyOk();

  QTreeWidget* Tree() const { return tree_; }
  QPushButton* Button(Command command) const;
  QCheckBox* OrderedBox() const { return ordered_; }
  QCheckBox* GroupNameBox() const { return showGroup_; }
  QCheckBox* MethodFlagsBox() const { return showFlags_; }
  QLabel* CountLabel() const { return count_; }

  // The registry entry of a method node; -1 for a group node or null.
  static int MethodOf(const QTreeWidgetItem* node);
  // The node of a registry entry, or null.
  QTreeWidgetItem* NodeOf(int method) const;
  static bool IsMarked(const QTreeWidgetItem* node);

  // Runs a command as its button does, also while the button is disabled
  // (the button's own click respects the enabling rules).
  void Run(Command command);

 private:
  void BuildTree();
  void UpdateEnabled();
  void Toggle(QTreeWidgetItem* node);
  void SetMarks(QTreeWidgetItem* parent, bool marked);
  QTreeWidgetItem* SelectedNode() const;
  int SelectedMethod() const;
  void ApplyNames();
  void Rename();
  void Restore();
  void Describe();
  // Tells a failure through the host, when there is one.
  bool Shown(const Status& status);
  void ImportNames();
  void ExportNames();
  // A names file to read (save = false) or write; nullopt when cancelled.
  std::optional<std::string> ChooseNamesFile(bool save);

  TStatList& registry_;
  Env& env_;
  std::string namesFile_;
  Host* host_;
  Desktop& desktop_;

  QLabel* count_;
  QTreeWidget* tree_;
  QCheckBox* ordered_;
  QCheckBox* showGroup_;
  QCheckBox* showFlags_;
  QPushButton* buttons_[9] = {};
};

}  // namespace px::ui
