/*
 * Translates between the front end's enumerations and the words and display names used for them,
 * and decides which delivery systems satisfy a chosen standard. Each enumeration has one constant
 * table, and its parser and its reverse lookups scan that same table from the top, so a value and
 * its word cannot drift apart. Nothing here keeps state, and the returned strings are literals
 * that the caller never frees.
 */
#include "devices/dvbfrontend/frontend.h"

#include <algorithm>

#include "base/settings_reader.h"

namespace zv::dvbfe {
namespace {

// The settings word and the display name of a standard. A standard added to the enumeration
// without a row cannot be parsed, and its lookups return an empty string.
struct StandardRow {
  Standard standard;
  const char* word;
  const char* name;
};
constexpr StandardRow kStandardRows[] = {
    {Standard::kDvbT, "dvbt", "DVB-T"}, {Standard::kDvbC, "dvbc", "DVB-C"},
    {Standard::kAtsc, "atsc", "ATSC"},  {Standard::kQam, "qam", "QAM"},
    {Standard::kIsdbT, "isdbt", "ISDB-T"}, {Standard::kDvbS, "dvbs", "DVB-S"},
};

struct SystemRow {
  System system;
  const char* word;
};
constexpr SystemRow kSystemRows[] = {
    {System::kDvbT, "dvbt"}, {System::kDvbT2, "dvbt2"}, {System::kDvbC, "dvbc"},
    {System::kDvbCAnnexC, "dvbc-c"}, {System::kAtsc, "atsc"}, {System::kQam, "qam"},
    {System::kIsdbT, "isdbt"}, {System::kDvbS, "dvbs"}, {System::kDvbS2, "dvbs2"},
};

struct ModulationRow {
  Modulation modulation;
  const char* word;
  const char* name;
};
// The word for kAuto is empty, so a blank setting parses as automatic while the text "auto" is
// refused. ModulationName gives "auto" for it, which therefore does not parse back.
constexpr ModulationRow kModulationRows[] = {
    {Modulation::kAuto, "", "auto"},           {Modulation::kQam16, "qam16", "QAM-16"},
    {Modulation::kQam32, "qam32", "QAM-32"},   {Modulation::kQam64, "qam64", "QAM-64"},
    {Modulation::kQam128, "qam128", "QAM-128"}, {Modulation::kQam256, "qam256", "QAM-256"},
    {Modulation::kVsb8, "vsb8", "8VSB"},       {Modulation::kQpsk, "qpsk", "QPSK"},
    {Modulation::kPsk8, "8psk", "8PSK"},       {Modulation::kApsk16, "16apsk", "16APSK"},
    {Modulation::kApsk32, "32apsk", "32APSK"},
};

struct CodeRateRow {
  CodeRate rate;
  const char* name;
};
// One string serves both directions, so what CodeRateName returns for a listed rate parses back to
// it, "auto" included.
constexpr CodeRateRow kCodeRateRows[] = {
    {CodeRate::kAuto, "auto"}, {CodeRate::k1_2, "1/2"},   {CodeRate::k2_3, "2/3"},
    {CodeRate::k3_4, "3/4"},   {CodeRate::k5_6, "5/6"},   {CodeRate::k7_8, "7/8"},
    {CodeRate::k8_9, "8/9"},   {CodeRate::k3_5, "3/5"},   {CodeRate::k4_5, "4/5"},
    {CodeRate::k9_10, "9/10"},
};

bool Lists(const std::vector<System>& systems, System s) {
  return std::find(systems.begin(), systems.end(), s) != systems.end();
}

}  // namespace

// On a miss *standard keeps its old value, so a caller may preload a default but must still test
// the result.
bool ParseStandard(std::string_view word, Standard* standard) {
  for (const StandardRow& row : kStandardRows) {
    if (EqualsNoCase(word, row.word)) {
      *standard = row.standard;
      return true;
    }
  }
  return false;
}

const char* StandardWord(Standard standard) {
  for (const StandardRow& row : kStandardRows)
    if (row.standard == standard) return row.word;
  return "";
}

const char* StandardName(Standard standard) {
  for (const StandardRow& row : kStandardRows)
    if (row.standard == standard) return row.name;
  return "";
}

bool ParseSystem(std::string_view word, System* system) {
  for (const SystemRow& row : kSystemRows) {
    if (EqualsNoCase(word, row.word)) {
      *system = row.system;
      return true;
    }
  }
  return false;
}

const char* SystemWord(System system) {
  for (const SystemRow& row : kSystemRows)
    if (row.system == system) return row.word;
  return "";
}

bool ParseModulation(std::string_view word, Modulation* modulation) {
  for (const ModulationRow& row : kModulationRows) {
    if (EqualsNoCase(word, row.word)) {
      *modulation = row.modulation;
      return true;
    }
  }
  return false;
}

const char* ModulationName(Modulation modulation) {
  for (const ModulationRow& row : kModulationRows)
    if (row.modulation == modulation) return row.name;
  return "";
}

bool ParseCodeRate(std::string_view word, CodeRate* rate) {
  for (const CodeRateRow& row : kCodeRateRows) {
    if (EqualsNoCase(word, row.name)) {
      *rate = row.rate;
      return true;
    }
  }
  return false;
}

const char* CodeRateName(CodeRate rate) {
  for (const CodeRateRow& row : kCodeRateRows)
    if (row.rate == rate) return row.name;
  return "";
}

bool IsSatellite(System system) { return system == System::kDvbS || system == System::kDvbS2; }

// A standard can cover two systems, and listing either is enough: a front end with only kDvbT2
// receives kDvbT. An empty list receives nothing.
bool Receives(const std::vector<System>& systems, Standard standard) {
  switch (standard) {
    case Standard::kDvbT:
      return Lists(systems, System::kDvbT) || Lists(systems, System::kDvbT2);
    case Standard::kDvbC:
      return Lists(systems, System::kDvbC) || Lists(systems, System::kDvbCAnnexC);
    case Standard::kAtsc:
      return Lists(systems, System::kAtsc);
    case Standard::kQam:
      return Lists(systems, System::kQam);
    case Standard::kIsdbT:
      return Lists(systems, System::kIsdbT);
    case Standard::kDvbS:
      return Lists(systems, System::kDvbS) || Lists(systems, System::kDvbS2);
  }
  // Reached only by a value outside the enumeration. Having no default case lets the compiler warn
  // when a new standard is left out.
  return false;
}

}  // namespace zv::dvbfe
