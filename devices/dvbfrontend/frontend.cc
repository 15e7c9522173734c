/*
 * Translates standards and delivery systems to and from their settings words by scanning two
 * constant tables, and decides which listed systems satisfy a standard. The parsers ignore case
 * and write their output only on a match, so a caller's value survives a false return. The reverse
 * lookups return pointers to string literals, which need no freeing.
 */
#include "devices/dvbfrontend/frontend.h"

#include <algorithm>

#include "base/settings_reader.h"

namespace zv::dvbfe {
namespace {

struct StandardRow {
  Standard standard;
  const char* word;
  const char* name;
};
constexpr StandardRow kStandardRows[] = {
    {Standard::kDvbT, "dvbt", "DVB-T"}, {Standard::kDvbC, "dvbc", "DVB-C"},
    {Standard::kAtsc, "atsc", "ATSC"},  {Standard::kQam, "qam", "QAM"},
    {Standard::kIsdbT, "isdbt", "ISDB-T"},
};

struct SystemRow {
  System system;
  const char* word;
};
constexpr SystemRow kSystemRows[] = {
    {System::kDvbT, "dvbt"}, {System::kDvbT2, "dvbt2"}, {System::kDvbC, "dvbc"},
    {System::kDvbCAnnexC, "dvbc-c"}, {System::kAtsc, "atsc"}, {System::kQam, "qam"},
    {System::kIsdbT, "isdbt"},
};

bool Lists(const std::vector<System>& systems, System s) {
  return std::find(systems.begin(), systems.end(), s) != systems.end();
}

}  // namespace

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
  // Reached only by a value without a row; callers get an empty string, not null, and can print it
  // directly.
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

bool Receives(const std::vector<System>& systems, Standard standard) {
  switch (standard) {
    case Standard::kDvbT:
      // One match is enough: a front end listing only kDvbT2 still counts for the DVB-T standard,
      // just as annex C alone counts for DVB-C below.
      return Lists(systems, System::kDvbT) || Lists(systems, System::kDvbT2);
    case Standard::kDvbC:
      return Lists(systems, System::kDvbC) || Lists(systems, System::kDvbCAnnexC);
    case Standard::kAtsc:
      return Lists(systems, System::kAtsc);
    case Standard::kQam:
      return Lists(systems, System::kQam);
    case Standard::kIsdbT:
      return Lists(systems, System::kIsdbT);
  }
  // The switch has no default, so compilers that warn about unhandled enumerators can point at it
  // when Standard grows.
  return false;
}

}  // namespace zv::dvbfe
