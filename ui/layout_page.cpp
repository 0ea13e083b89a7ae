/*
 * The page "Схема": a grid built by BuildLayoutGrid over a window of recent draws, with draw
 * numbers as column headers and counts as row headers, and beside it compare lists, each over its
 * own window length. Both builds run only while the page is shown and skip work when their inputs
 * match the last build unless forced; the frame's views, the "Обновить" buttons and Enter in a
 * length field start them. Every length field writes its setting as it changes. A rectangular
 * selection in the grid becomes numbers through NumbersOfSelection, which the filter commands hand
 * to the frame's combinations, and the grid exports as a sheet with the same cell colours.
 */
#include "ui/layout_page.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "core/host.h"
#include "frame/frame.h"
#include "ui/command_bar.h"
#include "ui/context_menu.h"
#include "ui/page_context.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {

// The settings of the compare lists' lengths, in the lists' order.
constexpr std::array<int MainSettings::*, kLayoutCompareLists> kCompareLengthKeys = {
    &MainSettings::LayoutCompareLen1, &MainSettings::LayoutCompareLen2, &MainSettings::LayoutCompareLen3,
    &MainSettings::LayoutCompareLen4, &MainSettings::LayoutCompareLen5};
// Unpacks 0xRRGGBB: 0x3366CC gives (51, 102, 204); bits above the low 24 are ignored.
QColor ColourOf(uint32_t rgb) { return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

constexpr int kHeaderWidth = 50;
constexpr int kColumnWidth = 40;
constexpr int kRowHeight = 18;
constexpr int kCountWidth = 50;
// Window lengths of the compare lists until ReadSettings puts the saved ones in.
constexpr int kCompareDefaults[kLayoutCompareLists] = {50, 100, 200, 300, 400};
const char* const kCaption = "Схема";

// The numbers of a compare row, for sorting by them.
std::vector<int> NumbersOf(const std::string& text) {
  // Rows compare as number vectors, not text: "9 5" comes before "10 2" although it sorts after it
  // as a string.
  std::vector<int> out;
  for (int n : NumbersOfCells({text}).numbers) out.push_back(n);
  return out;
}

}  // namespace

// ---- the grid

int LayoutGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.Rows(); }
int LayoutGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.Columns(); }

// The model has no header cell, so positions and sizes shift by one: model cell (0, 0) is position
// (1, 1) of a grid of Columns()+1 by Rows()+1.
uint32_t LayoutGridModel::Colour(int row, int column) const {
  // The colours count the header row and column in, as the grid shows them.
  return LayoutCellColour(grid_.Cell(row, column), column + 1, row + 1, grid_.Columns() + 1, grid_.Rows() + 1,
                          gradient_);
}

QVariant LayoutGridModel::data(const QModelIndex& index, int role) const {
  // Indexes past the grid get nothing, so a view asking with stale indexes after a reset gets no
  // data.
  if (!index.isValid() || index.row() >= grid_.Rows() || index.column() >= grid_.Columns()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return Q(grid_.Cell(index.row(), index.column()));
    case Qt::BackgroundRole:
      return ColourOf(Colour(index.row(), index.column()));
    case Qt::ForegroundRole:
      // Fixed black text, as the backgrounds are fixed computed colours rather than the theme's.
      return QColor(Qt::black);
    case Qt::TextAlignmentRole:
      return int(Qt::AlignHCenter | Qt::AlignTop);
    default:
      return {};
  }
}

QVariant LayoutGridModel::headerData(int section, Qt::Orientation o, int role) const {
  // Alignment is answered for every section before the role check below filters the rest.
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  if (role != Qt::DisplayRole || section < 0) return {};
  // Column headers are the window's draw numbers, row headers the counts; sections past them give
  // nothing.
  if (o == Qt::Horizontal) return section < grid_.Columns() ? QVariant(QString::number(grid_.draws[size_t(section)])) : QVariant();
  return section < grid_.Rows() ? QVariant(QString::number(grid_.counts[size_t(section)])) : QVariant();
}

void LayoutGridModel::SetGrid(LayoutGrid grid) {
  // A full reset makes the views drop all indexes and query the new size.
  beginResetModel();
  grid_ = std::move(grid);
  endResetModel();
}

void LayoutGridModel::SetGradient(bool gradient) {
  gradient_ = gradient;
  // An empty grid has no cells to repaint, and index(-1, -1) would be invalid.
  if (grid_.Empty()) return;
  // Only backgrounds depend on the gradient, so one dataChanged over the whole grid for that role
  // is enough.
  emit dataChanged(index(0, 0), index(grid_.Rows() - 1, grid_.Columns() - 1), {Qt::BackgroundRole});
}

