/*
 * Tests the favourites manager over a fully filled method registry. The fixture scripts the
 * desktop: file choices are answered from `files`, name prompts from `texts`, and every
 * description window is recorded in `described`. Tests drive the tree with real mouse clicks,
 * selections and command buttons, then call ApplyOk or reject. Marks, names and the three options
 * stay in the dialog until ApplyOk copies them into the registry, while reject leaves the registry
 * as it was. Export and import go through the file chooser, and the FilterHelp tests check the
 * description window with and without a help file.
 */
#include "ui/favourites_manager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "stats/method_descriptions.h"
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/env.h"
#include "stats/custom_stat.h"
#include "stats/stat_list.h"
#include "support/recording_host.h"
#include "support/temp_dir.h"
#include "tests/ui/scripted_desktop.h"
#include "ui/filter_help.h"
#include "ui/qt_text.h"
#include "ui/keys.h"

namespace px::test {

using ui::Q;
using ui::U;

namespace {

using ui::FavouritesManager;
using ui::FilterHelp;
using Cmd = FavouritesManager::Command;

// Each test builds a fresh registry and scripted desktop, and Open creates the dialog only after
// the hooks are in place.
class FavouritesManagerTest : public ::testing::Test {
 protected:
  // Left empty; it is only handed to the registry through SetDraws before Fill.
  DrawArchive archive;
  TStatList registry;
  RecordingHost host;
  TempDir dir;
  // The program's own names file inside the temporary folder, which tests check the export never
  // writes.
  std::string namesFile = dir.File("Pentalux5_5v36.flt");
  std::deque<std::optional<std::string>> files;   // answers to the file chooser
  std::vector<bool> fileSaves;                    // what each choice was for
  std::deque<std::optional<std::string>> texts;   // answers to the text prompt
  std::vector<std::vector<std::string>> prompts;  // prompt, title, prefilled text
  // Method indices of the description windows the manager opened, in order.
  std::vector<int> described;
  ScriptedDesktop desktop;
  // Created by Open, so each test may change the registry before the dialog reads it.
  std::unique_ptr<FavouritesManager> dialog;

  // Fill loads every method class. The count check guards the tests that address methods by small
  // fixed indices.
  void SetUp() override {
    registry.SetDraws(&archive);
    registry.Fill();
    ASSERT_GT(registry.Count(), 10);
  }

  // The manager on a desktop that answers its file choices from `files`, its
  // name prompts from `texts` and records the descriptions it opens.
  FavouritesManager& Open() {
    // Each choice records whether it was a save. An empty queue answers nullopt, which the tests
    // treat as a cancelled chooser.
    desktop.fileHook = [this](bool save) -> std::optional<std::string> {
      fileSaves.push_back(save);
      if (files.empty()) return std::nullopt;
      auto f = files.front();
      files.pop_front();
      return f;
    };
    // FilterHelp windows are recorded and dismissed. Any other dialog is taken to be the name
    // prompt, and dynamic_cast on a reference throws std::bad_cast if it is not a QInputDialog.
    desktop.dialogHook = [this](QDialog& d) {
      if (auto* help = qobject_cast<FilterHelp*>(&d)) {
        described.push_back(help->Method());
        return false;
      }
      auto& prompt = dynamic_cast<QInputDialog&>(d);
      // Stored as label, title and prefilled text, in that order.
      prompts.push_back({S(prompt.labelText()), S(prompt.windowTitle()), S(prompt.textValue())});
      // With no queued text, or a queued nullopt, the prompt is cancelled. Otherwise the text is
      // entered and the prompt accepted.
      if (texts.empty()) return false;
      auto t = texts.front();
      texts.pop_front();
      if (!t) return false;
      prompt.setTextValue(Q(*t));
      return true;
    };
    // Hooks are set before construction, so any dialog the constructor opens is already scripted.
    dialog = std::make_unique<FavouritesManager>(registry, Env::Real(), namesFile, &host, desktop);
    return *dialog;
  }

  // The class's default title for the method, ignoring any custom name.
  std::string Title(int i) const { return registry.Method(i).cls->TitleOf(registry.Method(i).index); }
  QTreeWidgetItem* Node(int i) const { return dialog->NodeOf(i); }
  void Select(QTreeWidgetItem* node) { dialog->Tree()->setCurrentItem(node); }
  // QAbstractButton::click does nothing on a disabled button, which the selection tests rely on.
  void Press(Cmd c) { dialog->Button(c)->click(); }

