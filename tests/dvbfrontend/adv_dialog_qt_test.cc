// The advanced satellite dialog tuned end to end on Qt (offscreen): the
// shipped helper, its Qt backend and the DVB plug-in loaded as a host loads
// them, the plug-in on the demo settings beside it. The user picks a DVB-S2
// 8PSK mux from a satellite's list and an input, presses Tune, and the
// plug-in locks it on the simulated dish.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "tests/platform/temp_folder.h"
#include "tests/ui/qt_control.h"
#include "ui/qt/qt_entry.h"
#include "zarvelon/plugin.h"
#include "zarvelon/records.h"

namespace zv::dvbsrc::test {
namespace {

namespace fs = std::filesystem;
using Driver = std::function<void(QDialog*, const std::string& name)>;
using ui::qttest::Control;

// The name is appended directly, which relies on ModuleFolder ending its result with a separator.
std::string BesideExecutable(const char* name) { return plat::ModuleFolder(nullptr) + name; }

// The hook takes a plain function and a user pointer, so the std::function travels through that
// pointer. The window handle goes back to QWidget first, the type it is taken to stand for, and
// only then down to QDialog.
void RunDriver(HWND dialog, ui::DialogView*, const char* name, void* user) {
  (*static_cast<Driver*>(user))(static_cast<QDialog*>(static_cast<QWidget*>(dialog)), name);
}

// Selects a row by a real mouse click instead of through the model, so the view's own selection
// handling runs. Only top-level rows are searched, and the cell text must match exactly.
void ClickRowShowing(QDialog* dialog, int id, int column, const QString& text) {
  auto* list = Control<QTreeView>(dialog, id);
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QModelIndex index = list->model()->index(row, column);
    if (list->model()->data(index).toString() != text) continue;
    // Item views take mouse events on their viewport, and visualRect is in viewport coordinates,
    // so the centre of the cell needs no conversion.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    return;
  }
  ADD_FAILURE() << "no row shows " << text.toStdString();
}

// The cast is unchecked: F must repeat the export's real signature, since neither compiler nor
// loader would notice a difference.
template <typename F>
F Find(HMODULE module, const char* name) {
  return reinterpret_cast<F>(plat::FindExport(module, name));
}

// The last argument of setenv, 0, keeps a platform the environment already names. The variable has
// to be set before Qt creates its application object, which reads it then.
TEST(AdvancedDialogQtTest, AnEightPskMuxPickedFromTheListLocks) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  plat::TempFolder scratch("zv_adv_qt_");
  const fs::path root = scratch.root();
  fs::create_directories(root / "Satellites");
  {
    // The stream lives in its own block so that the file is flushed and closed before the dialog
    // reads it.
    std::ofstream out(root / "Satellites" / "0192.ini", std::ios::binary);
    out << "[SATTYPE]\r\n1=0192\r\n2=Astra 19.2E\r\n[DVB]\r\n0=0\r\n[ADV]\r\n"
           "1=11494,H,22000,0,2,Das Erste HD\r\n0=1\r\n";
  }
  fs::copy_file(BesideExecutable(ZV_HOST_STAND_IN), root / ZV_HOST_STAND_IN);
  HMODULE exe = plat::LoadModule((root / ZV_HOST_STAND_IN).string().c_str());
  HMODULE helper = plat::LoadModule(BesideExecutable(ZV_HELPER_LIBRARY).c_str());
  HMODULE qt = plat::LoadModule(BesideExecutable(ui::kQtBackendLibrary).c_str());
  HMODULE plugin = plat::LoadModule(BesideExecutable(ZV_DVBFRONTEND).c_str());
  ASSERT_TRUE(exe != nullptr && helper != nullptr && qt != nullptr && plugin != nullptr)
      << plat::LastLoadError();
  auto init = Find<HostContext* (*)(HostContext*)>(helper, "SourceHelper_Init");
  auto set_hook = Find<ZarvelonUiQt_SetOpenedHook_t>(qt, ui::kQtOpenedHookExport);
  auto plugin_init = Find<int (*)(SourceContext*)>(plugin, "Zarvelon_Init");
  auto parse = Find<int (*)(SourceContext*, char*, int)>(plugin, "Zarvelon_ParseCommandLine");
  auto describe = Find<int (*)(char*, char*, int*, int*, int*)>(plugin, "Zarvelon_GetDescription");
  auto tune_dialog = Find<int (*)(HWND)>(plugin, "Zarvelon_TuneDialog");
  auto tune = Find<int (*)()>(plugin, "Zarvelon_Tune");
  auto tuner = Find<int (*)(char*)>(plugin, "Zarvelon_GetTunerString");
  auto deinit = Find<int (*)()>(plugin, "Zarvelon_DeInit");
  auto release = Find<void (*)()>(helper, "SourceHelper_ResetFirstTimeFlag");
  ASSERT_TRUE(init && set_hook && plugin_init && parse && describe && tune_dialog && tune &&
              tuner && deinit);

