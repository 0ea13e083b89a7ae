/*
 * Maps command names to actions and gives each a run function and an enable test. AddAction must
 * register a name before Action or Bind can use it. Bind wraps the test with an idle check and
 * connects the trigger to run inside the frame's Guard, followed by the after-command hook.
 * UpdateEnabled then applies every test to its action.
 */
#include "ui/commands.h"

#include <QAction>
#include <stdexcept>

#include "frame/frame.h"

namespace px::ui {

CommandBinder::CommandBinder(TTemplateMain& frame, std::function<void()> afterCommand)
    : frame_(frame), after_(std::move(afterCommand)) {}

// A later call for the same name replaces the stored action.
void CommandBinder::AddAction(const std::string& name, QAction* action) { actions_[name] = action; }

QAction* CommandBinder::Action(const std::string& name) const {
  auto it = actions_.find(name);
  if (it == actions_.end()) throw std::logic_error("no command \"" + name + "\" in the command table");
  return it->second;
}

void CommandBinder::Bind(const std::string& name, std::function<void()> run, std::function<bool()> enabled,
                         bool idleOnly) {
  QAction* a = Action(name);
  // Action is called first, so an unknown name throws its "no command" error before the
  // double-binding check.
  if (IsBound(name)) throw std::logic_error("command \"" + name + "\" bound twice");
  // A null test counts as true, so only the idle check remains.
  enabled_[name] = [this, enabled = std::move(enabled), idleOnly] {
    return (!idleOnly || frame_.IsIdle()) && (!enabled || enabled());
  };
  QObject::connect(a, &QAction::triggered, a, [this, run = std::move(run)] {
    frame_.Guard(run);
    if (after_) after_();
  });
}

void CommandBinder::Toggle(const std::string& name, bool MainSettings::*flag, std::function<void()> after) {
  Bind(name, [this, flag, after = std::move(after)] {
    frame_.Toggle(flag);
    if (after) after();
  });
}

void CommandBinder::UpdateEnabled() {
  for (auto& [name, a] : actions_) {
    auto it = enabled_.find(name);
    // An action that was never bound is always disabled.
    a->setEnabled(it != enabled_.end() && it->second());
  }
}

}  // namespace px::ui