// The first column holds the counts under "Кол-во" with kNoFill, then one column per draw; each
// cell gets the same LayoutCellColour as on screen, so the sheet matches the view.
SheetTable LayoutSheet(const LayoutGrid& grid, bool gradient, const std::string& title) {
  SheetTable t;
  t.title = title;
  t.headers.push_back("Кол-во");
  for (int32_t draw : grid.draws) t.headers.push_back(std::to_string(draw));
  for (int r = 0; r < grid.Rows(); ++r) {
    std::vector<std::string> row = {std::to_string(grid.counts[size_t(r)])};
    std::vector<uint32_t> fills = {kNoFill};
    for (int c = 0; c < grid.Columns(); ++c) {
      row.push_back(grid.Cell(r, c));
      fills.push_back(LayoutCellColour(grid.Cell(r, c), c + 1, r + 1, grid.Columns() + 1, grid.Rows() + 1, gradient));
    }
    t.rows.push_back(std::move(row));
    t.fills.push_back(std::move(fills));
  }
  return t;
}

// ---- a compare list

int LayoutCompareModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(list_.rows.size());
}
int LayoutCompareModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant LayoutCompareModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(list_.rows.size())) return {};
  const auto& row = list_.rows[size_t(index.row())];
  // Column 0 shows the count, column 1 the list's number text.
  if (role == Qt::DisplayRole) return index.column() == 0 ? QString::number(row.first) : Q(row.second);
  // The narrow lists cut long number lists: the whole one on pointing.
  if (role == Qt::ToolTipRole && index.column() == 1) return Q(row.second);
  if (role == Qt::TextAlignmentRole)
    return index.column() == 0 ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QVariant LayoutCompareModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return QString::fromUtf8("Кол-во");
  if (section == 1) return Q(list_.caption);
  return {};
}

void LayoutCompareModel::sort(int column, Qt::SortOrder order) {
  // Column and order are kept so SetList can repeat them on new data.
  sortColumn_ = column;
  descending_ = order == Qt::DescendingOrder;
  // The layout signals around the in-place reorder let the views remap their persistent indexes
  // and selection.
  emit layoutAboutToBeChanged();
  auto& rows = list_.rows;
  // Counts are distinct, so either order is total.
  if (sortColumn_ == 1)
    std::stable_sort(rows.begin(), rows.end(), [this](const auto& a, const auto& b) {
      // Numbers are parsed again for each comparison; descending swaps the arguments instead of
      // reversing the result.
      return descending_ ? NumbersOf(b.second) < NumbersOf(a.second) : NumbersOf(a.second) < NumbersOf(b.second);
    });
  else
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const auto& a, const auto& b) { return descending_ ? a.first > b.first : a.first < b.first; });
  emit layoutChanged();
}

