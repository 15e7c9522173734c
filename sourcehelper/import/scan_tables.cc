/*
 * Turns the text of a scan file into import records, one for each bracketed block. ReadScanTable
 * walks the lines and gathers the known keys in a Block. Finish converts that Block once the next
 * heading or the end of the text shows that it is complete, and either hands the record to the
 * table or counts the reason for the drop. The orbital code and satellite name come from the
 * caller and are the same for each record of one call.
 */
#include "sourcehelper/import/scan_tables.h"

#include <cstring>
#include <string>

#include "base/text.h"
#include "sourcehelper/import/transponder_mapping.h"
#include "sourcehelper/satellite/number_text.h"

namespace zv::imp {
namespace {

// Values of the block being read, before conversion. A block that names no delivery system counts
// as DVB-S, and open stays false until the first heading.
struct Block {
  bool open = false;
  std::string delivery = "DVBS", polarization, fec, modulation;
  int frequency = 0, symbol_rate = 0;
};

Delivery DeliveryOf(const std::string& system) {
  if (system == "DVBS") return Delivery::kDvbS;
  if (system == "DVBS2") return Delivery::kDvbS2;
  if (system == "TURBO") return Delivery::kTurbo;
  if (system == "DSS") return Delivery::kDss;
  return Delivery::kOther;
}

Modulation ModulationOf(const std::string& modulation) {
  // A block without a MODULATION line arrives here as empty text and is treated as automatic.
  if (modulation.empty() || modulation == "QAM/AUTO" || modulation == "AUTO") {
    return Modulation::kAuto;
  }
  if (modulation == "QPSK") return Modulation::kQpsk;
  if (modulation == "PSK/8") return Modulation::k8Psk;
  if (modulation == "QAM/16") return Modulation::k16Qam;
  if (modulation == "APSK/16" || modulation == "APSK/32") return Modulation::kApsk;
  return Modulation::kOther;
}

int PolarisationOf(const std::string& polarization) {
  if (polarization == "HORIZONTAL" || polarization == "H") return 1;
  if (polarization == "LEFT" || polarization == "L") return 2;
  if (polarization == "RIGHT" || polarization == "R") return 3;
  // Vertical shares 0 with a missing or unknown polarization.
  return 0;
}

void Finish(Block& block, int code, std::string_view satellite, ImportTable& table) {
  // The first heading gets here with no block before it, so there is nothing to convert.
  if (!block.open) return;
  block.open = false;
  ImportRecord record;
  std::memset(&record, 0, sizeof record);
  record.nOrbitalCode = code;
  record.nFrequencyKHz = block.frequency;
  // From symbols/s to thousands: 27500000 becomes 27500. Anything below 1000 becomes 0 and is
  // dropped below, before the system is looked at.
  record.nSymbolRate = block.symbol_rate / 1000;
  record.nPolarisation = PolarisationOf(block.polarization);
  if (record.nSymbolRate <= 0) {
    table.CountDrop(Drop::kSymbolRate);
    return;
  }
  if (!MapTransponder(DeliveryOf(block.delivery), ModulationOf(block.modulation), block.fec,
                      record)) {
    table.CountDrop(Drop::kSystem);
    return;
  }
  SetSatelliteName(record, satellite);
  table.Add(record, DuplicateRule::kTransponder);
}

}  // namespace

void ReadScanTable(std::string_view text, int code, std::string_view satellite,
                   ImportTable& table) {
  Block block;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline gives npos; the whole rest is then removed, which ends the
    // loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      Finish(block, code, satellite, table);
      // A fresh Block keeps values of the previous transponder from carrying over into one that
      // leaves a key out.
      block = Block();
      block.open = true;
      continue;
    }
    const size_t equals = line.find('=');
    if (!block.open || equals == std::string_view::npos) continue;
    const std::string key = Upper(Trim(line.substr(0, equals)));
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key == "DELIVERY_SYSTEM") {
      block.delivery = Upper(value);
    } else if (key == "FREQUENCY") {
      block.frequency = sat::ReadInt(value);
    } else if (key == "SYMBOL_RATE") {
      block.symbol_rate = sat::ReadInt(value);
    } else if (key == "POLARIZATION") {
      block.polarization = Upper(value);
    } else if (key == "INNER_FEC") {
      block.fec = Upper(value);
    } else if (key == "MODULATION") {
      block.modulation = Upper(value);
    }
  }
  // No heading follows the last block, so it is converted here.
  Finish(block, code, satellite, table);
}

}  // namespace zv::imp
