/*
 * Shows the frame's regular stakes in a table and runs the commands on them: adding a rule through
 * RegularDialog, deleting rules, making a stake from one rule, and testing rules over the archive.
 * RegularsModel reads each cell live from frame.Regulars() and keeps only the row count it last
 * reported, so Reload must follow every change to the rules. RegularsPage owns the model and the
 * view. Its four bound actions are enabled only while the tab is shown and the rules are loaded,
 * and after each change it calls RefreshView so those checks run again. FollowTab loads or
 * releases the rules as the tab setting turns on or off.
 */
#include "ui/regulars_page.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/text.h"
#include "frame/frame.h"
#include "frame/messages.h"
#include "ui/combs_page.h"
#include "ui/command_bar.h"
#include "ui/list_view.h"
#include "ui/page_context.h"
#include "ui/scenario_run.h"
#include "ui/stakes_page.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


// Shown in the start field when several combinations are selected; the field is then disabled, and
// Accept never parses this text as a start.
constexpr const char* kSelectedCombinations = "{...Выделенные комбинации...}";

// The model's readers go through here and treat a null result as zero rows.
const RegularStakes* RulesOf(TTemplateMain& frame) { return frame.Regulars(); }

}  // namespace

// ---- RegularsModel

RegularsModel::RegularsModel(TTemplateMain& frame, QObject* parent) : QAbstractTableModel(parent), frame_(frame) {}

// Reports shownRows_ rather than the live count, because the count the view sees may change only
// inside the reset in Reload.
int RegularsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int RegularsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(RegularTitles().size());
}

QVariant RegularsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // kWidestTextRole gives sample text for sizing a column, not real data: columns 1 and 3 are
  // sized for five two-digit numbers, column 2 for a signed two-digit step, column 4 for seven
  // digits, and column 0 gets no sample.
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return Q(RegularTitles()[size_t(section)]);
  if (role == kWidestTextRole) {
    if (section == 1 || section == 3) return QString("00;00;00;00;00");
    if (section == 2) return QString("-00");
    if (section == 4) return QString("0000000");
  }
  return {};
}

QVariant RegularsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole)
    return int(index.column() == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  const RegularStakes* rules = RulesOf(frame_);
  // Between a change to the rules and the next Reload, the live count can be below shownRows_; the
  // surplus rows show empty.
  if (!rules || index.row() >= rules->Count()) return {};
  // RegularRow is expected to give one string for each title in RegularTitles, which is where
  // columnCount comes from.
  return Q(RegularRow(rules->At(index.row()))[size_t(index.column())]);
}

void RegularsModel::Reload() {
  // The same rows advanced keep their selection: only a new count resets.
  const RegularStakes* rules = RulesOf(frame_);
  const int rows = rules ? rules->Count() : 0;
  // For example, advancing three rules keeps the count at 3, so only dataChanged is sent and the
  // selection stays; deleting one drops the count to 2 and resets the model, which clears the
  // selection.
  if (rows != shownRows_) {
    beginResetModel();
    shownRows_ = rows;
    endResetModel();
  } else if (rows > 0) {
    emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
  }
}

// ---- RegularDialog

