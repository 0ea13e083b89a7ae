// Writes the seed corpus of every fuzz target with the engine's own writers,
// starting from the demonstration data:
//   build-fuzz/fuzz/fuzz_seeds fuzz/corpus
// Each target's seeds go to <folder>/<target>/. Rerun it after a format
// changes; the corpus in the repository is its output.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "combs/combination_set.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/cp1251.h"
#include "core/csv.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/form_settings.h"
#include "core/ini.h"
#include "fuzz/fuzz_support.h"
#include "scenario/evaluate.h"
#include "scenario/scenario_file.h"
#include "scenario/scenario_line.h"
#include "stakes/ratings.h"
#include "stakes/regular.h"
#include "catalogue/account.h"
#include "catalogue/client.h"
#include "catalogue/codec.h"
#include "catalogue/updates.h"
#include "scenario/variants.h"
#include "stakes/stake_store.h"
#include "stakes/systems.h"
#include "stats/prefetch.h"
#include "stats/stat_list.h"

using namespace px;
namespace fs = std::filesystem;

namespace {

// The output folder comes from the command line. Every seed goes through the real file system.
std::string out;
Env& env = Env::Real();

// Each target's seeds land in <out>/<target>/<name>, and the folder is made first.
void Seed(const std::string& target, const std::string& name, std::string_view bytes) {
  const std::string dir = out + "/" + target;
  env.MakeDirs(dir);
  env.WriteFile(dir + "/" + name, bytes);
}

// Paths into the demo folder of the source tree, whose location is fixed at build time.
std::string Demo(const std::string& name) { return std::string(PENTALUX_SOURCE_DIR) + "/demo/" + name; }

// windowBits picks the wrapper as zlib defines it: 15+16 gives gzip, 15 gives a zlib header, and
// -15 gives raw deflate. The buffer is deflateBound plus slack, so one Z_FINISH call can finish
// the stream, and it is cut to total_out afterwards.
std::string Compress(std::string_view data, int windowBits) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw Error("zlib");
  std::string result(deflateBound(&z, data.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(result.data());
  z.avail_out = static_cast<uInt>(result.size());
  deflate(&z, Z_FINISH);
  result.resize(z.total_out);
  deflateEnd(&z);
  return result;
}

// The results page as the operator's site lays it out.
std::string ResultsPage(const DrawArchive& draws, int first, int count) {
  std::string s =
      "<html><head><title>Архив тиражей</title></head><body>"
      "<section class=\"winningNumbersResults\"><h2>Результаты</h2><table>"
      "<thead><tr><th>Дата</th><th>Числа</th></tr></thead><tbody>";
  // Rows run from draw `first` for `count` draws and stop early at the archive's end.
  for (int i = first; i < first + count && i < draws.Count(); ++i) {
    const DrawRecord& r = draws.At(i);
    s += "\n<tr class=\"odd\"><td><div>" + r.DateString() + "</div></td><td><div>" + CombinationText(r.numbers, "-") +
         "</div></td></tr>";
  }
  // A last row whose numbers cell holds only a dash, so a reader also meets a row without numbers.
  s += "\n<tr class=\"even\"><td><div>12/31/2030</div></td><td><div>-</div></td></tr>";
  s += "</tbody></table></section><footer id=\"footerMain\">Контакты</footer></body></html>";
  // The page is converted to CP1251 before it is returned.
  return Utf8ToCp1251(s);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage, and 1 means something threw while writing.
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds FOLDER\n";
    return 2;
  }
  out = argv[1];
  try {
    // Files written by the engine's own writers go to the scratch folder and are read back from
    // there, so each seed carries the writer's exact bytes.
    const std::string work = fuzz::ScratchDir();
    DrawArchive demo;
    ImportDraws(env, demo, Demo("demo_draws_vantora5.csv"));
    DrawArchive recent;
    // The demonstration archive must hold at least 40 draws here, and 3 below. Otherwise the
    // indexes would go negative or past the end.
    for (int i = demo.Count() - 40; i < demo.Count(); ++i) recent.Append(demo.At(i));
    DrawArchive few;
    for (int i = 0; i < 3; ++i) few.Append(demo.At(i));

    Seed("archive", "recent40.ldr", recent.Serialize());
    Seed("archive", "three.ldr", few.Serialize());
    Seed("csv", "recent40.csv", ExportDrawsText(recent));
    Seed("csv", "three.csv", ExportDrawsText(few));

    GameConfig config;
    LoadGameConfig(env, Demo("demo_config.ini"), config);
    // The config is saved once, reopened as INI to add a results site, and saved again before it
    // becomes a seed.
    SaveGameConfig(env, work + "/c.ini", config);
    {
      IniFile ini = IniFile::Load(env, work + "/c.ini");
      ini.WriteString("GLOBAL", "ResultsSite", "https://results.vantora.example");
      ini.Save(env, work + "/c.ini");
    }
    Seed("config", "demo.ini", env.ReadFile(work + "/c.ini"));

    {
      FormSettings form(env, work + "/w.frm");
      // Close keys, window placement, column widths and a sort order all go into the main form's
      // section, so a form seed covers each kind of key.
      form.Update([](IniFile& ini) {
        MainSettings settings;
        settings.WriteCloseKeys(ini);
        WindowPlacement p;
        p.normPos = Rect{100, 100, 1300, 850};
        WritePlacement(ini, MainSettings::kSection, 1920, 1080, p);
        WriteColumnWidths(ini, MainSettings::kSection, "drawsView", {52, 30, 30, 30, 30, 30, 36, 82});
        WriteSortType(ini, MainSettings::kSection, "lvRatings", SortType{3, 1});
      });
      Seed("form", "main.frm", env.ReadFile(work + "/w.frm"));
    }

    TStatList registry;
    registry.SetDraws(&demo);
    registry.Fill();
    // Methods 0, 7, 14 and so on are disabled, and method 1 gets a custom name, so the names file
    // holds both flags and a rename.
    for (int i = 0; i < registry.Count(); i += 7) registry.Method(i).enabled = false;
    registry.Method(1).customName = "Моё имя";
    registry.SaveNames(env, work + "/n.flt", true, true).OrThrow();
    Seed("names", "names.flt", env.ReadFile(work + "/n.flt"));

    {
      CombinationSet set;
      set.Paste(
             "01 05 17 22 36\r\n"
             "03 07 12 25 36\r\n"
             "02 04 06 08 10\r\n")
          .OrThrow();
      set.WriteFile(env, work + "/l.lcv").OrThrow();
      Seed("lcv", "three.lcv", env.ReadFile(work + "/l.lcv"));
      Seed("lcv", "clipboard.txt", set.ClipboardText({0, 1, 2}));
    }

    const std::vector<std::string> lines = ReadScenarioFile(env, Demo("demo_scenario.lsc"));
    WriteScenarioFile(env, work + "/s.lsc", lines);
    Seed("scenario_file", "demo.lsc", env.ReadFile(work + "/s.lsc"));
    // Separator lines are left out of the scenario_line seeds. Each other line becomes its own
    // file named by its index.
    for (size_t i = 0; i < lines.size(); ++i)
      if (!IsSeparatorLine(lines[i])) Seed("scenario_line", "line" + std::to_string(i) + ".txt", lines[i]);

    {
      fuzz::QuietHost host;
      const std::string stakesDir = work + "/stakes";
      env.MakeDirs(stakesDir);
      {
        // The store lives in its own braces and ends before its file is read for the stakes seeds
        // at the end of this block.
        StakeStore store(env, host, stakesDir);
        store.Load().OrThrow();
        // With last being the newest recent draw, the stakes sit one draw before it, on it, and
        // one after it. The one after covers two draws, so checking meets past, current and future
        // stakes.
        const int last = recent.At(recent.Count() - 1).number;
        store.Append(SeparatorRecord(), 1).OrThrow();
        store.Append(MakeStake(StakeKind::Manual, last - 1, NumberSet{5, {1, 2, 3, 4, 5}}, 0, "вручную", config.data), 1).OrThrow();
        store.Append(MakeStake(StakeKind::Scenario, last, NumberSet{6, {3, 9, 14, 20, 27, 33}}, 2, "сценарий", config.data), 1).OrThrow();
        store.Append(MakeStake(StakeKind::Manual, last + 1, NumberSet{5, {6, 7, 8, 9, 10}}, 0, "будущая", config.data), 2).OrThrow();
        Ratings ratings(env, host, stakesDir);
        // Checking against the recent draws fills the ratings that are saved and seeded next.
        store.CheckAll(recent, config.data, &ratings).OrThrow();
        ratings.Save().OrThrow();
        Seed("ratings", "demo.lrt", env.ReadFile(ratings.Path()));
        // Torn ends, as a crash or stray bytes leave them: readers list the
        // whole records, writers cut the end after a copy.
        Seed("ratings", "torn.lrt", env.ReadFile(ratings.Path()) + std::string(100, 'Z'));
      }
      Seed("stakes", "demo.lsk", env.ReadFile(StakesPath(stakesDir)));
      Seed("stakes", "torn.lsk", env.ReadFile(StakesPath(stakesDir)) + std::string(100, 'Z'));

      RegularStakes rules(env, host, stakesDir);
      // One rule starts from fixed numbers with step 1. The other follows the last draw with step
      // -3 and a count of 12, so both kinds of regular stake are seeded.
      RegularStake fixed;
      fixed.comment = "Регулярная ставка";
      fixed.start = fixed.current = {1, 2, 3, 4, 5};
      fixed.step = 1;
      rules.Add(fixed);
      RegularStake last;
      last.comment = "По тиражу";
      last.useLastDraw = true;
      last.step = -3;
      last.current = {4, 9, 17, 22, 30};
      last.stakeCount = 12;
      rules.Add(last);
      rules.Save().OrThrow();
      Seed("regular", "demo.ltb", env.ReadFile(rules.Path()));
      Seed("regular", "torn.ltb", env.ReadFile(rules.Path()) + std::string(100, 'Z'));
    }

    {
      // The prefetch target's first byte picks the method among those with
      // a full set, in registry order; seed the smallest files.
      const DrawArchive sample = recent;
      registry.SetDraws(&sample);
      // j counts every method that is available and has a full set, whether written or not, so the
      // first byte is the method's index among those. It must fit in one byte (j < 256). At most
      // four files of up to 2048 bytes are written.
      int written = 0, j = 0;
      for (int i = 0; i < registry.Count() && written < 4; ++i) {
        if (!registry.IsAvailable(i) || !registry.HasFullSet(i)) continue;
        const std::string bytes = EncodePrefetch(FullSetDistribution(registry, i));
        if (j < 256 && bytes.size() <= 2048) {
          Seed("prefetch", registry.CodeOf(i) + ".dfc", std::string(1, char(j)) + bytes);
          ++written;
        }
        ++j;
      }
    }

    {
      // A language module translating the stakes grid's titles.
      std::string lng = "; English\r\n";
      // Every stakes grid title maps to itself with " (en)". The last line carries an escaped \r
      // and the proxies list mixes a comment, a blank line and a bad line.
      for (const std::string& title : StakeGridTitles()) lng += title + "=" + title + " (en)\r\n";
      lng += "Ошибка=Error\\rline\r\n";
      Seed("language", "enu.lng", lng);
      Seed("proxies", "proxies.txt", "# candidates\n127.0.0.1:3128\n\nproxy.example:8080\nbad line\n");
    }

    {
      // The default formulas and a few that use every part of the language.
      const GameConfig defaults;
      // Three default formulas from a fresh GameConfig, then three that use every function the
      // seeds name. The last one ends in trailing junk after "=".
      for (int i = 0; i < 3; ++i) Seed("formula", "default" + std::to_string(i + 1) + ".txt", defaults.Formula[size_t(i)]);
      Seed("formula", "functions.txt", "sqrt(n1*p2)+LOG(t3+1)-round(2.5)^2/abs(-n4)");
      Seed("formula", "trig.txt", "-arctan(n5)*cos(p1)+sin(t2)/tan(1.25)+arcsin(0.5)-arccos(0)");
      Seed("formula", "rest.txt", "frac(exp(ln(n2)))+int(sqr(p3))+trunc(sign(t1-3))+not(0)=junk");
    }

    {
      // The demonstration system as the store holds it, a full wheel of six,
      // and lines in every separator the format allows.
      const std::string sample = env.ReadFile(Demo("demo_system_10.txt"));
      // The demo file is CP1251 and is converted to UTF-8 before parsing as a system of 10
      // numbers.
      const std::vector<SystemLine> lines = ParseSystemText(Cp1251ToUtf8(sample), 10, "demo_system_10");
      // A system seed's first byte is its number count minus kSystemMinNumbers.
      Seed("system", "demo10.txt", std::string(1, char(10 - kSystemMinNumbers)) + SystemText(lines));
      std::vector<SystemLine> wheel;
      // Each line drops one of 1..6: skip 6 gives 1 2 3 4 5, and skip 1 gives 2 3 4 5 6. That
      // makes six five-number lines over six numbers.
      for (int skip = 6; skip >= 1; --skip) {
        SystemLine line{};
        size_t j = 0;
        for (int p = 1; p <= 6; ++p)
          if (p != skip) line[j++] = uint8_t(p);
        wheel.push_back(line);
      }
      Seed("system", "wheel6.txt", std::string(1, char(6 - kSystemMinNumbers)) + SystemText(wheel));
      // Count 36, then lines split by every separator character listed, ending in a stray "x" and
      // mixed line endings.
      Seed("system", "separators.txt",
           std::string(1, char(36 - kSystemMinNumbers)) + "1*2+3,4-5\n36.35/34:33;32=\r7\\8_9|10~11 12 x\r\n");
      // The dialog's text: the system, typed lines with other separators and
      // lines the check drops, and a creation time.
      Seed("system_text", "demo10.txt", SystemText(lines));
      Seed("system_text", "typed.txt", "1,2,3,4,5\n\n1 2 3\n3;4;5;6;7\r\n 5 6 7 8 9 \n1 2 3 4 5 6\n");
      Seed("system_text", "time.txt", "2026-12-10 06:07:27\n01 02 03 04 05\n");
    }

    const std::string page = ResultsPage(demo, demo.Count() - 6, 6);
    // The first byte picks the decoding: 0 plain, 1 gzip, and 2 for both zlib-wrapped and raw
    // deflate.
    Seed("download", "page.html", std::string(1, '\0') + page);
    Seed("download", "page.gz", "\1" + Compress(page, 15 + 16));
    Seed("download", "page.zlib", "\2" + Compress(page, 15));
    Seed("download", "page.raw", "\2" + Compress(page, -15));

    {
      // The catalogue's answers as the server writes them, for each reader.
      tSystemInfo info;
      info.id = 17;
      info.numberCount = 10;
      info.blockLength = 3;
      info.combinationCount = 2;
      info.title = "Система \"Х\"";
      info.description = "строка\r\nещё";
      info.author = "Иван";
      info.ownerMail = "ivan@x.ru";
      info.url = "http://x.ru/?a=1&b=2";
      info.created = 1700000000;
      info.downloads = 3;
      info.lastDownload = 1700000100;
      // A second row with id 18 and zero creation and download times, so the list reader meets
      // rows without a time.
      tSystemInfo timeless = info;
      timeless.id = 18;
      timeless.created = timeless.lastDownload = 0;
      Seed("catalogue", "list.xml", "\0" + AnswerText({ListRow(info), ListRow(timeless)}));
      Seed("catalogue", "none.xml", std::string(1, '\0') + "<html>нет</html>");
      Seed("catalogue", "error.xml", "\0" + ErrorAnswer("Сервер занят"));
      // The leading byte picks the reader: 1 for a system's text, 2 for an id or key answer, 3 for
      // a form body.
      Seed("catalogue", "text.xml", "\1" + AnswerText({{{"clist", Base64Encode("01 02 03 04 05\r\n02 03 04 05 06\r\n")}}}));
      Seed("catalogue", "id.xml", "\2" + AnswerText({{{"id_systems", "42"}}}));
      Seed("catalogue", "form.txt", "\3" + FormBody(SystemCatalogue::ListFields({"Иван", "ivan@x.ru", ""})) + "&title=" +
                                        PercentEncode(EscapeCatalogueText("a\"b'?\\\r\n")));
      Seed("catalogue", "key.xml", "\2" + AnswerText({{{"acc_key", FormatAccountKey({7, std::string(32, 'k')})}}}));

      // Requests as a client sends them: byte 0 the path (0 list, 1 text, 2 change) plus 4 for the
      // embedded catalogue, then the hostile account's bytes up to a newline, then the form.
      const OnlineIdentity owner{"Владелец", "owner.fuzz@x.ru", FormatAccountKey({1, std::string(32, 'o')})};
      const OnlineIdentity hostile{"Чужой", "", FormatAccountKey({2, std::string(32, 'h')})};
      tSystemData d;
      static_cast<tSystemInfo&>(d) = info;
      d.numberCount = 6;
      d.combinationCount = 1;
      d.combinations = "01 02 03 04 05\r\n";
      // 32 'h' bytes then a newline. In the request target, the bytes before the newline become
      // the hostile account's stored name and key digest, matching hostile.key's secret.
      const std::string account = std::string(32, 'h') + "\n";
      Seed("catalogue_request", "list.txt", std::string(1, '\0') + account + FormBody(SystemCatalogue::ListFields(hostile)));
      Seed("catalogue_request", "text.txt", "\1" + account + "sys_id=1&acc_key=" + hostile.key);
      Seed("catalogue_request", "register.txt", "\2" + account + FormBody(SystemCatalogue::RegisterFields(hostile)));
      // Id 1 is the system the request target registers for its owner, so these change requests
      // aim at someone else's system.
      d.id = 1;
      Seed("catalogue_request", "change.txt",
           "\2" + account + FormBody(SystemCatalogue::SaveFields(d, false, hostile, "request-0001")));
      // A delete naming the owner's mail in other case with a trailing space and no key.
      Seed("catalogue_request", "delete-mail.txt",
           "\2" + account + FormBody(SystemCatalogue::SaveFields(d, true, {"", "OWNER.fuzz@x.ru ", ""}, "request-0002")));
      Seed("catalogue_request", "delete-forged.txt",
           "\2" + account + FormBody(SystemCatalogue::SaveFields(d, true, owner, "request-0003")));
      // Reuses "seed-request-1", the request id the request target's own setup publishes with.
      Seed("catalogue_request", "replay.txt",
           "\2" + account + FormBody(SystemCatalogue::SaveFields(d, false, owner, "seed-request-1")));
      d.id = 0;
      // Byte 6 is path 2 plus 4, the change path on the embedded catalogue. Id 0 publishes a new
      // system.
      Seed("catalogue_request", "publish-embedded.txt",
           "\6" + account + FormBody(SystemCatalogue::SaveFields(d, false, {"Я", "me@x.ru", ""}, "request-0004")));
      // Byte 0, then at once a newline, so the hostile account is empty and the body is only the
      // key.
      Seed("catalogue_request", "key.txt", std::string("\0\n", 2) + hostile.key);

      // Requests as clients send the server: plain, gzip-coded, chunked, two on one connection, a small bomb.
      auto post = [](const char* path, const std::string& body, const std::string& extra = "") {
        // Extra headers go before Content-Length, which counts the body's bytes as sent,
        // compressed or not.
        return std::string("POST ") + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
               extra + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
      };
      tSystemData wire;
      wire.numberCount = 6;
      wire.title = "шестёрка";
      wire.author = "Иван";
      wire.ownerMail = "ivan@x.ru";
      wire.combinations = "01 02 03 04 05\r\n02 03 04 05 06\r\n";
      wire.combinationCount = 2;
      // The account key is "1-" followed by 64 'a' characters.
      const std::string put = FormBody(SystemCatalogue::SaveFields(wire, false, {"Иван", "ivan@x.ru", "1-" + std::string(64, 'a')}, "seed-connection-1"));
      const std::string list = FormBody(SystemCatalogue::ListFields({"Иван", "ivan@x.ru", ""}));
      Seed("catalogue_connection", "list.http", post("/scripts/sys_getlist.php", list));
      Seed("catalogue_connection", "put-then-get.http",
           post("/scripts/sys_putdata.php", put) + post("/scripts/sys_getdata.php", "sys_id=1", "Accept-Encoding: gzip\r\n"));
      Seed("catalogue_connection", "put.gz.http",
           post("/scripts/sys_putdata.php", Compress(put, 15 + 16), "Content-Encoding: gzip\r\n"));
      // Two four-byte chunks that together spell "sys_id=1", then the zero-length last chunk.
      Seed("catalogue_connection", "chunked.http",
           "POST /scripts/sys_getdata.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
           "4\r\nsys_\r\n4\r\nid=1\r\n0\r\n\r\n");
      // One MiB of 'a' gzip-coded. Unpacked it is far past the 64 KiB body ceiling the connection
      // target sets.
      Seed("catalogue_connection", "bomb.http",
           post("/scripts/sys_getlist.php", Compress(std::string(size_t(1) << 20, 'a'), 15 + 16), "Content-Encoding: gzip\r\n"));
      // A GET whose path climbs out with "..", followed on the same connection by a POST to an
      // unknown path.
      Seed("catalogue_connection", "other.http", "GET /../etc/passwd HTTP/1.0\r\n\r\n" + post("/x", "a=1"));
    }
    {
      // Prints the titles row and then each row, tab-separated with one newline per row. This is
      // the form the evaluation target parses back.
      auto table = [](const std::vector<EvaluationRow>& rows) {
        std::string text;
        for (const auto& row : std::vector<std::vector<std::string>>{EvaluationTitles()}) {
          for (size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
          text += '\n';
        }
        for (const auto& row : EvaluationTable(rows)) {
          for (size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
          text += '\n';
        }
        return text;
      };
      LineEvaluation a;
      a.line = 1;
      a.comment = "Четные и нечетные числа";
      a.stakes = 672;
      a.cost = 336000000;
      a.winnings = 120000000;
      // Profit is 120000000 - 336000000 = -216000000.
      a.profit = a.winnings - a.cost;
      a.expected = -209000000;
      a.portfolios = {-250000000, -180000000, -300000000, 100000000};
      LineEvaluation b = a;
      b.line = 4;
      b.comment = "Без фильтров";
      // b keeps a's totals but has a new line number, comment and three portfolios.
      b.portfolios = {-6000, 12000, -6000};
      Seed("evaluation_table", "two-lines.tsv", table({RowOf(a), RowOf(b)}));
      // Without portfolios, the row is seeded as the no-baseline case.
      a.portfolios.clear();
      Seed("evaluation_table", "no-baseline.tsv", table({RowOf(a)}));
    }
    // Version answers with multi-line notes including a blank line, and with empty notes.
    Seed("version_answer", "notes.txt",
         FormatVersionAnswer({"1.2.3", "Быстрее фильтры.\nОписания всех методов.\n\n- исправлена проверка ставок"}));
    Seed("version_answer", "bare.txt", FormatVersionAnswer({"10.0", ""}));
    Seed("stake_comment", "line.txt", StakeComment(3, 12, "Редкие числа", "EXCL:3#RAND + TSD#NUMS:10#CMV:2#SF:1"));
    Seed("stake_comment", "no-comment.txt", StakeComment(2, 0, "", "FULL#EXT#NEX"));
    // Besides two real stake comments, a bare date and a date with time.
    Seed("stake_comment", "date.txt", "03/07/2026");
    Seed("stake_comment", "moment.txt", "2026-03-07 09:05:07");
  } catch (const std::exception& e) {
    // Any exception, from the engine's Error or the standard library, is printed, and the run ends
    // with code 1.
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
