// The positioner dialog on the Qt backend (offscreen), reached the way a
// host reaches it: the shipped helper library loaded as a file, which loads
// the Qt library with its first dialog. The stand-in plug-in records what
// the buttons send; a screenshot lands under the build tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sourcehelper/positioner/positioner_dialog.h"
#include "tests/ui/qt_control.h"
#include "ui/qt/qt_entry.h"
#include "zarvelon/records.h"

namespace zv::pos {
namespace {

using DiSEqCObserver = void (*)(const unsigned char* msg, int length, void* user);
using SetObserver = void (*)(DiSEqCObserver observer, void* user);
using InitCall = HostContext* (*)(HostContext* host);
using DialogCall = int (*)(HWND parent);
using Driver = std::function<void(QDialog*)>;
using Lines = std::vector<std::string>;

std::string BesideExecutable(const char* name) { return plat::ModuleFolder(nullptr) + name; }

void RecordHex(const unsigned char* msg, int length, void* user) {
  std::string hex;
  for (int k = 0; k < length; ++k) {
    char two[4];
    std::snprintf(two, sizeof two, k ? " %02X" : "%02X", msg[k]);
    hex += two;
  }
  static_cast<Lines*>(user)->push_back(hex);
}

void RunDriver(HWND dialog, ui::DialogView*, const char* name, void* user) {
  EXPECT_STREQ(name, "positioner");
  auto& driver = *static_cast<Driver*>(user);
  if (driver) driver(static_cast<QDialog*>(static_cast<QWidget*>(dialog)));
}

using ui::qttest::Control;

std::string Caption(QDialog* dialog, int id) {
  QPushButton* button = Control<QPushButton>(dialog, id);
  return button != nullptr ? button->text().toStdString() : "";
}

void Click(QDialog* dialog, int id) {
  QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton);
}

// Replaces a field's text the way a user does: select all, then type.
void Retype(QDialog* dialog, int id, const char* text) {
  QLineEdit* edit = Control<QLineEdit>(dialog, id);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

std::string FieldText(QDialog* dialog, int id) {
  return Control<QLineEdit>(dialog, id)->text().toStdString();
}

// The shipped helper, the Qt library and the recording plug-in, loaded as
// files from beside this program; one HostContext attached.
class PositionerQtSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // ctest sets it; so does a run by hand
    helper_ = Load(ZV_HELPER_LIBRARY);
    qt_ = Load(ui::kQtBackendLibrary);
    recorder_ = Load(ZV_RECORDER_MODULE);
    ASSERT_TRUE(helper_ != nullptr && qt_ != nullptr && recorder_ != nullptr);
    init_ = reinterpret_cast<InitCall>(plat::FindExport(helper_, "SourceHelper_Init"));
    dialog_ = reinterpret_cast<DialogCall>(
        plat::FindExport(helper_, "SourceHelper_DiSEqCPositionerDialog"));
    set_hook_ = reinterpret_cast<ZarvelonUiQt_SetOpenedHook_t>(
        plat::FindExport(qt_, ui::kQtOpenedHookExport));
    set_observer_ =
        reinterpret_cast<SetObserver>(plat::FindExport(recorder_, "DiSEqCRecorder_SetObserver"));
    ASSERT_TRUE(init_ != nullptr && dialog_ != nullptr && set_hook_ != nullptr &&
                set_observer_ != nullptr);
    set_observer_(&RecordHex, &sent_);
    set_hook_(&RunDriver, &driver_);
    host_->hSourceModule = recorder_;
    init_(host_.get());
  }
  void TearDown() override {
    if (init_ != nullptr) init_(nullptr);
    if (set_hook_ != nullptr) set_hook_(nullptr, nullptr);
    if (set_observer_ != nullptr) set_observer_(nullptr, nullptr);
    // The helper and Qt stay loaded: Qt's application object lives until the
    // process ends, and the helper keeps the send entry of the recorder only
    // while a dialog runs.
    if (recorder_ != nullptr) plat::FreeModule(recorder_);
  }

