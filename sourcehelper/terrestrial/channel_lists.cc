#include "sourcehelper/terrestrial/channel_lists.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/core/services.h"
#include "sourcehelper/terrestrial/channel_plans.h"
#include "zarvelon/sourcehelper.h"

namespace zv::terr {
namespace {

constexpr int kLineSize = 256;
// Below this a DVB-T frequency counts in units of 100 kHz (the older form).
constexpr int kOldFormLimit = 10000;
// For fields a line leaves out.
constexpr int kDefaultBandwidth = kBandwidth8MHz;

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// Field n (from 0) as a number, or the default when it is missing or no number.
int FieldOr(const std::vector<std::string_view>& fields, size_t n, int otherwise) {
  int value = 0;
  if (n < fields.size() && ReadDecimalField(fields[n], &value)) return value;
  return otherwise;
}

std::string_view FieldText(const std::vector<std::string_view>& fields, size_t n) {
  return n < fields.size() ? fields[n] : std::string_view();
}

template <size_t N>
std::string_view Text(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Reads the file line by line until its end or an empty line; each line
// goes to take, which answers false once the list is full.
template <typename Take>
void ReadLines(const std::string& path, Take take) {
  HANDLE file = plat::OpenFileForRead(path.c_str());
  if (file == nullptr) return;
  char line[kLineSize];
  while (SourceHelper_ReadLine(file, line, kLineSize) > 0) {
    if (!take(std::string_view(line))) {
      plat::DebugPrintf("SourceHelper: %s holds more muxes than the list has room for; "
                        "the rest is not read\n",
                        path.c_str());
      break;
    }
  }
  plat::CloseFile(file);
}

bool Write(const std::string& path, const std::string& contents) {
  if (plat::ReplaceFileAtomically(path.c_str(), contents)) return true;
  plat::DebugPrintf("SourceHelper: cannot write %s\n", path.c_str());
  return false;
}

bool MayWrite(sh::ChannelList list, const std::string& path, int count) {
  if (count == 0) return false;  // an emptied list keeps the file as it was
  if (sh::ListBoundTo(list, path)) return true;
  plat::DebugPrintf("SourceHelper: %s not written: the list in memory was not loaded from it\n",
                    path.c_str());
  return false;
}

template <typename Mux>
int Find(const Mux* muxes, int count, int frequency) {
  for (int k = 0; k < count; ++k) {
    if (muxes[k].nFrequency == frequency) return k;
  }
  return -1;
}

}  // namespace

bool ReadDecimalField(std::string_view field, int* value) {
  size_t k = 0;
  while (k < field.size() &&
         (field[k] == ' ' || field[k] == '\t' || field[k] == '\n' || field[k] == '\v' ||
          field[k] == '\f' || field[k] == '\r')) {
    ++k;
  }
  bool negative = false;
  if (k < field.size() && (field[k] == '+' || field[k] == '-')) {
    negative = field[k] == '-';
    ++k;
  }
  long long n = 0;
  bool digits = false;
  for (; k < field.size() && field[k] >= '0' && field[k] <= '9'; ++k) {
    digits = true;
    n = n * 10 + (field[k] - '0');
    if (n > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (!digits) return false;
  if (negative) n = -n;
  if (n > INT_MAX || n < INT_MIN) return false;
  *value = static_cast<int>(n);
  return true;
}

std::string ListPath(std::string_view folder, const char* name) {
  std::string path(folder);
  path += plat::kPathSeparator;
  path += name;
  return path;
}

std::string AtscListPath(const HostContext& host, std::string_view folder) {
  return ListPath(folder, host.fQAM == 1 ? kQamFileName : kAtscFileName);
}

int DVBTCount(const HostContext& host) { return std::clamp(host.nDVBTMuxCount, 0, ZV_DVBT_MUXES); }
int ATSCCount(const HostContext& host) { return std::clamp(host.nATSCMuxCount, 0, ZV_ATSC_MUXES); }
int DVBCCount(const HostContext& host) { return std::clamp(host.nDVBCMuxCount, 0, ZV_DVBC_MUXES); }

int FindDVBTMux(const HostContext& host, int frequency) {
  return Find(host.aDVBTMuxes, DVBTCount(host), frequency);
}

int FindATSCMux(const HostContext& host, int frequency) {
  return Find(host.aATSCMuxes, ATSCCount(host), frequency);
}

Append AppendDVBTMux(HostContext& host, int frequency, int inversion, int bandwidth,
                     std::string_view description) {
  const int count = DVBTCount(host);
  if (Find(host.aDVBTMuxes, count, frequency) >= 0) return Append::kDuplicate;
  if (count >= ZV_DVBT_MUXES) return Append::kFull;
  DVBTMux& mux = host.aDVBTMuxes[count];
  mux.nFrequency = frequency;
  mux.fSpectrumInversion = inversion;
  mux.nBandwidth = bandwidth;
  CopyText(mux.szDescription, description);
  host.nDVBTMuxCount = count + 1;
  return Append::kAdded;
}

Append AppendATSCMux(HostContext& host, int frequency, std::string_view description) {
  const int count = ATSCCount(host);
  if (Find(host.aATSCMuxes, count, frequency) >= 0) return Append::kDuplicate;
  if (count >= ZV_ATSC_MUXES) return Append::kFull;
  ATSCMux& mux = host.aATSCMuxes[count];
  mux.nFrequency = frequency;
  CopyText(mux.szDescription, description);
  host.nATSCMuxCount = count + 1;
  return Append::kAdded;
}

void SortDVBTMuxes(HostContext& host) {
  host.nDVBTMuxCount = DVBTCount(host);
  if (host.nDVBTMuxCount == 0) return;
  std::qsort(host.aDVBTMuxes, host.nDVBTMuxCount, sizeof(DVBTMux), &core::CompareFirstInt);
}

void SortATSCMuxes(HostContext& host) {
  host.nATSCMuxCount = ATSCCount(host);
  if (host.nATSCMuxCount == 0) return;
  std::qsort(host.aATSCMuxes, host.nATSCMuxCount, sizeof(ATSCMux), &core::CompareFirstInt);
}

void LoadDVBTMuxes(HostContext& host, std::string_view folder) {
  const std::string path = ListPath(folder, kDvbtFileName);
  host.nDVBTMuxCount = 0;
  sh::BindList(sh::ChannelList::kDvbt, path);
  bool converted = false;
  ReadLines(path, [&](std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    int frequency = 0;
    if (!ReadDecimalField(fields[0], &frequency)) return true;
    if (frequency < kOldFormLimit) {
      // A value that would still read as the older form once converted (zero
      // and below, or under 100) is no frequency in either form: converting
      // it would rewrite the file with a new value at every load.
      if (frequency < kOldFormLimit / 100) return true;
      frequency *= 100;
      converted = true;
    }
    if (FindDVBTMux(host, frequency) >= 0) return true;
    // In the file the bandwidth comes before the inversion.
    const Append added = AppendDVBTMux(host, frequency, FieldOr(fields, 2, 0),
                                       FieldOr(fields, 1, kDefaultBandwidth),
                                       FieldText(fields, 3));
    return added != Append::kFull;
  });
  SortDVBTMuxes(host);
  if (converted) SaveDVBTMuxes(host, folder);
}

std::string DVBTListText(const HostContext& host) {
  std::string contents;
  char line[96];
  for (int k = 0; k < DVBTCount(host); ++k) {
    const DVBTMux& mux = host.aDVBTMuxes[k];
    FormatText(line, sizeof line, "%d\t%d\t%d\t", mux.nFrequency, mux.nBandwidth,
               mux.fSpectrumInversion);
    contents += line;
    contents += Text(mux.szDescription);
    contents += "\r\n";
  }
  return contents;
}

bool SaveDVBTMuxes(HostContext& host, std::string_view folder) {
  const std::string path = ListPath(folder, kDvbtFileName);
  if (!MayWrite(sh::ChannelList::kDvbt, path, DVBTCount(host))) return false;
  return Write(path, DVBTListText(host));
}

void LoadATSCMuxes(HostContext& host, std::string_view folder) {
  const std::string path = AtscListPath(host, folder);
  host.nATSCMuxCount = 0;
  sh::BindList(sh::ChannelList::kAtsc, path);
  ReadLines(path, [&](std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    int frequency = 0;
    if (!ReadDecimalField(fields[0], &frequency)) return true;
    return AppendATSCMux(host, frequency, FieldText(fields, 1)) != Append::kFull;
  });
  SortATSCMuxes(host);
}

std::string ATSCListText(const HostContext& host) {
  std::string contents;
  char number[16];
  for (int k = 0; k < ATSCCount(host); ++k) {
    const ATSCMux& mux = host.aATSCMuxes[k];
    FormatText(number, sizeof number, "%d\t", mux.nFrequency);
    contents += number;
    contents += Text(mux.szDescription);
    contents += "\r\n";
  }
  return contents;
}

bool SaveATSCMuxes(HostContext& host, std::string_view folder) {
  const std::string path = AtscListPath(host, folder);
  if (!MayWrite(sh::ChannelList::kAtsc, path, ATSCCount(host))) return false;
  return Write(path, ATSCListText(host));
}

void LoadDVBCMuxes(HostContext& host, std::string_view folder) {
  const std::string path = ListPath(folder, kDvbcFileName);
  host.nDVBCMuxCount = 0;
  sh::BindList(sh::ChannelList::kDvbc, path);
  ReadLines(path, [&](std::string_view line) {
    std::vector<std::string_view> fields = Fields(line);
    // The text after the last TAB is not a field.
    fields.pop_back();
    int frequency = 0;
    if (fields.size() < 5 || !ReadDecimalField(fields[4], &frequency)) return true;
    const int count = DVBCCount(host);
    if (Find(host.aDVBCMuxes, count, frequency) >= 0) return true;
    if (count >= ZV_DVBC_MUXES) return false;
    DVBCMux& mux = host.aDVBCMuxes[count];
    mux.nFrequency = frequency;
    mux.nQAMMode = FieldOr(fields, 5, -1);
    mux.nSymbolRate = FieldOr(fields, 6, 0) / 1000;
    int code = 0;
    mux.fSpectrumInversion = ReadDecimalField(FieldText(fields, 7), &code) && code % 2 == 0 ? 1 : 0;
    mux.nBandwidth = FieldOr(fields, 8, kDefaultBandwidth);
    host.nDVBCMuxCount = count + 1;
    return true;
  });
  if (host.nDVBCMuxCount > 0) {
    std::qsort(host.aDVBCMuxes, host.nDVBCMuxCount, sizeof(DVBCMux), &core::CompareFirstInt);
  }
}

bool DVBTListLoaded(std::string_view folder) {
  return sh::ListBoundTo(sh::ChannelList::kDvbt, ListPath(folder, kDvbtFileName));
}

bool ATSCListLoaded(const HostContext& host, std::string_view folder) {
  return sh::ListBoundTo(sh::ChannelList::kAtsc, AtscListPath(host, folder));
}

bool DVBCListLoaded(std::string_view folder) {
  return sh::ListBoundTo(sh::ChannelList::kDvbc, ListPath(folder, kDvbcFileName));
}

std::string ListFolder() { return sh::HostDirectory(); }

void LoadDVBTMuxes() {
  if (HostContext* host = sh::Host()) LoadDVBTMuxes(*host, ListFolder());
}
bool SaveDVBTMuxes() {
  HostContext* host = sh::Host();
  return host != nullptr && SaveDVBTMuxes(*host, ListFolder());
}
void LoadATSCMuxes() {
  if (HostContext* host = sh::Host()) LoadATSCMuxes(*host, ListFolder());
}
bool SaveATSCMuxes() {
  HostContext* host = sh::Host();
  return host != nullptr && SaveATSCMuxes(*host, ListFolder());
}
void LoadDVBCMuxes() {
  if (HostContext* host = sh::Host()) LoadDVBCMuxes(*host, ListFolder());
}

}  // namespace zv::terr