void LayoutCompareModel::SetList(LayoutCompareList list) {
  beginResetModel();
  list_ = std::move(list);
  endResetModel();
  // Re-sorting after the reset keeps the order last chosen, and the caption header is refreshed
  // since each list brings its own.
  sort(sortColumn_, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  emit headerDataChanged(Qt::Horizontal, 1, 1);
}

// ---- the page

LayoutPage::LayoutPage(PageContext& context, QWidget* parent)
    : QWidget(parent), context_(context), f_(context.Frame()) {
  setObjectName("tsLayout");
  length_ = new QSpinBox(this);
  length_->setObjectName("edLayoutLen");
  // Any positive length is accepted; whether the archive holds that many draws is left to
  // BuildLayoutGrid.
  length_->setRange(1, INT_MAX);
  length_->setValue(100);
  length_->setToolTip(context.Tr("Количество тиражей, использующихся для расчета статистики"));
  // The filter catches Enter in this field to build the grid.
  length_->installEventFilter(this);
  calcButton_ = new QToolButton(this);
  calcButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  calcButton_->setText(context.Tr("Обновить"));
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(context.Tr("Тиражей:"), this));
  top->addWidget(length_);
  top->addWidget(calcButton_);
  top->addWidget(MakeCommandBar(this, {"Оставить выделенные", "Удалить выделенные"}, filterButtons_));
  top->addStretch(1);

  grid_ = new QTableView(this);
  grid_->setObjectName("sgLayout");
  model_ = new LayoutGridModel(this);
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  // A contiguous selection is always one rectangle, which SelectedNumbers relies on.
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setWordWrap(false);
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid_->horizontalHeader()->setMinimumSectionSize(10);
  grid_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  grid_->horizontalHeader()->setHighlightSections(false);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
  grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid_->verticalHeader()->setFixedWidth(kHeaderWidth);
  grid_->verticalHeader()->setHighlightSections(false);

  comparePanel_ = new QWidget(this);
  comparePanel_->setObjectName("pnlLayoutCompare");
  compareSplit_ = new QSplitter(Qt::Horizontal, comparePanel_);
  compareSplit_->setChildrenCollapsible(false);
  for (int k = 0; k < kLayoutCompareLists; ++k) {
    auto* column = new QWidget(compareSplit_);
    auto* field = new QSpinBox(column);
    field->setObjectName(QString("edLayoutCmp%1").arg(k + 1));
    field->setRange(1, INT_MAX);
    field->setValue(kCompareDefaults[k]);
    field->setToolTip(context.Tr("Количество тиражей, использующихся для расчета статистики в списке " +
                                 std::to_string(k + 1)));
    field->installEventFilter(this);
    compareFields_[size_t(k)] = field;
    auto* list = new QTableView(column);
    list->setObjectName(QString("lvLayoutCmp%1").arg(k + 1));
    auto* model = new LayoutCompareModel(list);
    list->setModel(model);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    list->horizontalHeader()->setStretchLastSection(true);
    list->horizontalHeader()->setHighlightSections(false);
    list->setSortingEnabled(true);
    // With sorting on, this indicator sorts the list by count, descending, and the model keeps
    // that for later SetList calls.
    list->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    // A click on a title still sorts; without the mark "Кол-во" fits in
    // full and the narrow lists keep their room for the numbers.
    list->horizontalHeader()->setSortIndicatorShown(false);
    // The count column is at least kCountWidth, wider if its header needs it.
    list->setColumnWidth(0, std::max(kCountWidth, list->horizontalHeader()->sectionSizeHint(0)));
    compareLists_[size_t(k)] = list;
    compareModels_[size_t(k)] = model;

    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(0, 0, 0, 0);
    fieldRow->addWidget(field, 1);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(2);
    columnLayout->addLayout(fieldRow);
    columnLayout->addWidget(list, 1);
    // The compare lists share one "Обновить" button, placed beside the last list's field.
    if (k == kLayoutCompareLists - 1) {
      compareButton_ = new QToolButton(column);
      compareButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
      compareButton_->setText(context.Tr("Обновить"));
      fieldRow->addWidget(compareButton_);
    }
    compareSplit_->addWidget(column);
    // Each field writes its own setting through the member pointer at k.
    connect(field, &QSpinBox::valueChanged, this, [this, k](int v) {
      f_.SetSetting(kCompareLengthKeys[size_t(k)], v);
    });
  }
  // The splitter's resize events go to eventFilter, which shares the width out among the lists.
  compareSplit_->installEventFilter(this);
  auto* panelLayout = new QVBoxLayout(comparePanel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(compareSplit_);

  split_ = new QSplitter(Qt::Vertical, this);
  split_->addWidget(grid_);
  split_->addWidget(comparePanel_);
  // The grid takes any extra height while the compare panel keeps its size.
  split_->setStretchFactor(0, 1);
  split_->setStretchFactor(1, 0);
  split_->setChildrenCollapsible(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(top);
  layout->addWidget(split_, 1);

  connect(length_, &QSpinBox::valueChanged, this, [this](int v) { f_.SetSetting(&MainSettings::LayoutLen, v); });
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { context_.UpdateActions(); });
}

void LayoutPage::ReadSettings(int pageHeight) {
  const MainSettings& s = f_.Settings();
  // The fields write the settings back as they change: read them all first.
  const int len = s.LayoutLen;
  LayoutCompareLengths lens{};
  for (size_t k = 0; k < lens.size(); ++k) lens[k] = s.*kCompareLengthKeys[k];
  length_->setValue(len);
  for (size_t k = 0; k < lens.size(); ++k) compareFields_[k]->setValue(lens[k]);
  // Negative stored heights become 0; the grid gets the rest but at least 100: page 600 and panel
  // 200 give {400, 200}, page 250 gives {100, 200}.
  const int panel = std::max(s.LayoutCompareHeight, 0);
  split_->setSizes({std::max(pageHeight - panel, 100), panel});
}

void LayoutPage::WriteSettings() {
  f_.SetSetting(&MainSettings::LayoutLen, length_->value());
  // value(1, ...) keeps the stored height when the splitter reports no second size.
  f_.SetSetting(&MainSettings::LayoutCompareHeight, split_->sizes().value(1, f_.Settings().LayoutCompareHeight));
  const LayoutCompareLengths lens = CompareLengths();
  for (size_t k = 0; k < lens.size(); ++k) f_.SetSetting(kCompareLengthKeys[k], lens[k]);
}

LayoutCompareLengths LayoutPage::CompareLengths() const {
  LayoutCompareLengths lens{};
  for (int k = 0; k < kLayoutCompareLists; ++k) lens[size_t(k)] = compareFields_[size_t(k)]->value();
  return lens;
}

// isShown, when set, overrides the widget's own visibility.
bool LayoutPage::Shown() const { return isShown ? isShown() : isVisible(); }

bool LayoutPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == compareSplit_ && event->type() == QEvent::Resize) DivideCompareWidth();
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* field = qobject_cast<QSpinBox*>(watched);
    // Out of range the field puts its last value back and nothing is built.
    if (field && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      if (!field->hasAcceptableInput()) return QWidget::eventFilter(watched, event);
      // Commits the typed text to the value, which also writes the setting, before the build reads
      // value().
      field->interpretText();
      // The grid build may skip unchanged inputs, but LayoutCompareInputs hold no lengths, so the
      // compare build is forced or a new length would be ignored.
      if (field == length_)
        BuildLayout(false);
      else
        BuildLayoutCompare(true);
      context_.UpdateActions();
      // The Enter is consumed so it goes no further than the field.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void LayoutPage::DivideCompareWidth() {
  // Lists 1 to 4 a fifth of the width less a handle each, list 5 the rest.
  const int width = compareSplit_->width();
  const int handle = compareSplit_->handleWidth();
  // Example: width 1000, handle 5, five lists: each = 200 - 5 = 195, the last gets 1000 - 4 * 200
  // = 200, and the four handles fill the remaining 20.
  const int each = std::max(width / kLayoutCompareLists - handle, 1);
  QList<int> sizes(kLayoutCompareLists - 1, each);
  sizes.append(std::max(width - (kLayoutCompareLists - 1) * (each + handle), 1));
  compareSplit_->setSizes(sizes);
}