  // A real mouse click on the row, so the view decides what it means.
  void Click(QTreeWidgetItem* node, bool twice = false) {
    // Item rectangles are empty until the tree is shown and laid out, hence the show and the event
    // pass.
    QTreeWidget* tree = dialog->Tree();
    if (!dialog->isVisible()) {
      dialog->show();
      QApplication::processEvents();
    }
    // Scrolling first keeps the row inside the viewport, so the rectangle check and the click hit
    // it.
    tree->scrollToItem(node);
    const QPoint at = tree->visualItemRect(node).center();
    ASSERT_FALSE(tree->visualItemRect(node).isEmpty());
    auto send = [&](QEvent::Type type) {
      // Press and double-click events hold the left button, while a release holds none, as Qt
      // expects.
      QMouseEvent e(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(tree->viewport(), &e);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    // Press, release, double-click, release is the sequence Qt receives for a real double click.
    if (twice) {
      send(QEvent::MouseButtonDblClick);
      send(QEvent::MouseButtonRelease);
    }
  }

  // Node texts in registry order, taken through NodeOf and not through tree order.
  std::vector<std::string> NodeTexts() const {
    std::vector<std::string> out;
    for (int i = 0; i < registry.Count(); ++i) out.push_back(S(dialog->NodeOf(i)->text(0)));
    return out;
  }
};

TEST_F(FavouritesManagerTest, TreeHasGroupsInOrderOfTheirFirstMethod) {
  // A custom name on method 1 and a disabled method 2 with AllEnabled off, so marks follow the
  // enabled flags.
  registry.Method(1).customName = "Мой метод";
  registry.Method(2).enabled = false;
  registry.AllEnabled = false;
  auto& d = Open();
  EXPECT_EQ(S(d.windowTitle()), "Менеджер избранных методов расчета статистики");
  // The full registry: 202 takes the "few" form.
  ASSERT_EQ(registry.Count(), 202);
  EXPECT_EQ(S(d.CountLabel()->text()), "всего 202 метода");

  // Groups in the order their first method appears in the registry, which is the order the tree
  // must show.
  std::vector<int> expectedGroups;
  for (int i = 0; i < registry.Count(); ++i) {
    const int g = registry.Method(i).cls->group;
    if (std::find(expectedGroups.begin(), expectedGroups.end(), g) == expectedGroups.end()) expectedGroups.push_back(g);
  }
  QTreeWidget* tree = d.Tree();
  ASSERT_EQ(tree->topLevelItemCount(), int(expectedGroups.size()));
  std::set<int> seen;
  for (int g = 0; g < tree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = tree->topLevelItem(g);
    EXPECT_EQ(S(group->text(0)), GroupTitle(expectedGroups[size_t(g)]));
    // Group nodes stand for no method, so MethodOf gives -1.
    EXPECT_EQ(FavouritesManager::MethodOf(group), -1);
    EXPECT_FALSE(group->icon(0).isNull());
    // No check state means a group shows no checkbox.
    EXPECT_FALSE(group->data(0, Qt::CheckStateRole).isValid());
    EXPECT_TRUE(group->isExpanded());
    int previous = -1;
    for (int k = 0; k < group->childCount(); ++k) {
      QTreeWidgetItem* node = group->child(k);
      const int method = FavouritesManager::MethodOf(node);
      EXPECT_GT(method, previous);  // registry order within the group
      previous = method;
      // Each method node appears exactly once across all groups.
      EXPECT_TRUE(seen.insert(method).second);
      EXPECT_EQ(registry.Method(method).cls->group, expectedGroups[size_t(g)]);
      EXPECT_EQ(FavouritesManager::IsMarked(node), method != 2);
      EXPECT_EQ(S(node->text(0)), method == 1 ? "Мой метод" : Title(method));
    }
  }
  EXPECT_EQ(int(seen.size()), registry.Count());
  // Count distinct indices whose largest is Count - 1 can only be 0..Count-1, so every method is
  // in the tree.
  EXPECT_EQ(*seen.rbegin(), registry.Count() - 1);
  EXPECT_TRUE(d.OrderedBox()->text() == QString::fromUtf8("Сортировать списки по названию метода"));
  EXPECT_EQ(S(d.GroupNameBox()->text()), "Отображать идентификатор группы { xxx } перед названием метода");
  EXPECT_EQ(S(d.MethodFlagsBox()->text()), "Отображать особенности метода [ YYY ] после названия метода");
}

// After ResetAll nothing is marked. OK then enables every method and leaves no favourites text.
TEST_F(FavouritesManagerTest, NothingMarkedMeansEveryMethod) {
  registry.ApplyFavorites("NUMS");
  auto& d = Open();
  Press(Cmd::ResetAll);
  for (int i = 0; i < registry.Count(); ++i) ASSERT_FALSE(FavouritesManager::IsMarked(Node(i)));
  EXPECT_TRUE(d.ApplyOk());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(registry.AllEnabled);
  for (int i = 0; i < registry.Count(); ++i) EXPECT_TRUE(registry.Method(i).enabled) << i;
  EXPECT_EQ(registry.FavoritesText(), "");
}

// The favourites text is written in registry order, code 0 then the last code, whatever order the
// clicks came in.
TEST_F(FavouritesManagerTest, TwoMarkedMethodsBecomeTheFavourites) {
  auto& d = Open();
  Press(Cmd::ResetAll);
  const int last = registry.Count() - 1;
  Click(Node(last));  // marked out of order on purpose
  Click(Node(0));
  EXPECT_TRUE(FavouritesManager::IsMarked(Node(0)));
  d.ApplyOk();
  EXPECT_FALSE(registry.AllEnabled);
  EXPECT_EQ(registry.FavoritesText(), registry.CodeOf(0) + "," + registry.CodeOf(last));
}

// The node starts marked, so the first click unmarks it and the second marks it again.
TEST_F(FavouritesManagerTest, ClicksToggleMethodsButNotGroups) {
  Open();
  QTreeWidgetItem* node = Node(3);
  QTreeWidgetItem* group = node->parent();
  Click(node);
  EXPECT_FALSE(FavouritesManager::IsMarked(node));
  Click(node);
  EXPECT_TRUE(FavouritesManager::IsMarked(node));
  // Both clicks of a double-click count.
  Click(node, true);
  EXPECT_TRUE(FavouritesManager::IsMarked(node));
  // Clicking a group neither gives it a check state nor changes its children.
  Click(group);
  EXPECT_FALSE(group->data(0, Qt::CheckStateRole).isValid());
  for (int k = 0; k < group->childCount(); ++k) EXPECT_TRUE(FavouritesManager::IsMarked(group->child(k)));
}

// A name equal to the default title in another case shows in the tree but is not stored after OK.
// Surrounding spaces are trimmed.
TEST_F(FavouritesManagerTest, RenameToTheDefaultTitleInAnotherCaseStoresNoName) {
  auto& d = Open();
  const int a = 0, b = 1;
  Select(Node(a));
  // QString uppercases Cyrillic, which a byte-wise uppercase of the UTF-8 string would leave
  // unchanged.
  texts.push_back(S(Q(Title(a)).toUpper()));
  Press(Cmd::Rename);
  ASSERT_EQ(prompts.size(), 1u);
  // The prompt opens prefilled with the node's current text.
  EXPECT_EQ(prompts[0], (std::vector<std::string>{"Введите наименование фильтра:", "Переименование", Title(a)}));
  EXPECT_EQ(S(Node(a)->text(0)), S(Q(Title(a)).toUpper()));
  ASSERT_NE(S(Q(Title(a)).toUpper()), Title(a));  // really another case (Cyrillic)

  Select(Node(b));
  texts.push_back("  Мои числа ");
  Press(Cmd::Rename);
  EXPECT_EQ(S(Node(b)->text(0)), "Мои числа");
  d.ApplyOk();
  EXPECT_EQ(registry.Method(a).customName, "");
  EXPECT_EQ(registry.Method(b).customName, "Мои числа");
}

TEST_F(FavouritesManagerTest, CancelledRenameKeepsTheText) {
  Open();
  Select(Node(2));
  // A queued nullopt cancels the prompt, so the node keeps its title.
  texts.push_back(std::nullopt);
  Press(Cmd::Rename);
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(S(Node(2)->text(0)), Title(2));
}

TEST_F(FavouritesManagerTest, RestoreGivesBackTheTitle) {
  registry.Method(4).customName = "Старое имя";
  auto& d = Open();
  // Restore drops the custom name, and OK stores the name as empty.
  Select(Node(4));
  Press(Cmd::Restore);
  EXPECT_EQ(S(Node(4)->text(0)), Title(4));
  d.ApplyOk();
  EXPECT_EQ(registry.Method(4).customName, "");
}

TEST_F(FavouritesManagerTest, ExportThenImportKeepsEveryName) {
  // The program's own file holds one name; the export must not change that.
  registry.Method(0).customName = "Из файла программы";
  // The program's names file is written first, and its bytes are kept to prove the export leaves
  // it untouched.
  ASSERT_TRUE(Report(host, registry.SaveNames(Env::Real(), namesFile, true, false)));
  const std::string programFile = ReadBytes(namesFile);
  auto& d = Open();
  Select(Node(1));
  texts.push_back("Экспортное имя");
  Press(Cmd::Rename);
  // Tree texts, including the rename not yet applied, are what the export should write.
  const std::vector<std::string> exported = NodeTexts();

  const std::string flt = dir.File("export.flt");
  files.push_back(flt);
  // Clears earlier statuses, so exactly one wait status can be counted.
  host.Reset();
  Press(Cmd::Export);
  ASSERT_EQ(fileSaves, std::vector<bool>{true});
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(ReadBytes(namesFile), programFile);
  EXPECT_EQ(registry.Method(0).customName, "Из файла программы");
  // The rename lives only in the tree until OK, so the registry still has no name for method 1.
  EXPECT_EQ(registry.Method(1).customName, "");
  // One wait status is shown, then cleared, and the busy cursor is restored.
  EXPECT_EQ(std::count(host.statuses.begin(), host.statuses.end(), "Подождите пожалуйста..."), 1);
  EXPECT_EQ(host.CurrentStatus(), "");
  EXPECT_FALSE(host.busyCursor);

  // Every name is written, defaults included, and no options.
  TStatList check;
  check.SetDraws(&archive);
  check.Fill();
  // Ordered is set before loading, so an option stored in the file would show up as a change.
  check.Ordered = true;
  ASSERT_TRUE(Report(host, check.LoadNames(Env::Real(), flt, true)));
  EXPECT_TRUE(check.Ordered);
  for (int i = 0; i < check.Count(); ++i) EXPECT_EQ(check.Method(i).customName, exported[size_t(i)]) << i;

  // Names changed in the tree and in the registry; the import wins over both.
  for (int i = 0; i < registry.Count(); ++i) registry.Method(i).customName = "x" + std::to_string(i);
  // A rename in the tree after the export, which the import must overwrite.
  Select(Node(2));
  texts.push_back("Временно");
  Press(Cmd::Rename);
  files.push_back(flt);
  Press(Cmd::Import);
  EXPECT_EQ(NodeTexts(), exported);
  for (int i = 0; i < registry.Count(); ++i) EXPECT_EQ(registry.Method(i).customName, exported[size_t(i)]);
  // Importing keeps the selection on the same node.
  EXPECT_EQ(d.Tree()->currentItem(), Node(2));

  // After OK the default titles go back to being defaults.
  d.ApplyOk();
  EXPECT_EQ(registry.Method(0).customName, "Из файла программы");
  EXPECT_EQ(registry.Method(1).customName, "Экспортное имя");
  // Method 2's imported text was its default title, so OK stores no name for it.
  EXPECT_EQ(registry.Method(2).customName, "");
}

TEST_F(FavouritesManagerTest, ImportKeepsMarksNotYetApplied) {
  registry.Method(0).customName = "Импортное";
  const std::string flt = dir.File("names.flt");
  // A names file holding one custom name, after which the registry's name is cleared again.
  ASSERT_TRUE(Report(host, registry.SaveNames(Env::Real(), flt, false, false)));
  registry.Method(0).customName.clear();
  Open();
  // Unmarks method 5 before the import.
  Click(Node(5));
  files.push_back(flt);
  Press(Cmd::Import);
  EXPECT_EQ(fileSaves, std::vector<bool>{false});
  EXPECT_EQ(S(Node(0)->text(0)), "Импортное");
  EXPECT_FALSE(FavouritesManager::IsMarked(Node(5)));
  EXPECT_TRUE(registry.Method(5).enabled);  // marks wait for OK
}

TEST_F(FavouritesManagerTest, UnreadableImportReportsAndKeepsNames) {
  registry.Method(0).customName = "Своё";
  Open();
  files.push_back(dir.Path());  // a folder cannot be read as a file
  Press(Cmd::Import);
  ASSERT_EQ(host.errors.size(), 1u);
  // rfind at position 0 returning 0 means the error text starts with this message.
  EXPECT_EQ(host.errors[0].rfind("Ошибка загрузки списка фильтров!", 0), 0u);
  EXPECT_EQ(registry.Method(0).customName, "Своё");
  EXPECT_EQ(S(Node(0)->text(0)), "Своё");
}

TEST_F(FavouritesManagerTest, CancelledFileChoiceDoesNothing) {
  registry.Method(0).customName = "Своё";
  Open();
  // With the file queue empty, both choosers are cancelled.
  Press(Cmd::Import);
  Press(Cmd::Export);
  EXPECT_EQ(fileSaves, (std::vector<bool>{false, true}));
  EXPECT_EQ(registry.Method(0).customName, "Своё");
  // No names file was created, so the cancelled export wrote nothing.
  EXPECT_FALSE(std::filesystem::exists(namesFile));
  EXPECT_TRUE(host.statuses.empty());
}

TEST_F(FavouritesManagerTest, GroupCommandsActOnTheSelectedNodesGroup) {
  auto& d = Open();
  QTreeWidget* tree = d.Tree();
  ASSERT_GE(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* first = tree->topLevelItem(0);
  QTreeWidgetItem* second = tree->topLevelItem(1);
  ASSERT_GE(second->childCount(), 2);
  auto marked = [](QTreeWidgetItem* group) {
    int n = 0;
    for (int k = 0; k < group->childCount(); ++k) n += FavouritesManager::IsMarked(group->child(k));
    return n;
  };

  Select(second->child(1));  // a method node: its parent's group
  // Resetting the second group leaves the first group fully marked.
  Press(Cmd::ResetGroup);
  EXPECT_EQ(marked(second), 0);
  EXPECT_EQ(marked(first), first->childCount());

  Select(first);  // a group node: itself
  Press(Cmd::ResetGroup);
  EXPECT_EQ(marked(first), 0);
  Select(second);
  Press(Cmd::SelectGroup);
  EXPECT_EQ(marked(second), second->childCount());
  EXPECT_EQ(marked(first), 0);

  Press(Cmd::SelectAll);
  for (int g = 0; g < tree->topLevelItemCount(); ++g)
    EXPECT_EQ(marked(tree->topLevelItem(g)), tree->topLevelItem(g)->childCount());

  // With every method marked after SelectAll, OK sets AllEnabled.
  d.ApplyOk();
  EXPECT_TRUE(registry.AllEnabled);
}

TEST_F(FavouritesManagerTest, CommandsNeedTheirSelection) {
  auto& d = Open();
  EXPECT_EQ(S(d.Button(Cmd::ResetAll)->text()), "Сбросить все");
  EXPECT_EQ(S(d.Button(Cmd::Export)->text()), "Экспорт названий");
  auto enabled = [&](Cmd c) { return d.Button(c)->isEnabled(); };

  EXPECT_TRUE(enabled(Cmd::ResetAll));
  EXPECT_TRUE(enabled(Cmd::SelectAll));
  EXPECT_TRUE(enabled(Cmd::Import));
  EXPECT_TRUE(enabled(Cmd::Export));
  // With no selection, the group, rename, restore and describe commands are off.
  for (Cmd c : {Cmd::ResetGroup, Cmd::SelectGroup, Cmd::Rename, Cmd::Restore, Cmd::Describe})
    EXPECT_FALSE(enabled(c)) << int(c);
  // A disabled command does nothing when clicked.
  Press(Cmd::ResetGroup);
  EXPECT_TRUE(FavouritesManager::IsMarked(Node(0)));

  // A group node enables the group commands but not the per-method ones.
  Select(d.Tree()->topLevelItem(0));
  EXPECT_TRUE(enabled(Cmd::ResetGroup));
  EXPECT_TRUE(enabled(Cmd::SelectGroup));
  for (Cmd c : {Cmd::Rename, Cmd::Restore, Cmd::Describe}) EXPECT_FALSE(enabled(c)) << int(c);
  // The disabled Rename click opens no prompt.
  Press(Cmd::Rename);
  EXPECT_TRUE(prompts.empty());

  // A method node enables every command, group ones acting on its parent's group.
  Select(Node(3));
  for (Cmd c : {Cmd::ResetGroup, Cmd::SelectGroup, Cmd::Rename, Cmd::Restore, Cmd::Describe})
    EXPECT_TRUE(enabled(c)) << int(c);
  // Describe opens a FilterHelp window for the selected method, recorded as method 3.
  Press(Cmd::Describe);
  EXPECT_EQ(described, std::vector<int>{3});
}

TEST_F(FavouritesManagerTest, CancelChangesNothing) {
  // Options and favourites set to known values before the dialog opens, so the checks after reject
  // can tell whether anything changed.
  registry.ApplyFavorites(registry.CodeOf(0) + "," + registry.CodeOf(2));
  registry.Method(1).customName = "Прежнее";
  registry.Ordered = false;
  registry.ShowGroupName = true;
  registry.ShowMethodFlags = false;
  auto& d = Open();
  EXPECT_FALSE(d.OrderedBox()->isChecked());
  EXPECT_TRUE(d.GroupNameBox()->isChecked());
  EXPECT_FALSE(d.MethodFlagsBox()->isChecked());

  Press(Cmd::SelectAll);
  Select(Node(1));
  texts.push_back("Новое");
  Press(Cmd::Rename);
  d.OrderedBox()->setChecked(true);
  d.GroupNameBox()->setChecked(false);
  d.MethodFlagsBox()->setChecked(true);
  // reject is called directly, leaving every tree edit and box change unapplied.
  d.reject();

  EXPECT_EQ(registry.FavoritesText(), registry.CodeOf(0) + "," + registry.CodeOf(2));
  EXPECT_EQ(registry.Method(1).customName, "Прежнее");
  EXPECT_FALSE(registry.Ordered);
  EXPECT_TRUE(registry.ShowGroupName);
  EXPECT_FALSE(registry.ShowMethodFlags);
}

TEST_F(FavouritesManagerTest, OkCopiesTheOptions) {
  auto& d = Open();
  d.OrderedBox()->setChecked(true);
  d.GroupNameBox()->setChecked(false);
  // Each box is set against its default as the dialog opened, so OK's copy is visible.
  d.MethodFlagsBox()->setChecked(false);
  d.ApplyOk();
  EXPECT_TRUE(registry.Ordered);
  EXPECT_FALSE(registry.ShowGroupName);
  EXPECT_FALSE(registry.ShowMethodFlags);
}

TEST(FavouritesDescription, ShowsTheHelpAddressOfTheMethodAfterItsDescription) {
  TempDir dir;
  const std::string help = dir.File("Pentalux.chm");
  // The help file only has to exist, so its contents do not matter.
  WriteBytes(help, "help");
  DrawArchive a;
  TStatList r;
  r.SetDraws(&a);
  r.Fill();
  r.helpFile = help;
  const int nums = r.FindByCode("NUMS");
  ASSERT_GE(nums, 0);
  // With the help file present, the window takes the registry's help topic for the method.
  FilterHelp window(r, nums);
  EXPECT_EQ(S(window.windowTitle()), "Описание методики расчета");
  EXPECT_TRUE(window.isSizeGripEnabled());
  EXPECT_EQ(window.Topic(), r.HelpTopic(nums));
  const QString html = window.Browser()->toHtml();
  EXPECT_TRUE(html.contains(QString::fromUtf8("href=\"ms-its:"))) << S(html);
  // The plain text begins with the method code and ends with the topic path of the help link.
  EXPECT_TRUE(window.Browser()->toPlainText().endsWith("::/Filters_1049_NUMS.htm"))
      << S(window.Browser()->toPlainText());
  EXPECT_TRUE(window.Browser()->toPlainText().startsWith("NUMS — Числа тиража")) << S(window.Browser()->toPlainText());
}

TEST(FavouritesDescription, ShowsTheBuiltInDescriptionWithoutHelpFile) {
  DrawArchive a;
  TStatList r;
  r.SetDraws(&a);
  r.Fill();
  // A path that does not exist, so the window falls back to the built-in description.
  r.helpFile = "/nonexistent/help.chm";
  const int sums = r.FindByCode("SUMS");
  ASSERT_GE(sums, 0);
  FilterHelp window(r, sums);
  // No topic is taken when the help file is missing.
  EXPECT_TRUE(window.Topic().empty());
  const std::string text = S(window.Browser()->toPlainText());
  EXPECT_NE(text.find(MethodSummary(r, sums)), std::string::npos) << text;
  for (const std::string& heading : DescriptionHeadings()) EXPECT_NE(text.find(heading), std::string::npos) << text;
  // The window names the method it was asked about.
  EXPECT_NE(text.find(r.MethodTitle(r.Method(sums))), std::string::npos) << text;
  EXPECT_EQ(text.find("ms-its:"), std::string::npos) << text;
}

TEST(FavouritesDescription, SaysSoForATopicLessWindowToo) {
  // A window built from an empty topic shows only the unavailability message.
  FilterHelp window(std::string{});
  EXPECT_EQ(S(window.Browser()->toPlainText()), "Описание метода недоступно: файл справки программы не найден.");
}

}  // namespace
}  // namespace px::test
