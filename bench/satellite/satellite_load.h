// The satellite benchmark's data and its baseline: 512 satellite files of
// 300 DVB muxes each, and a load that reads every key on its own (one file
// parse per key, as the platform's per-key profile reading does), building
// the same table as LoadSatellites.
#ifndef ZARVELON_BENCH_SATELLITE_SATELLITE_LOAD_H_
#define ZARVELON_BENCH_SATELLITE_SATELLITE_LOAD_H_

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/satellite/satellite_file.h"
#include "sourcehelper/satellite/number_text.h"
#include "zarvelon/records.h"

namespace zv::bench {

inline constexpr int kSatellites = 512;
inline constexpr int kMuxes = 300;

// Reads one key of one file: section, key, at most max characters.
using KeyReader = std::function<std::string(const std::string& path, const char* section,
                                            const char* key, int max)>;

// Writes the files into folder (with its trailing separator).
inline void WriteSatelliteFiles(const std::string& folder) {
  plat::CreateDirectory(folder.substr(0, folder.size() - 1).c_str());
  for (int s = 0; s < kSatellites; ++s) {
    std::string text = "[SATTYPE]\r\n1=" + std::to_string(1000 + s) + "\r\n2=Satellite " +
                       std::to_string(s) + "\r\n[ZARVELON]\r\nLOF=9750\r\nDISEQC=1\r\n[DVB]\r\n";
    text += "0=" + std::to_string(kMuxes) + "\r\n";
    for (int m = 0; m < kMuxes; ++m) {
      // Frequencies out of order, so that the sort has work.
      const int frequency = 10700 + (m * 7919) % 2050;
      text += std::to_string(m + 1) + "=" + std::to_string(frequency) + (m % 2 ? ",H," : ",v,") +
              "27500," + (m % 3 ? "34" : "56") + ",Mux " + std::to_string(m) + "\r\n";
    }
    char name[16];
    FormatText(name, sizeof name, "%04d.ini", 1000 + s);
    HANDLE file = plat::CreateFileForWrite((folder + name).c_str());
    if (file == nullptr || !plat::WriteFile(file, text.data(), static_cast<int>(text.size()))) {
      std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), name);
      std::exit(1);
    }
    plat::CloseFile(file);
  }
}

// The DVB-S dialog's load, each key read through read.
inline void LoadPerKey(HostContext& host, const std::string& folder, const KeyReader& read) {
  host.nSatellites = 0;
  for (const std::string& name :
       plat::ListFolder(folder.substr(0, folder.size() - 1).c_str(), "*.ini")) {
    if (host.nSatellites >= ZV_MAX_SATELLITES) break;
    const std::string path = folder + name;
    const std::string code_text = read(path, "SATTYPE", "1", 15);
    const std::string title = read(path, "SATTYPE", "2", 47);
    const int count = std::max(0, sat::ReadInt(read(path, "DVB", "0", 15)));
    int code = 0;
    if (title.empty() || !sat::ParseLeadingInt(code_text, &code)) continue;
    SatelliteEntry& e = host.aSatellites[host.nSatellites++];
    std::memset(&e, 0, sizeof e);
    e.fWest = code > 1800 ? 1 : 0;
    e.nPosition = code > 1800 ? 3600 - code : code;
    CopyText(e.szName, title);
    CopyText(e.szFileName, name);
    e.nLOF = sat::ReadInt(read(path, "ZARVELON", "LOF", 15));
    e.nDiSEqC = sat::ReadInt(read(path, "ZARVELON", "DISEQC", 15));
    if (count == 0) continue;
    e.pMuxes = static_cast<MuxEntry*>(std::calloc(static_cast<size_t>(count), sizeof(MuxEntry)));
    e.nMuxes = count;
    for (int k = 0; k < count; ++k) {
      e.pMuxes[k] = sat::ParseMainLine(read(path, "DVB", std::to_string(k + 1).c_str(), 255));
      e.pMuxes[k].nKind = sat::kKindDvb;
    }
    std::stable_sort(e.pMuxes, e.pMuxes + count, [](const MuxEntry& a, const MuxEntry& b) {
      return a.nFrequency < b.nFrequency;
    });
  }
}

// The two loads agree: same satellites (in any order), same muxes.
inline bool SameTables(const HostContext& a, const HostContext& b) {
  if (a.nSatellites != b.nSatellites) return false;
  for (int k = 0; k < a.nSatellites; ++k) {
    const SatelliteEntry& x = a.aSatellites[k];
    const SatelliteEntry* y = nullptr;
    for (int j = 0; j < b.nSatellites && y == nullptr; ++j) {
      if (std::strcmp(b.aSatellites[j].szFileName, x.szFileName) == 0) y = &b.aSatellites[j];
    }
    if (y == nullptr || x.nMuxes != y->nMuxes || x.nPosition != y->nPosition || x.nLOF != y->nLOF ||
        std::strcmp(x.szName, y->szName) != 0) {
      return false;
    }
    for (int m = 0; m < x.nMuxes; ++m) {
      if (std::memcmp(&x.pMuxes[m], &y->pMuxes[m], sizeof(MuxEntry)) != 0) return false;
    }
  }
  return true;
}

}  // namespace zv::bench

#endif  // ZARVELON_BENCH_SATELLITE_SATELLITE_LOAD_H_
