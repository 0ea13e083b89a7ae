// "График": a small chart window that other views fill point by point, one
// line per title. Also the value axes the graph charts share.
#pragma once

#include <QChartView>
#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "views/chart_range.h"

class QAbstractSeries;
class QChart;
class QCheckBox;
class QGraphicsSimpleTextItem;
class QGridLayout;
class QLabel;
class QLineSeries;
class QRubberBand;
class QScrollBar;
class QValueAxis;
class QXYSeries;

namespace px {
class FormSettings;
}

namespace px::ui {

// An x and a y value axis that every line of a chart is attached to. The
// x axis shows the whole range of the points or, zoomed, a part of it; the
// y axis follows the values drawn in the part shown, with round ticks.
// x positions are whole numbers (draws).
class ChartAxes {
 public:
  explicit ChartAxes(QChart* chart);
  void Attach(QAbstractSeries* series);
  // Adds a point to line `line` (the order the lines were made in) and
  // answers its position in that line: lines keep x order.
  int Add(int line, double x, double y);
  // Shows the whole x range.
  void Fit();
  // Shows that part of the x range, the values there deciding the y range.
  void Show(ViewWindow part);
  // Forgets the points; the axes stay on the chart.
  void Reset();
  // What the y axis counts: whole numbers when every value is one (Auto), or
  // always (Whole: lines such as an average do not make ticks fractional),
  // or money, read as "%.2f".
  enum class Values { Auto, Whole, Money };
  void SetValues(Values kind) { kind_ = kind; }

  ViewWindow Full() const;
  ViewWindow Shown() const { return shown_; }
  bool Zoomed() const;
  const ChartPoints& Points() const { return points_; }
  QValueAxis* X() const { return x_; }
  QValueAxis* Y() const { return y_; }
  // Called after the shown part changed.
  std::function<void()> shownChanged;

 private:
  QValueAxis* x_;
  QValueAxis* y_;
  ChartPoints points_;
  ViewWindow shown_;
  Values kind_ = Values::Auto;
};

// Puts the axis on that range, ticking from its low end at its step, the
// labels printed by `format`.
void ApplyRange(QValueAxis* axis, const AxisRange& range, const char* format);

// Ticks an upright value axis over [min, max] at whole, evenly spaced
// values: a step of 1, 2 or 5 times a power of ten, as many ticks as the
// plot's height has room for, the ends on multiples of the step, labels
// "%d". The ticks follow the chart's height from then on.
void SetWholeTicks(QChart* chart, QValueAxis* axis, double min, double max);

// Ticks at round values, 1, 2 or 5 times a power of ten apart and at most
// `intervals` of them, inside the axis's range, which stays as it is (its
// ends fall where something else puts them); no decimals on whole steps.
void SetRoundTicks(QValueAxis* axis, int intervals);

// The value labels of a chart's lines, kept legible: a label shows only
// where it clears the labels shown beside it and its point is inside the
// plot (the newest point, the peaks and the troughs first), and the chart
// keeps room above the plot for the labels of the highest points. Follows
// resizing, zoom and scrolling.
class PointLabels final : public QObject {
 public:
  PointLabels(QChart* chart, const ChartAxes& axes);
  // A line whose labels the chart draws ("@yPoint").
  void Add(QXYSeries* line);
  // A line labelled by items of our own with `text` of each value.
  void Add(QXYSeries* line, std::function<QString(double)> text);
  // Forgets every line, before they are removed from the chart.
  void Clear();
  // Shows or hides every label (the chart's "show marks" box).
  void SetShown(bool shown);
  bool Shown() const { return shown_; }
  bool Has(const QXYSeries* line) const;
  // The texts of a line labelled by items, in the line's order.
  QStringList Texts(const QXYSeries* line) const;
  // Which labels of a line show now, in the line's order.
  std::vector<bool> Showing(const QXYSeries* line) const;
  // The lines' points changed: the labels follow a moment later, as they
  // follow the plot and the axes.
  void Changed();
  // The labels' places on the screen now.
  void Update();

