// "Описание методики расчета": the help page of one statistic method.
#pragma once

#include <QDialog>
#include <string>

class QTextBrowser;

namespace px {
class TStatList;
}

namespace px::ui {

class FilterHelp final : public QDialog {
  Q_OBJECT
 public:
  // The method's description (DescribeMethod), its headings in bold.
  FilterHelp(const TStatList& registry, int method, QWidget* parent = nullptr);
  explicit FilterHelp(const std::string& topic, QWidget* parent = nullptr);

  const std::string& Topic() const { return topic_; }
  // The registry entry described; -1 for a window opened on a topic.
  int Method() const { return method_; }
  QTextBrowser* Browser() const { return browser_; }

 private:
  FilterHelp(const std::string& topic, const std::string& methodTitle, QWidget* parent);

  std::string topic_;
  int method_ = -1;
  QTextBrowser* browser_;
};

// The text shown instead of a page when there is none; the title may be empty.
QString NoHelpText(const std::string& methodTitle);
// A method's description as the window shows it.
QString DescriptionHtml(const TStatList& registry, int method);

}  // namespace px::ui
