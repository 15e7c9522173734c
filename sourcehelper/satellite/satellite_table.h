// The satellite table of HostContext and its files: one INI file per
// satellite in the folder given (the "Satellites" folder beside the host).
//
// Host UI thread only (the modal satellite dialogs); no lock.
#ifndef ZARVELON_SOURCEHELPER_SATELLITE_SATELLITE_TABLE_H_
#define ZARVELON_SOURCEHELPER_SATELLITE_SATELLITE_TABLE_H_

#include <string>

#include "sourcehelper/satellite/satellite_file.h"
#include "zarvelon/records.h"

namespace zv::sat {

// Fills aSatellites from the folder's "*.ini" files: main muxes from the
// section of main_kind (kKindDvb or kKindDss), "ADV" muxes only when
// fAdvanced is set, then sorts. The table must be empty (every slot free).
void LoadSatellites(HostContext& host, const std::string& folder, int main_kind);
// Frees every entry's muxes and every slot, so the table is empty.
void ReleaseSatellites(HostContext& host);
// East satellites by position descending, then west ones ascending.
void SortSatellites(HostContext& host);
// Writes one entry to its file (one read, one atomic write) and clears
// fDirty. Failures are silent, as for every satellite file.
void SaveSatellite(HostContext& host, const std::string& folder, int index);
void SaveDirtySatellites(HostContext& host, const std::string& folder);

// Lowest free slot, -1 when all 512 are in use.
int FirstFreeSlot(const HostContext& host);
// Whether index names an entry in use.
bool IsEntry(const HostContext& host, int index);
// Whether index names a mux of the entry.
bool IsMux(const SatelliteEntry& entry, int index);

// Readies a new entry's file name ("%04d.ini" of its code, or another free
// name when an entry in use already has that one) and forgets anything
// known about a file of that name, so its existing lines are kept.
void NameNewSatelliteFile(const HostContext& host, SatelliteEntry& entry);
// Deletes the entry's file, releases its muxes, moves later entries down and
// frees the last slot.
void RemoveSatellite(HostContext& host, const std::string& folder, int index);

// Mux arrays (std::calloc / std::free). False when memory ran out; the
// entry is then unchanged.
bool AppendMux(SatelliteEntry& entry, const MuxEntry& mux);
bool RemoveMuxAt(SatelliteEntry& entry, int index);

// The per-satellite LNB memory ("ZARVELON" "LOF" and "DISEQC").
void StoreSatelliteLNB(SatelliteEntry& entry, const std::string& folder,
                       const std::string& lof_text, int diseqc);
// False when the file lacks either value.
bool ReadSatelliteLNB(const SatelliteEntry& entry, const std::string& folder, std::string* lof,
                      std::string* diseqc);

}  // namespace zv::sat

#endif  // ZARVELON_SOURCEHELPER_SATELLITE_SATELLITE_TABLE_H_
