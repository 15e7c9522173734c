// The DVB-S scan tables that Linux distributions ship (Debian's
// dtv-scan-tables, installed by scripts/install-deps.sh), imported whole and
// loaded back through LoadSatellites: every transponder of the source files
// is there. The expected transponders are counted here with a reader of the
// test's own.
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "sourcehelper/core/library_state.h"
#include "sourcehelper/import/import_run.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "tests/import/import_fixture.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::imp::test {
namespace {

// (orbital position code, frequency in MHz, polarity letter, ksymbols/s)
using Mux = std::tuple<int, int, char, int>;

// Works out the expected transponders without calling the import's code, so that an error there
// can't hide by appearing on both sides. It has to repeat the same rules, though: file order,
// accepted systems, and the first of two equal transponders winning. A change to those rules must
// be made here as well.
std::multiset<Mux> ExpectedMuxes(const std::filesystem::path& folder, int* files) {
  // Anchored at the end of the name. In "Astra-19.2E" group 1 is 19, group 3 is 2 and group 4 is
  // E; group 3 is unset when there are no tenths, as in "Thor-1W".
  const std::regex position(R"(([0-9]+)(\.([0-9]))?([EW])$)");
  // A multiset, because the frequency is cut to MHz. Two transponders at 11778000 and 11778500 kHz
  // with the same polarity and rate give equal tuples, and both have to count.
  std::multiset<Mux> muxes;
  // Shared by the files, because two of them can describe the same position.
  std::set<std::tuple<int, long, char>> seen;  // code, kHz, polarity: the first one counts
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.push_back(entry.path());
  // The import reads the files in name order without regard to case; of two
  // files with the same transponder, the first one's symbol rate counts.
  auto lower = [](const std::filesystem::path& p) {
    std::string name = p.filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  };
  // directory_iterator gives no particular order, and the order decides whose symbol rate is kept.
  std::sort(paths.begin(), paths.end(), [&](const auto& a, const auto& b) { return lower(a) < lower(b); });
  *files = 0;
  for (const auto& path : paths) {
    std::smatch m;
    const std::string name = path.filename().string();
    // Names without a position, such as a README, are neither read nor counted, so the count can
    // be compared with files_read.
    if (!std::regex_search(name, m, position)) continue;
    ++*files;
    int tenths = std::stoi(m[1]) * 10 + (m[3].matched ? std::stoi(m[3]) : 0);
    // 34.5W is 345 tenths and becomes 3600 - 345 = 3255. Zero degrees west stays 0 and does not
    // become 3600.
    const int code = m[4] == "W" && tenths != 0 ? 3600 - tenths : tenths;
    std::ifstream in(path);
    std::string line;
    std::map<std::string, std::string> block;
    // Closes the block collected so far. It runs at every heading and once more after the last
    // line, because no heading follows the last block of a file.
    auto finish = [&] {
      if (block.empty()) return;
      // A block that names no delivery system is taken as DVBS.
      const std::string system = block.count("DELIVERY_SYSTEM") ? block["DELIVERY_SYSTEM"] : "DVBS";
      const long khz = std::stol(block.count("FREQUENCY") ? block["FREQUENCY"] : "0");
      const long rate = std::stol(block.count("SYMBOL_RATE") ? block["SYMBOL_RATE"] : "0") / 1000;
      const std::string pol = block["POLARIZATION"];
      const char letter = pol == "HORIZONTAL" ? 'H' : pol == "LEFT" ? 'L' : pol == "RIGHT" ? 'R' : 'V';
      // Emptied before the filters below can return, so that a rejected block leaves no values
      // behind for the next one.
      block.clear();
      if ((system != "DVBS" && system != "DVBS2") || khz <= 0 || rate <= 0) return;
      if (!seen.insert({code, khz, letter}).second) return;
      muxes.insert({code, static_cast<int>(khz / 1000), letter, static_cast<int>(rate)});
    };
    const std::regex key_value(R"(^\s*([A-Z_]+)\s*=\s*(\S+)\s*$)");
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind('[', 0) == 0) {
        finish();
        // This entry only makes the block non-empty, which marks that a heading has been seen; key
        // lines before the first heading are ignored. "[" can't clash with a real key, since those
        // consist of capitals and underscores.
        block["["] = "1";
        continue;
      }
      std::smatch kv;
      if (!block.empty() && std::regex_match(line, kv, key_value)) block[kv[1]] = kv[2];
    }
    finish();
  }
  return muxes;
}

