// Running the headless tool in-process on a data folder, as a test sees it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/cp1251.h"
#include "core/env.h"
#include "core/text.h"
#include "support/paths.h"

namespace px::test {

struct CliResult {
  int code;
  std::string out, err;
  // stdout split into lines and the lines at tabs.
  std::vector<std::vector<std::string>> Rows() const {
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : SplitAny(out, "\n", true)) rows.push_back(SplitAny(line, "\t", false));
    return rows;
  }
};

inline CliResult RunCliIn(const std::string& dataDir, std::vector<std::string> args, Env& env = Env::Real()) {
  args.insert(args.begin(), {"--data-dir", dataDir});
  std::ostringstream out, err;
  const int code = cli::Run(args, out, err, env);
  return {code, out.str(), err.str()};
}

// A data folder with the demonstration archive, a one-prize table and the
// scenario file `scenario` keeping every combination.
inline CliResult PrepareDemoFolder(const std::string& dataDir, const std::string& scenario) {
  std::string ini = "[STAKES]\nCost=2\nProfits=1\nProfit_0_Overlap=3\nProfit_0_Profit=100\n";
  Env::Real().WriteFile(dataDir + "/Pentalux5_5v36.ini", ini);
  Env::Real().WriteFile(dataDir + "/" + scenario,
                        Utf8ToCp1251("FULL:0#ALL|TSF1#NUMS:100#LVA:1-4;1#SF:1| | | | | | |Все\r\n"));
  return RunCliIn(dataDir, {"draws", "import", px::test::DemoDir() + "demo_draws_vantora5.csv"});
}

}  // namespace px::test
