/*
 * Keeps each table view's column widths apart as either the program's or the person's. A
 * ColumnWidths object hangs on the view's horizontal header and records every column the person
 * resizes. A Programmatic guard raises that object's counter around the program's own
 * setColumnWidth calls, so those resizes are not recorded. FitColumns creates the tracker on first
 * use and widens only columns outside its set, while NeededWidth adds up the widths a view needs.
 * FreeWidth refits its one column on every viewport resize through SetColumnWidth, which keeps
 * those resizes out of the set.
 */
#include "ui/list_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <set>

namespace px::ui {

namespace {

// Which columns the person sized, kept with the header. Resizes the program
// makes itself happen under `programmatic`.
class ColumnWidths final : public QObject {
 public:
  // Parented to the header, so it is deleted with it; the object name is what Find looks for.
  explicit ColumnWidths(QHeaderView* header) : QObject(header) {
    setObjectName(kName);
    connect(header, &QHeaderView::sectionResized, this, [this, header](int column, int before, int after) {
      // Hiding and showing a column is no choice of width; a stretched
      // section follows the view.
      if (programmatic > 0 || before == 0 || after == 0) return;
      // Only Interactive sections can be dragged by the person; in the other modes the view sizes
      // the section itself.
      if (header->sectionResizeMode(column) != QHeaderView::Interactive) return;
      if (header->stretchLastSection() && column == LastVisible(*header)) return;
      // A set, so repeated drags of one column store it once; entries are logical indices and are
      // never removed.
      user.insert(column);
    });
  }

  // Returns null until Of has created one for this view, as before the first FitColumns.
  static ColumnWidths* Find(const QTableView& view) {
    // Only a ColumnWidths has that name.
    return static_cast<ColumnWidths*>(view.horizontalHeader()->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
  }
  // Creates the tracker on the first call; from then on every interactive resize outside a
  // Programmatic scope counts as the person's.
  static ColumnWidths& Of(QTableView& view) {
    if (ColumnWidths* found = Find(view)) return *found;
    return *new ColumnWidths(view.horizontalHeader());
  }

  std::set<int> user;
  // A depth counter rather than a flag, so nested guards each undo only their own increment.
  int programmatic = 0;

 private:
  static constexpr const char* kName = "pxColumnWidths";

  // Walks visual positions from the right, so moved sections are honoured; returns -1 when every
  // section is hidden or the header is empty.
  static int LastVisible(const QHeaderView& header) {
    for (int visual = header.count() - 1; visual >= 0; --visual) {
      const int logical = header.logicalIndex(visual);
      if (!header.isSectionHidden(logical)) return logical;
    }
    return -1;
  }
};

// The program's own resizes, not to be taken for the person's.
class Programmatic {
 public:
  // With no tracker yet, the guard does nothing and no resize is recorded anyway.
  explicit Programmatic(QTableView& view) : widths_(ColumnWidths::Find(view)) {
    if (widths_) ++widths_->programmatic;
  }
  ~Programmatic() {
    if (widths_) --widths_->programmatic;
  }
  // A copy would decrement the counter a second time when destroyed.
  Programmatic(const Programmatic&) = delete;
  Programmatic& operator=(const Programmatic&) = delete;

