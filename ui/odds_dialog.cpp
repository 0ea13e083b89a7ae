/*
 * Shows the odds of a stake or a system in a dialog. A selectable summary line gives the cost,
 * expected winnings, profit, return and prize chance. Below it is a read-only table built from
 * OddsTitles and OddsTable, whose last row is taken as the total. The subject helpers supply the
 * caption that leads the summary.
 */
#include "ui/odds_dialog.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "stakes/system_check.h"
#include "ui/qt_text.h"

namespace px::ui {

namespace {


// The parts are joined with "; " in a fixed order: cost, winnings, profit, return if any, and
// prize chance.
QString SummaryText(const StakeOdds& odds, const QString& subject) {
  QStringList parts;
  parts << U("%1: стоимость %2").arg(subject, Q(MoneyText128(odds.cost)));
  parts << U("ожидаемый выигрыш %1").arg(Q(MoneyText128(odds.ExpectedWinnings())));
  parts << U("ожидаемая прибыль %1").arg(Q(MoneyText128(odds.ExpectedProfit())));
  // A free stake has no return to speak of.
  const std::string percent = odds.ReturnPercentText();
  if (!percent.empty()) parts << U("возврат %1 %").arg(Q(percent));
  parts << U("шанс выигрыша %1 %").arg(Q(odds.PrizeChanceText()));
  return parts.join("; ");
}

}  // namespace

QString StakeOddsSubject(int numbers) { return U("Ставка из %1 чисел").arg(numbers); }

// For example, 8 numbers and 28 lines give "Система для 8 чисел (комбинаций: 28)".
QString SystemOddsSubject(int numbers, int64_t lines) {
  return U("Система для %1 чисел (комбинаций: %2)").arg(numbers).arg(lines);
}

OddsDialog::OddsDialog(const StakeOdds& odds, const QString& subject, QWidget* parent) : QDialog(parent) {
  setObjectName("OddsDialog");
  setWindowTitle(U("Шансы и ожидаемый выигрыш"));
  summary_ = new QLabel(SummaryText(odds, subject), this);
  summary_->setObjectName("lbSummary");
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  const std::vector<std::string> titles = OddsTitles();
  const std::vector<std::vector<std::string>> rows = OddsTable(odds);
  // Rows come from OddsTable and columns from the titles. Cells beyond the title count are dropped
  // by the bound on the inner loop.
  table_ = new QTableWidget(int(rows.size()), int(titles.size()), this);
  table_->setObjectName("tbOdds");
  QStringList headers;
  for (const std::string& t : titles) headers << Q(t);
  table_->setHorizontalHeaderLabels(headers);
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int r = 0; r < int(rows.size()); ++r) {
    // Only the table's last row counts as the total, so it must be the one OddsTable puts last.
    const bool total = r + 1 == int(rows.size());
    for (int c = 0; c < int(rows[size_t(r)].size()) && c < int(titles.size()); ++c) {
      auto* item = new QTableWidgetItem(Q(rows[size_t(r)][size_t(c)]));
      // Every cell is a number but the total row's caption.
      item->setTextAlignment(total && c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
      if (total) {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
      }
      table_->setItem(r, c, item);
    }
  }
  // Columns are sized to their contents first, so the stretched last column only takes the spare
  // width.
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setStretchLastSection(true);

  auto* buttons = new QDialogButtonBox(this);
  // The reject role and the default flag let both Enter and Escape close the dialog.
  close_ = buttons->addButton(U("Закрыть"), QDialogButtonBox::RejectRole);
  close_->setObjectName("btnClose");
  close_->setDefault(true);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(table_, 1);
  layout->addWidget(buttons);

  // Wide enough for every column, tall enough for the rows of a small system.
  int width = table_->frameWidth() * 2 + 24;
  for (int c = 0; c < table_->columnCount(); ++c) width += table_->columnWidth(c);
  // The width is whichever is wider, the summed columns or the summary line. The height is fixed
  // at 420.
  resize(std::max(width, summary_->sizeHint().width() + 24), 420);
  // Focus goes to the table, so the arrow keys move through its rows.
  table_->setFocus();
}

}  // namespace px::ui
