#include "ui/program_commands.h"

#include <QActionGroup>
#include <QMenuBar>
#include <QTabWidget>
#include <functional>
#include <set>

#include "frame/actions.h"

#include "frame/frame.h"
#include "ui/card_page.h"
#include "ui/combs_page.h"
#include "ui/desktop.h"
#include "ui/draws_page.h"
#include "ui/extended_stats.h"
#include "ui/graphs_page.h"
#include "ui/layout_page.h"
#include "ui/list_models.h"
#include "ui/page_context.h"
#include "ui/regulars_page.h"
#include "ui/settings_dialogs.h"
#include "ui/systems_page.h"
#include "ui/week_page.h"

namespace px::ui {

void ProgramCommands::BindCommands(CommandBinder& c) {
  PageContext& context = context_;
  const ProgramPages& p = pages_;
  TFormMain& f = context.Frame();
  Host& host = context.GetHost();
  QWidget& window = context.WindowWidget();

  c.Bind("ExitProgram", [&window] { window.close(); });
  // The manual is built in: the section of the page or dialog in use.
  c.Bind("GetHelp", [&context] { context.ShowHelp(context.CurrentHelpTopic(), nullptr); }, nullptr, false);
  c.Bind("EditConfig", [&context, &host, &window, &f] {
    SettingsDialog dialog(f.Config().data, [&host](const std::string& text) { host.ShowError(text); }, &window);
    if (!context.RunDialog(dialog)) return;
    f.ApplyConfig(dialog.Result());
    context.FillMethodLists(true);
  });
  c.Bind("EditShredding", [&context, &window, &f] {
    ShreddingDialog dialog(f.Config().Formula, f.Config().FormulaDigits, &window);
    if (!context.RunDialog(dialog)) return;
    f.ApplyShredding(dialog.Formulas(), dialog.Digits());
    context.FillMethodLists(true);
  });
  BindExtendedStats(c, context);

  auto reloadLists = [&p] {
    p.draws.Model()->Reload();
    p.combs.Model()->Reload();
  };
  c.Toggle("ViewColorDraws", &MainSettings::ColorDraws, reloadLists);
  c.Toggle("ViewColorCombs", &MainSettings::ColorCombs, reloadLists);
  // ViewColorCard and ViewColorCardSequences belong to the card page.
  c.Bind("ViewShemaGradient", [&p, &f] {
    f.Toggle(&MainSettings::LayoutGradient);
    p.layout.Repaint();
  }, [&f] { return f.Settings().TabLayout; });
  c.Toggle("AutoSelfUpdate", &MainSettings::AutoUpdates);
  c.Toggle("TabGraps", &MainSettings::TabGraphs, [&context, &p, &f] {
    context.UpdateActions();
    if (f.Settings().TabGraphs) {
      p.tabs.setCurrentWidget(&p.graphs);
      p.graphs.DrawGraphs(true);
    }
  });
  c.Toggle("TabCard", &MainSettings::TabCard, [&context, &p, &f] {
    context.UpdateActions();
    if (f.Settings().TabCard) {
      p.tabs.setCurrentWidget(&p.card);
      p.card.BuildCard(true);
    }
  });
  c.Toggle("TabLayout", &MainSettings::TabLayout, [&context, &p, &f] {
    context.UpdateActions();
    if (f.Settings().TabLayout) {
      p.tabs.setCurrentWidget(&p.layout);
      p.layout.BuildLayout(true);
      p.layout.BuildLayoutCompare(true);
    }
  });
  c.Toggle("TabWeek", &MainSettings::TabWeek, [&context, &p, &f] {
    context.UpdateActions();
    if (f.Settings().TabWeek) {
      p.week.SetUpGrid();
      p.tabs.setCurrentWidget(&p.week);
      p.week.BuildWeek(true);
    }
  });
  c.Toggle("TabTables", &MainSettings::TabTables, [&context, &p, &f] {
    // Shown: the rules are read again and the tab comes to the front;
    // hidden: they leave memory, the file stays.
    context.UpdateActions();
    p.regulars.FollowTab();
    if (f.Settings().TabTables) p.tabs.setCurrentWidget(&p.regulars);
  });
  c.Toggle("SystemsOn", &MainSettings::SystemsEnabled, [&context, &host, &p, &f] {
    // The system game follows the tab; shown, the list is read and the tab
    // comes to the front; hidden, its rows go.
    TTemplateMain::Busy busy(f);
    StatusScope status(host, "Подождите пожалуйста...");
    context.UpdateActions();
    p.systems.FollowTab();
    if (p.systems.Shown()) p.tabs.setCurrentWidget(&p.systems);
  });

  GroupRadioCommands(c);
}

void GroupRadioCommands(const CommandBinder& commands) {
  // The radio commands of one submenu are one group: exactly one is checked,
  // and choosing the checked one again leaves it so.
  std::function<void(const std::vector<MenuNode>&)> walk = [&](const std::vector<MenuNode>& nodes) {
    QActionGroup* group = nullptr;
    for (const MenuNode& n : nodes) {
      if (n.kind == MenuNode::Submenu) walk(n.children);
      if (n.kind != MenuNode::Action) continue;
      const ActionInfo* info = FindAction(n.text);
      if (!info || !info->radio) continue;
      QAction* action = commands.Action(n.text);
      if (!group) {
        group = new QActionGroup(action->parent());
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
      }
      group->addAction(action);
    }
  };
  for (const MenuNode& top : MainMenu()) walk(top.children);
}

void SetMenuAccelerators(QMenuBar& bar) {
  // Alt and the first letter of the title that no title before it has taken.
  std::set<QChar> taken;
  for (QAction* menu : bar.actions()) {
    QString title = menu->text();
    if (title.contains('&')) {
      const int at = title.indexOf('&');
      if (at + 1 < title.size()) taken.insert(title[at + 1].toLower());
      continue;
    }
    for (int i = 0; i < title.size(); ++i) {
      const QChar letter = title[i].toLower();
      if (!letter.isLetter() || taken.count(letter)) continue;
      taken.insert(letter);
      title.insert(i, '&');
      menu->setText(title);
      break;
    }
  }
}

}  // namespace px::ui
