/*
 * A dialog for editing, on a TStatList registry, which statistics methods are marked as favourites
 * and what they are called. BuildTree lists every available method under a node for its group, and
 * marks and names are edited only in the tree. ApplyOk writes names, marks and the three display
 * options back to the registry. Command buttons go through Run, which reports any std::exception
 * through the Host when there is one, or a Desktop box otherwise. Export is the one path that
 * touches the registry before OK: it writes the tree's names in and then reloads them from the
 * program's names file.
 */
#include "ui/favourites_manager.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <map>
#include <utility>

#include "core/host.h"
#include "stats/custom_stat.h"
#include "stats/stat_list.h"
#include "ui/desktop.h"
#include "ui/filter_help.h"
#include "core/text.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


// Only method nodes carry kMethodRole, so a missing value marks a group node. Both kinds carry
// their group number under kGroupRole.
constexpr int kMethodRole = Qt::UserRole;
constexpr int kGroupRole = Qt::UserRole + 1;

const FileFilter kNamesFiles{"Наименования фильтров (*.flt)|*.flt", "flt"};

// The captions must stay in the order of the Command values, since Run casts the button index to a
// Command and Button indexes by it.
constexpr int kCommands = 9;
constexpr const char* kCaptions[kCommands] = {"Сбросить все",   "Выбрать все",     "Сбросить группу",
                                              "Выбрать группу", "Переименовать",   "Вернуть",
                                              "Описание",       "Импорт названий", "Экспорт названий"};

// The default title comes from the method's class, looked up by the method's index within that
// class.
std::string DefaultTitle(const TStatList& registry, int method) {
  const TStatMethod& m = registry.Method(method);
  return m.cls->TitleOf(m.index);
}

// The wait cursor and "Подождите пожалуйста..." for the life of the scope.
class Busy {
 public:
  // With a null host the scope does nothing at all.
  explicit Busy(Host* host) : host_(host) {
    if (!host_) return;
    host_->SetBusyCursor(true);
    host_->SetStatusText("Подождите пожалуйста...");
  }
  ~Busy() {
    if (!host_) return;
    host_->SetStatusText("");
    host_->SetBusyCursor(false);
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  Host* host_;
};

}  // namespace

FavouritesManager::FavouritesManager(TStatList& registry, Env& env, std::string namesFile, Host* host,
                                     Desktop& desktop, QWidget* parent)
    : QDialog(parent),
      registry_(registry),
      env_(env),
      namesFile_(std::move(namesFile)),
      host_(host),
      desktop_(desktop) {
  setWindowTitle(U("Менеджер избранных методов расчета статистики"));
  setSizeGripEnabled(true);
  resize(720, 560);

  count_ = new QLabel(this);
  tree_ = new QTreeWidget(this);
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  ordered_ = new QCheckBox(U("Сортировать списки по названию метода"), this);
  showGroup_ = new QCheckBox(U("Отображать идентификатор группы { xxx } перед названием метода"), this);
  showFlags_ = new QCheckBox(U("Отображать особенности метода [ YYY ] после названия метода"), this);
  // The three options start from the registry and are written back only by ApplyOk.
  ordered_->setChecked(registry_.Ordered);
  showGroup_->setChecked(registry_.ShowGroupName);
  showFlags_->setChecked(registry_.ShowMethodFlags);

  auto* commands = new QVBoxLayout;
  for (int c = 0; c < kCommands; ++c) {
    buttons_[c] = new QPushButton(U(kCaptions[c]), this);
    buttons_[c]->setAutoDefault(false);
    connect(buttons_[c], &QPushButton::clicked, this, [this, c] { Run(static_cast<Command>(c)); });
    commands->addWidget(buttons_[c]);
    // Marks, names, then files.
    if (c == int(Command::SelectGroup) || c == int(Command::Describe)) commands->addSpacing(12);
  }
  commands->addStretch();

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, [this] { ApplyOk(); });
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* left = new QVBoxLayout;
  left->addWidget(count_);
  left->addWidget(tree_, 1);
  left->addWidget(ordered_);
  left->addWidget(showGroup_);
  left->addWidget(showFlags_);
  auto* body = new QHBoxLayout;
  body->addLayout(left, 1);
  body->addLayout(commands);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(box);

  // Every click toggles: the view reports the second click of a quick
  // double-click only as the double-click, so both signals count.
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) { Toggle(node); });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node, int) { Toggle(node); });
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateEnabled(); });

  BuildTree();
}

QPushButton* FavouritesManager::Button(Command command) const {
  const int c = static_cast<int>(command);
  // A value outside the commands gives nullptr, and UpdateEnabled relies on every Command being in
  // range.
  return c >= 0 && c < kCommands ? buttons_[c] : nullptr;
}

int FavouritesManager::MethodOf(const QTreeWidgetItem* node) {
  if (!node) return -1;
  const QVariant v = node->data(0, kMethodRole);
  // Group nodes return -1, which every caller uses to tell them apart from methods.
  return v.isValid() ? v.toInt() : -1;
}

