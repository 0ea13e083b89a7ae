// A data folder as the demo start leaves it, for the programs that drive the
// window on the demo data: its draws, configuration and scenario (also as
// "scenario.lsc" for the tool), and no download at start.
#pragma once

#include <cstdio>
#include <filesystem>

#include "core/archive.h"
#include "core/csv.h"
#include "core/env.h"
#include "support/paths.h"

namespace px::bench {

inline void PrepareDemoFolder(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path demo = fs::path(px::test::SourceDir()) / "demo";
  px::DrawArchive archive;
  px::ImportDraws(px::Env::Real(), archive, (demo / "demo_draws_vantora5.csv").string());
  archive.Save(px::Env::Real(), px::ArchivePath(dir.string()));
  fs::copy_file(demo / "demo_config.ini", dir / "Pentalux5_5v36.ini");
  fs::copy_file(demo / "demo_scenario.lsc", dir / "Pentalux5_5v36.lss");
  fs::copy_file(demo / "demo_scenario.lsc", dir / "scenario.lsc");
  std::FILE* f = std::fopen((dir / "Pentalux5_5v36.frm").c_str(), "wb");
  std::fputs("[TFormMain]\r\nDownloadDrawsOnStart=2\r\n", f);
  std::fclose(f);
}

}  // namespace px::bench
