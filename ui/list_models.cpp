/*
 * Table models that show the frame's draw archive, its working combination list and the log of
 * filter steps; each reads from the frame object f_ on every call. Besides display text they
 * answer kWidestTextRole with sample strings for sizing columns, and a background role that
 * colours game numbers by channel when the frame's settings ask for it. ChannelQColor turns the
 * 0xRRGGBB value from ChannelColour into a QColor, and the combination and draw models both use
 * it.
 */
#include "ui/list_models.h"
#include "core/dates.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QStyle>

#include "frame/frame.h"
#include "ui/list_view.h"
#include "ui/qt_text.h"

namespace px::ui {

// Splits 0xRRGGBB into channels: 0x12A0FF gives red 0x12, green 0xA0 and blue 0xFF.
QColor ChannelQColor(int number, int channelSize) {
  const uint32_t rgb = ChannelColour(number, channelSize);
  return QColor(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

namespace {
const QColor kOffsetRow(0xFF, 0xAA, 0xAA);
// The sample has as many digits as the decimal text of largest, e.g. 12345 yields a five-digit
// sample passed through AnyDigits.
QString Widest(int64_t largest) { return AnyDigits(QString::number(largest)); }
// A game number and the sum of five of them.
const QString kNumber = QStringLiteral("00");
const QString kSum = QStringLiteral("000");
}  // namespace

// A valid parent has no children, so the model is a flat table.
int DrawsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : f_.Archive().Count(); }
int DrawsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }

QVariant DrawsModel::data(const QModelIndex& index, int role) const {
  const int p = index.row();
  // Rows the archive has no position for return no data in any role.
  if (!index.isValid() || !f_.Archive().HasPosition(p)) return {};
  const DrawRecord& d = f_.Archive().AtPosition(p);
  const bool sorted = f_.Settings().SortedDraws;
  const int c = index.column();
  switch (role) {
    case Qt::DisplayRole:
      // Column 7 is the date, passed through ReaderDate; the other columns come from DrawListRow,
      // which takes the sorted-draws setting into account.
      return Q(c == 7 ? ReaderDate(d.DateString()) : DrawListRow(d, sorted)[size_t(c)]);
    case Qt::TextAlignmentRole:
      return c == 7 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
      // The row at the draws offset is pink in every column, overriding the channel colours.
      if (p == f_.DrawsOffset()) return kOffsetRow;
      if (f_.Settings().ColorDraws && c >= 1 && c <= 5) {
        // Colours follow the shown order: with sorted draws, column c is coloured by the c-th
        // smallest number.
        const Combination n = sorted ? Sorted(d.numbers) : d.numbers;
        return ChannelQColor(n[size_t(c - 1)], f_.Config().data.ChannelSize);
      }
      return QColor(Qt::white);
    }
    default:
      return {};
  }
}

QVariant DrawsModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal) return {};
  if (role == kWidestTextRole) {
    if (section == 0) {
      // The newest draw has the largest number; room for five digits at least.
      const DrawArchive& a = f_.Archive();
      // Position 0 holds the newest draw; the width never drops below 99999, so draw 1234 or an
      // empty archive still sizes for five digits.
      return Widest(std::max<int64_t>(a.Empty() ? 0 : a.AtPosition(0).number, 99999));
    }
    if (section <= 5) return kNumber;
    if (section == 6) return kSum;
    return AnyDigits(QStringLiteral("12/31/2000"));
  }
  if (role != Qt::DisplayRole) return {};
  return Q(DrawListHeader()[size_t(section)]);
}

int CombsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : f_.Combs().Count(); }
int CombsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QVariant CombsModel::data(const QModelIndex& index, int role) const {
  const int r = index.row();
  if (!index.isValid() || r < 0 || r >= f_.Combs().Count()) return {};
  // Row r is read from Working(), which is indexed up to Count() - 1.
  const Combination& c = f_.Combs().Working()[r];
  const int col = index.column();
  switch (role) {
    case Qt::DisplayRole:
      // Column 0 is the 1-based row number; column 6 is the sum of the five numbers, e.g. 3, 11,
      // 20, 28 and 35 give 97.
      if (col == 0) return r + 1;
      if (col <= 5) return int(c[size_t(col - 1)]);
      return c[0] + c[1] + c[2] + c[3] + c[4];
    case Qt::TextAlignmentRole:
      return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (f_.Settings().ColorCombs && col >= 1 && col <= 5)
        return ChannelQColor(c[size_t(col - 1)], f_.Config().data.ChannelSize);
      return QColor(Qt::white);
    default:
      return {};
  }
}

QVariant CombsModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal) return {};
  if (role == kWidestTextRole) {
    // Sized from whichever is larger of the list's count and kCapacity.
    if (section == 0) return Widest(std::max(f_.Combs().Count(), kCapacity));
    return section <= 5 ? kNumber : kSum;
  }
  if (role != Qt::DisplayRole) return {};
  static const char* const kTitles[] = {"№ п.п.", "1", "2", "3", "4", "5", "S"};
  return QString::fromUtf8(kTitles[section]);
}

int FiltersModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(f_.Combs().Log().size());
}
int FiltersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant FiltersModel::data(const QModelIndex& index, int role) const {
  const auto& log = f_.Combs().Log();
  if (!index.isValid() || index.row() >= int(log.size())) return {};
  const LogRow& row = log[size_t(index.row())];
  if (role == Qt::DisplayRole) {
    if (index.column() == 0) return Q(row.caption);
    if (index.column() == 1) return Q(row.valuesText);
    // Column 2 is the count of combinations left after the step.
    return row.count;
  }
  if (role == Qt::DecorationRole && index.column() == 0) {
    QStyle* style = QApplication::style();
    // The icon marks the step's kind: include, exclude or undo.
    switch (row.kind) {
      case LogKind::Include: return style->standardIcon(QStyle::SP_DialogApplyButton);
      case LogKind::Exclude: return style->standardIcon(QStyle::SP_DialogDiscardButton);
      case LogKind::Undo: return style->standardIcon(QStyle::SP_ArrowBack);
    }
  }
  if (role == Qt::TextAlignmentRole && index.column() == 2) return int(Qt::AlignRight | Qt::AlignVCenter);
  // A step that left nothing stands out, so that the empty list is no surprise.
  if (row.count == 0) {
    if (role == Qt::ForegroundRole) return QColor(Qt::red);
    if (role == Qt::FontRole && index.column() == 2) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    if (role == Qt::ToolTipRole) return QString::fromUtf8(kEmptyListText);
  }
  return {};
}

QVariant FiltersModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal) return {};
  // A step's count is never more than the list it started from.
  if (role == kWidestTextRole && section == 2) return Widest(std::max(f_.Combs().Count(), kCapacity));
  if (role != Qt::DisplayRole) return {};
  static const char* const kTitles[] = {"Примененные фильтры", "Значения", "Комбинаций"};
  return QString::fromUtf8(kTitles[section]);
}

}  // namespace px::ui
