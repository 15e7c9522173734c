// What the helper's tests set up again and again: a zeroed HostContext
// attached to the helper with every satellite slot free (AttachedHost), and
// a folder of its own per test, unique per run, for the satellite files
// (ScratchFolder);
// HostFolderTest is a test fixture holding both.
#ifndef ZARVELON_TESTS_SATELLITE_HOST_FOLDER_H_
#define ZARVELON_TESTS_SATELLITE_HOST_FOLDER_H_

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/profile.h"
#include "tests/platform/temp_folder.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sat::test {

// Attached while it lives; the first-time flag is set, so the next dialog
// loads its list from disk, and the mux arrays are released at the end.
class AttachedHost {
 public:
  AttachedHost() : host_(new HostContext) {
    std::memset(host_.get(), 0, sizeof(HostContext));
    SourceHelper_Init(host_.get());
    SourceHelper_ResetFirstTimeFlag();
  }
  ~AttachedHost() {
    SourceHelper_ResetFirstTimeFlag();
    SourceHelper_Init(nullptr);
  }
  AttachedHost(const AttachedHost&) = delete;
  AttachedHost& operator=(const AttachedHost&) = delete;

  HostContext& host() { return *host_; }

 private:
  std::unique_ptr<HostContext> host_;
};

// The per-test scratch folder with the satellite files' helpers.
class ScratchFolder : public plat::TempFolder {
 public:
  explicit ScratchFolder(const std::string& prefix)
      : TempFolder(prefix), folder_((root() / "").string()) {}

  // With the trailing separator, as the helper takes a folder.
  const std::string& folder() const { return folder_; }

  // A satellite file with DVB mux lines only (no [DVB] section without them).
  void WriteSatellite(const std::string& name, const std::string& code, const std::string& title,
                      const std::vector<std::string>& dvb = {}) const {
    std::vector<std::string> lines = {"[SATTYPE]", "1=" + code, "2=" + title};
    if (!dvb.empty()) {
      lines.push_back("[DVB]");
      lines.push_back("0=" + std::to_string(dvb.size()));
      for (size_t k = 0; k < dvb.size(); ++k) {
        lines.push_back(std::to_string(k + 1) + "=" + dvb[k]);
      }
    }
    WriteLines(name, lines);
  }
  std::string ReadKey(const std::string& name, const char* section, const char* key) const {
    return profile::ProfileFile::Load(folder_ + name).Get(section, key, 255);
  }
  std::vector<std::string> Keys(const std::string& name, const char* section) const {
    return profile::ProfileFile::Load(folder_ + name).Keys(section);
  }

 private:
  std::string folder_;
};

class HostFolderTest : public ::testing::Test, public ScratchFolder {
 protected:
  explicit HostFolderTest(const std::string& prefix) : ScratchFolder(prefix) {}

  HostContext& host() { return attached_.host(); }
  SourceContext& src() { return host().SourceContext; }

 private:
  AttachedHost attached_;
};

}  // namespace zv::sat::test

#endif  // ZARVELON_TESTS_SATELLITE_HOST_FOLDER_H_
