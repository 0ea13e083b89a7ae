// A host that passes every call on to another: a wrapper overrides only
// what it changes, and a call added to Host is forwarded without a word.
#pragma once

#include "core/host.h"

namespace px {

// Holds only a reference, so the target must outlive the wrapper.
class HostWrapper : public Host {
 public:
  explicit HostWrapper(Host& target) : target_(target) {}
  Host& Target() const { return target_; }

  // Every call, including those Host gives defaults for, goes straight to the target. So the
  // target's own AskYesNoAs, ShowWarningAs and the like run, not Host's fallbacks to AskYesNo or
  // ShowWarning.
  void SetStatusText(const std::string& text) override { target_.SetStatusText(text); }
  void ShowError(const std::string& text) override { target_.ShowError(text); }
  void ShowInfo(const std::string& text) override { target_.ShowInfo(text); }
  void ShowWarning(const std::string& text) override { target_.ShowWarning(text); }
  bool AskYesNo(const std::string& text) override { return target_.AskYesNo(text); }
  bool AskYesNoAs(const std::string& caption, const std::string& text) override {
    return target_.AskYesNoAs(caption, text);
  }
  void ShowWarningAs(const std::string& caption, const std::string& text) override {
    target_.ShowWarningAs(caption, text);
  }
  void ProcessEvents() override { target_.ProcessEvents(); }
  void SetProgress(int position, int max) override { target_.SetProgress(position, max); }
  void SetStatusPanel(int panel, const std::string& text) override { target_.SetStatusPanel(panel, text); }
  void SetBusyCursor(bool busy) override { target_.SetBusyCursor(busy); }
  void SetWaitText(const std::string& text) override { target_.SetWaitText(text); }
  void Refresh(View view) override { target_.Refresh(view); }
  std::optional<std::string> ChooseOpenFile(const FileFilter& filter) override {
    return target_.ChooseOpenFile(filter);
  }
  std::optional<std::string> ChooseSaveFile(const FileFilter& filter) override {
    return target_.ChooseSaveFile(filter);
  }
  bool StopRequested() override { return target_.StopRequested(); }
  // Forwarding means the wrapper never calls std::exit itself; the target decides how the program
  // ends.
  void CloseProgram() override { target_.CloseProgram(); }

 private:
  Host& target_;
};

}  // namespace px
