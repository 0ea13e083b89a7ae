// The demo scenario's 100-draw test through the window (offscreen, shown)
// and through the headless tool, on copies of the same data: prints both
// times and their ratio. Runs alternate, so a busy machine weighs on both.
//
//   bench_window_run [RUNS=3] [DRAWS=100]
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QSpinBox>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/env.h"
#include "frame/frame.h"
#include "tests/ui/scripted_desktop.h"
#include "ui/main_window.h"
#include "ui/scenario_run.h"
#include "bench/demo_folder.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

// Wall time, CPU seconds (user plus system) and minor page faults of one run.
struct Times {
  double wall = 0, cpu = 0;
  long faults = 0;  // minor page faults: fresh memory touched
};

// who is RUSAGE_SELF or RUSAGE_CHILDREN; the latter counts only children already waited for, which
// std::system does before returning.
double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long Faults(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_minflt;
}

// Steady-clock seconds; only differences mean anything.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}


// Runs the headless tool through the shell on a fresh demo folder, with seed 1 and output
// discarded. The children counters are taken before and after, so the difference covers just this
// tool run.
Times Tool(const fs::path& dir, int draws) {
  px::bench::PrepareDemoFolder(dir);
  const std::string command = "'" + px::test::ToolPath() + "' --data-dir '" + dir.string() +
                              "' test --count " + std::to_string(draws) + " --seed 1 '" +
                              (dir / "scenario.lsc").string() + "' >/dev/null";
  const double cpu0 = CpuSeconds(RUSAGE_CHILDREN), t0 = Now();
  const long faults0 = Faults(RUSAGE_CHILDREN);
  const int rc = std::system(command.c_str());
  Times t{Now() - t0, CpuSeconds(RUSAGE_CHILDREN) - cpu0, Faults(RUSAGE_CHILDREN) - faults0};
  // A failing tool still returns its times, and the message goes to stderr.
  if (rc != 0) std::fprintf(stderr, "the tool failed: %d\n", rc);
  return t;
}

// A scripted desktop answers the test-count dialog with `draws`; any other dialog gets false from
// the hook.
Times Window(const fs::path& dir, int draws) {
  px::bench::PrepareDemoFolder(dir);
  px::ui::MainWindow window(px::Env::Real(), dir.string(), (dir / "Pentalux5_5v36").string(), {});
  auto desktop = std::make_unique<px::test::ScriptedDesktop>();
  desktop->dialogHook = [draws](QDialog& d) {
    auto* dialog = qobject_cast<px::ui::TestCountDialog*>(&d);
    if (!dialog) return false;
    dialog->CountField()->setValue(draws);
    return true;
  };
  window.SetDesktop(std::move(desktop));
  if (!window.Create()) std::fprintf(stderr, "the window did not open\n");
  window.show();
  if (!window.Initialise()) std::fprintf(stderr, "the window did not start\n");
  QApplication::processEvents();
  // Seed 1 matches the tool's --seed 1, so both sides run the same test.
  window.Frame().SetRunSeed(1);
  // Timing starts after the window is created and initialised, so start-up is excluded.
  // RUSAGE_SELF counts every thread of this process.
  const double cpu0 = CpuSeconds(RUSAGE_SELF), t0 = Now();
  const long faults0 = Faults(RUSAGE_SELF);
  if (!window.Trigger("ScriptTest")) std::fprintf(stderr, "the window did not start the test\n");
  QApplication::processEvents();
  Times t{Now() - t0, CpuSeconds(RUSAGE_SELF) - cpu0, Faults(RUSAGE_SELF) - faults0};
  window.close();
  return t;
}

// The list is sorted as a copy. An even size averages the two middle values, e.g. {3,1,2,4} gives
// (2+3)/2 = 2.5; an empty list gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  // An existing QT_QPA_PLATFORM is kept; otherwise the window draws offscreen.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int draws = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
  QApplication app(argc, argv);
  const fs::path base = fs::temp_directory_path() / ("pentalux_window_run_" + std::to_string(::getpid()));
  std::vector<double> toolWall, toolCpu, winWall, winCpu;
  std::printf("run\ttool_wall_s\ttool_cpu_s\twindow_wall_s\twindow_cpu_s\ttool_faults\twindow_faults\n");
  // Each run does the tool first, then the window, each on its own fresh folder under base.
  for (int r = 1; r <= runs; ++r) {
    const Times t = Tool(base / "tool", draws);
    const Times w = Window(base / "window", draws);
    toolWall.push_back(t.wall);
    toolCpu.push_back(t.cpu);
    winWall.push_back(w.wall);
    winCpu.push_back(w.cpu);
    std::printf("%d\t%.2f\t%.2f\t%.2f\t%.2f\t%ld\t%ld\n", r, t.wall, t.cpu, w.wall, w.cpu, t.faults, w.faults);
    std::fflush(stdout);
  }
  std::printf("median\t%.2f\t%.2f\t%.2f\t%.2f\n", Median(toolWall), Median(toolCpu), Median(winWall), Median(winCpu));
  // The floor of 1e-9 keeps the ratio finite when the tool's median is 0.
  std::printf("window/tool wall\t%.2f\n", Median(winWall) / std::max(Median(toolWall), 1e-9));
  // PENTALUX_KEEP=1 leaves the two data folders of the last run to compare.
  if (const char* keep = std::getenv("PENTALUX_KEEP"); keep && *keep == '1')
    std::printf("folders\t%s\n", base.c_str());
  else
    fs::remove_all(base);
  return 0;
}