void LayoutPage::FitGridColumns() {
  const QFontMetrics metrics = grid_->fontMetrics();
  const LayoutGrid& g = model_->Grid();
  for (int c = 0; c < g.Columns(); ++c) {
    // Each column is at least kColumnWidth, widened to its longest cell text plus 10 pixels.
    int width = kColumnWidth;
    for (int r = 0; r < g.Rows(); ++r)
      width = std::max(width, metrics.horizontalAdvance(Q(g.Cell(r, c))) + 10);
    grid_->setColumnWidth(c, width);
  }
}

void LayoutPage::BuildLayout(bool forced) {
  // A hidden page neither builds nor updates last_, so the next build once it is shown compares
  // against the last real one.
  if (!Shown()) return;
  const LayoutInputs inputs{f_.Archive().Count(), f_.DrawsOffset(), length_->value()};
  if (!forced && inputs == last_) return;
  last_ = inputs;
  f_.SetSetting(&MainSettings::LayoutLen, length_->value());
  // Counts only builds that pass the checks above.
  ++computations_;
  TTemplateMain::Busy busy(f_);
  StatusScope status(f_.GetHost(), "Построение схемы выпадения номеров...");
  // The gradient is set before the grid so the reset paints with the current setting at once.
  model_->SetGradient(f_.Settings().LayoutGradient);
  model_->SetGrid(BuildLayoutGrid(f_.Archive(), f_.DrawsOffset(), length_->value()));
  FitGridColumns();
  FitGridHeight();
}

void LayoutPage::FitGridHeight() {
  // The grid has its rows and no more to show: below them it was empty while
  // the compare lists were squeezed. The splitter gives them the rest.
  const int frame = 2 * grid_->frameWidth();
  const int header = grid_->horizontalHeader()->sizeHint().height();
  const int scrollBar = grid_->horizontalScrollBar()->sizeHint().height();
  // An empty grid still reserves one row's height.
  const int rows = std::max(model_->rowCount(), 1) * kRowHeight;
  // Example: with 10 rows the grid is capped at 180 pixels of rows plus frame, header and scroll
  // bar, never below its minimum size hint.
  grid_->setMaximumHeight(std::max(frame + header + rows + scrollBar, grid_->minimumSizeHint().height()));
}

