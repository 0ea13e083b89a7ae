/*
 * Replaces the combo box's own drop-down with a popup frame that holds a search field over a list
 * of group headers and matching methods. MethodRows turns the combo box's items into that flat row
 * list, and MethodSelector owns the popup, feeds the model and steers it from the keyboard. Any
 * change to the combo box's items only marks the rows stale, and Refresh rebuilds them from the
 * items and the registry when the popup next opens. Choosing a row sets the combo box's index and
 * emits its activation signals.
 */
#include "ui/method_selector.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "stats/custom_stat.h"
#include "stats/method_descriptions.h"
#include "stats/stat_list.h"

namespace px::ui {

// ---- MethodRows

int MethodRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

// Header rows (entry -1) show their group's title, bold on the alternate-base brush and without a
// tooltip. Entry rows show the item's text and the tooltip that the selector built.
QVariant MethodRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return {};
  const Row& r = rows_[size_t(index.row())];
  const bool header = r.entry < 0;
  switch (role) {
    case Qt::DisplayRole:
      return header ? QString::fromStdString(GroupTitle(r.group)) : texts_[size_t(r.entry)];
    case Qt::ToolTipRole:
      return header ? QVariant() : QVariant(tips_[size_t(r.entry)]);
    case Qt::FontRole:
      if (header) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::BackgroundRole:
      return header ? QVariant(QApplication::palette().brush(QPalette::AlternateBase)) : QVariant();
    default:
      return {};
  }
}

Qt::ItemFlags MethodRows::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= int(rows_.size())) return Qt::NoItemFlags;
  // A header can be seen, not chosen.
  return rows_[size_t(index.row())].entry < 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// The four vectors are aligned by combo-box index, so texts, codes and groups must be the same
// length. Tips are padded with empty strings to that length. Groups are ordered by first
// appearance: groups {3,1,3,2} give the order 3,1,2.
void MethodRows::SetEntries(std::vector<QString> texts, std::vector<QString> codes, std::vector<int> groups,
                            std::vector<QString> tips) {
  texts_ = std::move(texts);
  codes_ = std::move(codes);
  tips_ = std::move(tips);
  tips_.resize(texts_.size());
  groups_ = std::move(groups);
  groupOrder_.clear();
  for (int g : groups_)
    if (std::find(groupOrder_.begin(), groupOrder_.end(), g) == groupOrder_.end()) groupOrder_.push_back(g);
  // An empty filter leaves every entry shown after a new fill.
  Filter({});
}

// Splits the query on spaces, and every word must occur in the text or the code. For example, "ср
// 5" keeps an entry whose title holds "ср" and whose code holds "5". A header is added only for a
// group with at least one shown entry.
void MethodRows::Filter(const QString& query) {
  const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  std::vector<char> shown(texts_.size(), 0);
  for (size_t i = 0; i < texts_.size(); ++i) {
    bool all = true;
    for (const QString& w : words)
      if (!texts_[i].contains(w, Qt::CaseInsensitive) && !codes_[i].contains(w, Qt::CaseInsensitive)) {
        all = false;
        break;
      }
    shown[i] = all;
  }
  // The whole row list is rebuilt inside one reset, so the view drops its old indexes.
  beginResetModel();
  rows_.clear();
  for (int g : groupOrder_) {
    bool headed = false;
    for (size_t i = 0; i < texts_.size(); ++i) {
      if (groups_[i] != g || !shown[i]) continue;
      if (!headed) rows_.push_back(Row{-1, g});
      headed = true;
      rows_.push_back(Row{int(i), g});
    }
  }
  endResetModel();
}

// A linear scan over the shown rows, matching on the combo-box index.
int MethodRows::RowOf(int entry) const {
  for (size_t r = 0; r < rows_.size(); ++r)
    if (rows_[r].entry == entry) return int(r);
  return -1;
}

// ---- MethodSelector

