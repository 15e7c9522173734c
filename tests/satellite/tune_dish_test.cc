// The tune dialog's way to the dish: the positioner dialog with the
// dialog's polarity and tone in force, and move dish sending USALS through
// the plug-in.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/satellite/tune_fixture.h"

namespace zv::sat::test {
namespace {

using ui::ScriptedDialog;
using DiSEqCObserver = void (*)(const unsigned char* msg, int length, void* user);
using SetObserver = void (*)(DiSEqCObserver observer, void* user);

// The positioner tests' stand-in plug-in, which hands on what it is sent.
class DishTest : public TuneTest {
 protected:
  // The observer gets this as its user pointer, which is how the static Observe finds the fixture.
  // A failed load returns early because gtest's fatal assertions cannot be used in a constructor.
  DishTest() {
    const std::string path = plat::ModuleFolder(nullptr) + ZV_RECORDER_MODULE;
    module_ = plat::LoadModule(path.c_str());
    EXPECT_NE(module_, nullptr) << path;
    if (module_ == nullptr) return;
    set_observer_ =
        reinterpret_cast<SetObserver>(plat::FindExport(module_, "DiSEqCRecorder_SetObserver"));
    EXPECT_NE(set_observer_, nullptr);
    if (set_observer_ != nullptr) set_observer_(&DishTest::Observe, this);
    host().hSourceModule = module_;
  }
  ~DishTest() override {
    // The observer goes first: its setter lives in the module, and the module must not keep a
    // pointer to a fixture that is being destroyed.
    if (set_observer_ != nullptr) set_observer_(nullptr, nullptr);
    if (module_ != nullptr) plat::FreeModule(module_);
  }

  static void Observe(const unsigned char* msg, int length, void* user) {
    std::string hex;
    for (int k = 0; k < length; ++k) {
      // Two hex digits and the terminator need three bytes; a message E0 10 03 is recorded as "E0
      // 10 03".
      char two[4];
      std::snprintf(two, sizeof two, "%02X", msg[k]);
      hex += (k > 0 ? " " : "") + std::string(two);
    }
    static_cast<DishTest*>(user)->sent_.push_back(hex);
  }

  std::vector<std::string> sent_;

 private:
  HMODULE module_ = nullptr;
  SetObserver set_observer_ = nullptr;
};

TEST_F(DishTest, MoveDishSwingsToAWestSatellite) {
  WriteSatellite("3300.ini", "3300", "Intelsat 903", {"11000,H,27500,00,"});
  // USALS works out the dish angle from the site's position, so the expected bytes below hold only
  // for this latitude and longitude.
  host().nSiteLatitude = 52000;
  host().nSiteLongitude = 0;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    EXPECT_EQ(d.Cell(kSatelliteList, 0, 0), "30.0 W");
    d.Click(kMoveDish);
    d.Close();
  });
  // 3300 is 330.0 degrees east, which is 30.0 west; the host holds it in thousandths with west
  // negative, hence -30000.
  EXPECT_EQ(host().nUSALSOrbitalPosition, -30000);
  // The whole sequence is compared, so a missing repeat or a changed order fails as well.
  EXPECT_EQ(sent_, (std::vector<std::string>{"E0 10 03", "E0 10 00", "E0 10 03", "E0 31 6E D2 0E",
                                             "E1 31 6E D2 0E", "E0 31 6E D2 0E"}));
  EXPECT_EQ(backend().BusyBegins(), 1);
  EXPECT_EQ(backend().BusyEnds(), 1);
}

TEST_F(DishTest, PositionerSeesTheDialogsPolarityAndToneAndTheyComeBack) {
  src().nPolarity = 0;
  src().f22kHz = 0;
  host().nPolaritySelection = 0;
  src().nLNBFrequency = 9750;
  struct Case {
    int radio;
    bool tone;
    int polarity_inside;
  };
  // The record starts at polarity 0 and tone 0. Vertical expects the same polarity 0 inside, so it
  // is the other two cases that show the radio button's value reaching the positioner.
  for (const Case& c :
       {Case{kHorizontal, true, 1}, Case{kNoLnbPower, false, -1}, Case{kVertical, true, 0}}) {
    // No case expects 99, so a positioner that never opens fails the checks.
    int polarity_inside = 99;
    int tone_inside = 99;
    Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      d.Click(c.radio);
      // A click toggles the box, so it is clicked only when it differs from the wanted state.
      if (c.tone != d.Checked(kTone)) d.Click(kTone);
      backend().OnDialog("positioner", [&](ScriptedDialog& p) {
        polarity_inside = src().nPolarity;
        tone_inside = src().f22kHz;
        EXPECT_EQ(p.Parent(), d.Window());
        p.Close();
      });
      d.Click(kPositioner);
      // The old values must be back as soon as the positioner closes, while the tune dialog is
      // still open.
      EXPECT_EQ(src().nPolarity, 0);
      EXPECT_EQ(src().f22kHz, 0);
      d.Close();
    });
    EXPECT_EQ(polarity_inside, c.polarity_inside);
    EXPECT_EQ(tone_inside, c.tone ? 1 : 0);
  }
}

}  // namespace
}  // namespace zv::sat::test
