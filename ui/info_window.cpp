/*
 * Dialog for one combination: a read-only property table with the draw's number and date when a
 * draw is given, then one row per listed graph method with its value for the combination, and
 * below it a card placing the numbers in a grid of a chosen column count. The table is filled once
 * in the constructor; LayCard rebuilds the card whenever the column field changes.
 */
#include "ui/info_window.h"
#include "core/dates.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frame/frame.h"
#include "ui/list_models.h"
#include "ui/qt_text.h"

namespace px::ui {

InfoWindow::InfoWindow(TTemplateMain& frame, const Combination& numbers, int index, const DrawRecord* draw,
                       QWidget* parent)
    : QDialog(parent), f_(frame), numbers_(numbers) {
  setWindowTitle(QString::fromUtf8("Подробная информация"));
  // With sorted draws on, the methods see the numbers sorted and are told so through GraphValue's
  // last argument.
  const bool sorted = frame.Settings().SortedDraws;
  properties_ = new QTableWidget(0, 2, this);
  properties_->setHorizontalHeaderLabels({QString::fromUtf8("Свойство"), QString::fromUtf8("Значение")});
  properties_->verticalHeader()->setVisible(false);
  properties_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto add = [&](const std::string& name, const std::string& value) {
    const int r = properties_->rowCount();
    properties_->insertRow(r);
    properties_->setItem(r, 0, new QTableWidgetItem(Q(name)));
    properties_->setItem(r, 1, new QTableWidgetItem(Q(value)));
  };
  if (draw) {
    add("Номер тиража:", std::to_string(draw->number));
    add("Дата тиража:", ReaderDate(draw->DateString()));
  }
  const Combination shown = sorted ? Sorted(numbers) : numbers;
  const TStatList& registry = frame.Registry();
  // Only registry entries that are both graph methods and listed get a row; each creates its own
  // instance, and an instance that is not a TCustomGraphStat is skipped.
  for (int i = 0; i < registry.Count(); ++i) {
    if (!registry.IsGraph(i) || !registry.IsListed(i)) continue;
    auto stat = registry.CreateInstance(i);
    if (auto* graph = dynamic_cast<TCustomGraphStat*>(stat.get()))
      add(registry.MethodTitle(registry.Method(i)), std::to_string(graph->GraphValue(shown, index, index, sorted)));
  }
  properties_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  properties_->resizeColumnToContents(1);

  card_ = new QTableWidget(this);
  card_->horizontalHeader()->setVisible(false);
  card_->verticalHeader()->setVisible(false);
  card_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  columns_ = new QSpinBox(this);
  // Columns from 1 to 36, starting at the configuration's MatrixCols; each change re-lays the
  // card.
  columns_->setRange(1, 36);
  columns_->setValue(frame.Config().data.MatrixCols);
  connect(columns_, &QSpinBox::valueChanged, this, [this] { LayCard(); });

  auto* cardRow = new QHBoxLayout;
  cardRow->addWidget(new QLabel(QString::fromUtf8("Количество столбцов:"), this));
  cardRow->addWidget(columns_);
  cardRow->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(properties_, 2);
  layout->addLayout(cardRow);
  layout->addWidget(card_, 1);
  LayCard();
  resize(560, 620);
}

// clear() drops the items before the new size is set, so no number stays in its old cell; numbers
// outside 1 to kNumbers are skipped.
void InfoWindow::LayCard() {
  const int w = columns_->value();
  card_->clear();
  card_->setColumnCount(w);
  card_->setRowCount(MatrixRows(w));
  for (int c = 0; c < w; ++c) card_->setColumnWidth(c, 28);
  for (uint8_t n : numbers_) {
    if (n < 1 || n > kNumbers) continue;
    auto* item = new QTableWidgetItem(QString::number(n));
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(ChannelQColor(n, f_.Config().data.ChannelSize));
    // MatrixRow and MatrixColumn count from 1, the table from 0; the background colour comes from
    // the number's channel under the configured ChannelSize.
    card_->setItem(MatrixRow(n, w) - 1, MatrixColumn(n, w) - 1, item);
  }
}

}  // namespace px::ui
