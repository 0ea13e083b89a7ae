// The commands of the page "Статистика".
#include <QTableView>

#include "export/xlsx_export.h"
#include "frame/frame.h"
#include "ui/command_bar.h"
#include "ui/context_menu.h"
#include "ui/favourites_manager.h"
#include "ui/filter_help.h"
#include "ui/page_context.h"
#include "ui/spreadsheet.h"
#include "ui/stats_page.h"

namespace px::ui {

// Binds each command of the page to its run action and, where one is given, an enabling query; the
// filter, calculation, toggles, export and favourites commands all end in Compute, Filter or a
// refill of the method lists.
void StatsPage::BindCommands(CommandBinder& c) {
  PageContext& context = *context_;
  TFormMain& f = context.Frame();
  Host& host = context.GetHost();
  auto hasCombs = [&f] { return f.Combs().Count() > 0; };
  // The filter commands need a non-empty combination list and at least one selected statistics
  // row.
  auto hasRows = [this, hasCombs] { return hasCombs() && !SelectedRows().empty(); };

  BindCommandBar(filterButtons_, {c.Action("StatFilter_Include"), c.Action("StatFilter_Exclude")});
  SetContextMenu(*view_, context, c,
                 {"StatFilter_Include", "StatFilter_Exclude", "-", "DrawsStatCalc", "DrawsStatePrefetchsEnabled",
                  "DrawsStatShowTotalLine"},
                 "Статистика");
  // Calculation is enabled only with a non-empty archive and a chosen method; SelectedMethod gives
  // -1 when the list is empty.
  c.Bind("DrawsStatCalc", [this] { Compute(true); }, [this, &f] { return !f.Archive().Empty() && SelectedMethod() >= 0; });
  c.Bind("StatFilter_Include", [this] { Filter(true); }, hasRows);
  c.Bind("StatFilter_Exclude", [this] { Filter(false); }, hasRows);
  // Toggling prefetch rebuilds the full sets under the new setting and reports the outcome. It
  // then shows or hides the comparison columns to match and forces a recomputation, so the table
  // never keeps numbers from the old setting.
  c.Bind("DrawsStatePrefetchsEnabled", [this, &f, &host] {
    f.Toggle(&MainSettings::PrefetchsEnabled);
    Report(host, f.FullSets().BuildAll(f.Registry(), false, f.Settings().PrefetchsEnabled, 0, &host));
    ShowComparisonColumns(f.Settings().PrefetchsEnabled);
    Compute(true);
  });
  c.Bind("DrawsStatShowTotalLine", [this, &f, &host] {
    f.Toggle(&MainSettings::ShowTotalLine);
    StatusScope status(host, "Создание графиков...");
    // Enabled only while prefetch is on; the toggle forces a recomputation under a status message.
    Compute(true);
  }, [&f] { return f.Settings().PrefetchsEnabled; });
  c.Bind("DrawsStatExportToExcel", [this, &context, &host] {
    // A cancelled file choice writes nothing; the frame stays busy while the workbook is written.
    auto file = host.ChooseSaveFile(kSpreadsheetFiles);
    if (!file) return;
    TTemplateMain::Busy busy(context.Frame());
    WriteXlsx(*file, TableOf(*Table(), context.Tr("Статистика")));
  }, [this] { return Model()->rowCount() > 0; });
  c.Bind("FiltersReset", [&context, &f, &host] {
    // On "no" nothing changes; on "yes" the frame drops the favourite filters and the method lists
    // are refilled without keeping their selection.
    if (!host.AskYesNo("Вы действительно хотите сбросить список избранных фильтров?")) return;
    f.FiltersReset();
    context.FillMethodLists(false);
  });
  c.Bind("FiltersManager", [this, &context, &f, &host] {
    // The manager edits a copy; OK hands it to the frame.
    TStatList edited = f.Registry();
    FavouritesManager manager(edited, f.GetEnv(), f.NamesFile(), &host, context.GetDesktop(), this);
    // A cancelled manager leaves the frame's list as it was, since only the copy was edited.
    if (!context.RunDialog(manager)) return;
    StatusScope status(host, "Подождите пожалуйста...");
    f.ApplyFilterList(edited);
    context.FillMethodLists(false);
    f.RefreshViews(true);
  });
  c.Bind("FiltersInfo", [this, &context, &f] {
    FilterHelp help(f.Registry(), SelectedMethod(), this);
    context.RunDialog(help);
  }, [this] { return SelectedMethod() >= 0; });
  // Every selection change re-queries the enabling of the commands, so the filter buttons follow
  // the rows.
  connect(this, &StatsPage::SelectionChanged, this, [&context] { context.UpdateActions(); });
  // The registered view recomputes only when the page is visible or the refresh is forced; a
  // hidden page skips the work until asked.
  f.AddView([this, &f](bool force) {
    if (isVisible() || force) Compute(force);
  });
}

// KeepSelected keeps the combinations matching the selected values of the current method and
// RemoveSelected drops them; the method's caption goes along with the filter.
void StatsPage::Filter(bool keep) {
  context_->Frame().CombsKeepOrRemove(SelectedMethod(), SelectedValues(),
                                      keep ? FilterMode::KeepSelected : FilterMode::RemoveSelected, SelectedCaption());
}

}  // namespace px::ui