void LayoutPage::BuildLayoutCompare(bool forced) {
  if (!Shown()) return;
  const LayoutCompareInputs inputs{f_.Archive().Count(), f_.DrawsOffset()};
  // Only the archive's size and the offset decide here; a change of a list's length needs forced.
  if (!forced && inputs == lastCompare_) return;
  lastCompare_ = inputs;
  ++compareComputations_;
  TTemplateMain::Busy busy(f_);
  StatusScope status(f_.GetHost(), "Построение схемы выпадения номеров...");
  // px:: picks the free function rather than this member of the same name; it returns one list per
  // length, in field order.
  const auto lists = px::BuildLayoutCompare(f_.Archive(), f_.DrawsOffset(), CompareLengths());
  for (int k = 0; k < kLayoutCompareLists; ++k) compareModels_[size_t(k)]->SetList(lists[size_t(k)]);
}

// Only the gradient setting is re-applied; the grid's data is kept.
void LayoutPage::Repaint() { model_->SetGradient(f_.Settings().LayoutGradient); }

bool LayoutPage::HasSelection() const {
  // The selection model is checked before use.
  return grid_->selectionModel() && !grid_->selectionModel()->selectedIndexes().isEmpty();
}

LayoutSelectionNumbers LayoutPage::SelectedNumbers() const {
  const QModelIndexList selected = grid_->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) return {};
  // The selection is one rectangle: its corners are the extremes.
  int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
  for (const QModelIndex& i : selected) {
    top = std::min(top, i.row());
    bottom = std::max(bottom, i.row());
    left = std::min(left, i.column());
    right = std::max(right, i.column());
  }
  return NumbersOfSelection(model_->Grid(), top, bottom, left, right);
}

void LayoutPage::Filter(bool keep) {
  // Nothing selected gives empty numbers, but the filter commands are enabled only with a
  // selection.
  const LayoutSelectionNumbers n = SelectedNumbers();
  f_.CombsKeepNumbers(n.numbers, keep ? FilterMode::KeepSelected : FilterMode::RemoveSelected, kCaption,
                      n.valuesText);
}

void LayoutPage::Export() {
  // No chosen file means no export.
  auto file = f_.GetHost().ChooseSaveFile(kSpreadsheetFiles);
  if (!file) return;
  TTemplateMain::Busy busy(f_);
  StatusScope status(f_.GetHost(), "Подождите пожалуйста...");
  WriteXlsx(f_.GetEnv(), *file,
            LayoutSheet(model_->Grid(), f_.Settings().LayoutGradient, context_.Tr(kCaption).toStdString()));
}

void LayoutPage::BindCommands(CommandBinder& c) {
  auto tab = [this] { return f_.Settings().TabLayout; };
  // Every command needs the page's tab enabled in the settings; the builds also need a non-empty
  // archive.
  c.Bind("LayoutCalc", [this] { BuildLayout(true); }, [this, tab] { return tab() && !f_.Archive().Empty(); });
  c.Bind("LayoutCmpCalc", [this] { BuildLayoutCompare(true); }, [this, tab] { return tab() && !f_.Archive().Empty(); });
  // Filtering also needs combinations to filter and a selection in the grid.
  auto canFilter = [this, tab] { return tab() && f_.Combs().Count() > 0 && HasSelection(); };
  c.Bind("LayoutFilter_Include", [this] { Filter(true); }, canFilter);
  c.Bind("LayoutFilter_Exclude", [this] { Filter(false); }, canFilter);
  // A window of one draw is a grid of one column, and it exports too.
  c.Bind("LayoutXlsExport", [this] { Export(); }, [this, tab] { return tab() && !model_->Grid().Empty(); });
  // The buttons take the actions, so their text and enabled state follow the commands.
  calcButton_->setDefaultAction(c.Action("LayoutCalc"));
  compareButton_->setDefaultAction(c.Action("LayoutCmpCalc"));
  BindCommandBar(filterButtons_, {c.Action("LayoutFilter_Include"), c.Action("LayoutFilter_Exclude")});
  SetContextMenu(*grid_, context_, c,
                 {"LayoutFilter_Include", "LayoutFilter_Exclude", "-", "LayoutXlsExport", "-", "ViewShemaGradient"},
                 nullptr);
  // Grid and compare lists are separate views, each checking its own last inputs, so either skips
  // when its inputs are unchanged.
  f_.AddView([this](bool force) {
    if (f_.Settings().TabLayout) BuildLayout(force);
  });
  f_.AddView([this](bool force) {
    if (f_.Settings().TabLayout) BuildLayoutCompare(force);
  });
}

}  // namespace px::ui
