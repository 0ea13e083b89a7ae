/*
 * Shows the open stakes file as a table and runs the page's commands on it. StakesModel reads each
 * row from the frame's StakeStore on demand and keeps only the record count, which Sync brings up
 * to date; the model always has at least one row, and that row is blank when the file is empty.
 * RichTextDelegate paints the two numbers columns as HTML, with matched numbers in bold blue.
 * StakesPage owns the model and the view, opens the stake dialogs, passes their results to the
 * frame's append, delete and check operations, and then calls RefreshView to resync the model,
 * move the selection and update the status panel. SetSources must run before the bound add
 * commands, which read the combinations page through combs_.
 */
#include "ui/stakes_page.h"
#include "frame/messages.h"
#include "ui/page_context.h"
#include "ui/combs_page.h"
#include "ui/desktop.h"

#include "ui/command_bar.h"
#include "ui/context_menu.h"
#include "ui/list_view.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QRandomGenerator>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "core/errors.h"
#include "export/xlsx_export.h"
#include "frame/frame.h"
#include "scenario/line_words.h"
#include "ui/graph_window.h"
#include "ui/spreadsheet.h"
#include "ui/stake_dialogs.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {

// The comment column is left-aligned and is the only column with tooltips.
constexpr int kCommentColumn = 8;
// This comment is prefilled in both the single-stake and the multi-stake dialogs.
constexpr const char* kManualComment = "Ставка \"вручную\"";

bool Matched(const StakeRecord& r, int n) {
  // Only the first matches.count entries count as matches, with that count bounded to 0..12.
  for (int i = 0; i < std::clamp(r.matches.count, 0, 12); ++i)
    if (r.matches.values[size_t(i)] == n) return true;
  return false;
}

QString RichNumbers(const StakeRecord& r, const std::vector<int>& numbers) {
  QStringList parts;
  for (int n : numbers) {
    const QString text = QString::number(n);
    // For example, numbers {3, 17} with 17 matched give "3&nbsp;<b style=...>17</b>"; non-breaking
    // spaces keep the numbers on one line.
    parts << (Matched(r, n) ? QString("<b style=\"color:#0000ff\">%1</b>").arg(text) : text);
  }
  return parts.join("&nbsp;");
}

}  // namespace

// ---- StakesModel

StakesModel::StakesModel(TTemplateMain& frame, QObject* parent) : QAbstractTableModel(parent), frame_(frame) {
  // The count is captured once here; later changes to the file reach the model only through Sync.
  records_ = Store() ? Store()->RecordCount() : 0;
}

const StakeStore* StakesModel::Store() const { return frame_.Stakes(); }

int StakesModel::rowCount(const QModelIndex& parent) const {
  // An empty file still gets one blank row, which RefreshView can select as row 0.
  return parent.isValid() ? 0 : static_cast<int>(std::max<int64_t>(records_, 1));
}

int StakesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(StakeGridTitles().size());
}

// Returns sample text as wide as the longest content the column can show, for width measurement
// through kWidestTextRole; for example, with a largest stake of 7 numbers, column 2 gets
// "00;00;00;00;00;00;00".
QString StakesModel::WidestText(int column) const {
  const TConfigData& config = frame_.Config().data;
  const int most = config.LargestExtendedStake();
  auto numbers = [](int n) {
    QStringList parts;
    for (int i = 0; i < n; ++i) parts << QStringLiteral("00");
    return parts.join(';');
  };
  switch (column) {
    case 0:
      return AnyDigits(QString::number(std::max(frame_.Archive().NextDrawNumber(0), 99999)));
    case 2:
      return numbers(most);
    case 3:
      return AnyDigits(QString::number(std::max(frame_.Combs().Count(), kCapacity)));
    case 4:
    case 6:
      return numbers(5);
    case 5:
      return QStringLiteral("00");
    case 7: {
      // Every stake the configuration allows, unchecked or with any matches.
      QString widest;
      // Tries every stake size from 5 up to the largest and every match result from -1 to 5, and
      // keeps the longest profit text.
      for (int n = 5; n <= most; ++n)
        for (int m = -1; m <= 5; ++m) {
          const QString text = AnyDigits(Q(MoneyText(StakeProfit(config, n, m))));
          if (text.size() > widest.size()) widest = text;
        }
      return widest;
    }
    default:
      return {};
  }
}