  static HMODULE Load(const char* name) {
    HMODULE module = plat::LoadModule(BesideExecutable(name).c_str());
    EXPECT_NE(module, nullptr) << name << ": " << plat::LastLoadError();
    return module;
  }

  // Runs the dialog with the driver; skips the test when Qt says it cannot
  // show anything here.
  int Run(Driver driver) {
    driver_ = std::move(driver);
    bool ran = false;
    Driver inner = driver_;
    driver_ = [&ran, inner](QDialog* dialog) {
      ran = true;
      inner(dialog);
    };
    testing::internal::CaptureStderr();
    int result = dialog_(nullptr);
    refusal_ = testing::internal::GetCapturedStderr();
    driver_ = nullptr;
    if (!ran && refusal_.find("Zarvelon: cannot show") != std::string::npos) skipped_ = true;
    return result;
  }

  std::unique_ptr<HostContext> host_{new HostContext()};
  HMODULE helper_ = nullptr, qt_ = nullptr, recorder_ = nullptr;
  InitCall init_ = nullptr;
  DialogCall dialog_ = nullptr;
  ZarvelonUiQt_SetOpenedHook_t set_hook_ = nullptr;
  SetObserver set_observer_ = nullptr;
  Driver driver_;
  Lines sent_;
  std::string refusal_;
  bool skipped_ = false;
};

TEST_F(PositionerQtSmokeTest, ButtonsSendTheirCommandsAndEscapeStoresTheLocation) {
  host_->nSiteLatitude = 52000;
  host_->nSiteLongitude = -1500;
  host_->nUSALSOrbitalPosition = 19200;
  host_->nPositionerGoTo = 0;
  std::string shot = ZV_SCREENSHOT_DIR "/positioner-qt.png";
  std::remove(shot.c_str());

  int result = Run([&](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "DiSEqC Positioner Controller");
    EXPECT_EQ(sent_, Lines{"E0 31 03"});  // power on at opening
    EXPECT_EQ(FieldText(dialog, kPositionerLatitude), "52.000");
    EXPECT_EQ(FieldText(dialog, kPositionerLongitude), "-1.500");
    EXPECT_EQ(FieldText(dialog, kPositionerOrbital), "19.200");
    sent_.clear();

    // Each press (after typing into "Satellite Position" where given): what
    // went out, and the captions of the two drive buttons afterwards.
    struct Step {
      const char* what;
      const char* memory;
      int button;
      Lines sent;
      const char* drive_captions;
    } steps[] = {
        {"< East starts the drive", nullptr, kPositionerDriveEast, {"E0 31 68 00"}, "Stop/Stop"},
        {"< East again only halts", nullptr, kPositionerDriveEast, {"E0 31 60"}, "< East/> West"},
        {"> West starts the drive", nullptr, kPositionerDriveWest, {"E0 31 69 00"}, "Stop/Stop"},
        {"a switch input leaves it running",
         nullptr,
         kPositionerSwitch3,
         {"E0 10 38 C8"},
         "Stop/Stop"},
        {"memory Go To halts, then goes to 12",
         "12",
         kPositionerMemoryGoTo,
         {"E0 31 60", "E0 31 6B 0C"},
         "< East/> West"},
        {"digits only: the letter never reaches the field",
         "7x",
         kPositionerMemoryStore,
         {"E0 31 6A 07"},
         "< East/> West"},
        {"<< East while idle steps once",
         nullptr,
         kPositionerStepEast,
         {"E0 31 68 FF"},
         "< East/> West"},
        {"< East, to be halted by the closing",
         nullptr,
         kPositionerDriveEast,
         {"E0 31 68 00"},
         "Stop/Stop"},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      sent_.clear();
      if (step.memory != nullptr) Retype(dialog, kPositionerMemory, step.memory);
      Click(dialog, step.button);
      EXPECT_EQ(sent_, step.sent);
      EXPECT_EQ(Caption(dialog, kPositionerDriveEast) + "/" + Caption(dialog, kPositionerDriveWest),
                step.drive_captions);
    }

    // Above 255: the message, and nothing sent.
    sent_.clear();
    bool boxed = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      boxed = true;
      EXPECT_EQ(box->text(), "Invalid satellite position");
      EXPECT_EQ(box->windowTitle(), "Zarvelon Source Helper");
      EXPECT_EQ(box->icon(), QMessageBox::Critical);
      box->button(QMessageBox::Ok)->click();
    });
    Retype(dialog, kPositionerMemory, "300");
    Click(dialog, kPositionerMemoryGoTo);
    EXPECT_TRUE(boxed);
    EXPECT_EQ(sent_, Lines{"E0 31 60"});  // the drive was stopped first
    sent_.clear();
    Click(dialog, kPositionerDriveEast);
    EXPECT_EQ(sent_, Lines{"E0 31 68 00"});

    Retype(dialog, kPositionerOrbital, "-30.0");
    Retype(dialog, kPositionerLongitude, "west");

    QDir().mkpath(ZV_SCREENSHOT_DIR);
    QImage image = dialog->grab().toImage();
    EXPECT_TRUE(image.save(QString::fromStdString(shot)));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 2);  // drawn, not a blank rectangle

    sent_.clear();
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  if (skipped_) GTEST_SKIP() << "Qt cannot show dialogs here: " << refusal_;

  EXPECT_EQ(result, 1);
  EXPECT_EQ(sent_, Lines{"E0 31 60"});  // closing halts the running drive
  EXPECT_EQ(host_->nSiteLatitude, 52000);
  EXPECT_EQ(host_->nSiteLongitude, 0);  // "west" is no number
  EXPECT_EQ(host_->nUSALSOrbitalPosition, -30000);
  EXPECT_EQ(host_->nPositionerGoTo, 0);
  EXPECT_TRUE(QImage(QString::fromStdString(shot)).width() > 100);
}