RegularDialog::RegularDialog(std::vector<RegularStake> existing, int selected, const Combination& combination,
                             ShowErrorFn showError, QWidget* parent)
    : QDialog(parent), existing_(std::move(existing)), selected_(selected), showError_(std::move(showError)) {
  setObjectName("TFormTableStake");
  setWindowTitle(U("Добавление регулярной ставки"));
  comment_ = new QLineEdit(U("Регулярная ставка"), this);
  comment_->setObjectName("edComment");
  // The comment's length is capped here so CheckRegularInput never sees a longer one.
  comment_->setMaxLength(int(kRegularCommentChars));
  fixed_ = new QRadioButton(U("Использовать постоянную стартовую комбинацию:"), this);
  fixed_->setObjectName("rbStart");
  // The two radio buttons share a parent, so checking one unchecks the other; the fixed start is
  // the default.
  fixed_->setChecked(true);
  start_ = new QLineEdit(this);
  start_->setObjectName("edStart");
  const QString startHint = U("Введите числа, разделенные точкой с запятой или запятой");
  start_->setToolTip(startHint);
  start_->setStatusTip(startHint);
  // With nothing selected the start is typed here; before, OK then added nothing.
  if (selected_ == 1)
    start_->setText(Q(CombinationText(combination)));
  else if (selected_ > 1)
    start_->setText(U(kSelectedCombinations));
  else
    start_->setPlaceholderText(U("например: 3;7;12;25;33"));
  last_ = new QRadioButton(U("Использовать данные предыдущего тиража"), this);
  last_->setObjectName("rbLastDraw");
  step_ = new QSpinBox(this);
  step_->setObjectName("edStep");
  // The range is symmetric, so a negative step is allowed.
  step_->setRange(-kRegularMaxStep, kRegularMaxStep);
  step_->setValue(1);
  const QString stepHint = U("Шаг изменения элементов комбинации");
  step_->setToolTip(stepHint);
  step_->setStatusTip(stepHint);

  auto* commentLabel = new QLabel(U("Комментарий к ставке:"), this);
  commentLabel->setBuddy(comment_);
  auto* stepLabel = new QLabel(U("Шаг:"), this);
  stepLabel->setBuddy(step_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK goes through Accept, which calls accept() only after validation, so bad input keeps the
  // dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The handler is on fixed_ only, but it still follows every choice, because choosing last_
  // unchecks fixed_ and fires the same toggled signal.
  connect(fixed_, &QRadioButton::toggled, this, [this] { FollowChoice(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(commentLabel);
  layout->addWidget(comment_);
  layout->addWidget(fixed_);
  layout->addWidget(start_);
  layout->addWidget(last_);
  auto* stepRow = new QHBoxLayout;
  stepRow->addWidget(stepLabel);
  stepRow->addWidget(step_);
  stepRow->addStretch(1);
  layout->addLayout(stepRow);
  layout->addWidget(buttons);
  setMinimumWidth(420);
  // Sets the first enabled state; the setChecked above ran before the connection and so reached no
  // handler.
  FollowChoice();
}

// The start can be typed only when the fixed start is chosen and at most one combination is
// selected.
void RegularDialog::FollowChoice() { start_->setEnabled(fixed_->isChecked() && selected_ <= 1); }

bool RegularDialog::Accept() {
  // Must match the condition in FollowChoice, so a disabled start field is never parsed.
  const bool withStart = fixed_->isChecked() && selected_ <= 1;
  Combination start{};
  const std::string comment = comment_->text().toStdString();
  // On success CheckRegularInput fills start; on failure it returns a message and whether the
  // start field caused it.
  if (auto error = CheckRegularInput(withStart, start_->text().toStdString(), comment, existing_, start)) {
    if (showError_) showError_(error->message);
    (error->startField ? start_ : comment_)->setFocus();
    return false;
  }
  // Clears any result left from an earlier attempt before the fields are set.
  result_ = RegularStake{};
  result_.comment = comment;
  result_.useLastDraw = last_->isChecked();
  // Without a typed start, the stored start is empty.
  result_.start = withStart ? start : Combination{};
  result_.step = step_->value();
  // Closes with Accepted, which is what lets the page's RunDialog report success.
  accept();
  return true;
}

// ---- RegularsPage

RegularsPage::RegularsPage(TTemplateMain& frame, PageContext& context, CombsPage& combs, StakesPage& stakes,
                           QWidget* parent)
    : QWidget(parent), frame_(frame), context_(context), combs_(combs), stakes_(stakes) {
  model_ = new RegularsModel(frame, this);
  view_ = MakeRecordGrid(this, "lvTables", model_);
  // The widths set here apply until RefreshView calls FitColumns.
  for (size_t i = 0; i < kColumnWidths.size(); ++i) view_->setColumnWidth(int(i), kColumnWidths[i]);
  view_->horizontalHeader()->setSectionsClickable(false);
  view_->horizontalHeader()->setStretchLastSection(false);
  // Delete, stake and test depend on the selection, so each change in it re-runs the action
  // checks.
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { context_.UpdateActions(); });
  connect(view_, &QTableView::doubleClicked, this, [this] { context_.Trigger("TablesStakeAdd"); });

  // The "|" entry is a separator; buttons_ receives the four real buttons, which BindCommands ties
  // to actions.
  QToolBar* bar = MakeCommandBar(this,
                                 {"Добавить регулярную ставку", "Удалить регулярную ставку", "|",
                                  "Сделать ставку по регуляру", "Тест регуляров"},
                                 buttons_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(view_);
}

// Whether the tab shows comes from the TabTables setting.
bool RegularsPage::Shown() const { return frame_.Settings().TabTables; }

std::vector<int> RegularsPage::SelectedRows() const { return px::ui::SelectedRows(*view_); }

// The columns are fitted after the reload so they measure the new contents.
void RegularsPage::RefreshView() {
  model_->Reload();
  FitColumns(*view_);
  context_.UpdateActions();
}

void RegularsPage::FollowTab() {
  if (Shown())
    frame_.LoadRegulars();
  else
    frame_.ReleaseRegulars();
  RefreshView();
}

void RegularsPage::BindCommands(CommandBinder& c) {
  // The enablers nest: test needs stake's conditions plus a testable archive, stake needs a
  // selection and open stakes, and a selection needs at least one loaded rule.
  auto hasRules = [this] { return Shown() && frame_.Regulars() && frame_.Regulars()->Count() > 0; };
  auto hasSelection = [this, hasRules] { return hasRules() && !SelectedRows().empty(); };
  // Add needs only a loaded rule set, even an empty one.
  c.Bind("TablesAdd", [this] { Add(); }, [this] { return Shown() && frame_.Regulars(); });
  c.Bind("TablesDel", [this] { DeleteSelected(); }, hasSelection);
  c.Bind("TablesStakeAdd", [this] { StakeFromSelected(); },
         [this, hasSelection] { return hasSelection() && frame_.StakesOpen(); });
  // The count's range is 1 .. archive size - 1: no test below two draws.
  c.Bind("TablesStakeTest", [this] { TestSelected(); },
         [this, hasSelection] { return hasSelection() && frame_.StakesOpen() && frame_.CanTestRegulars(); });
  // The order here must match the order of the non-separator entries given to MakeCommandBar.
  BindCommandBar(buttons_, std::array<QAction*, 4>{c.Action("TablesAdd"), c.Action("TablesDel"),
                                                    c.Action("TablesStakeAdd"), c.Action("TablesStakeTest")});
}

void RegularsPage::Add() {
  // Reads the selection on the combinations page, not this one.
  const std::vector<int> selected = combs_.SelectedRows();
  const CombinationSet& set = frame_.Combs();
  // Only the first selected combination is passed on; the bounds check keeps a selection index
  // past the set's count from reading out of range.
  const Combination first = !selected.empty() && selected.front() < set.Count() ? set.Working()[selected.front()]
                                                                                 : Combination{};
  // The dialog gets a copy of the current rules and the number of selected combinations, which
  // decides how its start field behaves.
  RegularDialog dialog(frame_.Regulars()->Rules(), int(selected.size()), first,
                       [this](const std::string& text) { context_.GetHost().ShowError(text); }, this);
  if (!context_.RunDialog(dialog)) return;
  // The selected combination rows go along with the new rule.
  frame_.RegularsAdd(dialog.Result(), selected);
  RefreshView();
}

void RegularsPage::DeleteSelected() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  if (!context_.GetHost().AskYesNoAs(kDeleteCaption, DeleteQuestion(int64_t(rows.size())))) return;
  frame_.RegularsDelete(rows);
  // After a delete, the old row indices point at other rules, so the selection is dropped.
  view_->clearSelection();
  RefreshView();
}

void RegularsPage::StakeFromSelected() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  const int row = rows.front();
  // The draft is taken before the dialog, and the same draft goes to RegularsCommit, so the stake
  // shown is the stake committed.
  const TTemplateMain::RegularDraft draft = frame_.RegularsDraft(row);
  TFormStake dialog(draft.stake, 1, [this](const std::string& text) { context_.GetHost().ShowError(text); }, this);
  dialog.SetOdds(frame_.Config().data, context_.GetDesktop());
  // Cancel: the rule is not advanced.
  if (!context_.RunDialog(dialog)) return;
  const bool made = frame_.RegularsCommit(row, draft, dialog.Result(), dialog.DrawCount());
  RefreshView();
  // The stakes page is refreshed only when a stake was actually made.
  if (made) stakes_.RefreshView(true, true);
}

void RegularsPage::TestSelected() {
  const std::vector<int> rows = SelectedRows();
  // The checks are repeated because the method can run without going through the action's enabler.
  if (rows.empty() || !frame_.CanTestRegulars()) return;
  // The largest count is the archive size minus one; with 10 draws the dialog allows up to 9.
  TestCountDialog dialog(frame_.Archive().Count() - 1, this);
  if (!context_.RunDialog(dialog)) return;
  const int count = dialog.Count();
  if (count <= 0) return;
  // The setting is read once; the callback reuses it for each refresh of the stakes page during
  // the test.
  const bool scroll = frame_.Settings().StakesScrollEnabled;
  frame_.RegularsTest(rows, count, [this, scroll] { stakes_.RefreshView(false, scroll); });
  RefreshView();
  stakes_.RefreshView(true, true);
}

}  // namespace px::ui