QVariant StakesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // An empty sample becomes an invalid QVariant, so the column gets no width hint.
  if (role == kWidestTextRole && orientation == Qt::Horizontal) {
    const QString widest = WidestText(section);
    return widest.isEmpty() ? QVariant() : QVariant(widest);
  }
  if (role != Qt::DisplayRole) return {};
  // Row headers count from 1.
  if (orientation == Qt::Vertical) return section + 1;
  const auto& titles = StakeGridTitles();
  return section >= 0 && size_t(section) < titles.size() ? Q(titles[size_t(section)]) : QVariant();
}

QVariant StakesModel::data(const QModelIndex& index, int role) const {
  const int column = index.column();
  // Alignment is answered before the record checks, so blank rows align the same way as filled
  // ones.
  if (role == Qt::TextAlignmentRole) {
    if (column == 7) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (column == kCommentColumn) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return int(Qt::AlignCenter);
  }
  const StakeStore* store = Store();
  // The file may have shrunk before Sync: such rows are blank.
  if (!index.isValid() || !store || index.row() >= store->RecordCount() || index.row() >= records_) return {};
  // Only these roles read the record, and tooltips only for the comment column, so hovering over
  // other cells causes no file read.
  if (role != Qt::DisplayRole && role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != RichTextRole &&
      (role != Qt::ToolTipRole || column != kCommentColumn))
    return {};
  // The store's one-record cache makes the reads of one row a single file read.
  StakeRecord r;
  try {
    r = store->ReadRecord(index.row());
  } catch (const std::exception& e) {
    // A failed read is reported and leaves the cell blank.
    frame_.GetHost().ShowError(e.what());
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return Q(StakeCellText(r, column));
    case Qt::ToolTipRole: {
      const std::string words = StakeCommentInWords(r.comment, frame_.Registry());
      return words.empty() ? QVariant() : QVariant(Q(words));
    }
    case Qt::BackgroundRole:
      if (auto colour = StakeKindColour(r.kind)) return QColor::fromRgb(*colour);
      return {};
    case Qt::ForegroundRole:
      // Only checked, non-blank rows are coloured, in columns 5 to 7: green when the profit is
      // positive, red when it is zero or negative.
      if (!r.IsBlankRow() && r.checked && column >= 5 && column <= 7)
        return QColor(r.profit > 0 ? Qt::darkGreen : Qt::red);
      return {};
    case RichTextRole: {
      if (r.IsBlankRow()) return {};
      std::vector<int> numbers;
      // Column 2 shows the stake's own numbers and column 4 shows the draw's numbers once the
      // stake is checked; any other cell returns nothing, and the delegate then paints it as plain
      // text.
      if (column == 2) {
        for (int i = 0; i < std::clamp(r.numbers.count, 0, 12); ++i) numbers.push_back(r.numbers.values[size_t(i)]);
      } else if (column == 4 && r.checked) {
        for (uint8_t n : r.drawNumbers) numbers.push_back(n);
      } else {
        return {};
      }
      return RichNumbers(r, numbers);
    }
    default:
      return {};
  }
}

// For example, going from 0 records (one padding row) to 3 inserts rows 1 to 2, and going from 3
// back to 0 removes rows 1 to 2. Going from 0 to 1 keeps one row, so only dataChanged shows the
// new record.
bool StakesModel::Sync() {
  const int64_t now = Store() ? Store()->RecordCount() : 0;
  if (now == records_) return false;
  const int before = rowCount();
  const int after = static_cast<int>(std::max<int64_t>(now, 1));
  if (after > before) {
    beginInsertRows({}, before, after - 1);
    // records_ is set between begin and end, so rowCount already gives the new size when the views
    // query it after endInsertRows.
    records_ = now;
    endInsertRows();
  } else if (after < before) {
    beginRemoveRows({}, after, before - 1);
    records_ = now;
    endRemoveRows();
  } else {
    records_ = now;
  }
  // The remaining rows may now show other records.
  emit dataChanged(index(0, 0), index(after - 1, columnCount() - 1));
  return true;
}

// ---- RichTextDelegate

void RichTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QVariant rich = index.data(StakesModel::RichTextRole);
  if (!rich.isValid()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // The text is cleared so that the style draws the background, selection and focus, but not plain
  // text under the HTML.
  opt.text.clear();
  QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

  QTextDocument doc;
  doc.setDocumentMargin(0);
  doc.setDefaultFont(opt.font);
  doc.setHtml(rich.toString());
  QAbstractTextDocumentLayout::PaintContext context;
  const bool selected = opt.state & QStyle::State_Selected;
  // The text colour follows the selection so the numbers stay readable on the highlight; the
  // inline blue of matched numbers still overrides it.
  context.palette.setColor(QPalette::Text, opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  // The HTML is centred like the other cells. When it is wider than the cell it starts at the left
  // edge and the clip rectangle cuts it off.
  const double x = opt.rect.left() + std::max(0.0, (opt.rect.width() - doc.idealWidth()) / 2);
  painter->save();
  painter->setClipRect(opt.rect);
  painter->translate(x, opt.rect.top() + 2);
  doc.documentLayout()->draw(painter, context);
  painter->restore();
}

// ---- StakesPage

StakesPage::StakesPage(TTemplateMain& frame, PageContext& context, QWidget* parent)
    : QWidget(parent), frame_(frame), context_(context) {
  model_ = new StakesModel(frame, this);
  view_ = MakeRecordGrid(this, "StakesGrid", model_);
  view_->setItemDelegate(new RichTextDelegate(view_));
  for (size_t i = 0; i < kColumnWidths.size(); ++i) view_->setColumnWidth(int(i), kColumnWidths[i]);

  QToolBar* bar = MakeCommandBar(this,
                                 {"Сделать ставку", "Случайная ставка", "Удалить по условию", "Удалить все ставки",
                                  "Суммарный профит по тиражам", "Экспорт в Excel"},
                                 buttons_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(view_);
}

void StakesPage::SetSources(CombsPage& combs) { combs_ = &combs; }

// The six actions match the bar's six captions in order.
void StakesPage::BindButtons(const std::array<QAction*, 6>& actions) { BindCommandBar(buttons_, actions); }

bool StakesPage::CanAdd() const { return frame_.StakesOpen(); }
bool StakesPage::HasRecords() const { return frame_.Stakes() && frame_.Stakes()->HasRecords(); }
bool StakesPage::HasSelection() const { return HasRecords() && !SelectedRows().empty(); }

// Returns 1-based record numbers in ascending order, leaving out the padding row. For example,
// selected view rows 4 and 0 give {1, 5}.
std::vector<int> StakesPage::SelectedRows() const {
  std::vector<int> rows;
  if (!view_->selectionModel()) return rows;
  for (const QModelIndex& i : view_->selectionModel()->selectedRows())
    if (i.row() < model_->Records()) rows.push_back(i.row() + 1);
  std::sort(rows.begin(), rows.end());
  return rows;
}

void StakesPage::RefreshView(bool refreshRows, bool moveToLast) {
  const StakeStore* store = frame_.Stakes();
  // The model syncs only when asked to, or when the store is closed or empty, so that those states
  // collapse to the single padding row.
  if (refreshRows || moveToLast || !store || !store->HasRecords()) model_->Sync();
  const int last = model_->rowCount() - 1;
  // Selects the last row, or row 0 when there are no records, and scrolls it into view.
  if (moveToLast || !HasRecords()) {
    const int row = HasRecords() ? last : 0;
    view_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(model_->index(row, 0));
  }
  if (refreshRows) Repaint();
  // Status panel 4 shows the store's count text.
  if (store) frame_.GetHost().SetStatusPanel(4, store->CountText());
}

void StakesPage::Refresh() { RefreshView(true, frame_.Settings().StakesScrollEnabled); }

void StakesPage::Repaint() {
  if (model_->rowCount() > 0)
    emit model_->dataChanged(model_->index(0, 0), model_->index(model_->rowCount() - 1, model_->columnCount() - 1));
  view_->viewport()->update();
}

void StakesPage::CheckAndRefresh() {
  // Only runs the frame's stake check; callers follow it with RefreshView.
  frame_.CheckStakes();
}

int32_t StakesPage::NextDrawNumber() const {
  // Kept at 1 or above, the minimum of the draw spin box.
  return std::max(frame_.Archive().NextDrawNumber(frame_.DrawsOffset()), 1);
}

StakeRecord StakesPage::NewManual(const Combination* proposed, int32_t drawNumber, std::string comment) const {
  NumberSet numbers;
  // Without a proposed combination, the numbers start empty for the user to type.
  if (proposed) numbers = ToNumberSet(*proposed);
  return MakeStake(StakeKind::Manual, drawNumber, numbers, frame_.Combs().Count(), std::move(comment),
                   frame_.Config().data);
}

void StakesPage::AddManual(std::optional<Combination> proposed) {
  if (!CanAdd()) return;
  TFormStake dialog(NewManual(proposed ? &*proposed : nullptr, NextDrawNumber(), kManualComment), 1,
                    [this](const std::string& text) { frame_.GetHost().ShowError(text); }, this);
  dialog.SetOdds(frame_.Config().data, context_.GetDesktop());
  // Cancelling leaves the file untouched.
  if (!context_.RunDialog(dialog)) return;
  bool appended = false;
  {
    // The block limits the status scope to the append and the check, before the final RefreshView.
    StatusScope status(frame_.GetHost(), "Создание ставки...");
    appended = frame_.StakesAppend(dialog.Result(), dialog.DrawCount());
    if (appended) CheckAndRefresh();
  }
  if (appended) RefreshView(true, true);
}

void StakesPage::AddRandom() {
  const int count = frame_.Combs().Count();
  if (count <= 0) return;
  // bounded(count) picks an index from 0 to count-1.
  AddManual(frame_.Combs().Working()[int(QRandomGenerator::global()->bounded(count))]);
}

void StakesPage::AddSelected(const std::vector<int>& combRows) {
  std::vector<Combination> combs;
  const int count = frame_.Combs().Count();
  // Rows outside the combination list are skipped silently.
  for (int row : combRows)
    if (row >= 0 && row < count) combs.push_back(frame_.Combs().Working()[row]);
  if (!combs.empty()) AddMany(combs);
}

void StakesPage::AddAll() {
  if (frame_.Combs().Count() > 0) AddMany(frame_.Combs().ToVector());
}

void StakesPage::AddMany(const std::vector<Combination>& combs) {
  if (!CanAdd()) return;
  MultiStakeDialog dialog(NextDrawNumber(), 1, kManualComment,
                          [this](const std::string& text) { frame_.GetHost().ShowError(text); }, this);
  if (!context_.RunDialog(dialog)) return;
  // Stays false after the first failed append. The loop stops there, stakes already appended
  // remain, and the check and final refresh are skipped.
  bool lastOk = false;
  {
    TTemplateMain::Busy busy(frame_);
    StatusScope status(frame_.GetHost(), "Создание ставок...");
    const bool scroll = frame_.Settings().StakesScrollEnabled;
    for (const Combination& c : combs) {
      const StakeRecord r = NewManual(&c, dialog.DrawNumber(), dialog.Comment());
      frame_.GetHost().SetStatusText("Создание ставок...");
      lastOk = frame_.StakesAppend(r, dialog.DrawCount());
      if (!lastOk) break;
      // With refreshRows false, the model syncs per stake only when scrolling is on or the store
      // is empty.
      RefreshView(false, scroll);
    }
    if (lastOk) CheckAndRefresh();
  }
  if (lastOk) RefreshView(true, true);
}

void StakesPage::DeleteSelected() {
  const std::vector<int> rows = SelectedRows();
  if (!HasRecords() || rows.empty() || rows.front() < 1) return;
  if (!frame_.GetHost().AskYesNoAs(kDeleteCaption, DeleteQuestion(int64_t(rows.size())))) return;
  // Deletes the contiguous range from the lowest to the highest selected record.
  if (frame_.StakesDeleteRows(rows.front(), rows.back())) CheckAndRefresh();
  RefreshView(true, false);
}

void StakesPage::DeleteByCondition() {
  if (!HasRecords()) return;
  DeleteConditionDialog dialog(condition_, this);
  if (!context_.RunDialog(dialog)) return;
  // The chosen condition is remembered for the next time the dialog opens.
  condition_ = dialog.Packed();
  // A list place with no comparison deletes nothing, but the view is still refreshed.
  const std::optional<MatchComparison> comparison = MatchComparisonOf(dialog.Mode());
  if (comparison && frame_.StakesDeleteWhere(*comparison, dialog.Value())) CheckAndRefresh();
  RefreshView(true, false);
}

void StakesPage::ClearAll() {
  const StakeStore* store = frame_.Stakes();
  if (!HasRecords()) return;
  if (!frame_.GetHost().AskYesNoAs(kDeleteCaption, DeleteQuestion(store->RecordCount()))) return;
  frame_.StakesClear();
  // The store is now empty, so RefreshView syncs the model down to the padding row before the
  // repaint and the Cleared signal.
  RefreshView(false, false);
  Repaint();
  emit Cleared();
}

void StakesPage::CheckManual() {
  if (!HasRecords()) return;
  const int checked = frame_.CheckStakes();
  RefreshView(true, false);
  std::string text = checked > 0 ? Fmt("Проверено ставок: %d.", checked)
                                 : "Новых результатов нет: все ставки на тиражи из архива уже проверены.";
  if (const int64_t waiting = frame_.StakesAwaitingDraw(); waiting > 0)
    text += Fmt("\rЖдут своего тиража: %lld.", static_cast<long long>(waiting));
  frame_.GetHost().ShowInfo(text);
}

void StakesPage::ShowDrawsGraph() {
  const StakeStore* store = frame_.Stakes();
  if (!HasRecords()) return;
  std::vector<int32_t> order;
  std::map<int32_t, Currency> sums;
  {
    TTemplateMain::Busy busy(frame_);
    StatusScope status(frame_.GetHost(), "Создание графиков...");
    const int64_t count = store->RecordCount();
    for (int64_t i = 0; i < count; ++i) {
      const StakeRecord r = store->ReadRecord(i);
      // Records with a negative draw number are left out of the graph.
      if (r.drawNumber < 0) continue;
      // order only counts the distinct draws; the sums map is walked in ascending draw number.
      auto [it, added] = sums.try_emplace(r.drawNumber, 0);
      if (added) order.push_back(r.drawNumber);
      it->second += r.profit;
    }
  }
  if (order.empty()) {
    frame_.GetHost().ShowInfo(kNoGraphDraws);
    return;
  }
  Currency total = 0;
  for (const auto& [draw, sum] : sums) total += sum;
  // The average is taken over distinct draws: a total of 300 over 3 draws gives a flat line at
  // 100.
  const double average = CurrencyValue(total) / double(order.size());
  GraphWindow graph(U("График суммарного профита ставок по тиражам"), frame_.SettingsStore(), this);
  graph.SetMoneyValues();
  // The accumulated profit runs in draw order, not in the file's.
  Currency running = 0;
  for (const auto& [draw, sum] : sums) {
    running += sum;
    graph.AddPoint(draw, U("Суммарный профит ставок по тиражу"), double(CurrencyValue(sum)), true, true,
                   QColor(Qt::darkGreen));
    graph.AddPoint(draw, U("Среднее значение"), average, false, false, QColor(Qt::blue));
    graph.AddPoint(draw, U("Накопленное значение"), double(CurrencyValue(running)), true, true, QColor(Qt::red));
  }
  context_.RunDialog(graph);
}

bool StakesPage::ExportXlsx(const std::string& path) {
  try {
    // Exports the table as the view shows it.
    WriteXlsx(path, TableOf(*view_, U("Ставки")));
    return true;
  } catch (const Error& e) {
    frame_.GetHost().ShowError(e.what());
    return false;
  }
}

void StakesPage::BindCommands(CommandBinder& c) {
  auto open = [this] { return CanAdd(); };
  auto hasCombs = [this] { return frame_.Combs().Count() > 0; };
  auto hasRecords = [this] { return HasRecords(); };
  BindButtons({c.Action("StakeAdd"), c.Action("StakeAddRandom"), c.Action("StakeFilter"), c.Action("StakeClear"),
               c.Action("StakesGraphDraws"), c.Action("StakesXlsExport")});
  view_->addAction(c.Action("StakeDel"));
  SetContextMenu(*view_, context_, c, {}, "Ставки");
  c.Bind("StakeAdd", [this] {
    // Proposes the first selected combination, or none when nothing is selected there.
    const std::vector<int> rows = combs_->SelectedRows();
    std::optional<Combination> proposed;
    if (!rows.empty()) proposed = frame_.Combs().Working()[rows.front()];
    AddManual(proposed);
  }, open);
  c.Bind("StakeAddRandom", [this] { AddRandom(); }, [open, hasCombs] { return open() && hasCombs(); });
  c.Bind("StakeAddSelected", [this] {
    AddSelected(combs_->SelectedRows());
    // The combinations selection is cleared after the stakes are added, even if the dialog was
    // cancelled.
    combs_->View()->clearSelection();
  }, [this, open] { return open() && !combs_->SelectedRows().empty(); });
  c.Bind("StakeAddAll", [this] { AddAll(); }, [open, hasCombs] { return open() && hasCombs(); });
  c.Bind("StakeDel", [this] { DeleteSelected(); }, [this] { return HasSelection(); });
  c.Bind("StakeFilter", [this] { DeleteByCondition(); }, hasRecords);
  c.Bind("StakeClear", [this] { ClearAll(); }, hasRecords);
  c.Bind("StakesGraphDraws", [this] { ShowDrawsGraph(); }, hasRecords);
  c.Bind("StakesXlsExport", [this] {
    if (auto file = context_.GetHost().ChooseSaveFile(kSpreadsheetFiles)) ExportXlsx(*file);
  }, hasRecords);
  c.Bind("StakesCheckManual", [this] { CheckManual(); }, hasRecords);
  c.Toggle("LogStakes", &MainSettings::StakesLogEnabled, [this] {
    frame_.ApplyStakesLogSetting();
  });
  c.Bind("LogStakesDelete", [this] { frame_.DeleteStakeLogs(); });
  c.Toggle("StakesScroll", &MainSettings::StakesScrollEnabled);
  c.Toggle("StakesCheckLine", &MainSettings::StakesCheckOnLine);
}

}  // namespace px::ui
