// "Справка": the manual (docs/manual/*.md, compiled in) with its contents,
// a search over every section, links between sections and back/forward.
// F1 opens the section of the page or dialog that has the focus.
#pragma once

#include <QString>
#include <QTextBrowser>
#include <QWidget>
#include <vector>

class QLineEdit;
class QListWidget;
class QToolButton;

namespace px::ui {

class Desktop;

struct ManualSection {
  QString file;   // stats.md
  QString title;  // its first "# " heading
  QString text;   // Markdown
};

// The manual's sections in the contents' order: index.md and start.md
// first, then the pages in the window's order, then the rest.
const std::vector<ManualSection>& ManualSections();
const ManualSection* FindManualSection(const QString& file);

// The section that describes a widget: a page of the window or a dialog
// (by its class), or the nearest such parent; empty for none.
QString HelpTopicOf(const QWidget* widget);
// The pages and dialogs with a section: class names (px::ui::StatsPage) and
// their files, for the test that every one of them has its section.
const std::vector<std::pair<const char*, const char*>>& HelpTopicTable();

class HelpWindow final : public QWidget {
  Q_OBJECT
 public:
  // Web addresses in the manual open through the desktop (none: not at all).
  explicit HelpWindow(Desktop* desktop, QWidget* parent = nullptr);

  // Shows a section; false (and the contents) for a file the manual lacks.
  bool ShowTopic(const QString& file);
  QString CurrentTopic() const;
  // Lists the sections holding every word of the query and shows the first
  // word in the section being read, or else in the first of them; all
  // sections for an empty query.
  void Search(const QString& query);

  QTextBrowser* Browser() const { return browser_; }
  QListWidget* Contents() const { return contents_; }
  QLineEdit* SearchField() const { return search_; }
  QToolButton* BackButton() const { return back_; }
  QToolButton* ForwardButton() const { return forward_; }

 private:
  // Reads the sections' links from the manual instead of the disk.
  class ManualBrowser final : public QTextBrowser {
   public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
  };
  void FillContents(const std::vector<const ManualSection*>& sections);

  Desktop* desktop_;
  ManualBrowser* browser_;
  QListWidget* contents_;
  QLineEdit* search_;
  QToolButton* back_;
  QToolButton* forward_;
};

}  // namespace px::ui
