/*
 * Shows the rating entries in a grid and runs the page's commands on them. RatingsModel keeps no
 * rows of its own: each call reads the frame's current RatingsStore, so Reload and Repaint only
 * tell the view to ask again. RatingsPage hooks the rating's change notification once per store,
 * chaining the previous listener, and gives that listener back in its destructor. Sorting goes
 * through the frame, which saves and reloads, and the header indicator is then set from the
 * rating's own order. The graphs compare the selected entries' match histograms with the normal
 * values, or plot their stake records over the latest draws.
 */
#include "ui/ratings_page.h"
#include "ui/page_context.h"

#include "ui/command_bar.h"
#include "ui/context_menu.h"
#include "ui/list_view.h"

#include <QAction>
#include <QColor>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <unordered_set>

#include "core/config.h"
#include "core/errors.h"
#include "export/xlsx_export.h"
#include "frame/frame.h"
#include "scenario/line_words.h"
#include "scenario/ratings_script.h"
#include "stakes/ratings.h"
#include "ui/graph_window.h"
#include "ui/spreadsheet.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


// The status text shared by every graph command while its points are gathered.
constexpr const char* kGraphStatus = "Создание графиков...";
// The stakes graphs cover this many of the latest draws.
constexpr size_t kGraphDraws = 100;

}  // namespace

// ---- RatingsModel

RatingsModel::RatingsModel(TTemplateMain& frame, QObject* parent) : QAbstractTableModel(parent), frame_(frame) {}

// A flat table: a valid parent has no children, and with no rating store there are no rows.
int RatingsModel::rowCount(const QModelIndex& parent) const {
  const Ratings* ratings = frame_.RatingsStore();
  return parent.isValid() || !ratings ? 0 : static_cast<int>(ratings->Count());
}

int RatingsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kRatingColumns; }

QVariant RatingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kRatingColumns) return {};
  if (role == Qt::DisplayRole) return Q(RatingTitles()[size_t(section)]);
  // The numbers as the entries hold them now, at least four digits wide.
  if (role == kWidestTextRole && section > 0) {
    // The longest cell text over all entries sets the width hint, but never less than four
    // characters; for example, entries "12" and "12345" give "12345". Column 0, the comment, is
    // skipped because it takes the free width instead.
    std::string widest = "0000";
    if (const Ratings* ratings = frame_.RatingsStore())
      for (const RatingEntry& e : ratings->Entries()) {
        std::string text = RatingCellText(e, section, frame_.Settings().RatingsEffMode);
        if (text.size() > widest.size()) widest = std::move(text);
      }
    return AnyDigits(Q(widest));
  }
  // A new column starts ascending on every platform.
  if (role == Qt::InitialSortOrderRole) return int(Qt::AscendingOrder);
  return {};
}

QVariant RatingsModel::data(const QModelIndex& index, int role) const {
  const int column = index.column();
  // Alignment is answered before the validity check: the comment on the left, columns 4 and 5 on
  // the right, the rest centred.
  if (role == Qt::TextAlignmentRole) {
    if (column == 0) return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (column == 4 || column == 5) return int(Qt::AlignRight | Qt::AlignVCenter);
    return int(Qt::AlignCenter);
  }
  // Only the comment column has a tooltip: the comment spelled out in words through the registry.
  const bool tip = role == Qt::ToolTipRole && column == 0;
  if ((role != Qt::DisplayRole && !tip) || !index.isValid()) return {};
  const Ratings* ratings = frame_.RatingsStore();
  const size_t row = size_t(index.row());
  if (tip) {
    const std::string words =
        ratings && row < ratings->Count() ? StakeCommentInWords(ratings->Entries()[row].comment, frame_.Registry()) : "";
    // An empty spelling gives no tooltip at all, rather than an empty one.
    return words.empty() ? QVariant() : QVariant(Q(words));
  }
  // A row past the current count shows "# bad data #" in the comment column and blanks elsewhere.
  if (!ratings || row >= ratings->Count()) return column == 0 ? U("# bad data #") : QString();
  return Q(RatingCellText(ratings->Entries()[row], column, frame_.Settings().RatingsEffMode));
}

// A full reset: the view asks again for the row count and every cell.
void RatingsModel::Reload() {
  beginResetModel();
  endResetModel();
}

void RatingsModel::Repaint() {
  // Marks every cell changed without a reset, so the selection and scroll position stay; with no
  // rows, nothing is emitted.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kRatingColumns - 1));
}

