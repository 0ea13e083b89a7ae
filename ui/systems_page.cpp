/*
 * Shows the system catalogue as a sortable table and handles the catalogue user's identity.
 * SystemsPage opens the catalogue and builds a CatalogueList over it on first need (EnsureList),
 * and SystemsModel reads that list through a raw pointer. For that reason the model is detached
 * before the list is dropped, both in Refresh and in the destructor. Each command is bound with a
 * predicate that enables it, and each one follows the same path: call the list, pass its result to
 * Report, then either reset the model or signal changed rows, and finally select rows again by
 * system id rather than by row number.
 */
#include "ui/systems_page.h"
#include "core/dates.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "catalogue/account.h"
#include "core/text.h"
#include "frame/frame.h"
#include "stakes/system_build.h"
#include "ui/command_bar.h"
#include "ui/context_menu.h"
#include "ui/list_view.h"
#include "ui/page_context.h"
#include "ui/system_dialog.h"
#include "ui/wheel_build_dialog.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


// Widths of the columns that have one; 0 leaves the text's width.
constexpr std::array<int, kCatalogueColumns> kColumnWidths = {200, 150, 0, 0, 0, 100, 0, 0, 100, 200, 200};
// Used for both the cells and the header, and always combined with vertical centring; the order
// must match the catalogue columns.
constexpr std::array<Qt::Alignment::Int, kCatalogueColumns> kAlignments = {
    Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignHCenter,
    Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignLeft};

}  // namespace

// Draws a 16×16 sheet coloured by owner, filled with a tick when downloaded and outlined with text
// lines otherwise. Each owner/downloaded pair is drawn once and cached for the life of the
// process. The colour is taken by int(owner) from three entries, so owner values must stay below
// 3.
QIcon SystemStateIcon(bool downloaded, SystemOwner owner) {
  // The colour tells the owner; a filled sheet with a tick is in the store.
  static const QColor kColours[] = {QColor(120, 120, 120), QColor(40, 90, 190), QColor(30, 140, 50)};
  static std::map<int, QIcon> cache;
  // Two slots per owner, e.g. owner 1 downloaded → 1*2+1 = 3, and owner 1 not downloaded → 2, so
  // no two pairs collide.
  const int key = int(owner) * 2 + (downloaded ? 1 : 0);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = kColours[int(owner)];
  p.setPen(QPen(colour, 1.4));
  p.setBrush(downloaded ? QBrush(colour) : QBrush(Qt::white));
  p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 2, 2);
  if (downloaded) {
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(5, 8.5);
    tick.lineTo(7.3, 11);
    tick.lineTo(11, 5);
    p.drawPath(tick);
  } else {
    // Three grey-coloured strokes stand for text on the empty sheet.
    for (int y : {5, 8, 11}) p.drawLine(QPointF(5, y), QPointF(11, y));
  }
  if (owner == SystemOwner::Own) {
    // A small star in the corner: the user's own system.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 170, 0));
    p.drawEllipse(QRectF(10, 10, 6, 6));
  }
  // Painting is finished before the pixmap is wrapped in the icon and stored.
  p.end();
  return cache[key] = QIcon(pixmap);
}

// ---- SystemsModel

void SystemsModel::SetList(const CatalogueList* list) {
  // Passing nullptr empties the model; the reset makes attached views query everything again.
  list_ = list;
  Reload();
}

// Answers from shownRows_ rather than the list, so a list that changed size is not seen until
// Reload; RowsChanged relies on this count to notice such a change.
int SystemsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }
int SystemsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kCatalogueColumns; }

QVariant SystemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kCatalogueColumns) return {};
  if (role == Qt::DisplayRole) return Q(CatalogueColumnTitles()[size_t(section)]);
  if (role == Qt::TextAlignmentRole) return int(kAlignments[size_t(section)] | Qt::AlignVCenter);
  if (role == kWidestTextRole) {
    // The times in full: their columns widen from 100 to hold them.
    static const char* const kWidest[] = {"", "", "00", "0", "0000000", "0000-00-00 00:00:00", "Загружена",
                                          "000000", "0000-00-00 00:00:00"};
    // kWidest has only 9 entries against 11 columns, so sections 9 and 10, like the empty entries,
    // return no sample and keep their set or natural widths.
    if (size_t(section) < std::size(kWidest) && *kWidest[section]) return U(kWidest[section]);
  }
  return {};
}

