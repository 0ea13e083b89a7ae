/*
 * Serves the manual compiled into the program as kManualFiles, name and text pairs: ManualSections
 * builds the ordered section list once, and HelpWindow shows it as a contents list beside a
 * QTextBrowser whose loadResource reads sections from that list instead of the disk. Clicks in the
 * contents, links between sections and the search all end in ShowTopic, which loads a section only
 * when it differs from the current one and then marks its row. HelpTopicTable maps widget class
 * names to section files for HelpTopicOf, which walks up a widget's parents to the first mapped
 * class.
 */
#include "ui/help_window.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "core/embedded_text.h"
#include "ui/desktop.h"

namespace px {
extern const EmbeddedText kManualFiles[];
extern const size_t kManualFilesCount;
}  // namespace px

namespace px::ui {

namespace {

// The contents' order; sections not named here follow by name.
constexpr const char* kOrder[] = {"index.md",    "start.md",   "draws.md",    "combs.md",   "stats.md",
                                  "graphs.md",   "card.md",    "layout.md",   "week.md",    "stakes.md",
                                  "ratings.md",  "regulars.md", "systems.md", "scenario.md", "scenario_line.md",
                                  "odds.md",     "views.md",   "settings.md", "files.md",   "tool.md"};

// Takes the first line beginning with "# " and returns the rest trimmed; trimmed also drops a "\r"
// left by the split on "\n". A section with no such heading is titled by its file name.
QString TitleOf(const QString& text, const QString& file) {
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("# "))) return line.mid(2).trimmed();
  return file;
}

const QString kMarkdown = QStringLiteral(".md");

}  // namespace

const std::vector<ManualSection>& ManualSections() {
  // The function-local static is built on the first call only, so pointers handed out by
  // FindManualSection and Search stay valid for the program's life.
  static const std::vector<ManualSection> sections = [] {
    std::vector<ManualSection> all;
    for (size_t i = 0; i < kManualFilesCount; ++i) {
      const QString file = QString::fromUtf8(kManualFiles[i].name);
      const QString text = QString::fromUtf8(kManualFiles[i].text);
      all.push_back({file, TitleOf(text, file), text});
    }
    // The index of the file in kOrder, or the size of kOrder for any unlisted name, so all
    // unlisted sections tie and sort after the listed ones.
    auto rank = [](const QString& file) {
      const auto* at = std::find_if(std::begin(kOrder), std::end(kOrder),
                                    [&](const char* name) { return file == QLatin1String(name); });
      return int(at - std::begin(kOrder));
    };
    // Ties between unlisted files fall to the file name: "b.md" and "a.md" share the same rank and
    // "a.md" comes first.
    std::stable_sort(all.begin(), all.end(), [&](const ManualSection& a, const ManualSection& b) {
      return rank(a.file) != rank(b.file) ? rank(a.file) < rank(b.file) : a.file < b.file;
    });
    return all;
  }();
  return sections;
}

// Linear search by exact file name over the ordered list; nullptr when no section has that name.
const ManualSection* FindManualSection(const QString& file) {
  for (const ManualSection& s : ManualSections())
    if (s.file == file) return &s;
  return nullptr;
}

const std::vector<std::pair<const char*, const char*>>& HelpTopicTable() {
  // Class names must match what metaObject()->className() reports, namespace included; several
  // classes may share one file.
  static const std::vector<std::pair<const char*, const char*>> table = {
      // pages
      {"px::ui::DrawsPage", "draws.md"},
      {"px::ui::CombsPage", "combs.md"},
      {"px::ui::StatsPage", "stats.md"},
      {"px::ui::GraphsPage", "graphs.md"},
      {"px::ui::CardPage", "card.md"},
      {"px::ui::LayoutPage", "layout.md"},
      {"px::ui::WeekPage", "week.md"},
      {"px::ui::StakesPage", "stakes.md"},
      {"px::ui::RatingsPage", "ratings.md"},
      {"px::ui::RegularsPage", "regulars.md"},
      {"px::ui::SystemsPage", "systems.md"},
      {"px::ui::ScenarioTab", "scenario.md"},
      {"px::ui::ScenarioPage", "scenario.md"},
      // dialogs and windows
      {"px::ui::FirstRunDialog", "start.md"},
      {"px::ui::DrawDialog", "draws.md"},
      {"px::ui::GenerateDialog", "combs.md"},
      {"px::ui::FavouritesManager", "stats.md"},
      {"px::ui::FilterHelp", "stats.md"},
      {"px::ui::FilterDialog", "scenario.md"},
      {"px::ui::LineDialog", "scenario_line.md"},
      {"px::ui::TestCountDialog", "scenario.md"},
      {"px::ui::RepeatTestDialog", "scenario.md"},
      {"px::ui::EvaluationWindow", "scenario.md"},
      {"px::ui::OddsDialog", "odds.md"},
      {"px::ui::ProxyDialog", "settings.md"},
      {"px::ui::SettingsDialog", "settings.md"},
      {"px::ui::ShreddingDialog", "settings.md"},
      {"px::ui::TFormStake", "stakes.md"},
      {"px::ui::MultiStakeDialog", "stakes.md"},
      {"px::ui::DeleteConditionDialog", "stakes.md"},
      {"px::ui::RegularDialog", "regulars.md"},
      {"px::ui::TFormSystem", "systems.md"},
      {"px::ui::IdentityDialog", "systems.md"},
      {"px::ui::WheelBuildDialog", "systems.md"},
      {"px::ui::GraphWindow", "views.md"},
      {"px::ui::RepeatsWindow", "views.md"},
      {"px::ui::InfoWindow", "views.md"},
  };
  return table;
}