bool FavouritesManager::IsMarked(const QTreeWidgetItem* node) { return node && node->checkState(0) == Qt::Checked; }

// A linear search over all groups and their children. A method that is not in the tree, for
// instance an unavailable one, gives nullptr.
QTreeWidgetItem* FavouritesManager::NodeOf(int method) const {
  for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree_->topLevelItem(g);
    for (int k = 0; k < group->childCount(); ++k)
      if (MethodOf(group->child(k)) == method) return group->child(k);
  }
  return nullptr;
}

void FavouritesManager::BuildTree() {
  // Marks not yet applied survive a rebuild: only the names come anew.
  std::map<int, bool> marks;
  // The selection is read before clear() destroys the items. selectedGroup is set only when a
  // group node, not a method, was selected.
  const int selected = SelectedMethod();
  QTreeWidgetItem* selectedNode = SelectedNode();
  const int selectedGroup = selectedNode && MethodOf(selectedNode) < 0 ? selectedNode->data(0, kGroupRole).toInt() : -1;
  for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree_->topLevelItem(g);
    // On the first build the tree is empty, so every mark comes from the registry's enabled flag.
    for (int k = 0; k < group->childCount(); ++k) marks[MethodOf(group->child(k))] = IsMarked(group->child(k));
  }

  tree_->clear();
  const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
  std::map<int, QTreeWidgetItem*> groups;
  QTreeWidgetItem* reselect = nullptr;
  for (int i = 0; i < registry_.Count(); ++i) {
    // Unavailable methods get no node, so ApplyOk and ApplyNames never touch their registry
    // entries.
    if (!registry_.IsAvailable(i)) continue;
    const TStatMethod& m = registry_.Method(i);
    const int groupNo = m.cls->group;
    // The reference into the map creates each group node the first time one of its methods
    // appears, so groups follow the order of their first method.
    QTreeWidgetItem*& group = groups[groupNo];
    if (!group) {
      group = new QTreeWidgetItem(tree_, QStringList{Q(GroupTitle(groupNo))});
      group->setIcon(0, groupIcon);
      group->setData(0, kGroupRole, groupNo);
      group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (groupNo == selectedGroup) reselect = group;
    }
    auto* node =
        new QTreeWidgetItem(group, QStringList{Q(m.customName.empty() ? DefaultTitle(registry_, i) : m.customName)});
    node->setData(0, kMethodRole, i);
    node->setData(0, kGroupRole, groupNo);
    // Not user-checkable: the click on the row toggles, the box only shows it.
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    auto kept = marks.find(i);
    // A mark kept from before the rebuild takes precedence over the registry's enabled flag.
    node->setCheckState(0, (kept != marks.end() ? kept->second : m.enabled) ? Qt::Checked : Qt::Unchecked);
    if (i == selected) reselect = node;
  }
  tree_->expandAll();
  // The selected method, or else the selected group, is selected again. If neither survived the
  // rebuild, nothing is selected.
  if (reselect) tree_->setCurrentItem(reselect);
  // The count covers every registry method, including the unavailable ones left out of the tree.
  const int count = registry_.Count();
  count_->setText(U("всего %1 %2").arg(count).arg(U(RussianPlural(count, "метод", "метода", "методов"))));
  UpdateEnabled();
}

QTreeWidgetItem* FavouritesManager::SelectedNode() const {
  const auto items = tree_->selectedItems();
  return items.isEmpty() ? nullptr : items.front();
}

int FavouritesManager::SelectedMethod() const { return MethodOf(SelectedNode()); }

void FavouritesManager::UpdateEnabled() {
  const bool anyNode = tree_->topLevelItemCount() > 0;
  const bool node = SelectedNode() != nullptr;
  const bool method = SelectedMethod() >= 0;
  Button(Command::ResetAll)->setEnabled(anyNode);
  Button(Command::SelectAll)->setEnabled(anyNode);
  // Group commands accept either kind of node, and a selected method stands for its parent group.
  Button(Command::ResetGroup)->setEnabled(node);
  Button(Command::SelectGroup)->setEnabled(node);
  Button(Command::Rename)->setEnabled(method);
  Button(Command::Restore)->setEnabled(method);
  Button(Command::Describe)->setEnabled(method);
}

void FavouritesManager::Toggle(QTreeWidgetItem* node) {
  // Clicks on group nodes change nothing, since only methods carry marks.
  if (MethodOf(node) < 0) return;
  node->setCheckState(0, IsMarked(node) ? Qt::Unchecked : Qt::Checked);
}

void FavouritesManager::SetMarks(QTreeWidgetItem* group, bool marked) {
  for (int k = 0; k < group->childCount(); ++k) group->child(k)->setCheckState(0, marked ? Qt::Checked : Qt::Unchecked);
}