// Automatic mode on real timers: the queued USALS move goes out once while
// the dialog opens, the caption counts down, and the dialog closes itself.
TEST_F(PositionerQtSmokeTest, AutomaticMoveCountsDownAndClosesItself) {
  host_->nSiteLatitude = 52000;
  host_->nSiteLongitude = -1500;
  host_->nUSALSOrbitalPosition = 19200;
  host_->fUSALS = 1;
  host_->nPositionerGoTo = 13000;
  host_->nPositionerDelay = 2;
  Lines at_open, captions;
  int result = Run([&](QDialog* dialog) {
    EXPECT_EQ(FieldText(dialog, kPositionerOrbital), "13.000");
    EXPECT_EQ(dialog->windowTitle(), "DiSEqC Positioner Controller");
    EXPECT_EQ(host_->nUSALSOrbitalPosition, 13000);  // stored before the move
    at_open = sent_;
    QObject::connect(dialog, &QWidget::windowTitleChanged,
                     [&](const QString& title) { captions.push_back(title.toStdString()); });
  });
  if (skipped_) GTEST_SKIP() << "Qt cannot show dialogs here: " << refusal_;

  EXPECT_EQ(result, 1);
  // Power on, then the USALS sequence: preamble and the angle three times.
  ASSERT_EQ(at_open.size(), 7u);
  std::string angle = at_open[4].substr(8);  // " b1 b2"
  EXPECT_EQ(angle.size(), 6u);
  EXPECT_EQ(at_open, (Lines{"E0 31 03", "E0 10 03", "E0 10 00", "E0 10 03", "E0 31 6E" + angle,
                            "E1 31 6E" + angle, "E0 31 6E" + angle}));
  EXPECT_EQ(sent_, at_open);  // nothing more: no drive ran, so no halt
  EXPECT_EQ(captions,
            (Lines{"Positioner delay - 2 second(s) left", "Positioner delay - 1 second(s) left"}));
  EXPECT_EQ(host_->nPositionerDelay, 0);
  EXPECT_EQ(host_->nPositionerGoTo, 0);
  EXPECT_EQ(host_->nUSALSOrbitalPosition, 13000);
}

}  // namespace
}  // namespace zv::pos