MethodSelector::MethodSelector(const TStatList& registry, QWidget* parent) : QComboBox(parent), registry_(registry) {
  // A Qt::Popup frame closes itself when the user clicks outside it.
  popup_ = new QFrame(this, Qt::Popup);
  popup_->setObjectName("MethodPopup");
  popup_->setFrameShape(QFrame::StyledPanel);
  search_ = new QLineEdit(popup_);
  search_->setObjectName("MethodSearch");
  search_->setPlaceholderText(QString::fromUtf8("Поиск по коду или названию метода"));
  search_->setClearButtonEnabled(true);
  // Sends the search field's keys through eventFilter, where arrows, Enter and Escape are handled.
  search_->installEventFilter(this);
  rows_ = new MethodRows(this);
  list_ = new QListView(popup_);
  list_->setObjectName("MethodRows");
  list_->setModel(rows_);
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The keys stay in the search field; the list follows them.
  list_->setFocusPolicy(Qt::NoFocus);
  // Tracking is needed for the entered signal, so that hovering moves the current row.
  list_->setMouseTracking(true);
  auto* layout = new QVBoxLayout(popup_);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(search_);
  layout->addWidget(list_, 1);

  connect(search_, &QLineEdit::textChanged, this, &MethodSelector::Search);
  // ChooseRow ignores clicks on headers.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { ChooseRow(i.row()); });
  connect(list_, &QListView::entered, this, [this](const QModelIndex& i) {
    // Hover moves the current row only onto entries, never onto headers.
    if (i.flags() & Qt::ItemIsSelectable) list_->setCurrentIndex(i);
  });
  // This is the combo box's own item model. Every kind of change only sets stale_, so the rows are
  // rebuilt once, on the next popup.
  QAbstractItemModel* items = model();
  auto stale = [this] { stale_ = true; };
  connect(items, &QAbstractItemModel::rowsInserted, this, stale);
  connect(items, &QAbstractItemModel::rowsRemoved, this, stale);
  connect(items, &QAbstractItemModel::modelReset, this, stale);
  connect(items, &QAbstractItemModel::dataChanged, this, stale);
  connect(items, &QAbstractItemModel::layoutChanged, this, stale);
}

MethodSelector::~MethodSelector() = default;

// Item data holds the registry position, so findData maps the method to its combo index. The
// result is false when the code is unknown or no item carries that method.
bool MethodSelector::SelectCode(const std::string& code) {
  const int method = registry_.FindByCode(code);
  const int i = method < 0 ? -1 : findData(method);
  if (i < 0) return false;
  setCurrentIndex(i);
  return true;
}

bool MethodSelector::PopupShown() const { return popup_->isVisible(); }

// Items whose data is outside the registry get an empty code, group -1 and an empty tooltip. A
// known method's tooltip reads "<qt><b>CODE</b> — summary</qt>", with both parts escaped.
void MethodSelector::Refresh() {
  if (!stale_) return;
  std::vector<QString> texts, codes, tips;
  std::vector<int> groups;
  texts.reserve(size_t(count()));
  for (int i = 0; i < count(); ++i) {
    const int method = itemData(i).toInt();
    const bool known = method >= 0 && method < registry_.Count();
    texts.push_back(itemText(i));
    codes.push_back(known ? QString::fromStdString(registry_.CodeOf(method)) : QString());
    groups.push_back(known ? registry_.Method(method).cls->group : -1);
    const std::string summary = known ? MethodSummary(registry_, method) : std::string();
    // Rich text, so that a long sentence wraps instead of crossing the screen.
    tips.push_back(summary.empty() ? codes.back()
                                   : QStringLiteral("<qt><b>%1</b> — %2</qt>")
                                         .arg(codes.back().toHtmlEscaped(), QString::fromStdString(summary).toHtmlEscaped()));
  }
  rows_->SetEntries(std::move(texts), std::move(codes), std::move(groups), std::move(tips));
  stale_ = false;
}

void MethodSelector::showPopup() {
  Refresh();
  {
    // Blocked, so that clearing does not filter once here and again on the next line.
    QSignalBlocker block(search_);
    search_->clear();
  }
  // Runs after Refresh so the rows match the items, and before Place so the height uses the new
  // row count.
  Search({});
  Place();
  popup_->show();
  popup_->raise();
  popup_->activateWindow();
  search_->setFocus(Qt::PopupFocusReason);
}

void MethodSelector::hidePopup() { popup_->hide(); }