 private:
  ColumnWidths* widths_;
};

}  // namespace

void SetColumnWidths(QTableView* view, std::initializer_list<int> widths) {
  Programmatic programmatic(*view);
  int column = 0;
  // Widths are applied from column 0 in order; columns past the end of the list keep their widths.
  for (int w : widths) view->setColumnWidth(column++, w);
}

void SetColumnWidth(QTableView* view, int column, int width) {
  Programmatic programmatic(*view);
  view->setColumnWidth(column, width);
}

QString AnyDigits(const QString& text) {
  QString s = text;
  for (QChar& c : s)
    if (c.isDigit()) c = QLatin1Char('0');
  return s;
}

int CellWidth(const QTableView& view, const QString& text) {
  QFont bold = view.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  // The item's text margin on either side, as the style draws it, and the grid line.
  const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  // Example: text 50 px wide with a focus margin of 2 gives margin 3 and 50 + 6 + 3 = 59.
  return metrics.horizontalAdvance(text) + 2 * margin + 3;
}

void FitColumns(QTableView& view, int maxWidth) {
  QAbstractItemModel* model = view.model();
  if (!model) return;
  // Creating the tracker here starts the recording of the person's resizes from the first fit on.
  ColumnWidths& widths = ColumnWidths::Of(view);
  Programmatic programmatic(view);
  const QHeaderView* header = view.horizontalHeader();
  for (int c = 0; c < model->columnCount(); ++c) {
    if (view.isColumnHidden(c) || widths.user.count(c)) continue;
    // The header's hint covers the title and the sort mark; only the widest text is capped at
    // maxWidth, never the title.
    int want = header->sectionSizeHint(c);
    const QVariant widest = model->headerData(c, Qt::Horizontal, kWidestTextRole);
    // Example: hint 60, widest text 140 and maxWidth 100 give max(60, min(140, 100)) = 100.
    if (widest.isValid()) want = std::max(want, std::min(CellWidth(view, widest.toString()), maxWidth));
    // Only widens: a column that is already wider keeps its width.
    if (view.columnWidth(c) < want) view.setColumnWidth(c, want);
  }
}

int NeededWidth(QTableView& view) {
  QAbstractItemModel* model = view.model();
  if (!model) return 0;
  const QHeaderView* header = view.horizontalHeader();
  // The same search as LastVisible: the logical index of the rightmost visible section, or -1.
  int last = -1;
  for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual)
    if (!header->isSectionHidden(header->logicalIndex(visual))) last = header->logicalIndex(visual);
  int width = 0;
  for (int c = 0; c < model->columnCount(); ++c) {
    if (view.isColumnHidden(c)) continue;
    // A stretched last column's current width is whatever the view gave it, so its hint and
    // uncapped widest text count instead.
    if (c == last && header->stretchLastSection()) {
      int want = header->sectionSizeHint(c);
      const QVariant widest = model->headerData(c, Qt::Horizontal, kWidestTextRole);
      if (widest.isValid()) want = std::max(want, CellWidth(view, widest.toString()));
      width += want;
    } else {
      width += view.columnWidth(c);
    }
  }
  // Room for the vertical scroll bar is added whether or not it shows, plus the frame on both
  // sides.
  return width + view.verticalScrollBar()->sizeHint().width() + 2 * view.frameWidth();
}

bool UserWidth(const QTableView& view, int column) {
  const ColumnWidths* widths = ColumnWidths::Find(view);
  return widths && widths->user.count(column) != 0;
}

namespace {

class FreeWidth final : public QObject {
 public:
  // The filter sits on the viewport, whose width is what the column fills.
  FreeWidth(QTableView& view, int column, int minimum) : QObject(&view), view_(view), column_(column), minimum_(minimum) {
    view.viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) Fit();
    // Returns false, so the resize still reaches the viewport.
    return false;
  }
  void Fit() {
    // Once the person sizes the column, fitting stops for good; a hidden column is skipped.
    if (UserWidth(view_, column_) || view_.isColumnHidden(column_)) return;
    const QAbstractItemModel* model = view_.model();
    if (!model) return;
    int others = 0;
    for (int c = 0; c < model->columnCount(); ++c)
      if (c != column_ && !view_.isColumnHidden(c)) others += view_.columnWidth(c);
    // Example: viewport 600 wide, other columns 450, minimum 200 give max(200, 150) = 200, so the
    // view scrolls rather than shrink the column further.
    const int width = std::max(minimum_, view_.viewport()->width() - others);
    // Goes through SetColumnWidth, so the change is not taken for the person's; equal widths are
    // skipped.
    if (width != view_.columnWidth(column_)) SetColumnWidth(&view_, column_, width);
  }

 private:
  QTableView& view_;
  int column_, minimum_;
};

}  // namespace

// Fits once right away, then again on every viewport resize for as long as the view lives.
void FillFreeWidth(QTableView& view, int column, int minimum) { (new FreeWidth(view, column, minimum))->Fit(); }

}  // namespace px::ui