 private:
  struct Line {
    QPointer<QXYSeries> series;
    std::function<QString(double)> text;  // empty: the chart draws them
    std::vector<QGraphicsSimpleTextItem*> items;
    std::vector<bool> showing;
  };
  const Line* Find(const QXYSeries* line) const;
  QString Text(const Line& line, double value) const;
  QFont Font(const Line& line) const;
  double Height(const Line& line) const;
  void Place(Line& line, const QRectF& plot);
  void KeepRoomAbove(double height);

  QChart* chart_;
  std::vector<Line> lines_;
  QMargins margins_;
  bool shown_ = true;
  bool pending_ = false;
};

// The names of a chart's lines, each in full, under the chart in place of
// its own legend (which cuts long names short): as many columns as the
// widest name leaves room for, one name a row when they are long; a name
// wider than the window wraps.
class LineLegend final : public QWidget {
 public:
  explicit LineLegend(QChart* chart, QWidget* parent = nullptr);
  // After lines were added or removed.
  void Refresh();
  // The names shown, in the chart's order.
  QList<QLabel*> Names() const { return names_; }
  int Columns() const { return columns_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange(int width, bool always);
  QChart* chart_;
  QGridLayout* grid_;
  QList<QWidget*> entries_;
  QList<QLabel*> names_;
  int columns_ = 0;
};

// A chart view whose long x range can be zoomed and scrolled: drag a band
// with the left button, turn the wheel (with Shift to scroll), use the
// scroll bar beside it or the arrow, plus and minus keys; a double click or
// Home shows everything again.
class ZoomChartView final : public QChartView {
  Q_OBJECT
 public:
  ZoomChartView(QChart* chart, ChartAxes& axes, QWidget* parent = nullptr);
  // Shown only while zoomed; the owner lays it out under the view.
  QScrollBar* ScrollBar() const { return scroll_; }
  // factor < 1 zooms in, around the x value anchor.
  void ZoomAt(double factor, double anchor);
  // Moves by that share of the shown span.
  void ScrollBy(double share);
  void ResetZoom();
  // The x value under a point of the view.
  double ValueAt(QPoint at) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Follow();
  ChartAxes& axes_;
  QScrollBar* scroll_;
  QRubberBand* band_ = nullptr;
  int bandStart_ = -1;
};

// Shown when the selected range holds fewer than two draws to draw.
inline constexpr const char* kNoGraphDraws =
    "Для построения графиков необходимо, чтобы в выделенном диапазоне данных было более одного тиража!";

// The value lines' points: 2 × 2 pixels with a magenta outline (at that size
// every pixel is outline).
void UseOutlinedPoints(QLineSeries* series);

class GraphWindow final : public QDialog {
  Q_OBJECT
 public:
  explicit GraphWindow(QWidget* parent = nullptr);
  // A window titled `title` that keeps its position and size in the store
  // (section "TFormGraph") from one showing to the next.
  GraphWindow(const QString& title, FormSettings& store, QWidget* parent = nullptr);
  ~GraphWindow() override;

  // Adds (x, y) to the line titled seriesTitle (any case), creating it with
  // the rest of the arguments the first time. An invalid or black colour
  // leaves the chart's own colour.
  void AddPoint(int x, const QString& seriesTitle, double y, bool showPointers, bool showMarks, QColor colour);
  // Removes every line, for a window that is filled again.
  void Clear();
  // The values are money: labels and the y axis read "%.2f". Set before the
  // first point.
  void SetMoneyValues();

  int SeriesCount() const;
  // The line of that title, any case; null when there is none.
  QLineSeries* Series(const QString& title) const;
  QList<QPointF> Points(const QString& title) const;
  bool LabelsVisible(const QString& title) const;
  // The value labels of a money line, in the line's order.
  QStringList MoneyLabels(const QString& title) const;
  ChartAxes& Axes() const { return *axes_; }
  QCheckBox* ShowMarksBox() const { return showMarks_; }
  QChart* Chart() const { return chart_; }
  ZoomChartView* View() const { return view_; }
  PointLabels& Labels() const { return *labels_; }
  LineLegend* Legend() const { return legend_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  FormSettings* store_ = nullptr;

  QCheckBox* showMarks_;
  QChart* chart_;
  std::unique_ptr<ChartAxes> axes_;
  std::unique_ptr<PointLabels> labels_;
  ZoomChartView* view_;
  LineLegend* legend_;
  bool moneyValues_ = false;
};

}  // namespace px::ui
