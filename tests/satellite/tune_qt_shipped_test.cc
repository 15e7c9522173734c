// The three tune dialog exports of the shipped helper library, loaded as a
// host loads it, on the Qt backend it loads itself (offscreen): each opens
// its layout and Tune reaches the host's record.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "tests/ui/qt_control.h"
#include "ui/qt/qt_entry.h"
#include "zarvelon/records.h"

namespace zv::sat {
namespace {

using InitCall = HostContext* (*)(HostContext* host);
using DialogCall = int (*)(HWND parent);
using Driver = std::function<void(QDialog*, const std::string& name)>;

std::string BesideExecutable(const char* name) { return plat::ModuleFolder(nullptr) + name; }

void RunDriver(HWND dialog, ui::DialogView*, const char* name, void* user) {
  (*static_cast<Driver*>(user))(static_cast<QDialog*>(static_cast<QWidget*>(dialog)), name);
}

using ui::qttest::Control;

TEST(TuneQtShippedTest, EachExportOpensItsLayoutAndTunes) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  HMODULE helper = plat::LoadModule(BesideExecutable(ZV_HELPER_LIBRARY).c_str());
  HMODULE qt = plat::LoadModule(BesideExecutable(ui::kQtBackendLibrary).c_str());
  ASSERT_TRUE(helper != nullptr && qt != nullptr) << plat::LastLoadError();
  auto init = reinterpret_cast<InitCall>(plat::FindExport(helper, "SourceHelper_Init"));
  auto set_hook =
      reinterpret_cast<ZarvelonUiQt_SetOpenedHook_t>(plat::FindExport(qt, ui::kQtOpenedHookExport));
  ASSERT_TRUE(init != nullptr && set_hook != nullptr);

  auto host = std::make_unique<HostContext>();
  std::memset(host.get(), 0, sizeof(HostContext));
  CopyText(host->szSourceName, "Shipped");
  host->SourceContext.nLNBFrequency = 9750;
  host->dwSourceCaps = 0x62;
  init(host.get());

  std::string opened;
  Driver driver = [&](QDialog* dialog, const std::string& name) {
    opened = name;
    EXPECT_EQ(dialog->windowTitle(), "Tune Shipped");
    QLineEdit* frequency = Control<QLineEdit>(dialog, kFrequency);
    frequency->selectAll();
    QTest::keyClicks(frequency, "12345");
    QTest::mouseClick(Control<QPushButton>(dialog, kTune), Qt::LeftButton);
  };
  set_hook(&RunDriver, &driver);
  struct Case {
    const char* export_name;
    const char* layout;
  };
  for (const Case& c :
       {Case{"SourceHelper_DVBSTuneDialog", "dvbs"}, Case{"SourceHelper_DSSTuneDialog", "dss"},
        Case{"SourceHelper_ADVTuneDialog", "adv"}}) {
    auto open = reinterpret_cast<DialogCall>(plat::FindExport(helper, c.export_name));
    ASSERT_NE(open, nullptr) << c.export_name;
    opened.clear();
    host->SourceContext.nFrequency = 0;
    EXPECT_EQ(open(nullptr), 1) << c.export_name;
    EXPECT_EQ(opened, c.layout);
    EXPECT_EQ(host->SourceContext.nFrequency, 12345) << c.export_name;
    EXPECT_EQ(host->fAdvanced, std::string(c.layout) == "adv" ? 1 : 0);
  }
  set_hook(nullptr, nullptr);
  init(nullptr);
  // Both libraries stay loaded: Qt's application object lives until the
  // process ends, and the helper's mux arrays (if the host folder held any
  // satellites) belong to it.
}

}  // namespace
}  // namespace zv::sat
