// "Шансы и ожидаемый выигрыш": the engine's odds table of a stake or a number
// system, read-only, under a line that sums it up. It only shows what
// OddsTable gives; Esc or "Закрыть" closes it.
#pragma once

#include <QDialog>
#include <QString>

#include "stakes/odds.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace px::ui {

class OddsDialog final : public QDialog {
  Q_OBJECT
 public:
  // `subject` names what is priced ("Ставка из 6 чисел") and opens the summary.
  OddsDialog(const StakeOdds& odds, const QString& subject, QWidget* parent = nullptr);

  QLabel* Summary() const { return summary_; }
  QTableWidget* Table() const { return table_; }
  QPushButton* CloseButton() const { return close_; }

 private:
  QLabel* summary_;
  QTableWidget* table_;
  QPushButton* close_;
};

// The subjects of the two ways in.
QString StakeOddsSubject(int numbers);
QString SystemOddsSubject(int numbers, int64_t lines);

}  // namespace px::ui
