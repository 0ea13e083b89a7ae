// The commands of the program as a whole: the file and help menus, the
// settings dialogs, the view switches and the tabs. The pages' own commands
// are theirs.
#pragma once

#include "ui/commands.h"

class QMenuBar;
class QTabWidget;

namespace px::ui {

class CardPage;
class CombsPage;
class DrawsPage;
class GraphsPage;
class LayoutPage;
class PageContext;
class RegularsPage;
class SystemsPage;
class WeekPage;

// What the view switches repaint and the tab switches bring to the front.
struct ProgramPages {
  QTabWidget& tabs;  // the main pages
  DrawsPage& draws;
  CombsPage& combs;
  GraphsPage& graphs;
  CardPage& card;
  LayoutPage& layout;
  WeekPage& week;
  RegularsPage& regulars;
  SystemsPage& systems;
};

class ProgramCommands final : public CommandOwner {
 public:
  ProgramCommands(PageContext& context, const ProgramPages& pages) : context_(context), pages_(pages) {}
  // Binds the program's commands and groups the radio commands; the menu
  // bar is built by then.
  void BindCommands(CommandBinder& commands) override;

 private:
  PageContext& context_;
  ProgramPages pages_;
};

// The radio commands of each submenu of the menu bar ("Автозагрузка при
// запуске программы", "Эффективность (столбцы E0..n)") become one exclusive group.
void GroupRadioCommands(const CommandBinder& commands);
// Every title of the menu bar opens with Alt and a letter of its own: the
// first letter of the title that no title before it has taken.
void SetMenuAccelerators(QMenuBar& bar);

}  // namespace px::ui
