// Where the tests and benchmarks find the demo data and the programs they
// start. Only paths.cpp holds the build's absolute paths, so a checkout in
// another folder gets every other test file from the compiler cache.
#pragma once

#include <string>

namespace px::test {

// The checkout's root ("." where the build did not say).
std::string SourceDir();
std::string DemoDir();  // SourceDir() + "/demo/"
std::string ToolPath();
std::string CatalogueServerPath();
std::string DemoGenPath();

}  // namespace px::test
