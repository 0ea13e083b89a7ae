#include "ui/filter_help.h"

#include <QTextBrowser>
#include <QVBoxLayout>

#include "stats/method_descriptions.h"
#include "stats/stat_list.h"

namespace px::ui {

QString NoHelpText(const std::string& methodTitle) {
  QString text;
  if (!methodTitle.empty()) text = QStringLiteral("<p><b>%1</b></p>").arg(QString::fromStdString(methodTitle).toHtmlEscaped());
  return text + QString::fromUtf8("<p>Описание метода недоступно: файл справки программы не найден.</p>");
}

QString DescriptionHtml(const TStatList& registry, int method) {
  // Paragraphs as the tool prints them: the first names the method, the
  // headed ones get their heading in bold, the last lines are facts.
  const QString text = QString::fromStdString(DescribeMethod(registry, method));
  QString html;
  int index = 0;
  for (const QString& paragraph : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
    QString body = paragraph.trimmed().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    if (index++ == 0) {
      html += QStringLiteral("<h3>%1</h3>").arg(body);
      continue;
    }
    for (const std::string& heading : DescriptionHeadings()) {
      const QString h = QString::fromStdString(heading);
      if (body.startsWith(h)) body = QStringLiteral("<b>%1</b>%2").arg(h, body.mid(h.size()));
    }
    html += QStringLiteral("<p>%1</p>").arg(body);
  }
  return html;
}

FilterHelp::FilterHelp(const TStatList& registry, int method, QWidget* parent)
    : FilterHelp(registry.HelpTopic(method),
                 method >= 0 && method < registry.Count() ? registry.MethodTitle(registry.Method(method)) : std::string(),
                 parent) {
  method_ = method;
  if (method < 0 || method >= registry.Count()) return;
  // The description is built in and needs no help file; a help file's page,
  // where there is one, follows it as its address.
  QString html = DescriptionHtml(registry, method);
  if (!topic_.empty())
    html += QStringLiteral("<p>%1 <a href=\"%2\">%2</a></p>")
                .arg(QString::fromUtf8("Страница справочного файла:"), QString::fromStdString(topic_).toHtmlEscaped());
  browser_->setHtml(html);
}

FilterHelp::FilterHelp(const std::string& topic, QWidget* parent) : FilterHelp(topic, std::string(), parent) {}

FilterHelp::FilterHelp(const std::string& topic, const std::string& methodTitle, QWidget* parent)
    : QDialog(parent), topic_(topic) {
  setWindowTitle(QString::fromUtf8("Описание методики расчета"));
  setModal(true);
  setSizeGripEnabled(true);
  resize(640, 480);

  browser_ = new QTextBrowser(this);
  // The pages live inside a compiled help file no browser here can open, so
  // the address stays a plain, inert link.
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  if (!topic_.empty()) {
    const QString address = QString::fromStdString(topic_).toHtmlEscaped();
    browser_->setHtml(QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
  } else {
    // A blank window reads as a fault; say why there is nothing to show.
    browser_->setHtml(NoHelpText(methodTitle));
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
}

}  // namespace px::ui
