/*
 * Turns the build's compile-time definitions into the paths the tests use. When the build gives no
 * definition, each one falls back to a relative default: the current folder or a bare program
 * name. DemoDir appends "/demo/" to the source root.
 */
#include "support/paths.h"

#ifndef PENTALUX_SOURCE_DIR
#define PENTALUX_SOURCE_DIR "."
#endif
#ifndef PENTALUX_CLI
#define PENTALUX_CLI "pentalux"
#endif
#ifndef PENTALUX_CATALOGUE_SERVER
#define PENTALUX_CATALOGUE_SERVER "pentalux-catalogue"
#endif
#ifndef PENTALUX_DEMO_GEN
#define PENTALUX_DEMO_GEN "demo_gen"
#endif

namespace px::test {

std::string SourceDir() { return PENTALUX_SOURCE_DIR; }
std::string DemoDir() { return SourceDir() + "/demo/"; }
std::string ToolPath() { return PENTALUX_CLI; }
std::string CatalogueServerPath() { return PENTALUX_CATALOGUE_SERVER; }
std::string DemoGenPath() { return PENTALUX_DEMO_GEN; }

}  // namespace px::test