TEST(RealLists, TheWholeDvbSFolderOfTheScanTables) {
  const std::filesystem::path tables(ZV_SCAN_TABLES_DIR);
  ASSERT_TRUE(std::filesystem::is_directory(tables))
      << tables << " is missing: scripts/install-deps.sh installs dtv-scan-tables";
  int files = 0;
  const std::multiset<Mux> expected = ExpectedMuxes(tables, &files);
  // Without these lower bounds an almost empty folder would let the comparisons below pass while
  // proving little.
  ASSERT_GT(files, 100);
  ASSERT_GT(expected.size(), 5000u);

  TempFolder folder;
  RecordingSession session;
  ImportRequest request;
  request.kind = ImportKind::kScanTables;
  request.path = tables.string();
  const ImportSummary summary = RunImport(request, session, folder.Satellites());
  ASSERT_EQ(summary.end, ImportEnd::kWritten);
  EXPECT_EQ(summary.files_read, files);
  // Both sides count each combination of position, kHz and polarity once, so the numbers have to
  // agree exactly.
  EXPECT_EQ(summary.records_kept, static_cast<int>(expected.size()));
  EXPECT_TRUE(summary.written.failed_files.empty());

  auto host = std::make_unique<HostContext>();
  std::memset(host.get(), 0, sizeof(HostContext));
  SourceHelper_Init(host.get());
  SourceHelper_ResetFirstTimeFlag();
  sh::SetTuneMode("DVB");
  host->fAdvanced = 1;
  sat::LoadSatellites(*host, folder.Satellites(), sat::kKindDvb);
  std::multiset<Mux> loaded;
  for (int k = 0; k < host->nSatellites; ++k) {
    const SatelliteEntry& e = host->aSatellites[k];
    // The loaded entry holds tenths of a degree and a west flag. This turns them back into the
    // code used above: 345 west is 3255 again.
    const int code = e.fWest ? 3600 - e.nPosition : e.nPosition;
    for (int m = 0; m < e.nMuxes; ++m) {
      const MuxEntry& mux = e.pMuxes[m];
      loaded.insert({code, mux.nFrequency, mux.szPolarity[0], mux.nSymbolRate});
    }
  }
  // The transponders were copied into loaded before this point, and host belongs to the test, so
  // its counter can still be read after the library has let go of it.
  SourceHelper_ResetFirstTimeFlag();
  SourceHelper_Init(nullptr);
  EXPECT_EQ(host->nSatellites, summary.written.satellites);
  EXPECT_EQ(loaded.size(), expected.size());
  std::vector<Mux> missing, extra;
  // set_difference needs sorted ranges, which a multiset's order provides, and it respects
  // repeats: a tuple expected twice but loaded once shows up here once.
  std::set_difference(expected.begin(), expected.end(), loaded.begin(), loaded.end(),
                      std::back_inserter(missing));
  std::set_difference(loaded.begin(), loaded.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  // The -1 values keep the message from indexing an empty vector when only one side has
  // differences.
  EXPECT_TRUE(missing.empty() && extra.empty())
      << missing.size() << " missing, the first at code "
      << (missing.empty() ? -1 : std::get<0>(missing[0])) << " "
      << (missing.empty() ? -1 : std::get<1>(missing[0])) << " MHz; " << extra.size()
      << " not in the source files, the first at code "
      << (extra.empty() ? -1 : std::get<0>(extra[0])) << " "
      << (extra.empty() ? -1 : std::get<1>(extra[0])) << " MHz";
}

}  // namespace
}  // namespace zv::imp::test