QVariant SystemsModel::data(const QModelIndex& index, int role) const {
  // Also guards a row past the list's end, which can happen when the list has shrunk before the
  // model was reset.
  if (!index.isValid() || !list_ || index.row() >= int(list_->Rows().size())) return {};
  const CatalogueRow& row = list_->Rows()[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole: {
      std::string text = CatalogueRowTexts(row)[size_t(index.column())];
      // Columns 5 and 8 hold dates; they are reformatted for display only, while sorting and
      // tooltips keep the stored text.
      if (index.column() == 5 || index.column() == 8) text = ReaderDate(text);
      // A description of several lines shows as one.
      std::replace(text.begin(), text.end(), '\r', ' ');
      std::replace(text.begin(), text.end(), '\n', ' ');
      return Q(text);
    }
    case Qt::ToolTipRole:
      // The title and description columns get their unflattened text as a tooltip, since the cell
      // shows line breaks as spaces.
      if (index.column() == 9 || index.column() == 0) return Q(CatalogueRowTexts(row)[size_t(index.column())]);
      return {};
    case Qt::TextAlignmentRole:
      return int(kAlignments[size_t(index.column())] | Qt::AlignVCenter);
    case Qt::DecorationRole:
      // Only rows with a positive id get the state icon; rows without a catalogue id show none.
      if (index.column() == 0 && row.info.id > 0) return SystemStateIcon(row.downloaded, list_->Owner(row));
      return {};
    default:
      return {};
  }
}

void SystemsModel::Reload() {
  beginResetModel();
  shownRows_ = list_ ? int(list_->Rows().size()) : 0;
  endResetModel();
}

// When the row count differs, the model is reset; when it is the same (after a sort or a download,
// say), every cell is reported changed. With 0 rows nothing is emitted.
void SystemsModel::RowsChanged() {
  const int rows = list_ ? int(list_->Rows().size()) : 0;
  if (rows != shownRows_) return Reload();
  if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, kCatalogueColumns - 1));
}

// ---- IdentityDialog