  auto host = std::make_unique<HostContext>();
  // Leaves every field at zero, so the plug-in sees only what is set below.
  std::memset(host.get(), 0, sizeof(HostContext));
  host->hExeModule = exe;
  host->hSourceModule = plugin;
  LNBInput& d1 = host->aLNBInputs[0];  // a universal LNB behind D1
  d1.nLNBType = 1;
  d1.nLOFLow = 9750;
  d1.nLOFHigh = 10600;
  d1.nSwitchFrequency = 11700;
  // The helper gets the host record before the plug-in starts. The plug-in then works on the
  // SourceContext inside that same record, so both see the same fields.
  init(host.get());
  SourceContext* sc = &host->SourceContext;
  // Keeps a failed tune from opening a message box that nobody could close.
  sc->fQuiet = 1;
  ASSERT_EQ(plugin_init(sc), 1);
  char adv[] = "adv";
  ASSERT_EQ(parse(sc, adv, 1), 1);
  int caps = 0;
  char name[ZV_PLUGIN_TEXT_SIZE] = "";
  describe(name, nullptr, nullptr, nullptr, &caps);
  host->dwSourceCaps = static_cast<uint32_t>(caps);
  CopyText(host->szSourceName, name);

  std::string opened;
  // Runs inside tune_dialog, while the dialog is open. The satellite is clicked before the mux
  // because it decides what the mux list shows, and the click on Tune ends the dialog.
  Driver driver = [&](QDialog* dialog, const std::string& layout) {
    opened = layout;
    ClickRowShowing(dialog, zv::sat::kSatelliteList, 1, "Astra 19.2E");
    ClickRowShowing(dialog, zv::sat::kMuxList, 0, "11494");
    QTest::mouseClick(Control<QRadioButton>(dialog, zv::sat::kInputD1), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(dialog, zv::sat::kTune), Qt::LeftButton);
  };
  // The hook holds only the address of driver, so it is removed again right after the dialog,
  // while driver still exists.
  set_hook(&RunDriver, &driver);
  EXPECT_EQ(tune_dialog(nullptr), 1);
  set_hook(nullptr, nullptr);
  EXPECT_EQ(opened, "adv");
  // These four are read before tune() is called, so they show what the dialog itself wrote to the
  // record.
  EXPECT_EQ(sc->nFrequency, 11494);
  EXPECT_EQ(sc->nModulation, 2);  // "8PSK"
  EXPECT_EQ(sc->nCodeRate, 0);    // "2/3"
  EXPECT_EQ(sc->nDiSEqCInput, 1);
  EXPECT_EQ(tune(), 1);
  char text[ZV_PLUGIN_TEXT_SIZE] = "";
  tuner(text);
  EXPECT_STREQ(text, "DVB-S2 8PSK 2/3 11494 MHz H/L 22000 ksym/s");
  // The plug-in is shut down first, then the helper's table is dropped, and last the helper is
  // given a null record, because it stays loaded after host is freed.
  deinit();
  release();  // the satellite table the dialog loaded
  init(nullptr);
  // The libraries stay loaded: Qt's application object lives until the
  // process ends.
}

}  // namespace
}  // namespace zv::dvbsrc::test
