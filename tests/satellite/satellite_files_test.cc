// Loading, ordering and saving the satellite files.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bounded_text.h"
#include "sourcehelper/satellite/satellite_file.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "tests/satellite/sat_fixture.h"

namespace zv::sat::test {
namespace {

using Files = SatelliteTest;

// Checks the way from a folder of ini files to the table in host() and back. Loading skips files
// it cannot use, turns position codes into tenths of a degree with a side, sorts satellites from
// east to west and muxes by frequency, and leaves the entries clean. Saving writes the entries
// whose fDirty is set and clears the flag. Tests that load twice call
// SourceHelper_ResetFirstTimeFlag in between, so that the second Load reads the files again.
TEST_F(Files, PositionCodesAndSkippedFiles) {
  WriteSatellite("3300.ini", "3300", "Thirty West");
  WriteSatellite("1800.ini", "1800", "Antimeridian");
  WriteSatellite("0192.ini", "0192", "Nineteen East");
  WriteSatellite("3600.ini", "3600", "Zero West");
  WriteSatellite("cable.ini", "0130", "Cable dvb-c list");
  WriteSatellite("noname.ini", "0130", "");
  WriteSatellite("nocode.ini", "", "No code");
  WriteSatellite("text.ini", "east", "Text code");
  WriteSatellite("beyond.ini", "3601", "Beyond the circle");
  WriteSatellite("negative.ini", "-5", "Negative");
  WriteSatellite("nul.ini", "0130", std::string("\0hidden", 7));  // empty as read
  WriteLines("notes.txt", {"[SATTYPE]", "1=0100", "2=Not an ini"});
  Load();

  // Of the eleven ini files four remain. The others fall out for a cable list's name, an empty
  // name, a code that is missing, not a number, above 3600 or negative, and a name that ends at
  // its first character.
  ASSERT_EQ(host().nSatellites, 4);
  // Codes up to 1800 are east as they stand; above that the position is 3600 minus the code, to
  // the west. So 3300 gives 300 west, 1800 is still east, and 3600 gives 0 but counts as west.
  struct Want {
    const char* name;
    int position, west;
  } const wants[] = {{"Thirty West", 300, 1},
                     {"Antimeridian", 1800, 0},
                     {"Nineteen East", 192, 0},
                     {"Zero West", 0, 1}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    const int k = FindByName(w.name);
    ASSERT_GE(k, 0);
    EXPECT_EQ(host().aSatellites[k].nPosition, w.position);
    EXPECT_EQ(host().aSatellites[k].fWest, w.west);
    EXPECT_EQ(host().aSatellites[k].fDirty, 0);
  }
  EXPECT_STREQ(host().aSatellites[FindByName("Thirty West")].szFileName, "3300.ini");
  EXPECT_EQ(FindByName("hidden"), -1);
  // Slots beyond the count must be marked unused, since a position of 0 would be a real one.
  for (int k = host().nSatellites; k < ZV_MAX_SATELLITES; ++k) {
    ASSERT_EQ(host().aSatellites[k].nPosition, -1) << k;
  }
}

TEST_F(Files, MissingOrEmptyFolderGivesAnEmptyTable) {
  // This folder is not created; the Load after it covers one that exists but has no files.
  LoadSatellites(host(), folder() + "absent/", kKindDvb);
  EXPECT_EQ(host().nSatellites, 0);
  Load();
  EXPECT_EQ(host().nSatellites, 0);
}

TEST_F(Files, EastToWestOrder) {
  struct Set {
    std::vector<std::pair<const char*, const char*>> files;  // code, name
    std::vector<std::string> order;
  } const sets[] = {
      {{{"0130", "Hot Bird"},
        {"3590", "Thor"},
        {"0282", "Astra 2"},
        {"3300", "Hispasat"},
        {"0192", "Astra 1"}},
       {"28.2 E", "19.2 E", "13.0 E", "1.0 W", "30.0 W"}},
      {{{"0130", "a"}, {"0192", "b"}, {"0282", "c"}}, {"28.2 E", "19.2 E", "13.0 E"}},
      {{{"3590", "a"}, {"3300", "b"}, {"1800", "c"}, {"0000", "d"}, {"3599", "e"}},
       {"180.0 E", "0.0 E", "0.1 W", "1.0 W", "30.0 W"}},
  };
  for (const Set& set : sets) {
    SourceHelper_ResetFirstTimeFlag();
    // The sets use different file names, so files left from the set before would be loaded along
    // with the new ones.
    std::filesystem::remove_all(root());
    std::filesystem::create_directories(root());
    for (const auto& [code, name] : set.files)
      WriteSatellite(std::string(code) + ".ini", code, name);
    Load();
    // Falling degrees on the east side, then rising ones on the west. In the last set 0000 is 0.0
    // E and comes just before 3599, which is 3600 - 3599 = 1 tenth, or 0.1 W.
    std::vector<std::string> order;
    for (int k = 0; k < host().nSatellites; ++k) order.push_back(PositionOf(k));
    EXPECT_EQ(order, set.order);
  }
}

TEST_F(Files, MuxesOfTheLoadingDialog) {
  // The first DVB line gives its frequency and symbol rate a thousand times larger than the
  // others; loading brings them down to 12515 and 22000. The lines are not in order of frequency
  // either.
  WriteLines("0192.ini",
            {"[SATTYPE]", "1=0192", "2=Astra", "[DVB]", "0=3", "1=12515000,h,22000000,56,Kilo",
             "2=10744,V,22000,34", "3=11778,r,27500,89", "[ADV]", "0=2", "1=11000,H,27500,-1,8,S2",
             "2=10700,V,30000,2,2,8psk", "[DSS]", "0=1", "1=12224,L,20000,00,Dss"});
  // Both lists are in the order of the table, which is by rising frequency and mixes the sections.
  // The mode picks "DVB" or "DSS", and the advanced dialog adds "ADV" to either.
  struct Case {
    const char* mode;
    bool advanced;
    std::vector<int> frequencies;
    std::vector<int> kinds;
  } const cases[] = {
      {"DVB", false, {10744, 11778, 12515}, {1, 1, 1}},
      {"DVB", true, {10700, 10744, 11000, 11778, 12515}, {0, 1, 0, 1, 1}},
      {"DSS", false, {12224}, {2}},
      {"DSS", true, {10700, 11000, 12224}, {0, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.advanced ? " advanced" : ""));
    SourceHelper_ResetFirstTimeFlag();
    Load(c.mode, c.advanced);
    ASSERT_EQ(host().nSatellites, 1);
    const SatelliteEntry& e = host().aSatellites[0];
    ASSERT_EQ(e.nMuxes, static_cast<int>(c.frequencies.size()));
    std::vector<int> frequencies, kinds;
    for (int k = 0; k < e.nMuxes; ++k) {
      frequencies.push_back(e.pMuxes[k].nFrequency);
      kinds.push_back(e.pMuxes[k].nKind);
      EXPECT_EQ(e.pMuxes[k].fAdvancedOnly, e.pMuxes[k].nKind == kKindAdvanced ? 1 : 0);
    }
    EXPECT_EQ(frequencies, c.frequencies);
    EXPECT_EQ(kinds, c.kinds);
  }
  // The converted line keeps its name and FEC.
  SourceHelper_ResetFirstTimeFlag();
  Load();
  // The first line of the file is last in the table, as 12515 is the highest of the three
  // frequencies.
  const MuxEntry& kilo = host().aSatellites[0].pMuxes[2];
  EXPECT_EQ(kilo.nSymbolRate, 22000);
  // The file has a small "h"; polarities are stored in capitals.
  EXPECT_STREQ(kilo.szPolarity, "H");
  EXPECT_EQ(kilo.nCodeRate, 3);
  EXPECT_STREQ(kilo.szName, "Kilo");
  // That line ends after its fourth field. The name is taken from the last field, so "89" serves
  // as code rate and as name.
  EXPECT_STREQ(host().aSatellites[0].pMuxes[1].szName, "89");
  EXPECT_EQ(host().aSatellites[0].pMuxes[1].nCodeRate, 5);
}

TEST_F(Files, BadCountsAndMissingLines) {
  WriteLines("0192.ini", {"[SATTYPE]", "1=0192", "2=Counts", "[DVB]", "0=4", "1=11000,H,27500,34",
                         "3=12000,V,27500,12", "[ADV]", "0=many"});
  // A count far beyond its lines is not believed: no huge allocation.
  WriteLines("0130.ini",
            {"[SATTYPE]", "1=0130", "2=Huge", "[DVB]", "0=2000000000", "1=11000,H,27500,34"});
  Load("DVB", true);
  const SatelliteEntry& counts = host().aSatellites[FindByName("Counts")];
  ASSERT_EQ(counts.nMuxes, 4);  // two of them records of zeros
  // The records for the missing lines have frequency 0, so sorting puts them ahead of the real
  // ones.
  EXPECT_EQ(counts.pMuxes[0].nFrequency, 0);
  EXPECT_STREQ(counts.pMuxes[0].szPolarity, "");
  EXPECT_EQ(counts.pMuxes[1].nFrequency, 0);
  EXPECT_EQ(counts.pMuxes[2].nFrequency, 11000);
  EXPECT_EQ(counts.pMuxes[3].nFrequency, 12000);
  const SatelliteEntry& huge = host().aSatellites[FindByName("Huge")];
  // Only the bounds are checked: the one real line must be there, and the rest must stay within
  // the allowance.
  EXPECT_GE(huge.nMuxes, 1);
  EXPECT_LE(huge.nMuxes, 1 + 64);  // its line and at most 64 records of zeros
}

TEST_F(Files, AtMost512Satellites) {
  // One file more than the table has slots, with codes that are all valid, so only the lack of
  // room can keep one out.
  for (int k = 0; k < ZV_MAX_SATELLITES + 1; ++k) {
    char code[8];
    FormatText(code, sizeof code, "%04d", k);
    WriteSatellite(std::string("s") + code + ".ini", code, std::string("Sat ") + code);
  }
  Load();
  EXPECT_EQ(host().nSatellites, ZV_MAX_SATELLITES);
  // -1 is the answer when no slot is free.
  EXPECT_EQ(FirstFreeSlot(host()), -1);
  // Every slot holds a different file.
  std::vector<std::string> names;
  for (const SatelliteEntry& e : host().aSatellites) names.push_back(e.szFileName);
  // unique removes only neighbours that are equal, so the names have to be sorted first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST_F(Files, LongFileNamesAreSkipped) {
  // The extension counts towards the length: 43 + 4 = 47 still fits and one character more does
  // not. A longer name is skipped, not cut, because a cut one would no longer lead to the file.
  const std::string fits = std::string(43, 'f') + ".ini";      // 47 characters
  const std::string too_long = std::string(44, 'g') + ".ini";  // 48
  WriteSatellite(fits, "0192", "Fits");
  WriteSatellite(too_long, "0130", "Too long");
  Load();
  ASSERT_EQ(host().nSatellites, 1);
  EXPECT_STREQ(host().aSatellites[0].szName, "Fits");
  EXPECT_EQ(fits, host().aSatellites[0].szFileName);
}

TEST_F(Files, SavedFileHasTheExactLayout) {
  // Built by hand so that each byte of the saved file follows from the fields set here.
  SatelliteEntry& e = host().aSatellites[0];
  e = SatelliteEntry{};
  e.nPosition = 192;
  e.nDiSEqC = 2;
  e.nLOF = 9750;
  // SaveDirtySatellites passes over entries without this flag.
  e.fDirty = 1;
  CopyText(e.szName, "Example Sat");
  CopyText(e.szFileName, "0192.ini");
  host().nSatellites = 1;
  MuxEntry first{};
  first.nFrequency = 10744;
  CopyText(first.szPolarity, "H");
  first.nSymbolRate = 22000;
  first.nCodeRate = 3;
  first.nKind = kKindDvb;
  CopyText(first.szName, "First mux");
  // Copies the first mux for its kind; the fields that differ are then replaced one by one.
  MuxEntry second = first;
  second.nFrequency = 11778;
  CopyText(second.szPolarity, "V");
  second.nSymbolRate = 27500;
  second.nCodeRate = 5;
  // An empty name still leaves its comma at the end of the line.
  second.szName[0] = '\0';
  ASSERT_TRUE(AppendMux(e, first));
  ASSERT_TRUE(AppendMux(e, second));

  SaveDirtySatellites(host(), folder());
  EXPECT_EQ(e.fDirty, 0);
  // The muxes stand in the order they were appended, numbered from 1, with the count behind them.
  // Code rate 3 is written "56" and code rate 5 "00".
  const std::vector<std::string> want = {"[SATTYPE]",
                                         "1=0192",
                                         "2=Example Sat",
                                         "[ZARVELON]",
                                         "DISEQC=2",
                                         "LOF=9750",
                                         "[DVB]",
                                         "1=10744,H,22000,56,First mux",
                                         "2=11778,V,27500,00,",
                                         "0=2"};
  EXPECT_EQ(FileLines("0192.ini"), want);
}

// Sections in the order "DVB", "DSS", "ADV" for their counts; a west
// position written as its code; muxes of every kind under their own keys.
TEST_F(Files, CountersPerSection) {
  SatelliteEntry& e = host().aSatellites[0];
  e = SatelliteEntry{};
  e.nPosition = 300;
  e.fWest = 1;
  CopyText(e.szName, "Mixed");
  CopyText(e.szFileName, "3300.ini");
  host().nSatellites = 1;
  const int kinds[] = {kKindAdvanced, kKindDss, kKindDvb, kKindAdvanced, kKindDvb};
  for (int k = 0; k < 5; ++k) {
    MuxEntry mux{};
    mux.nFrequency = 11000 + k;
    CopyText(mux.szPolarity, "V");
    mux.nSymbolRate = 27500;
    // The same rate looks different in each section: "1" in "ADV", "00" in "DSS" and "23" in
    // "DVB".
    mux.nCodeRate = 1;
    mux.nModulation = 2;
    mux.nKind = kinds[k];
    ASSERT_TRUE(AppendMux(e, mux));
  }
  // Saves one entry by its index; fDirty was not set here, so the flag is not a condition as it is
  // for SaveDirtySatellites.
  SaveSatellite(host(), folder(), 0);
  // Each section appears where its first mux comes up: 11000 is advanced, 11001 DSS and 11002 DVB.
  // There is no LNB section, as neither value was set.
  const std::vector<std::string> want = {"[SATTYPE]",
                                         "1=3300",
                                         "2=Mixed",
                                         "[ADV]",
                                         "1=11000,V,27500,1,2,",
                                         "2=11003,V,27500,1,2,",
                                         "0=2",
                                         "[DSS]",
                                         "1=11001,V,27500,00,",
                                         "0=1",
                                         "[DVB]",
                                         "1=11002,V,27500,23,",
                                         "2=11004,V,27500,23,",
                                         "0=2"};
  EXPECT_EQ(FileLines("3300.ini"), want);
}

TEST_F(Files, RoundTripKeepsWhatWasLoaded) {
  // The lines hold what saving will change: large units, a small polarity letter, a comma within a
  // name, and an order that is not by frequency.
  WriteLines("0192.ini", {"[SATTYPE]", "1=0192", "2=Astra", "[ZARVELON]", "LOF=10600", "DISEQC=3",
                         "[DVB]", "0=3", "1=12515,H,22000,56,Kilo", "2=10744,V,22000,34,A,B",
                         "3=11778000,r,27500000,12", "[ADV]", "0=1", "1=11000,H,27500,-1,8,S2"});
  Load("DVB", true);
  // Loading leaves the entry clean, so without this nothing would be written.
  host().aSatellites[0].fDirty = 1;
  SaveDirtySatellites(host(), folder());
  // Reloading what was saved gives the same table.
  std::vector<MuxEntry> before(host().aSatellites[0].pMuxes,
                               host().aSatellites[0].pMuxes + host().aSatellites[0].nMuxes);
  SourceHelper_ResetFirstTimeFlag();
  Load("DVB", true);
  const SatelliteEntry& e = host().aSatellites[0];
  EXPECT_EQ(e.nLOF, 10600);
  EXPECT_EQ(e.nDiSEqC, 3);
  ASSERT_EQ(e.nMuxes, static_cast<int>(before.size()));
  for (int k = 0; k < e.nMuxes; ++k) {
    SCOPED_TRACE(k);
    // Compares whole records, including the bytes behind the end of each text, so those must come
    // out the same on both loads.
    EXPECT_EQ(std::memcmp(&e.pMuxes[k], &before[k], sizeof(MuxEntry)), 0);
  }
  EXPECT_EQ(ReadKey("0192.ini", "DVB", "3"), "12515,H,22000,56,Kilo");
  // Of "A,B" only the part after the last comma was read as the name, and only that is written.
  EXPECT_EQ(ReadKey("0192.ini", "DVB", "1"), "10744,V,22000,34,B");
  EXPECT_EQ(ReadKey("0192.ini", "ADV", "1"), "11000,H,27500,-1,8,S2");
}

TEST_F(Files, ZeroLofIsNotWrittenBack) {
  WriteLines("0192.ini", {"[SATTYPE]", "1=0192", "2=Astra", "[ZARVELON]", "LOF=zero", "DISEQC=4"});
  Load();
  SatelliteEntry& e = host().aSatellites[0];
  // Text that is no number reads as 0.
  EXPECT_EQ(e.nLOF, 0);
  EXPECT_EQ(e.nDiSEqC, 4);
  CopyText(e.szName, "Renamed");
  e.fDirty = 1;
  SaveDirtySatellites(host(), folder());
  EXPECT_EQ(ReadKey("0192.ini", "SATTYPE", "2"), "Renamed");
  // An LOF of 0 leaves the key alone, so the save for the new name does not overwrite what the
  // file says.
  EXPECT_EQ(ReadKey("0192.ini", "ZARVELON", "LOF"), "zero");
  EXPECT_EQ(ReadKey("0192.ini", "ZARVELON", "DISEQC"), "4");

  // Stored LNB values are written back unchanged by a later save.
  StoreSatelliteLNB(e, folder(), "9750", 2);
  EXPECT_EQ(e.nLOF, 9750);
  EXPECT_EQ(e.nDiSEqC, 2);
  e.fDirty = 1;
  SaveDirtySatellites(host(), folder());
  std::string lof, diseqc;
  ASSERT_TRUE(ReadSatelliteLNB(e, folder(), &lof, &diseqc));
  EXPECT_EQ(lof, "9750");
  EXPECT_EQ(diseqc, "2");
}

TEST_F(Files, StaleKeysAboveTheNewCountAreRemoved) {
  WriteSatellite("0192.ini", "0192", "Astra",
                 {"10700,H,22000,12,a", "10800,H,22000,12,b", "10900,H,22000,12,c",
                  "11000,H,22000,12,d", "11100,H,22000,12,e"});
  Load();
  SatelliteEntry& e = host().aSatellites[0];
  // The second index counts in the list as already shortened. Removing 1 takes out "b" and leaves
  // a, c, d, e, so 3 is "e".
  ASSERT_TRUE(RemoveMuxAt(e, 1));
  ASSERT_TRUE(RemoveMuxAt(e, 3));
  e.fDirty = 1;
  SaveDirtySatellites(host(), folder());
  // Keys "4" and "5" must be gone from the file, not merely lie beyond the count.
  EXPECT_EQ(Keys("0192.ini", "DVB"), (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(ReadKey("0192.ini", "DVB", "0"), "3");
  EXPECT_EQ(ReadKey("0192.ini", "DVB", "2"), "10900,H,22000,12,c");

  // With every mux gone the section holds no count and no line.
  while (e.nMuxes > 0) ASSERT_TRUE(RemoveMuxAt(e, 0));
  e.fDirty = 1;
  SaveDirtySatellites(host(), folder());
  // Not even "0" remains, and the Load that follows reads this as no muxes.
  EXPECT_TRUE(Keys("0192.ini", "DVB").empty());
  SourceHelper_ResetFirstTimeFlag();
  Load();
  EXPECT_EQ(host().aSatellites[0].nMuxes, 0);
}

// A section the table never read is left as it is, and a mux added to it
// goes after the file's own lines instead of over them.
TEST_F(Files, SectionsNotLoadedKeepTheirLines) {
  WriteLines("0192.ini", {"[SATTYPE]", "1=0192", "2=Astra", "[DVB]", "0=1", "1=10700,H,22000,12,d",
                         "[ADV]", "0=2", "1=11000,H,27500,-1,8,S2", "2=11100,V,27500,2,2,P8"});
  // Not advanced, so the two "ADV" lines stay in the file without a record in the table.
  Load("DVB", false);
  SatelliteEntry& e = host().aSatellites[0];
  ASSERT_EQ(e.nMuxes, 1);
  e.fDirty = 1;
  SaveDirtySatellites(host(), folder());
  EXPECT_EQ(ReadKey("0192.ini", "ADV", "0"), "2");
  EXPECT_EQ(ReadKey("0192.ini", "ADV", "2"), "11100,V,27500,2,2,P8");

  MuxEntry added{};
  added.nFrequency = 12000;
  CopyText(added.szPolarity, "H");
  added.nSymbolRate = 30000;
  added.nModulation = 8;
  added.fAdvancedOnly = 1;
  added.nKind = kKindAdvanced;
  CopyText(added.szName, "New");
  ASSERT_TRUE(AppendMux(e, added));
  e.fDirty = 1;
  SaveDirtySatellites(host(), folder());
  // Two lines that were in the file plus the new one make 3.
  EXPECT_EQ(ReadKey("0192.ini", "ADV", "0"), "3");
  EXPECT_EQ(ReadKey("0192.ini", "ADV", "1"), "11000,H,27500,-1,8,S2");
  EXPECT_EQ(ReadKey("0192.ini", "ADV", "3"), "12000,H,30000,0,8,New");
}

TEST_F(Files, DssSaveUsesItsOwnFormat) {
  WriteLines("1010.ini",
            {"[SATTYPE]", "1=1010", "2=DirecTV", "[DSS]", "0=1", "1=12224,L,20000,34,One"});
  Load("DSS");
  SatelliteEntry& e = host().aSatellites[0];
  ASSERT_EQ(e.nMuxes, 1);
  // The rate is read from the line, 34 becoming index 2, but a DSS line is written back with "00"
  // in that field.
  EXPECT_EQ(e.pMuxes[0].nCodeRate, 2);
  e.fDirty = 1;
  SaveDirtySatellites(host(), folder());
  EXPECT_EQ(ReadKey("1010.ini", "DSS", "1"), "12224,L,20000,00,One");
  // The muxes go by their kind, so saving a DSS satellite must not start a "DVB" section.
  EXPECT_TRUE(Keys("1010.ini", "DVB").empty());
}

TEST_F(Files, OnlyDirtyEntriesAreSaved) {
  WriteSatellite("0192.ini", "0192", "Astra");
  WriteSatellite("0130.ini", "0130", "Hot Bird");
  Load();
  // Both names are changed in memory and only the second entry is marked; the file of the first
  // shows that the change alone saves nothing. East to west, index 0 is Astra and index 1 Hot
  // Bird.
  CopyText(host().aSatellites[0].szName, "Changed clean");
  CopyText(host().aSatellites[1].szName, "Changed dirty");
  host().aSatellites[1].fDirty = 1;
  SaveDirtySatellites(host(), folder());
  EXPECT_EQ(ReadKey("0192.ini", "SATTYPE", "2"), "Astra");
  EXPECT_EQ(ReadKey("0130.ini", "SATTYPE", "2"), "Changed dirty");
  EXPECT_EQ(host().aSatellites[1].fDirty, 0);
}

TEST_F(Files, NewSatelliteWithoutMuxesLoadsBackEmpty) {
  SatelliteEntry& e = host().aSatellites[0];
  e = SatelliteEntry{};
  e.nPosition = 192;
  e.fWest = 1;
  e.fDirty = 1;
  CopyText(e.szName, "New");
  host().nSatellites = 1;
  // The name is built from position and side, so both are set before, and the save after it needs
  // the name: 19.2 W is 3600 - 192 = 3408.
  NameNewSatelliteFile(host(), e);
  EXPECT_STREQ(e.szFileName, "3408.ini");
  SaveDirtySatellites(host(), folder());
  EXPECT_EQ(FileLines("3408.ini"), (std::vector<std::string>{"[SATTYPE]", "1=3408", "2=New"}));
  SourceHelper_ResetFirstTimeFlag();
  Load();
  ASSERT_EQ(host().nSatellites, 1);
  EXPECT_EQ(host().aSatellites[0].nMuxes, 0);
  // Without muxes there is no array at all, so nMuxes has to be looked at before pMuxes is used.
  EXPECT_EQ(host().aSatellites[0].pMuxes, nullptr);
  EXPECT_EQ(host().aSatellites[0].nPosition, 192);
  // The side comes back from the code alone: 3408 is above 1800, so it is read as 3600 - 3408 =
  // 192 west.
  EXPECT_EQ(host().aSatellites[0].fWest, 1);
}

TEST_F(Files, RemoveSatelliteDeletesItsFileAndCloses) {
  WriteSatellite("0282.ini", "0282", "A", {"10700,H,22000,12,a"});
  WriteSatellite("0192.ini", "0192", "B", {"10700,H,22000,12,b"});
  WriteSatellite("0130.ini", "0130", "C");
  Load();
  // Index 1 is B, at 19.2 E between 28.2 E and 13.0 E, so the test covers a removal from the
  // middle.
  RemoveSatellite(host(), folder(), 1);
  EXPECT_FALSE(Exists("0192.ini"));
  EXPECT_TRUE(Exists("0282.ini"));
  ASSERT_EQ(host().nSatellites, 2);
  EXPECT_STREQ(host().aSatellites[0].szName, "A");
  EXPECT_STREQ(host().aSatellites[1].szName, "C");
  EXPECT_EQ(host().aSatellites[2].nPosition, -1);
  EXPECT_EQ(host().aSatellites[2].pMuxes, nullptr);
  // The slots in use stay together from 0, so the first free one equals the number of satellites.
  EXPECT_EQ(FirstFreeSlot(host()), 2);
  RemoveSatellite(host(), folder(), 5);  // not in use: nothing
  EXPECT_EQ(host().nSatellites, 2);
}

}  // namespace
}  // namespace zv::sat::test
