/*
 * Reads an XML satellite list into the import table while the parser runs. Each "sat" element sets
 * the name and position code that the handler keeps for the "transponder" elements inside it; each
 * transponder becomes a record that is either added or counted as a drop. Attribute numbers are
 * translated into the record's own codes on the way.
 */
#include "sourcehelper/import/satellites_xml.h"

#include <cstring>

#include "base/dvb_text.h"
#include "platform/xml_reader.h"
#include "sourcehelper/import/transponder_mapping.h"
#include "sourcehelper/satellite/number_text.h"

namespace zv::imp {
namespace {

// The result points into the caller's vector and is valid only as long as that vector; with a
// repeated name the first one wins.
const std::string* Find(const std::vector<plat::XmlAttribute>& attributes, std::string_view name) {
  for (const plat::XmlAttribute& a : attributes) {
    if (a.name == name) return &a.value;
  }
  return nullptr;
}

int Number(const std::vector<plat::XmlAttribute>& attributes, std::string_view name, int absent) {
  const std::string* value = Find(attributes, name);
  int number = absent;
  // Text that does not parse counts as absent, and the reset discards anything the parser may have
  // left in number.
  if (value != nullptr && !sat::ParseLeadingInt(*value, &number)) number = absent;
  return number;
}

// fec_inner: 0 auto, 1 1/2, 2 2/3, 3 3/4, 4 5/6, 5 7/8, 6 8/9, 7 3/5,
// 8 4/5, 9 9/10; anything else automatic.
std::string_view CodeRateText(int fec) {
  // The array index is the fec_inner value, so the order of the entries must not change.
  static constexpr std::string_view kRates[] = {"Auto", "1/2", "2/3", "3/4", "5/6",
                                                "7/8",  "8/9", "3/5", "4/5", "9/10"};
  return fec >= 0 && fec < 10 ? kRates[fec] : "Auto";
}

Modulation ModulationOfNumber(int modulation) {
  switch (modulation) {
    case 0:
      return Modulation::kAuto;
    case 1:
      return Modulation::kQpsk;
    case 2:
      return Modulation::k8Psk;
    case 3:
      return Modulation::k16Qam;
    case 4:
    case 5:
      return Modulation::kApsk;
    default:
      return Modulation::kOther;
  }
}

class SatellitesHandler : public plat::XmlHandler {
 public:
  explicit SatellitesHandler(ImportTable& table) : table_(table) {}

  void StartElement(std::string_view name,
                    const std::vector<plat::XmlAttribute>& attributes) override {
    if (name == "sat") {
      in_sat_ = true;
      const std::string* satellite = Find(attributes, "name");
      name_ = satellite != nullptr ? ts::Utf8ToLatin1(*satellite) : std::string();
      const int position = Number(attributes, "position", kNoPosition);
      // A west position counts down from 3600: -300 becomes 3300, while 192 stays 192. A missing
      // or impossible position gives -1, which the table refuses, so those transponders show up in
      // the drop counts instead of vanishing.
      code_ = position == kNoPosition || position < -1800 || position > 1800
                  ? -1
                  : (position < 0 ? 3600 + position : position);
    } else if (name == "transponder" && in_sat_) {
      Transponder(attributes);
    }
  }

  void EndElement(std::string_view name) override {
    // Transponders outside a "sat" element are skipped, as they would otherwise take the name and
    // position of the satellite before them.
    if (name == "sat") in_sat_ = false;
  }

 private:
  // Lies far outside -1800 to 1800, so it cannot be confused with a real position; 0 could not
  // serve, being a valid one.
  static constexpr int kNoPosition = -100000;

  void Transponder(const std::vector<plat::XmlAttribute>& attributes) {
    ImportRecord record;
    // Clears the fields this method does not set itself, such as szName, which would otherwise
    // hold indeterminate bytes.
    std::memset(&record, 0, sizeof record);
    record.nOrbitalCode = code_;
    record.nFrequencyKHz = Number(attributes, "frequency", 0);
    // From symbols/s to ksymbols/s: 27500000 becomes 27500. Anything below 1000 comes out as 0 and
    // is dropped like a missing rate.
    record.nSymbolRate = Number(attributes, "symbol_rate", 0) / 1000;
    if (record.nSymbolRate <= 0) {
      table_.CountDrop(Drop::kSymbolRate);
      return;
    }
    // polarization: 0 horizontal, 1 vertical, 2 left, 3 right.
    static constexpr int kPolarisation[] = {1, 0, 2, 3};
    const int polarization = Number(attributes, "polarization", 0);
    record.nPolarisation = polarization >= 0 && polarization < 4 ? kPolarisation[polarization] : 0;
    // A missing system is read as 0 and so as DVB-S; values other than 0 and 1 become kOther, and
    // MapTransponder decides whether the record can be used.
    const int system = Number(attributes, "system", 0);
    const Delivery delivery =
        system == 0 ? Delivery::kDvbS : (system == 1 ? Delivery::kDvbS2 : Delivery::kOther);
    if (!MapTransponder(delivery, ModulationOfNumber(Number(attributes, "modulation", 0)),
                        CodeRateText(Number(attributes, "fec_inner", 0)), record)) {
      table_.CountDrop(Drop::kSystem);
      return;
    }
    SetSatelliteName(record, name_);
    // A missing frequency was read as 0 and is not tested here, because Add refuses it and counts
    // the drop.
    table_.Add(record, DuplicateRule::kTransponder);
  }

  ImportTable& table_;
  bool in_sat_ = false;
  std::string name_;
  int code_ = -1;
};

}  // namespace

// The handler lives for one document, so no satellite carries over to the next; records enter the
// table during the parse, not after it succeeds.
bool ReadSatellitesXml(std::string_view document, ImportTable& table, std::string* error) {
  SatellitesHandler handler(table);
  return plat::ParseXml(document, handler, error);
}

}  // namespace zv::imp
