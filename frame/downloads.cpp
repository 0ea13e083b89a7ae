/*
 * Runs the draw downloader from core/download.h with its wait text, notices and retry question
 * routed through the host. DownloadDraws keeps the wait text up for the whole loop. It runs the
 * optional stakes check and clears the wait text whether the loop returns or throws. DownloadRange
 * runs one window with a fresh downloader and reports its notices.
 */
#include "frame/downloads.h"

#include "core/host.h"

namespace px {

int32_t DownloadDraws(DrawArchive& archive, const std::string& configPath, ProxySettings& proxy, Host& host, Env& env,
                      const std::string& dataDir, const std::function<int()>& checkStakes) {
  int32_t appended = 0;
  StatusScope status(host, kWaitText);
  host.SetWaitText(kWaitText);
  Status notices;
  try {
    DrawDownloader downloader(archive, configPath, proxy, host, env, dataDir);
    downloader.SetWaitTextSink([&host](const std::string& text) { host.SetWaitText(text); });
    // Notices are taken, not copied, so those shown before the question are not shown again by the
    // final report.
    downloader.SetRetryQuestion([&](const std::string& question) {
      // What went wrong before the question is told first.
      Report(host, downloader.TakeNotices());
      return host.AskYesNoAs("Ошибка", question);
    });
    appended = downloader.DownloadDraws();
    notices = downloader.TakeNotices();
  } catch (...) {
    // The stakes check and the cleared wait text come before the exception goes on, so the
    // caller's archive is checked the same way on both paths.
    if (checkStakes) checkStakes();
    host.SetWaitText("");
    throw;
  }
  Report(host, notices);
  if (checkStakes) checkStakes();
  host.SetWaitText("");
  return appended;
}

int32_t DownloadRange(DrawArchive& archive, const std::string& configPath, ProxySettings& proxy, Host& host, Env& env,
                      const std::string& dataDir, int32_t fromKey, int32_t toKey) {
  DrawDownloader downloader(archive, configPath, proxy, host, env, dataDir);
  const int32_t appended = downloader.DownloadRange(fromKey, toKey);
  Report(host, downloader.TakeNotices());
  return appended;
}

}  // namespace px
