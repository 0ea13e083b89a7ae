/*
 * Tests the form-settings store and its helpers. FormSettings owns a ".frm" path built by
 * FormSettingsPath and reads it as an IniFile. It writes single keys or a batch through Update.
 * MainSettings maps its fields to keys in one section and keeps each default when a key is missing
 * or unreadable. Column-width, sort-type and window-placement helpers are checked on an in-memory
 * IniFile, along with the rule that a failed write leaves the old file bytes untouched and the
 * word-and-prefix rules of HasSwitch.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/form_settings.h"
#include "core/switches.h"
#include "support/fault_env.h"
#include "support/temp_dir.h"

namespace px {
namespace {

TEST(FormSettings, DefaultsAndRoundTrip) {
  test::TempDir dir;
  // FormSettingsPath puts the name with a ".frm" extension inside the given directory, as the next
  // check shows.
  FormSettings store(Env::Real(), FormSettingsPath(dir.Path(), "Pentalux5_5v36"));
  EXPECT_EQ(store.Path(), dir.File("Pentalux5_5v36.frm"));

  MainSettings s;
  // With no file on disk Read yields an empty IniFile, so every field keeps its default and the
  // whole struct still equals a default-constructed one.
  s.Read(store.Read());  // no file yet: the defaults stay
  EXPECT_TRUE(s == MainSettings{});
  EXPECT_EQ(s.DrawsStatLen, 1000);
  EXPECT_EQ(s.Language, 1033);
  EXPECT_TRUE(s.AutoUpdates);
  EXPECT_FALSE(s.PrefetchsEnabled);

  s.DrawsStatLen = 250;
  s.LeftPanelWidth = 400;
  s.SortedDraws = true;  // a toggle key: not written at close
  // WriteCloseKeys leaves out toggle fields, so no SortedDraws key is written and a fresh read
  // gets the default false back.
  store.Update([&](IniFile& ini) { s.WriteCloseKeys(ini); });
  // Single-key writes after Update land in the same file, and a boolean is stored as "0" or "1".
  store.WriteBool(MainSettings::kSection, "ColorDraws", false);
  store.WriteInt("TFormFilter", "Width", 500);

  IniFile ini = store.Read();
  EXPECT_EQ(ini.ReadString("TFormMain", "ColorDraws", ""), "0");
  EXPECT_FALSE(ini.HasKey("TFormMain", "SortedDraws"));
  EXPECT_EQ(ini.ReadInt("TFormFilter", "Width", 0), 500);
  MainSettings back;
  back.Read(ini);
  EXPECT_EQ(back.DrawsStatLen, 250);
  EXPECT_EQ(back.LeftPanelWidth, 400);
  EXPECT_FALSE(back.ColorDraws);
  EXPECT_FALSE(back.SortedDraws);

  // A stored "0" reads as false for a boolean field.
  store.WriteString("TFormMain", "TabCard", "0");
  // "oops" is no integer, so DrawsGraphLen keeps its default of 100.
  store.WriteString("TFormMain", "DrawsGraphLen", "oops");
  back.Read(store.Read());
  EXPECT_FALSE(back.TabCard);
  EXPECT_EQ(back.DrawsGraphLen, 100);
}

// A toggle writes its field under the key the start reads it from: one table
// serves both.
TEST(FormSettings, AToggledFieldIsReadBackUnderItsOwnKey) {
  test::TempDir dir;
  FormSettings store(Env::Real(), FormSettingsPath(dir.Path(), "Pentalux5_5v36"));
  const MainSettings defaults;
  // Pointers to members let one loop cover each toggle. Writing the inverse of the default shows
  // that the key KeyOf gives is the one Read consumes, since an unread key would leave the default
  // in place.
  for (bool MainSettings::*flag : {&MainSettings::SortedDraws, &MainSettings::StakesLogEnabled,
                                   &MainSettings::TabGraphs, &MainSettings::PrefetchsEnabled,
                                   &MainSettings::ColorCardSequences}) {
    store.WriteBool(MainSettings::kSection, MainSettings::KeyOf(flag), !(defaults.*flag));
    MainSettings back;
    back.Read(store.Read());
    EXPECT_EQ(back.*flag, !(defaults.*flag)) << MainSettings::KeyOf(flag);
  }
  for (int MainSettings::*field : {&MainSettings::WeekChartMode, &MainSettings::Language,
                                   &MainSettings::RatingsEffMode, &MainSettings::DownloadDrawsOnStart}) {
    // Adding one to the default likewise makes any unread key visible as an unchanged value.
    store.WriteInt(MainSettings::kSection, MainSettings::KeyOf(field), (defaults.*field) + 1);
    MainSettings back;
    back.Read(store.Read());
    EXPECT_EQ(back.*field, (defaults.*field) + 1) << MainSettings::KeyOf(field);
  }
  // KeyOf gives the field's own name as its key.
  EXPECT_STREQ(MainSettings::KeyOf(&MainSettings::StakesLogEnabled), "StakesLogEnabled");
}

TEST(FormSettings, ListsAndPlacement) {
  IniFile ini;
  // Each width is stored under its own "<list>.Column<index>" key with zero-based indexes, so
  // Column2 holds the third width, 30.
  WriteColumnWidths(ini, "TFormMain", "lvDraws", {60, 30, 30});
  WriteSortType(ini, "TFormMain", "lvRatings", SortType{3, 1});
  EXPECT_EQ(ini.ReadString("TFormMain", "lvDraws.Column2", ""), "30");
  EXPECT_EQ(ini.ReadString("TFormMain", "lvRatings.SortType", ""), "3,1");
  // The fallback vector's length sets how many columns are read. The fourth has no key and keeps
  // 77, while the three stored widths replace the 1s.
  EXPECT_EQ(ReadColumnWidths(ini, "TFormMain", "lvDraws", {1, 1, 1, 77}), (std::vector<int>{60, 30, 30, 77}));
  EXPECT_EQ(ReadSortType(ini, "TFormMain", "lvRatings"), (SortType{3, 1}));
  // A missing SortType key gives nullopt, and so does a value split by ";" instead of ",".
  EXPECT_EQ(ReadSortType(ini, "TFormMain", "lvDraws"), std::nullopt);
  ini.WriteString("TFormMain", "lvDraws.SortType", "3;1");
  EXPECT_EQ(ReadSortType(ini, "TFormMain", "lvDraws"), std::nullopt);

  WindowPlacement p{0, 2, 120, Rect{-1, -1, -1, -1}, Rect{10, 20, 1010, 760}};
  // The normal rectangle goes under a key carrying the screen size, while ShowCmd has no size in
  // its key.
  WritePlacement(ini, "TFormMain", 1920, 1080, p);
  EXPECT_EQ(ini.ReadString("TFormMain", "NormPos_1920x1080", ""), "10,20,1010,760");
  EXPECT_EQ(ini.ReadString("TFormMain", "ShowCmd", ""), "2");
  EXPECT_EQ(ReadPlacement(ini, "TFormMain", 1920, 1080, WindowPlacement{}), p);
  // Another screen: the resolution-free keys apply, until that screen has its own.
  ini.WriteString("TFormMain", "NormPos_800x600", "1,2,3,4");
  EXPECT_EQ(ReadPlacement(ini, "TFormMain", 800, 600, WindowPlacement{}).normPos, (Rect{1, 2, 3, 4}));
  // 1024x768 has no key of its own, so it gets the rectangle written with p, not the 800x600 one.
  EXPECT_EQ(ReadPlacement(ini, "TFormMain", 1024, 768, WindowPlacement{}).normPos, p.normPos);
  // Passing true appends ".MDIChildren" to the section name.
  EXPECT_EQ(WindowSection("TFormGraph", true), "TFormGraph.MDIChildren");
  // A rectangle needs four numbers, so three give nullopt.
  EXPECT_EQ(ParseRect("1,2,3"), std::nullopt);
}

TEST(FormSettings, FailedWriteKeepsTheStore) {
  test::TempDir dir;
  std::string path = FormSettingsPath(dir.Path(), "Pentalux5_5v36");
  // The real environment writes a baseline file first, and its exact bytes are kept for
  // comparison.
  FormSettings real(Env::Real(), path);
  real.WriteInt("TFormMain", "WeekLen", 500);
  std::string before = test::ReadBytes(path);
  test::FaultEnv env;
  env.failWriteAfter = 3;
  FormSettings failing(env, path);
  // The fault surfaces as an Error exception, and the file still holds the bytes of the earlier
  // value 500.
  EXPECT_THROW(failing.WriteInt("TFormMain", "WeekLen", 700), Error);
  EXPECT_EQ(test::ReadBytes(path), before);
}

TEST(Switches, WordsAndPrefixes) {
  // HasSwitch scans every argument and compares ignoring case, after stripping one "-", "--", "/"
  // or "\" prefix.
  EXPECT_TRUE(HasSwitch({"restart"}, "restart"));
  EXPECT_TRUE(HasSwitch({"x", "RESTART"}, "restart"));
  EXPECT_TRUE(HasSwitch({"-Restart"}, "restart"));
  EXPECT_TRUE(HasSwitch({"--restart"}, "restart"));
  EXPECT_TRUE(HasSwitch({"/restart"}, "restart"));
  EXPECT_TRUE(HasSwitch({"\\restart"}, "restart"));
  EXPECT_TRUE(HasSwitch({"--no-language"}, "no-language"));
  // Only the whole word after one prefix matches. Extra letters, three dashes, mixed prefixes and
  // an empty list all fail.
  EXPECT_FALSE(HasSwitch({"restartx"}, "restart"));
  EXPECT_FALSE(HasSwitch({"---restart"}, "restart"));
  EXPECT_FALSE(HasSwitch({"-/restart"}, "restart"));
  EXPECT_FALSE(HasSwitch({}, "restart"));
}

}  // namespace
}  // namespace px
