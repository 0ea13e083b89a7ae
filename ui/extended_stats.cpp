/*
 * Registers the two extended-statistics commands on a CommandBinder and fills the sums chart.
 * AnalyzeRepeats runs a repeats window over the archive and is enabled only when the archive is
 * not empty. TotalSumCombs computes the sum tables under a busy state and a status text, fills a
 * GraphWindow through FillSumsChart, then runs it modally on the context's main window.
 */
#include "ui/extended_stats.h"

#include <QColor>

#include "core/host.h"
#include "frame/actions.h"
#include "frame/frame.h"
#include "ui/commands.h"
#include "ui/graph_window.h"
#include "ui/page_context.h"
#include "ui/repeats_window.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {

// Unpacks a 0xRRGGBB value into its three channels. For example, 0x336699 gives red 51, green 102
// and blue 153, and any bits above 24 are ignored.
QColor Colour(uint32_t rgb) { return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

}  // namespace

void FillSumsChart(GraphWindow& graph, const SumsTables& t) {
  const QString actual = QString::fromUtf8(kActualSumsTitle), theory = QString::fromUtf8(kTheorySumsTitle);
  // The archive's actual counts get both point flags set, while the theory line and the level
  // lines below get neither.
  for (const SumCount& s : t.actual) graph.AddPoint(s.sum, actual, s.count, true, true, Colour(kActualSumsColour));
  QString levels[3];
  // The three level titles are built once and reused for every sum.
  for (int j = 0; j < 3; ++j) levels[j] = Q(SumLevelTitle(j, t.levels[size_t(j)]));
  for (const SumCount& s : t.theory) {
    // Theory counts and the level values are both passed through t.Scaled. Each level adds the
    // same scaled height at every sum, so it draws as a flat line.
    graph.AddPoint(s.sum, theory, t.Scaled(s.count), false, false, Colour(kTheorySumsColour));
    for (int j = 0; j < 3; ++j)
      graph.AddPoint(s.sum, levels[j], t.Scaled(t.levels[size_t(j)].level), false, false,
                     Colour(kSumLevelColours[size_t(j)]));
  }
}

void BindExtendedStats(CommandBinder& c, PageContext& context) {
  TFormMain& f = context.Frame();
  c.Bind("AnalyzeRepeats", [&context, &f] {
    RepeatsWindow window(f, &context.WindowWidget());
    window.RefreshAnalyze();
    context.RunDialog(window);
  }, [&f] { return !f.Archive().Empty(); });

  // Unlike AnalyzeRepeats, this command has no enabled check and runs even on an empty archive.
  c.Bind("TotalSumCombs", [&context, &f] {
    GraphWindow graph(QString::fromUtf8(FindAction("TotalSumCombs")->caption), f.SettingsStore(),
                      &context.WindowWidget());
    {
      // Busy covers both the computation and the chart fill, while the status text covers only the
      // computation. Both scopes end before the modal run, so the open window is not left in a
      // busy state.
      TTemplateMain::Busy busy(f);
      SumsTables sums;
      {
        StatusScope status(f.GetHost(), "Идет сбор статистики....");
        sums = ComputeSums(f.Archive());
      }
      FillSumsChart(graph, sums);
    }
    context.RunDialog(graph);
  });
}

}  // namespace px::ui
