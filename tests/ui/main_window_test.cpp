/*
 * Tests the main window end to end through the WindowTest fixture. Each test builds the window
 * with Open, drives it by named commands (Trigger), views and fields, then checks the status
 * panels, the .frm form settings, files on disk and the recorded message boxes. Dialogs are
 * answered by callbacks queued in `dialogs`, yes/no questions by `answers` and file choosers by
 * `files`, each taken in the order the window asks for them. Close writes the window's state and a
 * later Open reads it back, so a Close/Open pair checks what survives a restart.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QPushButton>
#include <chrono>
#include <map>
#include <filesystem>
#include <thread>

#include "support/frame_access.h"
#include "core/form_settings.h"
#include "core/text.h"
#include "frame/actions.h"
#include "stakes/stake_store.h"
#include "stats/stat_table.h"
#include "support/recording_host.h"
#include "support/report.h"
#include "core/ini.h"
#include "ui/dialogs.h"
#include "ui/first_run_dialog.h"
#include "ui/help_window.h"
#include "ui/info_window.h"
#include "ui/list_models.h"
#include "ui/ratings_page.h"
#include "ui/scenario_page.h"
#include "ui/settings_dialogs.h"
#include "ui/stakes_page.h"
#include "ui/stats_page.h"
#include "window_fixture.h"
#include "ui/systems_page.h"

namespace px::test {
namespace {

// Answers a draw dialog with these numbers.
std::function<bool(QDialog&)> Numbers(const std::string& text) {
  // The lambda holds its own copy of the text because it runs later, when the draw dialog appears.
  // It returns Accept()'s result, so input the dialog refuses gives a refused answer.
  return [text](QDialog& d) {
    auto& draw = dynamic_cast<ui::DrawDialog&>(d);
    draw.NumbersField()->setText(QString::fromStdString(text));
    return draw.Accept();
  };
}

// Clearing first leaves exactly one row selected; the Rows flag widens the single index in column
// 0 to the whole row.
void SelectRow(QTableView* view, int row) {
  view->clearSelection();
  view->selectionModel()->select(view->model()->index(row, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Qt drops a key two enabled shortcuts of one scope share, so no key may be
// shared: in the window, or among the commands of one list.
TEST_F(WindowTest, NoTwoCommandsShareAKeyInOneScope) {
  Open();
  // Each key is keyed by its scope object and its text, so a clash is two or more command names
  // under one pair.
  std::map<std::pair<const QObject*, QString>, std::vector<std::string>> owners;
  for (const auto& [name, action] : window->Commands().Actions()) {
    for (const QKeySequence& key : action->shortcuts()) {
      // Any shortcut context other than WidgetWithChildrenShortcut is counted in the window's
      // scope.
      if (action->shortcutContext() != Qt::WidgetWithChildrenShortcut) {
        owners[{window.get(), key.toString()}].push_back(name);
        continue;
      }
      // A list's own key acts only where it is added besides the window.
      for (const QObject* where : action->associatedObjects())
        if (where != window.get()) owners[{where, key.toString()}].push_back(name);
    }
  }
  // Guards against a vacuous pass: with no keys recorded, the loop below would check nothing.
  ASSERT_FALSE(owners.empty());
  for (const auto& [scope, names] : owners) {
    std::string all;
    for (const auto& n : names) all += n + " ";
    // Each scope/key pair must have one owner; on failure the message lists the key and every
    // command holding it.
    EXPECT_EQ(names.size(), 1u) << scope.second.toStdString() << ": " << all;
  }
}

TEST_F(WindowTest, EveryCommandOfTheTableIsBoundByItsPageOrMarkedForALaterOne) {
  Open();
  int later = 0;
  for (const ActionInfo& info : ActionTable()) {
    // A table entry marked `later` must still be unbound, and every other entry must be bound.
    const bool bound = window->Commands().IsBound(info.name);
    if (info.later) {
      ++later;
      EXPECT_FALSE(bound) << info.name << " is bound now: its mark for a later page must go";
    } else {
      EXPECT_TRUE(bound) << info.name << " has no binding: its menu item would stay grey";
    }
  }
  // At least one `later` mark must exist, so the first branch is really exercised.
  EXPECT_GT(later, 0);
  // A misspelt or repeated binding fails when the window is built.
  ui::CommandBinder binder(window->Frame(), nullptr);
  // A fresh binder is given the window's actions so binding by name can be checked apart from the
  // window's own bindings.
  for (const auto& [name, action] : window->Commands().Actions()) binder.AddAction(name, action);
  // "DrawsAd" names no registered action, so binding it throws.
  EXPECT_THROW(binder.Bind("DrawsAd", [] {}), std::logic_error);
  binder.Bind("DrawsAdd", [] {});
  // A second binding of a name that is already bound throws as well.
  EXPECT_THROW(binder.Bind("DrawsAdd", [] {}), std::logic_error);
}

// The information window names the shredding methods by their formulas.
TEST_F(WindowTest, TheInformationWindowNamesEveryMethodInFull) {
  Open();
  // The information command works on a selected combination, so a row is selected and the enabled
  // states are refreshed first.
  SelectRow(window->CombsView(), 0);
  window->UpdateActions();
  std::vector<std::string> names;
  // The callback collects the first-column text of every properties row and returns false.
  dialogs.push_back([&](QDialog& d) {
    auto& info = dynamic_cast<ui::InfoWindow&>(d);
    for (int r = 0; r < info.Properties()->rowCount(); ++r) names.push_back(info.Properties()->item(r, 0)->text().toStdString());
    return false;
  });
  ASSERT_TRUE(window->Trigger("CombsInfo"));
  ASSERT_FALSE(names.empty());
  const TStatList& registry = window->Frame().Registry();
  const int shr1 = registry.FindByCode("SHR1");
  // The title built for the SHR1 method must appear among the property names.
  EXPECT_NE(std::find(names.begin(), names.end(), registry.MethodTitle(registry.Method(shr1))), names.end());
  // No name may still hold a "%s" placeholder, so every title was filled in.
  for (const std::string& name : names) EXPECT_EQ(name.find("%s"), std::string::npos) << name;
}

// The start finds the language files after the menu is built: the menu
// shows what it found, the built-in Russian first, the active one checked
// (English, the setting's default, once its file is there).
TEST_F(WindowTest, TheLanguageMenuListsRussianAndEveryLanguageFile) {
  // One translated entry is enough for the file to be found as the English language.
  WriteBytes(dir.File("Pentalux5_5v36_ENU.lng"), "Выход=Exit\n");
  Open();
  const std::vector<QAction*>& languages = window->LanguageActions();
  // Exactly two entries: the built-in Russian and the one language file.
  ASSERT_EQ(languages.size(), 2u);
  EXPECT_EQ(languages[0]->text().toStdString(), "Русский");
  EXPECT_FALSE(languages[0]->isChecked());
  EXPECT_EQ(languages[1]->text().toStdString(), "English");
  EXPECT_TRUE(languages[1]->isChecked());
  QMenu* menu = nullptr;
  for (QMenu* m : window->menuBar()->findChildren<QMenu*>())
    if (m->title().toStdString() == "Язык интерфейса") menu = m;
  ASSERT_NE(menu, nullptr);
  // The language menu holds only these two actions, the same objects that LanguageActions returns.
  EXPECT_EQ(menu->actions().size(), 2);
  EXPECT_TRUE(menu->actions().contains(languages[1]));
}

TEST_F(WindowTest, FirstStartShowsDefaultsAndWritesItsSettings) {
  Open();
  // The only thing a first start asks is whether to download new draws (answered no).
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, "question");
  // rfind with position 0 is a starts-with check; the question may carry more text after this
  // prefix.
  EXPECT_EQ(messages[0].second.rfind("Обновить список тиражей?", 0), 0u);
  EXPECT_EQ(Panel(0), "Архив тиражей: 0");
  EXPECT_EQ(Panel(1), "Следующий тираж: 1");
  // With no draws and no filters the list is every 5-of-36 choice: 36·35·34·33·32 / 120 = 376992.
  EXPECT_EQ(Panel(3), "Комбинаций: 376992");
  EXPECT_EQ(window->CombsView()->model()->rowCount(), 376992);
  EXPECT_EQ(window->windowTitle().toStdString(), "Анализ статистики лотереи \"Vantora 5\" версия 1.0.0");
  EXPECT_EQ(window->Frame().Settings().DrawsStatLen, 1000);
  EXPECT_TRUE(window->Action("ViewColorDraws")->isChecked());
  EXPECT_FALSE(window->Action("DrawsSorted")->isChecked());
  EXPECT_FALSE(window->Action("DrawsEdit")->isEnabled());  // nothing selected
  EXPECT_FALSE(window->Action("ScriptRun")->isEnabled());  // not built yet
  // The first start writes PrefetchsInit as "1" to the form settings.
  IniFile frm = IniFile::Load(Env::Real(), dir.File("Pentalux5_5v36.frm"));
  EXPECT_EQ(frm.ReadString("TFormMain", "PrefetchsInit", ""), "1");

  // Closing writes the window state; the next start restores it.
  window->findChild<QSplitter*>()->setSizes({400, 600});
  window->DrawsView()->setColumnWidth(0, 77);
  window->ExcludeField()->setValue(4);
  // Close writes the splitter, column widths and exclude value under TFormMain.
  Close();
  frm = IniFile::Load(Env::Real(), dir.File("Pentalux5_5v36.frm"));
  EXPECT_EQ(frm.ReadString("TFormMain", "lvDraws.Column0", ""), "77");
  EXPECT_EQ(frm.ReadString("TFormMain", "LeftPanelWidth", ""), "400");
  EXPECT_EQ(frm.ReadString("TFormMain", "DrawsExclude", ""), "4");
  // NormPos is only checked as present, since its value depends on the window's geometry.
  EXPECT_FALSE(frm.ReadString("TFormMain", "NormPos", "").empty());
  Open();
  // The reopened window reads back what Close wrote.
  EXPECT_EQ(window->DrawsView()->columnWidth(0), 77);
  EXPECT_EQ(window->ExcludeField()->value(), 4);
  EXPECT_EQ(window->Frame().Settings().LeftPanelWidth, 400);
}

TEST_F(WindowTest, EveryListKeepsItsColumnsAndTheStatisticsTableItsOrder) {
  Open();
  ASSERT_NE(window->Script(), nullptr);
  window->Ratings()->Table()->setColumnWidth(0, 333);
  // The scenario page must exist here, which the earlier assertion checks.
  window->Script()->Table()->setColumnWidth(1, 211);
  window->Stats()->Table()->sortByColumn(kColDepth, Qt::DescendingOrder);
  Close();
  IniFile frm = IniFile::Load(Env::Real(), dir.File("Pentalux5_5v36.frm"));
  EXPECT_EQ(frm.ReadString("TFormMain", "lvRatings.Column0", ""), "333");
  EXPECT_EQ(frm.ReadString("TFormMain", "lvScript.Column1", ""), "211");
  // The sort is stored as "column,order"; descending is written as 1, so the expected text is
  // kDepth followed by ",1".
  EXPECT_EQ(frm.ReadString("TFormMain", "lvDrawsStat.SortType", ""), Fmt("%d,1", kColDepth));
  Open();
  EXPECT_EQ(window->Ratings()->Table()->columnWidth(0), 333);
  EXPECT_EQ(window->Script()->Table()->columnWidth(1), 211);
  // Both the sort column and its direction come back on the header after reopening.
  EXPECT_EQ(window->Stats()->Table()->horizontalHeader()->sortIndicatorSection(), kColDepth);
  EXPECT_EQ(window->Stats()->Table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(WindowTest, TheSystemsMenuIsShownAndTheTabAndTheGameFollowTheirSwitch) {
  Open();
  int tab = -1;
  // The Systems tab is found by its caption, since its index is not fixed.
  for (int i = 0; i < window->MainPages()->count(); ++i)
    if (window->MainPages()->tabText(i) == QString::fromUtf8("Системы")) tab = i;
  ASSERT_GE(tab, 0);
  // The tab found by caption must be the window's own systems page.
  EXPECT_EQ(window->MainPages()->widget(tab), static_cast<QWidget*>(window->SystemsTab()));
  ASSERT_TRUE(window->Frame().Settings().SystemsEnabled);  // on by default
  EXPECT_TRUE(window->MainPages()->isTabVisible(tab));
  EXPECT_TRUE(window->Action("SystemStakeFilter")->isVisible());
  EXPECT_TRUE(window->Action("SystemStakeAll")->isVisible());
  int menus = 0;
  for (QAction* top : window->menuBar()->actions()) {
    // Every top-level menu must be visible, whether or not its pages are.
    EXPECT_TRUE(top->isVisible()) << top->text().toStdString();
    // The mnemonic marker '&' is removed before comparing captions.
    if (QString(top->text()).remove('&') == QString::fromUtf8("Системы")) ++menus;
  }
  // Exactly one Systems menu must be present.
  EXPECT_EQ(menus, 1);
  // Off: the tab and the two game commands go, the menu stays; on again,
  // the tab comes to the front.
  ASSERT_TRUE(window->Trigger("SystemsOn"));
  EXPECT_FALSE(window->Frame().Settings().SystemsEnabled);
  EXPECT_FALSE(window->MainPages()->isTabVisible(tab));
  EXPECT_FALSE(window->Action("SystemStakeFilter")->isVisible());
  EXPECT_FALSE(window->Action("SystemStakeAll")->isVisible());
  // The hidden game command is also disabled, so it can't run from a shortcut.
  EXPECT_FALSE(window->Action("SystemStakeAll")->isEnabled());
  // The switch is written to the form settings at once, without waiting for Close.
  EXPECT_EQ(IniFile::Load(Env::Real(), dir.File("Pentalux5_5v36.frm")).ReadString("TFormMain", "SystemsEnabled", ""), "0");
  ASSERT_TRUE(window->Trigger("SystemsOn"));
  EXPECT_TRUE(window->MainPages()->isTabVisible(tab));
  // Turning the systems back on brings their tab to the front.
  EXPECT_EQ(window->MainPages()->currentIndex(), tab);
  EXPECT_TRUE(window->Action("SystemStakeAll")->isVisible());
}

TEST_F(WindowTest, AnOutdatedStakesFileIsWarnedAboutUnderItsCaption) {
  // A stakes file of filler bytes is expected to be read as an outdated version.
  WriteBytes(dir.File("Pentalux5_5v36.lsk"), std::string(330, '\1'));
  Open();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], (std::pair<std::string, std::string>{
                             "warning", "Обнаружен файл ставок устаревшей версии - имеющиеся в файле ставки будут удалены!"}));
  // `captions` runs parallel to `messages`, holding each box's title.
  EXPECT_EQ(captions[0], "Предупреждение");
}

TEST_F(WindowTest, TheStakesViewStartsWithoutMovingToTheLastStake) {
  {
    RecordingHost host;
    StakeStore store(Env::Real(), host, dir.Path());
    ASSERT_TRUE(Report(host, store.Load()));
    // Three manual stakes on draws 5, 6 and 7, all with the numbers 1 to 5.
    for (int32_t draw : {5, 6, 7})
      ASSERT_TRUE(Report(host, store.Append(MakeStake(StakeKind::Manual, draw, ToNumberSet(Combination{1, 2, 3, 4, 5}), 0, "t",
                                         TConfigData{}),
                               1)));
  }
  Open();
  EXPECT_EQ(Panel(4), "Ставок: 3");
  EXPECT_EQ(window->Stakes()->Table()->model()->rowCount(), 3);
  // No selection means the view did not move to the last stake on start.
  EXPECT_FALSE(window->Stakes()->Table()->selectionModel()->hasSelection());
}

TEST_F(WindowTest, RestartSavesTheWindowAndReleasesTheStakesFileBeforeItEnds) {
  // The program file is a script that notes how it was started.
  const std::string started = dir.File("started.txt");
  // The script writes its arguments to a .part file and then renames it, so the polled file
  // appears only with its full content.
  WriteBytes(dir.File("Pentalux5_5v36"), "#!/bin/sh\necho \"$@\" > \"" + started + ".part\"\nmv \"" + started +
                                             ".part\" \"" + started + "\"\n");
  // owner_all makes the script executable so it can be started in place of the program.
  std::filesystem::permissions(dir.File("Pentalux5_5v36"), std::filesystem::perms::owner_all);
  Open();
  window->DrawsView()->setColumnWidth(0, 91);
  window->Frame().RestartProgram();
  IniFile frm = IniFile::Load(Env::Real(), dir.File("Pentalux5_5v36.frm"));
  EXPECT_EQ(frm.ReadString("TFormMain", "lvDraws.Column0", ""), "91");
  // Restart must close the stakes file and hide the window before it ends.
  EXPECT_FALSE(window->Frame().StakesOpen());
  EXPECT_FALSE(window->isVisible());
  {
    RecordingHost host;
    StakeStore next(Env::Real(), host, dir.Path());
    // A new store loading the same folder shows the file was released; the first host error is
    // printed on failure.
    EXPECT_TRUE(test::Shown(host, next.Load())) << (host.errors.empty() ? "" : host.errors[0]);
  }
  // Polls for at most 100 × 50 ms = 5 seconds for the started program to write its note.
  for (int i = 0; i < 100 && !Env::Real().Exists(started); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(Env::Real().Exists(started));
  // The program was started again with the single argument "restart".
  EXPECT_EQ(ReadBytes(started), "restart\n");
}

TEST_F(WindowTest, DrawsAddEditDeleteAndOffset) {
  Open();
  // Both ';' and ',' separate numbers, as the two accepted inputs show.
  dialogs.push_back(Numbers("1;2;3;4;5"));
  ASSERT_TRUE(window->Trigger("DrawsAdd"));
  dialogs.push_back(Numbers("1;2;3;4"));  // refused: the dialog stays, nothing added
  // Trigger still reports success; the refusal shows up only as the error message.
  EXPECT_TRUE(window->Trigger("DrawsAdd"));
  EXPECT_EQ(messages.back(), (std::pair<std::string, std::string>{"error", "Введена некорректная комбинация!"}));
  dialogs.push_back(Numbers("7,8,9,10,11"));
  ASSERT_TRUE(window->Trigger("DrawsAdd"));
  EXPECT_EQ(window->DrawsView()->model()->rowCount(), 2);
  EXPECT_EQ(Panel(0), "Архив тиражей: 2");
  // With two draws in the archive the next draw is number 3.
  EXPECT_EQ(Panel(1), "Следующий тираж: 3");
  DrawArchive file;
  file.Load(Env::Real(), window->Frame().ArchiveFile());
  ASSERT_EQ(file.Count(), 2);
  // The file keeps draws oldest first, so At(1) is the newest, while the view shows the newest in
  // row 0.
  EXPECT_EQ(file.At(1).numbers, (Combination{7, 8, 9, 10, 11}));

  // The offset moves the highlighted row and the panels.
  window->OffsetField()->setValue(1);
  EXPECT_EQ(Panel(1), "Следующий тираж: 2");
  EXPECT_EQ(Panel(2), "7;8;9;10;11");
  EXPECT_EQ(window->DrawsView()->model()->index(1, 0).data(Qt::BackgroundRole).value<QColor>(),
            QColor(0xFF, 0xAA, 0xAA));
  window->OffsetField()->setValue(0);
  // At offset 0 no draw is set aside, so panel 2 is empty.
  EXPECT_EQ(Panel(2), "");

  SelectRow(window->DrawsView(), 0);  // the newest draw
  dialogs.push_back(Numbers("20;21;22;23;24"));
  ASSERT_TRUE(window->Trigger("DrawsEdit"));
  // Column 1 holds the first number of the edited newest draw.
  EXPECT_EQ(window->DrawsView()->model()->index(0, 1).data().toString().toStdString(), "20");

  SelectRow(window->DrawsView(), 1);
  // Declining the question leaves both draws in place.
  answers.push_back(false);
  ASSERT_TRUE(window->Trigger("DrawsDel"));
  EXPECT_EQ(messages.back(), (std::pair<std::string, std::string>{"question", "Удалить выделенную запись?"}));
  EXPECT_EQ(window->Frame().Archive().Count(), 2);
  SelectRow(window->DrawsView(), 1);
  answers.push_back(true);
  ASSERT_TRUE(window->Trigger("DrawsDel"));
  file.Load(Env::Real(), window->Frame().ArchiveFile());
  ASSERT_EQ(file.Count(), 1);
  // The oldest draw went, leaving the edited one, 20 to 24.
  EXPECT_EQ(file.At(0).numbers, (Combination{20, 21, 22, 23, 24}));
  EXPECT_EQ(Panel(0), "Архив тиражей: 1");
  // With one draw left the offset cannot go above 0.
  EXPECT_EQ(window->OffsetField()->maximum(), 0);
}

TEST_F(WindowTest, CommandsThatDoNotFitTheBarAreInItsArrowMenu) {
  Open();
  window->resize(1200, 750);
  window->MainPages()->setCurrentWidget(window->Stakes());
  auto* bar = window->Stakes()->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  // Narrower than its buttons: the last ones fold away.
  bar->setMaximumWidth(420);
  // Processing events lets the toolbar lay out again under the new width limit.
  QCoreApplication::processEvents();
  // "qt_toolbar_ext_button" is the object name of Qt's toolbar extension arrow.
  auto* arrow = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
  ASSERT_NE(arrow, nullptr);
  ASSERT_TRUE(arrow->isVisible());
  ASSERT_NE(arrow->menu(), nullptr);
  // The signal is emitted by hand so the arrow menu gets the entries it would get when opened.
  emit arrow->menu()->aboutToShow();
  QStringList entries;
  QAction* exportEntry = nullptr;
  for (QAction* a : arrow->menu()->actions()) {
    entries << a->text();
    if (a->text() == U("Экспорт в Excel")) exportEntry = a;
  }
  EXPECT_TRUE(entries.contains(U("Суммарный профит по тиражам"))) << S(entries.join("|"));
  ASSERT_NE(exportEntry, nullptr) << S(entries.join("|"));
  // A button that still fits on the bar must not be repeated in the arrow menu.
  EXPECT_FALSE(entries.contains(U("Сделать ставку")));  // on the bar, not in the menu
  // The entry runs the command: with stakes to export, it asks for the file.
  window->UpdateActions();
  // The menu entry must mirror the enabled state of the command it stands for.
  EXPECT_EQ(exportEntry->isEnabled(), window->Action("StakesXlsExport")->isEnabled());
  if (exportEntry->isEnabled()) {
    // A nullopt answers the file chooser as cancelled; one chooser call shows the entry ran the
    // export.
    files.push_back(std::nullopt);
    exportEntry->trigger();
    EXPECT_EQ(desktop->fileChoices.size(), 1u);
  }
}

TEST_F(WindowTest, MyNumbersThatMakeNoListAreRefusedOrTold) {
  Open();
  // The count before is kept to show that a refused dialog changes nothing.
  const int before = window->Frame().Combs().Count();
  // An empty field: OK is refused with the form expected, nothing generated.
  dialogs.push_back([](QDialog& d) {
    auto& g = dynamic_cast<ui::GenerateDialog&>(d);
    // Mode 1 takes the person's own numbers, so an empty field is refused with the expected form.
    g.ModeList()->setCurrentIndex(1);
    g.ParameterField()->clear();
    return g.Accept();
  });
  ASSERT_TRUE(window->Trigger("CombsGen"));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), (std::pair<std::string, std::string>{
                                 "error", "Укажите свои числа от 1 до 36 через точку с запятой, например: 3;7;12;25;33"}));
  EXPECT_EQ(window->Frame().Combs().Count(), before);

  // Every number excluded: the list is empty, and the person is told why.
  std::string all;
  // All 36 numbers, each followed by ';', so every combination is excluded.
  for (int n = 1; n <= 36; ++n) all += std::to_string(n) + ";";
  dialogs.push_back([&all](QDialog& d) {
    auto& g = dynamic_cast<ui::GenerateDialog&>(d);
    // Mode 3 treats the field as numbers to exclude, as the warning text that follows shows.
    g.ModeList()->setCurrentIndex(3);
    g.ParameterField()->setText(QString::fromStdString(all));
    return g.Accept();
  });
  ASSERT_TRUE(window->Trigger("CombsGen"));
  // An empty result still replaces the list, and a warning says why.
  EXPECT_EQ(window->Frame().Combs().Count(), 0);
  EXPECT_EQ(messages.back(), (std::pair<std::string, std::string>{
                                 "warning", "Под указанные числа не подходит ни одна комбинация: список комбинаций пуст."}));
}

TEST_F(WindowTest, GenerateDialogChoosesItsFileOnTheDesktop) {
  Open();
  const std::string chosen = dir.File("mine.lcv");
  bool browseOffForMyNumbers = false;
  std::string afterChoice, afterCancel;
  dialogs.push_back([&](QDialog& d) {
    auto& g = dynamic_cast<ui::GenerateDialog&>(d);
    g.ModeList()->setCurrentIndex(1);
    // In mode 1 the browse button is off, since the field holds numbers rather than a file.
    browseOffForMyNumbers = !g.BrowseButton()->isEnabled();
    // Mode 4 takes a file, so browsing is on there.
    g.ModeList()->setCurrentIndex(4);
    g.ParameterField()->setText(QString::fromStdString(dir.Path()));
    files.push_back(chosen);
    g.BrowseButton()->click();
    // The chosen path replaces the field's text.
    afterChoice = g.ParameterField()->text().toStdString();
    files.push_back(std::nullopt);
    g.BrowseButton()->click();
    // A cancelled chooser leaves the field as it was.
    afterCancel = g.ParameterField()->text().toStdString();
    return false;
  });
  ASSERT_TRUE(window->Trigger("CombsGen"));
  // An empty queue shows the callback was taken and ran.
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(browseOffForMyNumbers);
  EXPECT_EQ(afterChoice, chosen);
  EXPECT_EQ(afterCancel, chosen);
  ASSERT_EQ(desktop->fileChoices.size(), 2u);
  // The first chooser is an open dialog, not a save, filtered to .lcv combination files.
  EXPECT_FALSE(desktop->fileChoices[0].save);
  EXPECT_EQ(desktop->fileChoices[0].filter, "Файлы комбинаций (*.lcv)|*.lcv");
  // The field's text is where the chooser starts.
  EXPECT_EQ(desktop->fileChoices[0].folder.toStdString(), dir.Path());
  // The second chooser starts at the field's text, which by then is the chosen file.
  EXPECT_EQ(desktop->fileChoices[1].folder.toStdString(), chosen);
}

TEST_F(WindowTest, CombinationsGenerateCopyPasteDeleteUndo) {
  Open();
  dialogs.push_back([](QDialog& d) {
    auto& g = dynamic_cast<ui::GenerateDialog&>(d);
    // In the default mode 0 the parameter field is off; mode 1 turns it on.
    EXPECT_FALSE(g.ParameterField()->isEnabled());
    g.ModeList()->setCurrentIndex(1);
    EXPECT_TRUE(g.ParameterField()->isEnabled());
    g.ParameterField()->setText("7");
    return true;
  });
  ASSERT_TRUE(window->Trigger("CombsGen"));
  // Keeping only combinations with 7 leaves C(35,4) = 35·34·33·32 / 24 = 52360.
  EXPECT_EQ(Panel(3), "Комбинаций: 52360");

  QTableView* combs = window->CombsView();
  // Selects rows 0 to 2 across the columns 0 to 6 as whole rows.
  combs->selectionModel()->select(QItemSelection(combs->model()->index(0, 0), combs->model()->index(2, 6)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_TRUE(window->Trigger("CombsCopy"));
  const std::string copied = desktop->clipboard;
  // The smallest combination holding 7 comes first, with two-digit numbers and CRLF line ends: 14
  // characters plus 2.
  EXPECT_EQ(copied.substr(0, 16), "01 02 03 04 07\r\n");
  // Pasting replaces the list with the three copied combinations.
  ASSERT_TRUE(window->Trigger("CombsPaste"));
  EXPECT_EQ(Panel(3), "Комбинаций: 3");
  combs->selectAll();
  ASSERT_TRUE(window->Trigger("CombsCopy"));
  // Copying them all back gives the same text, so copy and paste round-trip.
  EXPECT_EQ(desktop->clipboard, copied);

  // Damaged lines are skipped with a warning box; none valid keeps the list.
  desktop->clipboard = "40 41 42 43 44\r\n" + copied;
  messages.clear();
  ASSERT_TRUE(window->Trigger("CombsPaste"));
  EXPECT_EQ(Panel(3), "Комбинаций: 3");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, "warning");
  EXPECT_EQ(messages[0].second, "Пропущено строк, которые не являются комбинациями: 1");
  // Zeros and a repeated 7 make no valid line, so the list of three stays.
  desktop->clipboard = "0 0 0 0 0\r\n7 7 8 9 10\r\n";
  ASSERT_TRUE(window->Trigger("CombsPaste"));
  EXPECT_EQ(Panel(3), "Комбинаций: 3");
  desktop->clipboard = copied;

  // The list as shown goes to a workbook.
  files.push_back(dir.File("combs.xlsx"));
  ASSERT_TRUE(window->Trigger("CombsXlsExport"));
  const std::string book = ReadBytes(dir.File("combs.xlsx"));
  // An .xlsx workbook is a zip archive, which starts with "PK".
  EXPECT_EQ(book.substr(0, 2), "PK");

  SelectRow(combs, 1);
  ASSERT_TRUE(window->Trigger("CombsDelSelected"));
  EXPECT_EQ(Panel(3), "Комбинаций: 2");
  // Deleting rows adds one entry to the filters view, which undo takes away again.
  EXPECT_EQ(window->FiltersView()->model()->rowCount(), 1);
  ASSERT_TRUE(window->Trigger("CombsUndo"));
  EXPECT_EQ(Panel(3), "Комбинаций: 3");
  EXPECT_EQ(window->FiltersView()->model()->rowCount(), 0);
  // After undoing the only change nothing is left to undo.
  EXPECT_FALSE(window->Action("CombsUndo")->isEnabled());
}

// The built-in manual needs no help file: the dialog's button opens its
// first hour over the dialog, which blocks the window.
TEST_F(WindowTest, FirstRunDialogOpensTheHelpAndComesBackUnlessTicked) {
  // FirstRun is written before Open so the start shows the first-run dialog.
  FormSettings(Env::Real(), dir.File("Pentalux5_5v36.frm")).WriteBool("TFormMain", "FirstRun", true);
  bool helpOn = false;
  QString topic;
  dialogs.push_back([&](QDialog& d) {
    auto& first = dynamic_cast<ui::FirstRunDialog&>(d);
    helpOn = first.HelpButton()->isEnabled();
    first.HelpButton()->click();
    // The help window is looked for as a child of the dialog, so it opens over it.
    if (auto* help = first.findChild<ui::HelpWindow*>()) topic = help->CurrentTopic();
    EXPECT_FALSE(first.NeverBox()->isChecked());
    return true;
  });
  Open();
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(helpOn);
  EXPECT_EQ(topic.toStdString(), "start.md");
  // The "never" box was left unticked, so FirstRun stays on in memory and in the file.
  EXPECT_TRUE(window->Frame().Settings().FirstRun);
  EXPECT_EQ(IniFile::Load(Env::Real(), dir.File("Pentalux5_5v36.frm")).ReadString("TFormMain", "FirstRun", ""), "1");
}

TEST_F(WindowTest, EnterInTheExcludeFieldAndTheFirstRunDialog) {
  FormSettings(Env::Real(), dir.File("Pentalux5_5v36.frm")).WriteBool("TFormMain", "FirstRun", true);
  dialogs.push_back([](QDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Справочная информация");
    // The box is found by object name, without the dialog's typed accessors.
    d.findChild<QCheckBox*>("cbFirstRunNever")->setChecked(true);
    return true;
  });
  Open();
  // Ticking "never" turns FirstRun off and writes "0".
  EXPECT_FALSE(window->Frame().Settings().FirstRun);
  EXPECT_EQ(IniFile::Load(Env::Real(), dir.File("Pentalux5_5v36.frm")).ReadString("TFormMain", "FirstRun", ""), "0");

  dialogs.push_back(Numbers("1;2;3;4;5"));
  ASSERT_TRUE(window->Trigger("DrawsAdd"));
  // With one draw in the archive and exclude set to 1, Enter applies it.
  window->ExcludeField()->setValue(1);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(window->ExcludeField(), &enter);
  // The drawn combination 1 to 5 is removed: 376992 − 1 = 376991.
  EXPECT_EQ(Panel(3), "Комбинаций: 376991");
  // The change went through the undoable path, so undo is on.
  EXPECT_TRUE(window->Action("CombsUndo")->isEnabled());
}

TEST_F(WindowTest, SettingsDialogSavesAndRecolours) {
  Open();
  dialogs.push_back([](QDialog& d) {
    auto& s = dynamic_cast<ui::SettingsDialog&>(d);
    s.ChannelSizeField()->setValue(12);
    s.StakeMaxLenField()->setValue(8);
    return true;
  });
  ASSERT_TRUE(window->Trigger("EditConfig"));
  GameConfig saved;
  LoadGameConfig(Env::Real(), window->Frame().ConfigFile(), saved);
  EXPECT_EQ(saved.data.ChannelSize, 12);
  EXPECT_EQ(saved.data.MaxStake, 8);
  // Saving the settings keeps all six profit entries.
  EXPECT_EQ(saved.data.Profits.size(), 6u);
  // Channel colours follow the new width at once: 13 is now in channel 2.
  EXPECT_EQ(ui::ChannelQColor(13, window->Frame().Config().data.ChannelSize), QColor(0xFF, 0xFF, 0xAA));

  dialogs.push_back([](QDialog& d) {
    // Formula 0 of the shredding dialog is saved to the game config file.
    dynamic_cast<ui::ShreddingDialog&>(d).FormulaField(0)->setText("n1+n2");
    return true;
  });
  ASSERT_TRUE(window->Trigger("EditShredding"));
  LoadGameConfig(Env::Real(), window->Frame().ConfigFile(), saved);
  EXPECT_EQ(saved.Formula[0], "n1+n2");
}

TEST_F(WindowTest, ScenarioAndRatingPagesAreLive) {
  Open();
  ASSERT_NE(window->Script(), nullptr);
  ASSERT_NE(window->Ratings(), nullptr);
  EXPECT_TRUE(window->Action("ScriptAdd")->isEnabled());
  EXPECT_FALSE(window->Action("ScriptSave")->isEnabled());  // nothing to save yet
  EXPECT_FALSE(window->Action("RatingsXlsExport")->isEnabled());
  // Adding a scenario line gives Save something to write; UpdateActions refreshes the enabled
  // states.
  window->Frame().ScenarioStore()->Add("CURR#NONE#clr");
  window->UpdateActions();
  EXPECT_TRUE(window->Action("ScriptSave")->isEnabled());
  // Column 0 ascending is written as "0,0", against "column,1" for descending.
  test::RatingsOf(window->Frame()).SetSortOrder(RatingSort{0, false});
  Close();
  EXPECT_EQ(IniFile::Load(Env::Real(), dir.File("Pentalux5_5v36.frm")).ReadString("TFormMain", "lvRatings.SortType", ""),
            "0,0");
  Open();  // the working scenario and the rating's order are kept
  EXPECT_EQ(window->Frame().ScenarioStore()->Count(), 1);
  EXPECT_EQ(window->Frame().RatingsStore()->SortOrder().column, 0);
  EXPECT_FALSE(window->Frame().RatingsStore()->SortOrder().descending);
}

TEST_F(WindowTest, SwitchesEndWithoutTheWindow) {
  // Make builds the window with the --fullrecreate switch instead of opening it normally.
  Make({"--fullrecreate"});
  ASSERT_TRUE(window->Create());
  // Initialise returns false, so the program ends without showing the window after writing the
  // prefetch file.
  EXPECT_FALSE(window->Initialise());
  EXPECT_TRUE(Env::Real().Exists(dir.File("Prefetchs/Pentalux5_5v36_SUMS.dfc")));
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace px::test
