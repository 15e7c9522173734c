// The channel list files on arbitrary input: the same bytes as "DVBT.lst",
// "ATSC.lst" and "DigitalTV-c.lst".
// Invariants: no list takes more than its room, frequencies are unique and
// ascending, descriptions are terminated and at most 47 characters; a DVB-T
// or ATSC list written as a save writes it (its unread lines after it) and
// loaded again is the same list.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_file.h"
#include "sourcehelper/terrestrial/channel_lists.h"
#include "zarvelon/records.h"

namespace {

template <typename Mux>
void CheckOrder(const Mux* muxes, int count, int room) {
  ZV_FUZZ_CHECK(count >= 0 && count <= room);
  for (int k = 1; k < count; ++k) ZV_FUZZ_CHECK(muxes[k - 1].nFrequency < muxes[k].nFrequency);
}

template <size_t N>
void CheckText(const char (&text)[N]) {
  ZV_FUZZ_CHECK(std::memchr(text, '\0', N) != nullptr);
  ZV_FUZZ_CHECK(std::strlen(text) <= 47);
}

bool Same(const DVBTMux* a, const DVBTMux* b, int count) {
  for (int k = 0; k < count; ++k) {
    if (a[k].nFrequency != b[k].nFrequency || a[k].nBandwidth != b[k].nBandwidth ||
        a[k].fSpectrumInversion != b[k].fSpectrumInversion ||
        std::strcmp(a[k].szDescription, b[k].szDescription) != 0) {
      return false;
    }
  }
  return true;
}

bool Same(const ATSCMux* a, const ATSCMux* b, int count) {
  for (int k = 0; k < count; ++k) {
    if (a[k].nFrequency != b[k].nFrequency ||
        std::strcmp(a[k].szDescription, b[k].szDescription) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  // Loading an older-form DVB-T file saves it at once, and a save syncs to
  // disk: in memory when the system has a memory file system, so thousands
  // of inputs do not wait on the disk.
  static const std::string folder =
      std::filesystem::is_directory("/dev/shm")
          ? "/dev/shm/zv_fuzz_lists_" + std::to_string(getpid())
          : zv::fuzz::ScratchPath("lists");
  // Removed when the fuzzer exits.
  static const struct Scratch {
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } scratch;
  static std::unique_ptr<HostContext> host = [] {
    zv::plat::CreateDirectory(folder.c_str());
    auto fresh = std::make_unique<HostContext>();
    std::memset(fresh.get(), 0, sizeof(HostContext));
    return fresh;
  }();
  static std::unique_ptr<HostContext> again = std::make_unique<HostContext>();
  const std::string_view file(reinterpret_cast<const char*>(bytes), size);
  using namespace zv::terr;
  ListFile loaded;
  ListFile reloaded;

  zv::fuzz::WriteScratch(ListPath(folder, kDvbtFileName), file);
  LoadDVBTMuxes(*host, folder, loaded);
  CheckOrder(host->aDVBTMuxes, host->nDVBTMuxCount, ZV_DVBT_MUXES);
  for (int k = 0; k < host->nDVBTMuxCount; ++k) CheckText(host->aDVBTMuxes[k].szDescription);
  // What a save writes, written plainly: the save itself syncs to disk,
  // too slow for thousands of inputs.
  if (host->nDVBTMuxCount > 0) {
    zv::fuzz::WriteScratch(ListPath(folder, kDvbtFileName), DVBTListText(*host) + loaded.unread);
    std::memset(again.get(), 0, sizeof(HostContext));
    LoadDVBTMuxes(*again, folder, reloaded);
    ZV_FUZZ_CHECK(again->nDVBTMuxCount == host->nDVBTMuxCount);
    ZV_FUZZ_CHECK(Same(again->aDVBTMuxes, host->aDVBTMuxes, host->nDVBTMuxCount));
    ZV_FUZZ_CHECK(reloaded.unread == loaded.unread);
  }

  host->fQAM = 0;
  zv::fuzz::WriteScratch(ListPath(folder, kAtscFileName), file);
  LoadATSCMuxes(*host, folder, loaded);
  CheckOrder(host->aATSCMuxes, host->nATSCMuxCount, ZV_ATSC_MUXES);
  for (int k = 0; k < host->nATSCMuxCount; ++k) CheckText(host->aATSCMuxes[k].szDescription);
  if (host->nATSCMuxCount > 0) {
    zv::fuzz::WriteScratch(ListPath(folder, kAtscFileName), ATSCListText(*host) + loaded.unread);
    std::memset(again.get(), 0, sizeof(HostContext));
    LoadATSCMuxes(*again, folder, reloaded);
    ZV_FUZZ_CHECK(again->nATSCMuxCount == host->nATSCMuxCount);
    ZV_FUZZ_CHECK(Same(again->aATSCMuxes, host->aATSCMuxes, host->nATSCMuxCount));
    ZV_FUZZ_CHECK(reloaded.unread == loaded.unread);
  }

  zv::fuzz::WriteScratch(ListPath(folder, kDvbcFileName), file);
  LoadDVBCMuxes(*host, folder, loaded);
  CheckOrder(host->aDVBCMuxes, host->nDVBCMuxCount, ZV_DVBC_MUXES);
  for (int k = 0; k < host->nDVBCMuxCount; ++k) {
    const int inversion = host->aDVBCMuxes[k].fSpectrumInversion;
    ZV_FUZZ_CHECK(inversion == 0 || inversion == 1);
  }
  return 0;
}
