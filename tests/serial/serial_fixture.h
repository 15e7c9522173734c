// The host side of the serial tests: a HostContext attached to the helper
// pieces, the stand-in modules loaded from beside the test, and every
// message box and debug line the helper produced.
#ifndef ZARVELON_TESTS_SERIAL_SERIAL_FIXTURE_H_
#define ZARVELON_TESTS_SERIAL_SERIAL_FIXTURE_H_

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "base/shared_word.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::serial_test {

inline constexpr char kNoModule[] = "Unable to locate serial receiver module";
inline constexpr char kNoPort[] = "Unable to open serial port for receiver control";
inline constexpr char kCaption[] = "Zarvelon Source Helper";

struct Box {
  HWND owner;
  std::string text, caption;
  unsigned flags;
};

inline std::string BesideExecutable(const std::string& name) {
  char self[4096];
  int n = plat::ModuleFileName(nullptr, self, sizeof self);
  std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
  // For "/opt/t/run" the last separator is at 6, so the first 7 characters, "/opt/t/", are kept.
  // Without a separator npos + 1 wraps to 0 and the bare name is returned.
  return path.substr(0, path.find_last_of("/\\") + 1) + name;
}

// The stand-in modules by variant name ("alpha1", "bare", ...), loaded once.
inline HMODULE TestModule(const std::string& variant) {
  static std::map<std::string, HMODULE> loaded;
  auto it = loaded.find(variant);
  if (it != loaded.end()) return it->second;
  std::string file = "serial_module_" + variant + ZV_MODULE_SUFFIX;
  HMODULE module = plat::LoadModule(BesideExecutable(file).c_str());
  EXPECT_NE(module, nullptr) << file << ": " << plat::LastLoadError();
  loaded[variant] = module;
  return module;
}

template <typename Function>
Function ModuleFunction(const std::string& variant, const char* name) {
  // The cast checks nothing: Function has to match the export's real signature.
  return reinterpret_cast<Function>(plat::FindExport(TestModule(variant), name));
}

inline void SetLine(const std::string& variant, int baud, int data_bits = 8, int parity = 0,
                    int stop_bits = 0, int dtr = 1) {
  auto set = ModuleFunction<void (*)(int, int, int, int, int)>(variant, "TestModule_SetLine");
  ASSERT_NE(set, nullptr);
  set(baud, data_bits, parity, stop_bits, dtr);
}

class SerialFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<HostContext>();
    SourceHelper_Init(host_.get());
    // Answering OK from the hook keeps a test from waiting for a click. The user pointer carries
    // the fixture, because a lambda with captures would not convert to a plain function pointer.
    plat::SetMessageBoxHook(
        [](HWND owner, const char* text, const char* caption, unsigned flags, void* user) {
          auto* self = static_cast<SerialFixture*>(user);
          std::lock_guard<std::mutex> hold(self->lock_);
          self->boxes_.push_back({owner, text, caption, flags});
          return plat::kIdOk;
        },
        this);
    plat::SetDebugSink(
        [](const char* line, void* user) {
          auto* self = static_cast<SerialFixture*>(user);
          std::lock_guard<std::mutex> hold(self->lock_);
          self->lines_.push_back(line);
        },
        this);
  }

  void TearDown() override {
    // Closes the channel while the record and the hooks are still in place. The hooks hold this
    // fixture's address and the helper was given host_'s, so both are detached before the fixture
    // is destroyed.
    SourceHelper_DeInitSerialControl();
    plat::SetDebugSink(nullptr, nullptr);
    plat::SetMessageBoxHook(nullptr, nullptr);
    SourceHelper_Init(nullptr);
  }

  // Lists the variants in this order and selects a receiver type.
  void UseModules(const std::vector<std::string>& variants, const char* type) {
    // The count limits the search, so handles left in later slots by a longer, earlier list do no
    // harm.
    host_->nSerialReceiverModules = static_cast<int>(variants.size());
    for (size_t i = 0; i < variants.size(); ++i) {
      host_->hSerialReceiverModules[i] = TestModule(variants[i]);
    }
    CopyText(host_->nSerialReceiverType, type);
  }

  void UsePort(const std::string& name) { CopyText(host_->szSerialPort, name); }

  int ThreadRunning() { return LoadShared(&host_->fSerialThreadRunning); }

  // Taking empties the list, so each check covers only what came since the last one.
  std::vector<Box> TakeBoxes() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<Box> out;
    out.swap(boxes_);
    return out;
  }
  std::vector<std::string> TakeLines() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
  }

  // Exactly one error box with this text, the helper's caption and no owner.
  void ExpectOneError(const char* text) {
    std::vector<Box> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "expected the message: " << text;
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, kCaption);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].flags, plat::kMbOk | plat::kMbIconError);
  }
  void ExpectNoBox() { EXPECT_TRUE(TakeBoxes().empty()); }

  std::unique_ptr<HostContext> host_;
  std::mutex lock_;
  std::vector<Box> boxes_;
  std::vector<std::string> lines_;
};

}  // namespace zv::serial_test

#endif  // ZARVELON_TESTS_SERIAL_SERIAL_FIXTURE_H_