void MethodSelector::Place() {
  // The max covers an empty list, where the first row has no useful size hint.
  const int rowHeight = std::max(list_->sizeHintForRow(0), fontMetrics().height() + 2);
  // Between 8 and 24 rows are shown. A list of 3 rows still gets 8 row heights, and one of 200
  // gets 24 and scrolls.
  const int shown = std::clamp(int(rows_->Rows().size()), 8, 24);
  const int height = shown * rowHeight + search_->sizeHint().height() + 12;
  int width = std::max(this->width(), 360);
  // A large fallback area is used when no screen is known.
  QRect area(0, 0, 1 << 16, 1 << 16);
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) area = s->availableGeometry();
  width = std::min(width, area.width());
  QPoint at = mapToGlobal(QPoint(0, this->height()));
  // Above the list when the screen has no room below it.
  if (at.y() + height > area.bottom() && mapToGlobal(QPoint(0, 0)).y() - height >= area.top())
    at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
  // Keeps the right edge on the screen. The inner max keeps the range valid when the popup is as
  // wide as the screen.
  at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
  // The height is capped at the screen's height as well.
  popup_->setGeometry(QRect(at, QSize(width, std::min(height, area.height()))));
}

void MethodSelector::Search(const QString& text) {
  rows_->Filter(text);
  // A search starts at its first hit; the whole list at the chosen method.
  int row = text.trimmed().isEmpty() ? rows_->RowOf(currentIndex()) : -1;
  if (row < 0)
    for (size_t r = 0; r < rows_->Rows().size() && row < 0; ++r)
      if (rows_->Rows()[r].entry >= 0) row = int(r);
  if (row >= 0) {
    list_->setCurrentIndex(rows_->index(row));
    list_->scrollTo(rows_->index(row), QAbstractItemView::PositionAtCenter);
  }
}

// Walks from the current row in the step's direction and counts only entries. It stops at either
// end on the last entry it reached. With rows [H, e0, e1, H, e2] and the current row at 1,
// Step(10) passes rows 2 and 4 and lands on 4. With no current row, Step(1) starts at row 0 and
// Step(-1) does nothing.
void MethodSelector::Step(int step) {
  const auto& rows = rows_->Rows();
  if (rows.empty()) return;
  int row = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
  const int dir = step < 0 ? -1 : 1;
  int left = std::abs(step);
  int last = row;
  for (int r = row + dir; r >= 0 && r < int(rows.size()) && left > 0; r += dir)
    if (rows[size_t(r)].entry >= 0) {
      last = r;
      --left;
    }
  if (last < 0) return;
  list_->setCurrentIndex(rows_->index(last));
  list_->scrollTo(rows_->index(last));
}

// Enter takes the current entry. If the current row is a header or missing, it takes the single
// shown entry when exactly one remains, and otherwise leaves the popup open.
void MethodSelector::Choose() {
  const QModelIndex current = list_->currentIndex();
  if (current.isValid() && rows_->Rows()[size_t(current.row())].entry >= 0) {
    ChooseRow(current.row());
    return;
  }
  int only = -1, entries = 0;
  for (size_t r = 0; r < rows_->Rows().size(); ++r)
    if (rows_->Rows()[r].entry >= 0) {
      only = int(r);
      ++entries;
    }
  if (entries == 1) ChooseRow(only);
}

// The signals are emitted here because QComboBox's own popup, which would normally emit them, is
// never shown. An entry number is the combo-box index.
void MethodSelector::ChooseRow(int row) {
  if (row < 0 || row >= int(rows_->Rows().size())) return;
  const int entry = rows_->Rows()[size_t(row)].entry;
  if (entry < 0) return;
  hidePopup();
  setCurrentIndex(entry);
  emit activated(entry);
  emit textActivated(itemText(entry));
}

void MethodSelector::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  // Typing on the closed list starts a search with what was typed.
  if (plain && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()) {
    showPopup();
    search_->setText(text);
    return;
  }
  QComboBox::keyPressEvent(event);
}

// Returning true consumes the key, so Up and Down never move the line edit's cursor. PageUp and
// PageDown move by 10 entries, and all other keys reach the search field.
bool MethodSelector::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
        Step(-1);
        return true;
      case Qt::Key_Down:
        Step(1);
        return true;
      case Qt::Key_PageUp:
        Step(-10);
        return true;
      case Qt::Key_PageDown:
        Step(10);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        Choose();
        return true;
      case Qt::Key_Escape:
        hidePopup();
        return true;
      default:
        break;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

}  // namespace px::ui