QString HelpTopicOf(const QWidget* widget) {
  // Starts at the widget itself and climbs parents, so a mapped dialog wins over a mapped page
  // above it; a null widget or no match gives an empty string.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const char* name = w->metaObject()->className();
    for (const auto& [cls, file] : HelpTopicTable())
      if (qstrcmp(cls, name) == 0) return QString::fromLatin1(file);
  }
  return {};
}

// fileName() drops any path, so "stats.md" and "./stats.md" find the same section; other names go
// to QTextBrowser's own loading.
QVariant HelpWindow::ManualBrowser::loadResource(int type, const QUrl& name) {
  if (const ManualSection* s = FindManualSection(name.fileName())) return s->text;
  return QTextBrowser::loadResource(type, name);
}

// Qt::Window makes it a top-level window even though it has a parent.
HelpWindow::HelpWindow(Desktop* desktop, QWidget* parent) : QWidget(parent, Qt::Window), desktop_(desktop) {
  setObjectName("HelpWindow");
  setWindowTitle(QString::fromUtf8("Справка"));
  resize(960, 680);

  back_ = new QToolButton(this);
  back_->setText(QString::fromUtf8("← Назад"));
  // Both buttons start disabled and from then on follow the browser's backwardAvailable and
  // forwardAvailable signals.
  back_->setShortcut(QKeySequence::Back);
  back_->setEnabled(false);
  forward_ = new QToolButton(this);
  forward_->setText(QString::fromUtf8("Вперёд →"));
  forward_->setShortcut(QKeySequence::Forward);
  forward_->setEnabled(false);
  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QString::fromUtf8("Поиск по справке"));
  search_->setClearButtonEnabled(true);

  contents_ = new QListWidget(this);
  browser_ = new ManualBrowser(this);
  // Links between sections open here; a web address opens in the browser.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
      // Without a desktop a web link does nothing.
      if (desktop_) desktop_->OpenUrl(url.toString().toStdString());
    } else if (!ShowTopic(url.fileName()))
      browser_->setSource(url);
  });
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
  connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  // itemActivated covers Enter and double-click, itemClicked a single click; both read the file
  // stored under Qt::UserRole by FillContents.
  connect(contents_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toString()); });
  connect(contents_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ShowTopic(item->data(Qt::UserRole).toString()); });
  // Every change of the text re-runs the search, so the contents narrow while typing.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& query) { Search(query); });

  auto* bar = new QHBoxLayout;
  bar->addWidget(back_);
  bar->addWidget(forward_);
  bar->addWidget(search_, 1);
  auto* split = new QSplitter(this);
  split->addWidget(contents_);
  split->addWidget(browser_);
  split->setStretchFactor(1, 1);
  // Starting widths in pixels for contents and browser; the stretch factor above gives any later
  // growth to the browser.
  split->setSizes({240, 720});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(split, 1);

  // The empty query lists all sections; its ShowTopic of the still empty current topic finds
  // nothing, so index.md is loaded next.
  Search({});
  ShowTopic(QStringLiteral("index.md"));
}

// Rebuilds the list from scratch; the file in Qt::UserRole is what the click handlers and
// ShowTopic match on.
void HelpWindow::FillContents(const std::vector<const ManualSection*>& sections) {
  contents_->clear();
  for (const ManualSection* s : sections) {
    auto* item = new QListWidgetItem(s->title, contents_);
    item->setData(Qt::UserRole, s->file);
  }
}

bool HelpWindow::ShowTopic(const QString& file) {
  const ManualSection* s = FindManualSection(file);
  if (!s) return false;
  // Skipping the current file keeps the history free of repeats and the reading position;
  // MarkdownResource makes the browser render the text from loadResource as Markdown.
  if (CurrentTopic() != file) browser_->setSource(QUrl(file), QTextDocument::MarkdownResource);
  // A section left out of a filtered list gets no mark and the current row stays as it was.
  for (int i = 0; i < contents_->count(); ++i)
    if (contents_->item(i)->data(Qt::UserRole).toString() == file) contents_->setCurrentRow(i);
  return true;
}

// Only the file name of the browser's source; empty before any section is shown.
QString HelpWindow::CurrentTopic() const { return browser_->source().fileName(); }

void HelpWindow::Search(const QString& query) {
  // Words are split on spaces, empties skipped; a section qualifies when its Markdown text
  // contains every word in any case, e.g. the query "тираж архив" keeps only sections holding
  // both.
  const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  std::vector<const ManualSection*> found;
  for (const ManualSection& s : ManualSections())
    if (std::all_of(words.begin(), words.end(),
                    [&](const QString& w) { return s.text.contains(w, Qt::CaseInsensitive); }))
      found.push_back(&s);
  // Read before the list is refilled so the same section can be marked again in the new list.
  const QString current = CurrentTopic();
  FillContents(found);
  // With no words or no match the browser keeps its section; with no match the contents list stays
  // empty.
  if (words.isEmpty() || found.empty()) {
    ShowTopic(current);
    return;
  }
  // The section being read stays while it holds the words.
  const bool stays = std::any_of(found.begin(), found.end(), [&](const ManualSection* s) { return s->file == current; });
  ShowTopic(stays ? current : found.front()->file);
  // From the start of the section, find highlights the first occurrence of the first word only.
  browser_->moveCursor(QTextCursor::Start);
  browser_->find(words.front());
}

}  // namespace px::ui