IdentityDialog::IdentityDialog(const OnlineIdentity& user, std::function<void(const std::string&)> showError,
                               QWidget* parent)
    : QDialog(parent), showError_(std::move(showError)), held_(user.key) {
  setObjectName("TFormOnlineIdentity");
  setWindowTitle(U("Пользователь каталога систем"));
  name_ = new QLineEdit(Q(user.name), this);
  name_->setObjectName("edName");
  name_->setToolTip(U("Имя, под которым Вы публикуете свои системы"));
  mail_ = new QLineEdit(Q(user.mail), this);
  mail_->setObjectName("edMail");
  mail_->setToolTip(U("Адрес электронной почты: его видит только каталог"));
  key_ = new QLineEdit(this);
  key_->setObjectName("edKey");
  // The key field always starts empty: the held key is never shown, only whether one exists.
  key_->setPlaceholderText(held_.empty() ? U("нет") : U("сохранён на этом компьютере"));
  key_->setToolTip(U("Ключ, выданный каталогом при регистрации: с ним Вы входите на другом компьютере"));
  auto* note = new QLabel(held_.empty() ? U("Свои системы публикуют, изменяют и удаляют зарегистрированные "
                                            "пользователи. OK с именем и адресом: регистрация, каталог выдаст ключ. "
                                            "Ключ с другого компьютера введите в поле \"Ключ\".")
                                        : U("Вы вошли в каталог: Ваши системы изменяет только владелец ключа."),
                          this);
  note->setWordWrap(true);
  auto* form = new QFormLayout;
  form->addRow(U("Имя:"), name_);
  form->addRow(U("E-mail:"), mail_);
  form->addRow(U("Ключ:"), key_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  forget_ = buttons->addButton(U("Забыть ключ"), QDialogButtonBox::ResetRole);
  forget_->setObjectName("btForget");
  // Forgetting is offered only when a key is held, matching the early return in Forget.
  forget_->setEnabled(!held_.empty());
  connect(forget_, &QPushButton::clicked, this, [this] { Forget(); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(buttons);
  setMinimumWidth(420);
}

// The key depends on action_: SignIn returns the typed key, Forget returns an empty key, and
// Register or Save keep the held key. Name and mail are always trimmed.
OnlineIdentity IdentityDialog::Result() const {
  const std::string typed = Trim(key_->text().toStdString());
  return {Trim(name_->text().toStdString()), Trim(mail_->text().toStdString()),
          action_ == Action::SignIn ? typed : action_ == Action::Forget ? std::string() : held_};
}

// Closes with accept, so the caller treats it as confirmed and Result gives an empty key.
bool IdentityDialog::Forget() {
  if (held_.empty()) return false;
  action_ = Action::Forget;
  accept();
  return true;
}

// Accept reads only the name and mail from Result, since the key part depends on action_, which is
// set just below. A typed key wins and must parse. Without a held key, a mail address means
// Register; anything else is Save. Then the mail must look plausible, and a name is required
// unless this is a plain Save without mail. Example: no key held, key field empty, mail given,
// name empty → Register, refused, with the focus on the name field.
bool IdentityDialog::Accept() {
  const OnlineIdentity user = Result();
  auto refuse = [this](const char* text, QLineEdit* field) {
    if (showError_) showError_(text);
    field->setFocus();
    return false;
  };
  if (!Trim(key_->text().toStdString()).empty()) {
    if (!ParseAccountKey(key_->text().toStdString())) return refuse("Ключ пользователя каталога указан неверно!", key_);
    action_ = Action::SignIn;
  } else if (held_.empty() && !user.mail.empty()) {
    action_ = Action::Register;
  } else {
    action_ = Action::Save;
  }
  if (!user.mail.empty() && !PlausibleMail(user.mail)) return refuse("Адрес электронной почты указан неверно!", mail_);
  if ((!user.mail.empty() || action_ != Action::Save) && user.name.empty())
    return refuse("Имя автора должно быть указано обязательно!", name_);
  accept();
  return true;
}

// ---- SystemsPage

SystemsPage::SystemsPage(TFormMain& frame, PageContext& context, QWidget* parent)
    : QWidget(parent), frame_(frame), context_(context) {
  setObjectName("tsSystems");
  model_ = new SystemsModel(this);
  view_ = MakeRecordGrid(this, "lvSystems", model_);
  view_->setShowGrid(true);
  view_->setIconSize(QSize(16, 16));
  for (int c = 0; c < kCatalogueColumns; ++c)
    if (kColumnWidths[size_t(c)] > 0) view_->setColumnWidth(c, kColumnWidths[size_t(c)]);
  QHeaderView* header = view_->horizontalHeader();
  header->setStretchLastSection(false);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(2, Qt::AscendingOrder);
  // Clicking a different column always starts ascending.
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
    // The same column again turns the order round.
    SetSort(column, sortColumn_ == column ? !ascending_ : true);
  });
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { context_.UpdateActions(); });
  // A double click runs the same command as the Properties menu item.
  connect(view_, &QTableView::doubleClicked, this, [this] { context_.Trigger("SystemsProp"); });

  QToolBar* bar = MakeCommandBar(this, {"Загрузить", "Обновить", "|", "Добавить", "Свойства", "Удалить"}, buttons_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(view_);
}

// list_ is destroyed after this body but before QWidget deletes the child model, so the model is
// detached first to avoid holding a pointer to a freed list.
SystemsPage::~SystemsPage() { model_->SetList(nullptr); }

// An out-of-range column is ignored entirely. The current row and the selection are remembered by
// id, because sorting moves rows.
void SystemsPage::SetSort(int column, bool ascending) {
  if (column < 0 || column >= kCatalogueColumns) return;
  sortColumn_ = column;
  ascending_ = ascending;
  view_->horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  // With no list yet, only the indicator changes; EnsureList applies the stored column and order
  // when it builds the list.
  if (!list_) return;
  // The selection follows its rows to their new places.
  const CatalogueRow* current = CurrentEntry();
  const int32_t id = current ? current->info.id : -1;
  const std::vector<int32_t> selected = SelectedIds();
  list_->Sort(column, ascending);
  model_->RowsChanged();
  view_->clearSelection();
  for (int32_t s : selected)
    if (int r = list_->IndexOf(s); r >= 0)
      view_->selectionModel()->select(model_->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  if (int r = list_->IndexOf(id); r >= 0) view_->scrollTo(model_->index(r, 0));
}

bool SystemsPage::Shown() const { return frame_.Systems() && frame_.Settings().SystemsEnabled; }

OnlineIdentity SystemsPage::LoadUser() {
  OnlineIdentity user;
  // If Guard catches a failure, the identity stays default-constructed.
  frame_.Guard([&] { user = LoadOnlineIdentity(frame_.GetEnv(), frame_.SettingsStore().Path()); });
  return user;
}

// Builds the catalogue first because the list is built over *catalogue_; catalogue_ must therefore
// outlive list_. Opening may throw, which Refresh catches.
CatalogueList& SystemsPage::EnsureList() {
  if (!list_) {
    catalogue_ = OpenSystemCatalogue(frame_.GetEnv(), frame_.DataDir(), frame_.Proxy());
    list_ = std::make_unique<CatalogueList>(*catalogue_, *frame_.Systems(), frame_.GetEnv(), context_.GetHost(),
                                            LoadUser());
    // Sorted before the model is attached, so the first display already follows the header's
    // indicator.
    list_->Sort(sortColumn_, ascending_);
    model_->SetList(list_.get());
  }
  return *list_;
}

void SystemsPage::FollowTab() {
  if (Shown()) {
    Refresh();
    return;
  }
  // Leaving the page, or a disabled catalogue, empties the view but keeps the list object.
  if (list_) list_->Clear();
  model_->Reload();
  context_.UpdateActions();
}

int SystemsPage::CurrentRow() const {
  const std::vector<int> rows = SelectedRows(*view_);
  // The first selected row stands for the current one; -1 means nothing is selected.
  return rows.empty() ? -1 : rows.front();
}

const CatalogueRow* SystemsPage::CurrentEntry() const {
  const int row = CurrentRow();
  if (!list_ || row < 0 || row >= int(list_->Rows().size())) return nullptr;
  return &list_->Rows()[size_t(row)];
}

std::vector<int32_t> SystemsPage::SelectedIds() const {
  std::vector<int32_t> ids;
  if (!list_) return ids;
  // Rows with a non-positive id, or past the list's end, are left out.
  for (int row : SelectedRows(*view_))
    if (row < int(list_->Rows().size()) && list_->Rows()[size_t(row)].info.id > 0)
      ids.push_back(list_->Rows()[size_t(row)].info.id);
  return ids;
}

void SystemsPage::SelectId(int32_t id) {
  const int row = list_ ? list_->IndexOf(id) : -1;
  view_->clearSelection();
  if (row < 0) return;
  const QModelIndex at = model_->index(row, 0);
  view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view_->scrollTo(at);
}

void SystemsPage::BindCommands(CommandBinder& c) {
  auto shown = [this] { return Shown(); };
  c.Bind("SystemsRefresh", [this] { Refresh(); }, shown);
  c.Bind("SystemsDownload", [this] { DownloadSelected(); }, [this] { return Shown() && !SelectedIds().empty(); });
  c.Bind("SystemsAdd", [this] { Add(); }, shown);
  c.Bind("SystemsProp", [this] { Properties(); }, [this] {
    const CatalogueRow* row = CurrentEntry();
    return Shown() && row && row->info.id > 0;
  });
  c.Bind("SystemsDel", [this] { DeleteCurrent(); }, [this] {
    const CatalogueRow* row = CurrentEntry();
    // Deleting is offered only for the user's own systems.
    return Shown() && row && row->info.id > 0 && list_->Owner(*row) == SystemOwner::Own;
  });
  c.Bind("SystemsBuild", [this] { BuildSystem(); }, shown);
  c.Bind("SystemsIdentity", [this] { EditIdentity(); }, [this] { return frame_.Systems() != nullptr; });
  BindCommandBar(buttons_, std::array<QAction*, 5>{c.Action("SystemsDownload"), c.Action("SystemsRefresh"),
                                                    c.Action("SystemsAdd"), c.Action("SystemsProp"),
                                                    c.Action("SystemsDel")});
  SetContextMenu(*view_, context_, c, {"SystemsDownload", "SystemsRefresh", "SystemsAdd", "*SystemsProp",
                                       "SystemsDel"},
                 nullptr);
}

void SystemsPage::Refresh() {
  if (!frame_.Systems()) return;
  TTemplateMain::Busy busy(frame_);
  const CatalogueRow* current = CurrentEntry();
  const int32_t id = current ? current->info.id : -1;
  // The address or the proxy may have changed since the last time.
  if (list_) model_->SetList(nullptr);
  list_.reset();
  catalogue_.reset();
  try {
    EnsureList();
  } catch (const std::exception& e) {
    // An unreadable configuration: no list, and the start goes on.
    model_->Reload();
    context_.GetHost().ShowError(Fmt("Ошибка загрузки списка систем!\r\r%s", e.what()));
    return;
  }
  CatalogueList& list = *list_;
  // Updates stay off while the list refreshes and the selection is restored, so the view repaints
  // once.
  view_->setUpdatesEnabled(false);
  Report(context_.GetHost(), list.Refresh());
  model_->Reload();
  // The previous system is selected again only when there was one with a real id.
  if (id > 0) SelectId(id);
  view_->setUpdatesEnabled(true);
  FitColumns(*view_);
  context_.UpdateActions();
}

void SystemsPage::DownloadSelected() {
  const std::vector<int32_t> ids = SelectedIds();
  if (ids.empty()) return;
  TTemplateMain::Busy busy(frame_);
  const CatalogueRow* current = CurrentEntry();
  const int32_t currentId = current ? current->info.id : -1;
  view_->setUpdatesEnabled(false);
  std::vector<int32_t> written;
  Report(context_.GetHost(), EnsureList().Download(ids, &written));
  model_->RowsChanged();
  // Written rows leave the selection, the current one excepted.
  for (int32_t id : written) {
    // Example: systems 3 and 7 are selected, 3 is current, and both are written → only 7 is
    // deselected.
    const int row = id == currentId ? -1 : list_->IndexOf(id);
    if (row >= 0)
      view_->selectionModel()->select(model_->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  }
  view_->setUpdatesEnabled(true);
  context_.UpdateActions();
}

// Returns false on cancel, on a failed registration, or on a failed save. Registration opens a
// fresh catalogue and replaces the user with the answer, which carries the new key.
bool SystemsPage::EditIdentity() {
  IdentityDialog dialog(LoadUser(), [this](const std::string& text) { context_.GetHost().ShowError(text); }, this);
  if (!context_.RunDialog(dialog)) return false;
  OnlineIdentity user = dialog.Result();
  if (dialog.Chosen() == IdentityDialog::Action::Register) {
    TTemplateMain::Busy busy(frame_);
    try {
      // The catalogue the configuration names now.
      std::unique_ptr<SystemCatalogue> catalogue =
          OpenSystemCatalogue(frame_.GetEnv(), frame_.DataDir(), frame_.Proxy());
      StatusScope status(context_.GetHost(), "Регистрация в каталоге систем...");
      user = RegisterOnlineIdentity(*catalogue, user);
    } catch (const std::exception& e) {
      context_.GetHost().ShowError(Fmt("Ошибка регистрации в каталоге систем!\r\r%s", e.what()));
      return false;
    }
  }
  // Guard's result decides whether to go on, so a failed save shows no registration message.
  if (!frame_.Guard([&] { SaveOnlineIdentity(frame_.GetEnv(), frame_.SettingsStore().Path(), user); })) return false;
  if (dialog.Chosen() == IdentityDialog::Action::Register)
    context_.GetHost().ShowInfo(Fmt("Вы зарегистрированы в каталоге систем.\r\rВаш ключ: %s\r\rСохраните его: каталог "
                                    "показывает ключ только один раз, а с ним Вы войдёте на другом компьютере.",
                                    user.key.c_str()));
  // Which rows are own is the catalogue's answer for the new key.
  if (list_ && Shown()) Refresh();
  context_.UpdateActions();
  return true;
}

// Publishing needs an author, and on a server an account.
bool SystemsPage::ReadyToPublish() {
  const OnlineIdentity& user = EnsureList().User();
  // An embedded catalogue publishes without a key; any other catalogue needs one.
  const bool embedded = dynamic_cast<EmbeddedCatalogue*>(catalogue_.get()) != nullptr;
  return !user.name.empty() && (embedded || !user.key.empty());
}

void SystemsPage::Add() {
  // The identity dialog appears only when not ready, and publishing goes on only if that dialog is
  // accepted and the check then passes.
  if (!ReadyToPublish() && (!EditIdentity() || !ReadyToPublish())) return;
  tSystemData data;
  data.author = EnsureList().User().name;
  PublishThroughDialog(data);
}

void SystemsPage::BuildSystem() {
  WheelBuildDialog build([this](const std::string& text) { context_.GetHost().ShowError(text); }, this);
  if (!context_.RunDialog(build) || !build.Result()) return;
  const Wheel& wheel = *build.Result();
  tSystemData data;
  data.author = EnsureList().User().name;
  // The number count is narrowed to 8 bits, as the data field holds.
  data.numberCount = uint8_t(build.Numbers());
  data.title = WheelTitle(build.Numbers(), build.Guarantee());
  data.description = WheelDescription(build.Numbers(), build.Guarantee(), wheel);
  data.combinations = SystemText(wheel.lines);
  // The stored count is the number of wheel lines, the same lines written into the text.
  data.combinationCount = int32_t(wheel.lines.size());
  PublishThroughDialog(data);
}

void SystemsPage::PublishThroughDialog(const tSystemData& data) {
  TFormSystem dialog(context_, data, true, this);
  if (!context_.RunDialog(dialog)) return;
  // A wheel may be built before there is an author: asked for on publishing.
  if (!ReadyToPublish() && (!EditIdentity() || !ReadyToPublish())) return;
  tSystemData published = dialog.Data();
  // A blank author is replaced by the identity's name, which ReadyToPublish has just required.
  if (Trim(published.author).empty()) published.author = EnsureList().User().name;
  CatalogueList& list = EnsureList();
  TTemplateMain::Busy busy(frame_);
  int32_t id = 0;
  Report(context_.GetHost(), list.Add(published, &id));
  model_->Reload();
  if (id > 0) SelectId(id);
  FitColumns(*view_);
  context_.UpdateActions();
}

void SystemsPage::Properties() {
  const CatalogueRow* row = CurrentEntry();
  if (!row || row->info.id <= 0) return;
  tSystemData data;
  // Fills only the tSystemInfo part; the combinations are fetched separately just below.
  static_cast<tSystemInfo&>(data) = row->info;
  const bool own = list_->Owner(*row) == SystemOwner::Own;
  {
    // The braces end the busy state before the dialog opens.
    TTemplateMain::Busy busy(frame_);
    Report(context_.GetHost(), list_->FetchText(row->info, &data.combinations));
  }
  TFormSystem dialog(context_, data, own, this);
  // Others' systems open read-only, and closing them sends nothing.
  if (!context_.RunDialog(dialog) || !own) return;
  TTemplateMain::Busy busy(frame_);
  bool changed = false;
  if (Report(context_.GetHost(), list_->Change(dialog.Data(), &changed)) && changed) {
    model_->RowsChanged();
    // data.id is used because row may point into rows that Change has rewritten.
    SelectId(data.id);
  }
  context_.UpdateActions();
}

void SystemsPage::DeleteCurrent() {
  const CatalogueRow* row = CurrentEntry();
  if (!row || row->info.id <= 0) return;
  // The id is copied because row points into the list that Delete changes.
  const int32_t id = row->info.id;
  TTemplateMain::Busy busy(frame_);
  if (!Report(context_.GetHost(), list_->CanDelete(id))) return;
  if (!context_.GetHost().AskYesNo(list_->DeleteQuestion(id))) return;
  bool deleted = false;
  Report(context_.GetHost(), list_->Delete(id, &deleted));
  // The selection is cleared before the reset, since the deleted row's place now holds another
  // system.
  if (deleted) {
    view_->clearSelection();
    model_->Reload();
  }
  context_.UpdateActions();
}

}  // namespace px::ui
