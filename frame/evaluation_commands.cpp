// The frame's half of "Оценка сценария": the scratch run and the baseline
// of the stakes a test made.
#include <algorithm>
#include <random>

#include "core/host.h"
#include "frame/frame.h"
#include "scenario/evaluate.h"

namespace px {

namespace {

// The window follows the scratch run's progress and lines, but its stakes,
// tables and log are not the user's: the pages must not show them.
class ScratchRunView final : public RunObserver {
 public:
  explicit ScratchRunView(RunObserver* inner) : inner_(inner) {}
  void Status(const RunStatus& status) override {
    if (inner_) inner_->Status(status);
  }
  void SelectLine(int index) override {
    if (inner_) inner_->SelectLine(index);
  }
  void RunningChanged(bool running) override {
    if (inner_) inner_->RunningChanged(running);
  }

 private:
  RunObserver* inner_;
};

}  // namespace

uint64_t TTemplateMain::EvaluationSeed() const {
  if (runSeed_) return *runSeed_;
  std::random_device device;
  return (uint64_t(device()) << 32) ^ device();
}

Evaluation TTemplateMain::EvaluateScenario(int testCount) {
  if (!CanRunScenario()) return {};
  testCount = std::min(testCount, archive_.Count() - 1);
  if (testCount < 1) return {};
  Busy busy(*this);
  ++viewsHeld_;
  struct Release {
    TTemplateMain& f;
    ~Release() {
      --f.viewsHeld_;
      f.evaluating_ = nullptr;
    }
  } release{*this};

  ScratchFolder scratch;
  ScratchRunView view(runObserver_);
  EvaluateSetup setup{env_, host_, dataDir_, scratch.Path(), archive_, registry_};
  setup.systems = systems_.get();
  setup.observer = &view;
  setup.fullSetRecord = &store_;
  setup.settings = CurrentRunSettings();
  setup.existing = stakes_.get();
  setup.running = [this](const RunControl* control) { evaluating_ = control; };
  EvaluateOptions options;
  options.count = testCount;
  options.baseline = kEvaluationPortfolios;
  options.seed = EvaluationSeed();
  Evaluation result = px::EvaluateScenario(setup, scenario_->Lines(), options);
  return result;
}

std::vector<LineEvaluation> TTemplateMain::EvaluateStakes(int64_t from) {
  if (!stakes_ || !stakes_->IsOpen() || !scenario_) return {};
  Busy busy(*this);
  StatusScope status(host_, "Сравнение со случайными ставками...");
  std::vector<LineEvaluation> lines = CollectLines(*stakes_, from, scenario_->Lines(), 1, 0, Config().data);
  AddBaseline(lines, Config().data, kEvaluationPortfolios, EvaluationSeed());
  return lines;
}

}  // namespace px
