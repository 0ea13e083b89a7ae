// "Системы" - "Построить систему...": the numbers, the guarantee, the time
// limit and the seed of a wheel; "Построить" searches with its progress
// shown and "Остановить" ends the search with the best wheel found so far.
// The search runs on the window's thread and lets events through ten times
// a second, so the same seed walks the same path as in the tool.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "stakes/system_build.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace px::ui {

class WheelBuildDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit WheelBuildDialog(std::function<void(const std::string&)> showError, QWidget* parent = nullptr);

  // Builds with the fields' values; true (and the dialog accepted) with a wheel.
  bool Build();
  void Stop() { stop_ = true; }
  bool Running() const { return running_; }

  // The wheel built, with its numbers and guarantee.
  const std::optional<Wheel>& Result() const { return wheel_; }
  int Numbers() const;
  WheelGuarantee Guarantee() const;

  QSpinBox* NumbersField() const { return numbers_; }
  QSpinBox* MatchesField() const { return t_; }
  QSpinBox* DrawnField() const { return m_; }
  QSpinBox* SecondsField() const { return seconds_; }
  QSpinBox* SeedField() const { return seed_; }
  QCheckBox* ImproveBox() const { return improve_; }
  QPushButton* BuildButton() const { return build_; }
  QPushButton* StopButton() const { return stopButton_; }
  QProgressBar* Progress() const { return progress_; }
  QLabel* State() const { return state_; }

 protected:
  void reject() override;

 private:
  void FollowRunning();

  std::function<void(const std::string&)> showError_;
  QSpinBox* numbers_;
  QSpinBox* t_;
  QSpinBox* m_;
  QSpinBox* seconds_;
  QSpinBox* seed_;
  QCheckBox* improve_;
  QProgressBar* progress_;
  QLabel* state_;
  QPushButton* build_;
  QPushButton* stopButton_;
  QPushButton* close_;
  bool running_ = false;
  bool stop_ = false;
  bool closing_ = false;  // closed mid-search: no wheel is offered
  std::optional<Wheel> wheel_;
};

}  // namespace px::ui
