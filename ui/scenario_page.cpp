/*
 * Shows a scenario's lines as a table, with each line's comment, options and filter columns, above
 * a status row of text panels and a progress bar, and runs the line-editing commands.
 * ScenarioModel keeps the cell text for every line in cells_, parsed once per Reload, and parses a
 * line again only for tooltips. ScenarioPage chains its own handler into scenario.onChange, so any
 * change to the scenario, whoever makes it, reloads the table. The destructor puts back the
 * previous handler. Commands change the scenario and then select a row through SelectLine.
 */
#include "ui/scenario_page.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "frame/messages.h"
#include "frame/frame.h"
#include "scenario/line_words.h"
#include "scenario/scenario_file.h"
#include "scenario/scenario_line.h"
#include "ui/line_dialog.h"
#include "ui/list_view.h"
#include "ui/page_context.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


// Add and Clone share this title; Edit uses the one below.
constexpr const char* kNewLineTitle = "Создание новой строки";
constexpr const char* kEditLineTitle = "Редактирование строки";

}  // namespace

// ---- ScenarioModel

ScenarioModel::ScenarioModel(TTemplateMain& frame, Scenario& scenario, QObject* parent)
    : QAbstractTableModel(parent), frame_(frame), scenario_(scenario) {
  // Reloads at once so the table is ready before the page shows.
  Reload();
}

int ScenarioModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int ScenarioModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant ScenarioModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // For sizing, the widest cell is the one with the most characters in that column, across all
  // lines.
  if (role == kWidestTextRole && orientation == Qt::Horizontal && section >= 0 && section < kColumns) {
    QString widest;
    for (const auto& row : cells_)
      if (row[size_t(section)].size() > widest.size()) widest = row[size_t(section)];
    return widest;
  }
  if (role != Qt::DisplayRole) return {};
  // Row headers count lines from 1.
  if (orientation == Qt::Vertical) return section + 1;
  if (section == 0) return U("Комментарии");
  if (section == 1) return U("Опции");
  // Filter columns are numbered from 1: section 2 is filter 1.
  if (section >= 2 && section < kColumns) return U("Фильтр %1").arg(section - 1);
  return {};
}

QVariant ScenarioModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns) return {};
  // Tooltips are built on demand, parsing the line again each time.
  if (role == Qt::ToolTipRole) return ToolTip(index.row(), index.column());
  if (role != Qt::DisplayRole) return {};
  return cells_[size_t(index.row())][size_t(index.column())];
}

QString ScenarioModel::ToolTip(int row, int column) const {
  if (size_t(row) >= scenario_.Lines().size()) return {};
  const std::string& text = scenario_.Lines()[size_t(row)];
  // Separator lines have no tooltip, just as their cells are left empty.
  if (IsSeparatorLine(text)) return {};
  const ScenarioLine line = ParseLine(text, frame_.Registry());
  // A filter's cell tells that filter; the others the whole line.
  if (column >= 2) {
    // Column 3, for example, describes filters[1] as filter number 2; empty words fall back to the
    // whole line.
    const std::string words = FilterInWords(line.filters[size_t(column - 2)], column - 1, frame_.Registry());
    if (!words.empty()) return Q(words);
  }
  return Q(LineInWords(line, frame_.Registry()));
}

void ScenarioModel::Reload() {
  beginResetModel();
  cells_.clear();
  cells_.reserve(scenario_.Lines().size());
  for (const std::string& text : scenario_.Lines()) {
    std::array<QString, kColumns> row;
    // Separator lines keep all their cells as empty strings.
    if (!IsSeparatorLine(text)) {
      const ScenarioLine line = ParseLine(text, frame_.Registry());
      row[0] = Q(line.comment);
      row[1] = Q(OptionsSummary(line.options));
      for (int i = 0; i < kScenarioFilters; ++i) row[size_t(i) + 2] = Q(FormatFilter(line.filters[size_t(i)]));
    }
    cells_.push_back(std::move(row));
  }
  endResetModel();
}

// ---- ScenarioPage

