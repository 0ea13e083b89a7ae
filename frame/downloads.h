// The download commands of the program and the tool: the downloader of
// core/download.h with its failures told and its retry question asked
// through the host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/download.h"

namespace px {

class Env;
class Host;

// Status text, the loop, then the stakes check in any case (checkStakes
// returns how many stakes it checked; may be empty). Returns the number of
// appended draws.
int32_t DownloadDraws(DrawArchive& archive, const std::string& configPath, ProxySettings& proxy, Host& host, Env& env,
                      const std::string& dataDir, const std::function<int()>& checkStakes = {});
// One window with a fresh client.
int32_t DownloadRange(DrawArchive& archive, const std::string& configPath, ProxySettings& proxy, Host& host, Env& env,
                      const std::string& dataDir, int32_t fromKey, int32_t toKey);

}  // namespace px