void FavouritesManager::Run(Command command) {
  try {
    switch (command) {
      case Command::ResetAll:
      case Command::SelectAll: {
        Busy busy(host_);
        for (int g = 0; g < tree_->topLevelItemCount(); ++g)
          SetMarks(tree_->topLevelItem(g), command == Command::SelectAll);
        break;
      }
      case Command::ResetGroup:
      case Command::SelectGroup: {
        QTreeWidgetItem* node = SelectedNode();
        if (!node) return;
        Busy busy(host_);
        // A selected method resolves to its parent group before the marks are set.
        SetMarks(MethodOf(node) >= 0 ? node->parent() : node, command == Command::SelectGroup);
        break;
      }
      case Command::Rename:
        Rename();
        break;
      case Command::Restore:
        Restore();
        break;
      case Command::Describe:
        Describe();
        break;
      case Command::Import:
        ImportNames();
        break;
      case Command::Export:
        ExportNames();
        break;
    }
  } catch (const std::exception& e) {
    if (host_)
      host_->ShowError(e.what());
    else
      desktop_.Box(this, "error", "Ошибка", e.what());
  }
}

void FavouritesManager::Rename() {
  QTreeWidgetItem* node = SelectedNode();
  const int method = MethodOf(node);
  if (method < 0) return;
  QInputDialog prompt(this);
  prompt.setWindowTitle(U("Переименование"));
  prompt.setLabelText(U("Введите наименование фильтра:"));
  prompt.setTextEchoMode(QLineEdit::Normal);
  prompt.setTextValue(node->text(0));
  // A cancelled prompt leaves the name as it was.
  if (!desktop_.RunDialog(prompt)) return;
  Busy busy(host_);
  // The names file keeps names trimmed; nothing at all means the default.
  const QString name = prompt.textValue().trimmed();
  node->setText(0, name.isEmpty() ? Q(DefaultTitle(registry_, method)) : name);
}

void FavouritesManager::Restore() {
  QTreeWidgetItem* node = SelectedNode();
  const int method = MethodOf(node);
  if (method < 0) return;
  Busy busy(host_);
  // Putting the default title back makes ApplyNames clear the custom name, because the text then
  // matches the default.
  node->setText(0, Q(DefaultTitle(registry_, method)));
}

void FavouritesManager::Describe() {
  const int method = SelectedMethod();
  if (method < 0) return;
  // The help window runs modally over this dialog, through the desktop.
  FilterHelp help(registry_, method, this);
  desktop_.RunDialog(help);
}

void FavouritesManager::ApplyNames() {
  for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree_->topLevelItem(g);
    for (int k = 0; k < group->childCount(); ++k) {
      const QTreeWidgetItem* node = group->child(k);
      const int method = MethodOf(node);
      const QString text = node->text(0);
      // A default title typed in another case is still the default, so the
      // name keeps following the title (it changes with the settings).
      const bool isDefault = QString::compare(text, Q(DefaultTitle(registry_, method)), Qt::CaseInsensitive) == 0;
      // For example, if the default title is typed entirely in lower case, this stores an empty
      // custom name instead of the typed text.
      registry_.Method(method).customName = isDefault ? std::string() : text.toStdString();
    }
  }
}

std::optional<std::string> FavouritesManager::ChooseNamesFile(bool save) {
  // The file dialog opens in the folder of the program's names file.
  return desktop_.ChooseFile(this, save, kNamesFiles, QFileInfo(Q(namesFile_)).absolutePath());
}

// Gives whether the status is ok. It is reported through the host only when a host exists; without
// one, failures pass silently.
bool FavouritesManager::Shown(const Status& status) { return host_ ? Report(*host_, status) : status.ok(); }

void FavouritesManager::ImportNames() {
  auto file = ChooseNamesFile(false);
  if (!file) return;
  Busy busy(host_);
  // Names load into the registry, and only a successful load rebuilds the tree. Marks the user set
  // survive, because BuildTree keeps them.
  if (Shown(registry_.LoadNames(env_, *file, false))) BuildTree();
}

void FavouritesManager::ExportNames() {
  auto file = ChooseNamesFile(true);
  if (!file) return;
  Busy busy(host_);
  // The tree's names must be in the registry before SaveNames writes it out.
  ApplyNames();
  Shown(registry_.SaveNames(env_, *file, false, true));
  // The registry goes back to what the program's own file says; the tree
  // keeps the names being edited.
  Shown(registry_.LoadNames(env_, namesFile_, false));
}

// Names and marks are written first, and NormalizeEnabled runs on the finished marks before the
// display options are set. The method always accepts and returns true.
bool FavouritesManager::ApplyOk() {
  ApplyNames();
  for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree_->topLevelItem(g);
    for (int k = 0; k < group->childCount(); ++k)
      registry_.Method(MethodOf(group->child(k))).enabled = IsMarked(group->child(k));
  }
  registry_.NormalizeEnabled();
  registry_.Ordered = ordered_->isChecked();
  registry_.ShowGroupName = showGroup_->isChecked();
  registry_.ShowMethodFlags = showFlags_->isChecked();
  accept();
  return true;
}

}  // namespace px::ui
