// "Оценка сценария": a scenario's lines against random portfolios of equal
// cost. A table with a row per line and the total, the caution that goes
// with the verdicts, and the histogram of the selected row's portfolios
// with the row's own profit marked. Everything it shows is made by the
// engine (scenario/evaluation_view.h); the window only lays it out.
//
// Modal, run through the desktop. Its placement and column widths are kept
// in the window-state section kSection, read when it is made and written
// when it closes.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>

#include "scenario/evaluation_view.h"

class QBarCategoryAxis;
class QChart;
class QLabel;
class QValueAxis;
class QTableView;

namespace px {
class FormSettings;
}

namespace px::ui {

class EvaluationModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  EvaluationModel(const EvaluationView& view, QObject* parent) : QAbstractTableModel(parent), view_(view) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const EvaluationView& view_;
};

class EvaluationWindow final : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kSection = "TFormEvaluation";
  static constexpr int kBins = 30;

  // store may be null: nothing is kept then.
  EvaluationWindow(EvaluationView view, FormSettings* store, QWidget* parent = nullptr);
  EvaluationWindow(const EvaluationWindow&) = delete;
  EvaluationWindow& operator=(const EvaluationWindow&) = delete;

  const EvaluationView& View() const { return view_; }
  QTableView* Table() const { return table_; }
  QLabel* Caution() const { return caution_; }
  QLabel* ChartNote() const { return note_; }
  QChart* Chart() const { return chart_; }
  // The row the histogram is of, and the histogram.
  int ShownRow() const { return shown_; }
  const Histogram& ShownHistogram() const { return histogram_; }
  void SelectRow(int row);

 protected:
  void done(int result) override;

 private:
  void ShowRow(int row);

  EvaluationView view_;
  FormSettings* store_;
  QTableView* table_;
  EvaluationModel* model_;
  QLabel* caution_;
  QLabel* note_;
  QChart* chart_;
  // Made once: axes made anew per row leave their old labels behind.
  QBarCategoryAxis* bins_;
  QValueAxis* money_;
  QValueAxis* counts_;
  int shown_ = -1;
  Histogram histogram_;
};

}  // namespace px::ui