// ---- RatingsPage

RatingsPage::RatingsPage(TTemplateMain& frame, PageContext& context, QWidget* parent)
    : QWidget(parent), frame_(frame), context_(context) {
  model_ = new RatingsModel(frame, this);
  view_ = MakeRecordGrid(this, "lvRatings", model_);
  for (size_t i = 0; i < kColumnWidths.size(); ++i) view_->setColumnWidth(int(i), kColumnWidths[i]);
  // The comment names the line: it gets what the figures leave.
  FillFreeWidth(*view_, 0, kColumnWidths[0]);
  QHeaderView* header = view_->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  // The header flips its own indicator first; SortBy then sets the one the
  // rating really uses.
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
  // A double click opens the match-count graph only while rows are selected.
  connect(view_, &QTableView::doubleClicked, this, [this] {
    if (HasSelection()) RatingsGraphOverlap();
  });

  QToolBar* bar = MakeCommandBar(this,
                                 {"Пересчитать рейтинг по текущим данным", "Добавить в сценарий", "Экспорт в Excel",
                                  "График совпадений ставок", "График профита ставок", "Количество совпадений"},
                                 buttons_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(view_);

  // With no rating store yet, both calls do nothing; RefreshView hooks the store once it exists.
  Attach();
  ShowSortIndicator();
}

RatingsPage::~RatingsPage() {
  // The previous listener is handed back only while the store hooked is still the frame's current
  // one.
  if (attached_ && frame_.RatingsStore() == attached_) frame_.ListenToRatings(previousOnViewChanged_);
}

const Ratings* RatingsPage::Store() const { return frame_.RatingsStore(); }

void RatingsPage::Attach() {
  const Ratings* ratings = Store();
  // Hooking the same store twice would chain the page's listener to itself, so a known store
  // returns here.
  if (!ratings || ratings == attached_) return;
  attached_ = ratings;
  // The page shares the notification with whoever listened before it.
  previousOnViewChanged_ = frame_.ListenToRatings([this] {
    if (previousOnViewChanged_) previousOnViewChanged_();
    model_->Reload();
    ShowSortIndicator();
    // A run changes the rating at every check: its widths follow once the page shows.
    if (!frame_.ScenarioRunning()) FitColumns(*view_);
  });
}

void RatingsPage::BindButtons(const std::array<QAction*, 6>& actions) { BindCommandBar(buttons_, actions); }

void RatingsPage::RefreshView() {
  Attach();
  model_->Reload();
  ShowSortIndicator();
  FitColumns(*view_);
  // Status panel 5 gets the rating's count text.
  if (const Ratings* ratings = Store()) frame_.GetHost().SetStatusPanel(5, ratings->CountText());
}

std::vector<int> RatingsPage::SelectedRows() const {
  std::vector<int> rows;
  if (!view_->selectionModel()) return rows;
  // Selected rows at or past the current count are dropped, so callers can index the entries
  // directly.
  const int count = model_->rowCount();
  for (const QModelIndex& i : view_->selectionModel()->selectedRows())
    if (i.row() < count) rows.push_back(i.row());
  // selectedRows comes in selection order; the sort makes it ascending.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> RatingsPage::SelectedComments() const {
  std::vector<std::string> comments;
  const Ratings* ratings = Store();
  if (!ratings) return comments;
  for (int row : SelectedRows()) comments.push_back(ratings->Entries()[size_t(row)].comment);
  return comments;
}

bool RatingsPage::CanRefresh() const { return Store() && frame_.StakesOpen(); }
bool RatingsPage::HasEntries() const { return Store() && Store()->Count() > 0; }
bool RatingsPage::HasSelection() const { return !SelectedRows().empty(); }
bool RatingsPage::CanGraphStakes() const {
  return frame_.Stakes() && frame_.Stakes()->HasRecords() && HasSelection();
}
bool RatingsPage::CanAddToScript() const { return scenario_ && HasSelection(); }

int RatingsPage::EffMode() const { return frame_.Settings().RatingsEffMode; }

void RatingsPage::showEvent(QShowEvent* event) {
  // Columns are fitted whenever the page is shown, which covers the fitting skipped while a
  // scenario runs.
  FitColumns(*view_);
  QWidget::showEvent(event);
}

void RatingsPage::SetEffMode(int mode) {
  if (mode < 0 || mode > 2) return;
  // The stored mode changes the cell texts and their widths, so the columns are refitted before
  // the cells are repainted.
  frame_.StoreSetting(&MainSettings::RatingsEffMode, mode);
  FitColumns(*view_);
  model_->Repaint();
  view_->viewport()->update();
}

void RatingsPage::SortBy(int column) {
  const Ratings* ratings = Store();
  if (!ratings || column < 0 || column >= kRatingColumns) return;
  const RatingSort now = ratings->SortOrder();
  // The same column flips direction, another starts ascending: sorted by column 3 ascending, a
  // click on 3 gives descending and a click on 5 gives ascending.
  ApplySort(column, now.column == column ? !now.descending : false);
}

void RatingsPage::ApplySort(int column, bool descending) {
  frame_.RatingsSort({column, descending});  // saves, which reloads the rows
  ShowSortIndicator();
}

void RatingsPage::ShowSortIndicator() {
  const Ratings* ratings = Store();
  if (!ratings) return;
  const RatingSort sort = ratings->SortOrder();
  // The header's signals stay blocked while the indicator is set from the rating's own order.
  const QSignalBlocker block(view_->horizontalHeader());
  view_->horizontalHeader()->setSortIndicator(sort.column, sort.descending ? Qt::DescendingOrder
                                                                           : Qt::AscendingOrder);
}

bool RatingsPage::RatingsRefresh() {
  return frame_.RatingsRebuild();
}

bool RatingsPage::RatingsExport() {
  const Ratings* ratings = Store();
  if (!ratings) return false;
  const FileFilter filter{"CSV-файлы (*.csv)|*.csv", "csv"};
  const auto path = context_.GetHost().ChooseSaveFile(filter);
  // A cancelled chooser returns false without a message.
  if (!path) return false;
  try {
    // The busy state and status text last only for the write; a failure is shown as an error and
    // returns false.
    TTemplateMain::Busy busy(frame_);
    StatusScope status(frame_.GetHost(), "Экспорт в CSV-файл...");
    ratings->ExportCsvTo(*path);
    return true;
  } catch (const std::exception& e) {
    frame_.GetHost().ShowError(e.what());
    return false;
  }
}

bool RatingsPage::RatingsXlsExport(const std::string& path) {
  try {
    TTemplateMain::Busy busy(frame_);
    // TableOf takes the grid as shown, in its current order and mode.
    WriteXlsx(path, TableOf(*view_, U("Рейтинг")));
    return true;
  } catch (const std::exception& e) {
    frame_.GetHost().ShowError(e.what());
    return false;
  }
}

void RatingsPage::RatingsGraphOverlap() {
  const Ratings* ratings = Store();
  const std::vector<int> rows = SelectedRows();
  if (!ratings || rows.empty()) return;
  GraphWindow graph(U("График количества совпадений для выделенных строк рейтинга"), frame_.SettingsStore(), this);
  {
    TTemplateMain::Busy busy(frame_);
    StatusScope status(frame_.GetHost(), kGraphStatus);
    // The normal curve for k = 0..5 is scaled by the largest stakes count among the selected rows,
    // so it sits on the same scale as the busiest entry.
    int32_t most = 0;
    for (int row : rows) most = std::max(most, ratings->Entries()[size_t(row)].stakes);
    const auto& table = frame_.MatchProbabilityTable();
    for (int k = 0; k <= 5; ++k)
      graph.AddPoint(k, U("Нормальные значения"), double(table[size_t(k)].count) * most / kCapacity, true,
                     false, QColor(Qt::gray));
    for (int row : rows) {
      const RatingEntry& e = ratings->Entries()[size_t(row)];
      // Each selected entry is its own series, named by its comment, with one point per match
      // count k = 0..5.
      for (int k = 0; k <= 5; ++k) graph.AddPoint(k, Q(e.comment), e.histogram[size_t(k)], true, false, QColor());
    }
  }
  // The dialog runs after the busy scope has closed.
  context_.RunDialog(graph);
}

void RatingsPage::StakesGraphOverlap() { StakesGraph(false); }
void RatingsPage::StakesGraphProfits() { StakesGraph(true); }

void RatingsPage::StakesGraph(bool profits) {
  const StakeStore* store = frame_.Stakes();
  if (!store || !store->HasRecords()) return;
  GraphWindow graph(profits ? U("График профита для всех ставок по тиражам")
                             : U("График количества совпадений для всех ставок по тиражам"),
                    frame_.SettingsStore(), this);
  // Profits are shown as money.
  if (profits) graph.SetMoneyValues();
  bool enough = false;
  {
    TTemplateMain::Busy busy(frame_);
    StatusScope status(frame_.GetHost(), kGraphStatus);
    // The series are named by the entries' comments, found by their keys.
    std::vector<std::pair<std::string, std::string>> selected;
    // Stake records are matched to the selection by key; the comment names the series.
    for (const std::string& c : SelectedComments()) selected.emplace_back(RatingKey(c), c);
    // A record counts only when it was checked, has a positive draw number and a non-negative
    // match count.
    auto counts = [](const StakeRecord& r) { return r.checked != 0 && r.drawNumber > 0 && r.matches.count >= 0; };
    if (!selected.empty()) {
      // Back from the end until a 101st draw would start: the graphs show the
      // latest draws only.
      const int64_t total = store->RecordCount();
      std::set<int32_t> draws;
      int64_t start = 0;
      // Walks back collecting distinct draws, skipping draws already held; with records for draws
      // 1..150, it holds 150 down to 51, and the first record of draw 50 sets start just after
      // itself.
      for (int64_t i = total - 1; i >= 0; --i) {
        const StakeRecord r = store->ReadRecord(i);
        if (!counts(r) || draws.count(r.drawNumber)) continue;
        if (draws.size() == kGraphDraws) {
          start = i + 1;
          break;
        }
        draws.insert(r.drawNumber);
      }
      // Fewer than two draws give no graph; the person gets an information message instead.
      enough = draws.size() >= 2;
      for (int64_t i = start; enough && i < total; ++i) {
        const StakeRecord r = store->ReadRecord(i);
        if (!counts(r)) continue;
        const std::string key = RatingKey(r.comment);
        // The first selected entry whose key matches takes the point, so duplicate keys add no
        // second point.
        for (const auto& [selectedKey, comment] : selected) {
          if (selectedKey != key) continue;
          const double y = profits ? double(CurrencyValue(r.profit)) : double(r.matches.count);
          graph.AddPoint(r.drawNumber, Q(comment), y, true, true, QColor());
          break;
        }
      }
    }
  }
  if (!enough) {
    frame_.GetHost().ShowInfo(kNoGraphDraws);
    return;
  }
  context_.RunDialog(graph);
}

int RatingsPage::RatingsToScript() {
  // With no scenario or no selection, nothing is added and 0 is returned.
  if (!scenario_) return 0;
  const std::vector<std::string> comments = SelectedComments();
  if (comments.empty()) return 0;
  int added = 0;
  {
    TTemplateMain::Busy busy(frame_);
    added = ::px::RatingsToScript(comments, frame_.Registry(), *scenario_, frame_.GetHost());
  }
  // The window is told only when lines were actually added.
  if (added > 0) emit ScenarioLinesAdded(added);
  return added;
}

void RatingsPage::BindCommands(CommandBinder& c) {
  // The order matches the toolbar labels given to MakeCommandBar.
  BindButtons({c.Action("RatingsRefresh"), c.Action("RatingsToScript"), c.Action("RatingsXlsExport"),
               c.Action("StakesGraphOverlap"), c.Action("StakesGraphProfits"), c.Action("RatingsGraphOverlap")});
  SetContextMenu(*view_, context_, c, {}, "Рейтинг");
  c.Bind("RatingsRefresh", [this] { RatingsRefresh(); }, [this] { return CanRefresh(); });
  c.Bind("RatingsToScript", [this] { RatingsToScript(); }, [this] { return CanAddToScript(); });
  c.Bind("RatingsExport", [this] { RatingsExport(); }, [this] { return HasEntries(); });
  c.Bind("RatingsXlsExport", [this] {
    const auto file = context_.GetHost().ChooseSaveFile(kSpreadsheetFiles);
    if (file) RatingsXlsExport(*file);
  }, [this] { return HasEntries(); });
  c.Bind("RatingsGraphOverlap", [this] { RatingsGraphOverlap(); }, [this] { return HasSelection(); });
  c.Bind("StakesGraphOverlap", [this] { StakesGraphOverlap(); }, [this] { return CanGraphStakes(); });
  c.Bind("StakesGraphProfits", [this] { StakesGraphProfits(); }, [this] { return CanGraphStakes(); });
  // RatingsEffMode0..2 each set their own mode and are always enabled.
  for (int i = 0; i < 3; ++i) c.Bind("RatingsEffMode" + std::to_string(i), [this, i] { SetEffMode(i); });
}

}  // namespace px::ui
