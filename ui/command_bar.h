// The row of command buttons above a page's list. Each button keeps its own,
// shorter caption and runs the window's command once bound to it. What does
// not fit folds behind the bar's arrow, a menu, so the buttons never widen
// the page beyond the window and every command stays in reach.
#pragma once

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <array>
#include <initializer_list>

namespace px::ui {

// Qt expands a tool bar's arrow only inside a main window's tool bar area;
// above a page it opened nothing. The arrow gets a menu of the buttons that
// did not fit instead.
inline void FoldIntoMenu(QToolBar* bar) {
  auto* arrow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
  if (!arrow) return;
  QObject::disconnect(arrow, &QAbstractButton::clicked, nullptr, nullptr);
  auto* menu = new QMenu(arrow);
  menu->setObjectName(QStringLiteral("CommandBarOverflow"));
  QObject::connect(menu, &QMenu::aboutToShow, menu, [bar, menu] {
    menu->clear();
    for (QAction* item : bar->actions()) {
      if (item->isSeparator()) continue;
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(item));
      if (!button || button->isVisible() || !button->defaultAction()) continue;
      QAction* command = button->defaultAction();
      // The button's own caption, as on the bar.
      QAction* entry = menu->addAction(button->text());
      entry->setEnabled(command->isEnabled());
      entry->setToolTip(command->toolTip());
      QObject::connect(entry, &QAction::triggered, command, [command] { command->trigger(); });
    }
  });
  arrow->setMenu(menu);
  arrow->setPopupMode(QToolButton::InstantPopup);
}

// Disabled buttons with the given captions, until their commands are bound;
// a caption "|" is a separator between groups of buttons, not a button.
template <size_t N>
QToolBar* MakeCommandBar(QWidget* parent, std::initializer_list<const char*> captions,
                         std::array<QToolButton*, N>& buttons) {
  auto* bar = new QToolBar(parent);
  size_t next = 0;
  for (const char* caption : captions) {
    if (caption[0] == '|' && caption[1] == 0) {
      bar->addSeparator();
      continue;
    }
    if (next == N) break;
    auto* button = new QToolButton(bar);
    button->setText(QString::fromUtf8(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setEnabled(false);
    buttons[next++] = button;
    bar->addWidget(button);
  }
  FoldIntoMenu(bar);
  return bar;
}

template <size_t N>
void BindCommandBar(const std::array<QToolButton*, N>& buttons, const std::array<QAction*, N>& actions) {
  for (size_t i = 0; i < N; ++i) {
    QToolButton* button = buttons[i];
    QAction* action = actions[i];
    if (!button || !action) continue;
    const QString caption = button->text();
    button->setDefaultAction(action);
    // The button keeps its own caption whatever the menu says.
    button->setText(caption);
    QObject::connect(action, &QAction::changed, button, [button, caption] { button->setText(caption); });
  }
}

}  // namespace px::ui