ScenarioPage::ScenarioPage(TTemplateMain& frame, PageContext& context, Scenario& scenario, QWidget* parent)
    : QWidget(parent), frame_(frame), context_(context), scenario_(scenario) {
  model_ = new ScenarioModel(frame, scenario, this);
  view_ = MakeRecordGrid(this, "lvScript", model_);
  for (int i = 0; i < ScenarioModel::kColumns; ++i) view_->setColumnWidth(i, kColumnWidth);
  // A double-click edits only a selected line that is not a separator.
  connect(view_, &QTableView::doubleClicked, this, [this] {
    if (CanEdit()) Edit();
  });

  auto* status = new QHBoxLayout;
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(2);
  for (size_t i = 0; i < panels_.size(); ++i) {
    auto* panel = new QLabel(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setObjectName(QStringLiteral("ScenarioPanel%1").arg(i));
    // The free text takes what the counters leave; a long one (a variant's
    // filters) is cut there rather than widen the page and move the splitter.
    if (i + 1 < panels_.size())
      panel->setMinimumWidth(100);
    else
      panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The progress bar goes in just before the last panel and starts hidden.
    if (i + 1 == panels_.size()) {
      progress_ = new QProgressBar(this);
      progress_->setObjectName("ScenarioProgress");
      progress_->setTextVisible(true);
      // Sized to fit a sample line of progress text plus a margin.
      progress_->setMinimumWidth(fontMetrics().horizontalAdvance(U("0000 из 0000, осталось 00:00:00")) + 24);
      progress_->hide();
      status->addWidget(progress_);
    }
    // Only the last panel stretches; the counters keep their width.
    status->addWidget(panel, i + 1 < panels_.size() ? 0 : 1);
    panels_[i] = panel;
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_, 1);
  layout->addLayout(status);

  // The page shares the scenario with whoever listened before it.
  previousOnChange_ = scenario_.onChange;
  // The earlier handler runs first, then this page refreshes.
  scenario_.onChange = [this] {
    if (previousOnChange_) previousOnChange_();
    Refresh();
  };
  Refresh();
}

// Restoring the handler keeps the scenario from calling into a destroyed page.
ScenarioPage::~ScenarioPage() { scenario_.onChange = previousOnChange_; }

void ScenarioPage::Refresh() {
  model_->Reload();
  // Fitting follows the reload so it measures the new cells.
  FitColumns(*view_, kWidestColumn);
  panels_[0]->setText(U("Строк: %1").arg(scenario_.Count()));
}

void ScenarioPage::SetPanel(int i, const QString& text) {
  if (i < 0 || size_t(i) >= panels_.size()) return;
  panels_[size_t(i)]->setText(text);
  // The last panel may be cut, so its full text is also given as its tooltip.
  if (size_t(i) + 1 == panels_.size()) panels_[size_t(i)]->setToolTip(text);
}

void ScenarioPage::ShowProgress(int value, int total, const QString& text) {
  // The range and the format are set only when they change.
  if (progress_->maximum() != total) progress_->setRange(0, total);
  progress_->setValue(value);
  // The format is the text itself: it carries the time left, which QProgressBar cannot.
  if (progress_->format() != text) progress_->setFormat(text);
  progress_->show();
}

void ScenarioPage::HideProgress() { progress_->hide(); }

std::optional<std::string> ScenarioPage::Choose(bool save) {
  Host& host = context_.GetHost();
  return save ? host.ChooseSaveFile(ScenarioFileFilter()) : host.ChooseOpenFile(ScenarioFileFilter());
}

FilterEditing ScenarioPage::Editing() {
  FilterEditing e;
  e.registry = &frame_.Registry();
  e.methods = MethodList(frame_.Registry(), false);
  // Without a selectedMethod callback, -1 is passed as the selected method.
  e.selected = selectedMethod ? selectedMethod() : -1;
  e.windowLength = frame_.Settings().DrawsStatLen;
  e.showError = [this](const std::string& text) { frame_.GetHost().ShowError(text); };
  e.desktop = &context_.GetDesktop();
  return e;
}

std::optional<std::string> ScenarioPage::RunLineDialog(const char* title, const std::string& text) {
  LineDialog dialog(U(title), text, frame_.Settings().DrawsExclude, Editing(), this);
  // A cancelled dialog gives no text, and the callers then change nothing.
  if (!context_.RunDialog(dialog)) return std::nullopt;
  return dialog.Text();
}

// ---- enabling

bool ScenarioPage::HasLines() const { return !scenario_.Empty(); }

bool ScenarioPage::HasSelection() const { return !SelectedLines().empty(); }

bool ScenarioPage::CanEdit() const {
  const int row = SelectedLine();
  // A separator line, or no selection at all, cannot be edited or cloned.
  return row >= 0 && !IsSeparatorLine(scenario_.Lines()[size_t(row)]);
}

bool ScenarioPage::CanMoveUp() const { return SelectedLine() > 0; }

bool ScenarioPage::CanMoveDown() const {
  const int row = SelectedLine();
  // The last line cannot move down; no selection gives -1 and fails the first test.
  return row >= 0 && row < scenario_.Count() - 1;
}

std::vector<int> ScenarioPage::SelectedLines() const {
  std::vector<int> rows;
  if (!view_->selectionModel()) return rows;
  // Indices past the scenario's end are dropped, and the rest are sorted so Delete receives them
  // in ascending order.
  for (const QModelIndex& i : view_->selectionModel()->selectedRows())
    if (i.row() >= 0 && i.row() < scenario_.Count()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

int ScenarioPage::SelectedLine() const {
  const QItemSelectionModel* selection = view_->selectionModel();
  if (!selection) return -1;
  const QModelIndex current = selection->currentIndex();
  // The current row wins when it is selected; otherwise the lowest selected row is used.
  if (current.isValid() && current.row() < scenario_.Count() && selection->isRowSelected(current.row()))
    return current.row();
  const std::vector<int> rows = SelectedLines();
  return rows.empty() ? -1 : rows.front();
}

void ScenarioPage::SelectLine(int row) {
  // SelectLine checks against the model's row count, so a row the model has not yet reloaded
  // clears the selection instead.
  if (row < 0 || row >= model_->rowCount()) {
    view_->clearSelection();
    return;
  }
  view_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view_->scrollTo(model_->index(row, 0));
}

// ---- commands

void ScenarioPage::Add() {
  if (auto text = RunLineDialog(kNewLineTitle, std::string())) SelectLine(scenario_.Add(*text));
}

void ScenarioPage::AddEmpty() {
  // A blank line is added only to a scenario that already has lines.
  if (HasLines()) SelectLine(scenario_.Add(std::string()));
}

// Append and Open differ only in the flag passed to Load; the redisplay comes from onChange.
void ScenarioPage::Append() {
  auto file = Choose(false);
  if (!file) return;
  TTemplateMain::Busy busy(frame_);
  scenario_.Load(*file, true);
}

void ScenarioPage::Open() {
  auto file = Choose(false);
  if (!file) return;
  TTemplateMain::Busy busy(frame_);
  scenario_.Load(*file, false);
}

void ScenarioPage::Save() {
  if (!HasLines()) return;
  // An empty scenario is never saved.
  if (auto file = Choose(true)) scenario_.Save(*file);
}

void ScenarioPage::Clone() {
  if (!CanEdit()) return;
  // Opens the new-line dialog on a copy of the selected line's text and adds the result as a new
  // line.
  if (auto text = RunLineDialog(kNewLineTitle, scenario_.Get(SelectedLine()))) SelectLine(scenario_.Add(*text));
}

void ScenarioPage::Edit() {
  if (!CanEdit()) return;
  const int row = SelectedLine();
  if (auto text = RunLineDialog(kEditLineTitle, scenario_.Get(row))) {
    // The change is made inside frame_.Guard, and the edited row is selected again afterwards.
    frame_.Guard([&] { scenario_.Put(row, *text); });
    SelectLine(row);
  }
}

void ScenarioPage::Delete() {
  const std::vector<int> rows = SelectedLines();
  if (rows.empty()) return;
  if (!frame_.GetHost().AskYesNo(DeleteQuestion(int(rows.size())))) return;
  // The status text stays up until the delete returns.
  StatusScope status(frame_.GetHost(), "Удаление строк...");
  scenario_.Delete(rows);
}

void ScenarioPage::Clear() {
  if (!HasLines()) return;
  if (!frame_.GetHost().AskYesNo(DeleteQuestion(scenario_.Count()))) return;
  StatusScope status(frame_.GetHost(), "Удаление строк...");
  scenario_.Clear();
}

void ScenarioPage::Up() {
  if (!CanMoveUp()) return;
  const int row = SelectedLine();
  // The moved line stays selected, so pressing Up again keeps moving the same line.
  scenario_.Swap(row, row - 1);
  SelectLine(row - 1);
}

void ScenarioPage::Down() {
  if (!CanMoveDown()) return;
  const int row = SelectedLine();
  scenario_.Swap(row, row + 1);
  SelectLine(row + 1);
}

}  // namespace px::ui
