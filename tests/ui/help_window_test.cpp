// The manual: every page and dialog has its section, F1 finds it, and the
// window's contents, links, history and search work on the real text.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <set>

#include "support/paths.h"
#include "support/temp_dir.h"
#include "ui/dialogs.h"
#include "ui/help_window.h"
#include "window_fixture.h"

namespace px::test {
namespace {

// Every dialog and window class of the interface, read from its headers: a
// new one without a manual section fails here.
std::set<std::string> DialogClassesInTheSource() {
  std::set<std::string> classes;
  const QRegularExpression declared(QStringLiteral("class (\\w+) final : public (QDialog|QWidget)\\b"));
  const QDir ui(QString::fromStdString(SourceDir() + "/ui"));
  for (const QString& name : ui.entryList({QStringLiteral("*.h")})) {
    const QString text = QString::fromStdString(ReadBytes(ui.filePath(name).toStdString()));
    for (auto it = declared.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      // Plain widgets count when they are windows of their own.
      if (m.captured(2) == QLatin1String("QWidget") && !m.captured(1).endsWith(QLatin1String("Window"))) continue;
      classes.insert("px::ui::" + m.captured(1).toStdString());
    }
  }
  return classes;
}

TEST(Manual, EveryPageAndDialogHasASectionAndEverySectionATitle) {
  std::set<std::string> mapped;
  for (const auto& [cls, file] : ui::HelpTopicTable()) {
    mapped.insert(cls);
    EXPECT_NE(ui::FindManualSection(QString::fromLatin1(file)), nullptr) << cls << " -> " << file;
  }
  for (const std::string& cls : DialogClassesInTheSource()) {
    if (cls == "px::ui::HelpWindow") continue;
    EXPECT_TRUE(mapped.count(cls)) << cls << " has no section of the manual";
  }
  ASSERT_NE(ui::FindManualSection("index.md"), nullptr);
  for (const ui::ManualSection& s : ui::ManualSections()) {
    EXPECT_TRUE(s.text.startsWith(QLatin1String("# "))) << s.file.toStdString();
    EXPECT_NE(s.title, s.file) << s.file.toStdString();
    // Every section is reachable from the contents page.
    if (s.file != QLatin1String("index.md")) {
      EXPECT_TRUE(ui::FindManualSection("index.md")->text.contains("(" + s.file + ")")) << s.file.toStdString();
    }
  }
}

TEST(Manual, LinksHistoryAndSearchWork) {
  ui::HelpWindow help(nullptr);
  EXPECT_EQ(help.CurrentTopic().toStdString(), "index.md");
  EXPECT_EQ(help.Contents()->count(), int(ui::ManualSections().size()));
  EXPECT_FALSE(help.BackButton()->isEnabled());
  ASSERT_TRUE(help.ShowTopic("stats.md"));
  EXPECT_TRUE(help.Browser()->toPlainText().startsWith(ui::FindManualSection("stats.md")->title));
  EXPECT_TRUE(help.BackButton()->isEnabled());
  EXPECT_EQ(help.Contents()->currentItem()->data(Qt::UserRole).toString().toStdString(), "stats.md");
  help.BackButton()->click();
  EXPECT_EQ(help.CurrentTopic().toStdString(), "index.md");
  EXPECT_TRUE(help.ForwardButton()->isEnabled());
  help.ForwardButton()->click();
  EXPECT_EQ(help.CurrentTopic().toStdString(), "stats.md");
  // A link of the text opens its section here.
  emit help.Browser()->anchorClicked(QUrl("scenario_line.md"));
  EXPECT_EQ(help.CurrentTopic().toStdString(), "scenario_line.md");
  EXPECT_FALSE(help.ShowTopic("no_such.md"));
  EXPECT_EQ(help.CurrentTopic().toStdString(), "scenario_line.md");

  // Search: the sections holding every word; the section being read stays
  // while it holds them, else the first is shown, at the word.
  ASSERT_TRUE(help.ShowTopic("stats.md"));
  help.SearchField()->setText(QString::fromUtf8("глубина"));
  ASSERT_GT(help.Contents()->count(), 0);
  EXPECT_LT(help.Contents()->count(), int(ui::ManualSections().size()));
  EXPECT_EQ(help.CurrentTopic().toStdString(), "stats.md");
  EXPECT_TRUE(help.Browser()->textCursor().hasSelection());
  ASSERT_TRUE(help.ShowTopic("odds.md"));
  help.SearchField()->setText(QString::fromUtf8("журнал фильтров"));
  ASSERT_GT(help.Contents()->count(), 0);
  const QString first = help.Contents()->item(0)->data(Qt::UserRole).toString();
  ASSERT_FALSE(ui::FindManualSection("odds.md")->text.contains(QString::fromUtf8("журнал"), Qt::CaseInsensitive));
  EXPECT_EQ(help.CurrentTopic(), first);
  EXPECT_TRUE(ui::FindManualSection(help.CurrentTopic())->text.contains(QString::fromUtf8("фильтров"), Qt::CaseInsensitive));
  help.SearchField()->setText(QString::fromUtf8("глубина zzzнетакогослова"));
  EXPECT_EQ(help.Contents()->count(), 0);
  help.SearchField()->clear();
  EXPECT_EQ(help.Contents()->count(), int(ui::ManualSections().size()));
}

// F1 on the window opens the section of the page in use; in a dialog, the
// dialog's own section over it.
TEST_F(WindowTest, F1OpensTheSectionOfThePageOrOfTheDialog) {
  Open();
  window->MainPages()->setCurrentWidget(window->MainPages()->widget(0));
  const QString page = ui::HelpTopicOf(window->MainPages()->currentWidget());
  ASSERT_FALSE(page.isEmpty());
  ASSERT_TRUE(window->Trigger("GetHelp"));
  ASSERT_NE(window->Help(), nullptr);
  EXPECT_EQ(window->Help()->CurrentTopic(), page);
  EXPECT_TRUE(window->Help()->isVisible());
  for (int i = 0; i < window->MainPages()->count(); ++i)
    EXPECT_FALSE(ui::HelpTopicOf(window->MainPages()->widget(i)).isEmpty()) << i;
  for (int i = 0; i < window->ListPages()->count(); ++i)
    EXPECT_FALSE(ui::HelpTopicOf(window->ListPages()->widget(i)).isEmpty()) << i;

  QString fromDialog;
  dialogs.push_back([&](QDialog& d) {
    QShortcut* f1 = nullptr;
    for (QShortcut* s : d.findChildren<QShortcut*>())
      if (s->key() == QKeySequence(QKeySequence::HelpContents)) f1 = s;
    if (!f1) return false;
    emit f1->activated();
    if (auto* help = d.findChild<ui::HelpWindow*>()) fromDialog = help->CurrentTopic();
    return false;
  });
  ASSERT_TRUE(window->Trigger("DrawsAdd"));
  EXPECT_EQ(fromDialog.toStdString(), "draws.md");
}

}  // namespace
}  // namespace px::test
