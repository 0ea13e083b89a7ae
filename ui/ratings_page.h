// The page "Рейтинг": a virtual list over the rating entries and the commands
// that rebuild, export, draw and turn entries back into scenario lines. The
// page binds its own commands; its graph windows and file choosers go
// through the page context. None of the enabling queries looks at the busy
// counter: the binder adds that.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/commands.h"

class QAction;
class QTableView;
class QToolButton;

namespace px {
class Ratings;
class Scenario;
class TTemplateMain;
}  // namespace px

namespace px::ui {

class PageContext;

// One row per entry in the rating's current order; the efficiency columns
// follow the RatingsEffMode setting at every paint.
class RatingsModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit RatingsModel(TTemplateMain& frame, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The entries changed in number or order.
  void Reload();
  // Only the texts changed (the efficiency mode).
  void Repaint();

 private:
  TTemplateMain& frame_;
};

class RatingsPage final : public QWidget, public CommandOwner {
  Q_OBJECT
 public:
  static constexpr std::array<int, 18> kColumnWidths = {200, 60, 60, 60, 80, 80, 30, 30, 30,
                                                        30,  30, 30, 70, 70, 70, 70, 70, 70};

  RatingsPage(TTemplateMain& frame, PageContext& context, QWidget* parent = nullptr);
  ~RatingsPage() override;

  // The scenario RatingsToScript appends to; null disables the command.
  void SetScenario(px::Scenario* scenario) { scenario_ = scenario; }

  // The rows after the ratings changed; also hooks the ratings' view
  // notifications when they were created after the page.
  void RefreshView();

  // Selected rows, 0-based, ascending (the view's order).
  std::vector<int> SelectedRows() const;
  std::vector<std::string> SelectedComments() const;

  // Enabling: the stakes file is open / entries exist / rows are selected /
  // the stakes file has records and rows are selected.
  bool CanRefresh() const;
  bool HasEntries() const;
  bool HasSelection() const;
  bool CanGraphStakes() const;
  // The scenario is set and rows are selected.
  bool CanAddToScript() const;

  int EffMode() const;
  // RatingsEffMode0..2: stores the mode and repaints; other values are ignored.
  void SetEffMode(int mode);

  // A click on a column title: the same column again flips the direction,
  // another one starts ascending. Sorts and saves the rating.
  void SortBy(int column);

  // The buttons get their commands: "Пересчитать рейтинг по
  // текущим данным", "Добавить в сценарий", "Экспорт в Excel", "График
  // совпадений ставок", "График профита ставок", "Количество совпадений".
  void BindButtons(const std::array<QAction*, 6>& actions);
  void BindCommands(CommandBinder& commands) override;
  QToolButton* Button(int i) const { return buttons_[size_t(i)]; }

  QTableView* Table() const { return view_; }
  RatingsModel* Model() const { return model_; }

 public slots:
  // RatingsRefresh: false when declined or failed.
  bool RatingsRefresh();
  // RatingsExport: false when cancelled or failed.
  bool RatingsExport();
  // RatingsXlsExport: the list as shown, titled "Рейтинг".
  bool RatingsXlsExport(const std::string& path);
  void RatingsGraphOverlap();
  void StakesGraphOverlap();
  void StakesGraphProfits();
  // Returns how many lines were added.
  int RatingsToScript();

 signals:
  // Lines were appended to the scenario: the window shows its tab.
  void ScenarioLinesAdded(int count);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const Ratings* Store() const;
  void Attach();
  void ApplySort(int column, bool descending);
  void ShowSortIndicator();
  void StakesGraph(bool profits);

  TTemplateMain& frame_;
  PageContext& context_;
  RatingsModel* model_;
  QTableView* view_;
  std::array<QToolButton*, 6> buttons_{};
  px::Scenario* scenario_ = nullptr;
  const Ratings* attached_ = nullptr;
  std::function<void()> previousOnViewChanged_;
};

}  // namespace px::ui
