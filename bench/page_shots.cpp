// Pictures of every page and the main dialogs as a person sees them, on the
// demo data after a short test: to look at before calling a page done. Run
// it under Xvfb for the real look (QT_QPA_PLATFORM=xcb), or offscreen.
//
//   page_shots OUTDIR [WIDTH=1200] [HEIGHT=750]
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPixmap>
#include <QSpinBox>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/env.h"
#include "frame/frame.h"
#include "stakes/systems.h"
#include "bench/demo_folder.h"
#include "support/paths.h"
#include "tests/ui/scripted_desktop.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/regulars_page.h"
#include "ui/scenario_run.h"
#include "ui/system_dialog.h"

namespace fs = std::filesystem;

namespace {


// File names keep to ASCII: the page's object name, else its position.
std::string NameOf(QWidget* w, int i) {
  const std::string name = w->objectName().toStdString();
  return std::to_string(i) + (name.empty() ? "" : "_" + name);
}

void Save(QWidget& w, const fs::path& path) {
  // Outside an event loop a deleteLater waits for ever: what the charts
  // removed would still be drawn.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  if (!w.grab().save(QString::fromStdString(path.string()))) std::fprintf(stderr, "not saved: %s\n", path.c_str());
}

void Dialog(QDialog& d, const fs::path& path) {
  d.show();
  QApplication::processEvents();
  Save(d, path);
  d.hide();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "page_shots OUTDIR [WIDTH] [HEIGHT]\n");
    return 2;
  }
  const fs::path out = argv[1];
  const int width = argc > 2 ? std::atoi(argv[2]) : 1200, height = argc > 3 ? std::atoi(argv[3]) : 750;
  QApplication app(argc, argv);
  fs::create_directories(out);
  const fs::path dir = fs::temp_directory_path() / ("pentalux_shots_" + std::to_string(::getpid()));
  px::bench::PrepareDemoFolder(dir);
  {
    px::ui::MainWindow window(px::Env::Real(), dir.string(), (dir / "Pentalux5_5v36").string(), {});
    auto desktop = std::make_unique<px::test::ScriptedDesktop>();
    desktop->dialogHook = [](QDialog& d) {
      if (auto* count = qobject_cast<px::ui::TestCountDialog*>(&d)) {
        count->CountField()->setValue(10);
        return true;
      }
      return false;
    };
    window.SetDesktop(std::move(desktop));
    if (!window.Create()) return 1;
    window.resize(width, height);
    window.show();
    if (!window.Initialise()) return 1;
    window.Frame().SetRunSeed(1);
    window.Trigger("ScriptTest");  // stakes and a rating to show
    QApplication::processEvents();

    QTabWidget* lists = window.ListPages();
    QTabWidget* pages = window.MainPages();
    for (int i = 0; i < lists->count(); ++i) {
      lists->setCurrentIndex(i);
      Save(window, out / ("lists_" + NameOf(lists->widget(i), i) + ".png"));
    }
    lists->setCurrentIndex(0);
    for (int i = 0; i < pages->count(); ++i) {
      if (!pages->isTabVisible(i)) continue;
      pages->setCurrentIndex(i);
      Save(window, out / ("page_" + NameOf(pages->widget(i), i) + ".png"));
    }

    px::ui::GenerateDialog generate(1, "3;7;12", window.GetDesktop(), &window);
    Dialog(generate, out / "dialog_generate.png");
    px::ui::TestCountDialog count(100, &window);
    Dialog(count, out / "dialog_test_count.png");
    px::ui::RepeatTestDialog repeat(361, &window);
    Dialog(repeat, out / "dialog_repeat_test.png");
    px::ui::RegularDialog regular({}, 0, {}, nullptr, &window);
    Dialog(regular, out / "dialog_regular.png");
    px::tSystemData system;
    system.title = "demo";
    system.numberCount = 7;
    system.combinations = "01 02 03 04 05\r\n03 04 05 06 07\r\n01 02 05 06 07\r\n";
    px::ui::TFormSystem systemDialog(window, system, true);
    Dialog(systemDialog, out / "dialog_system.png");
    window.close();
  }
  fs::remove_all(dir);
  std::printf("%s\n", out.c_str());
  return 0;
}
