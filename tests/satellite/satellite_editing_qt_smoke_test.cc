// The four editing dialogs on the Qt backend (offscreen): captions, labels,
// every label's text on one line within its control (a label wraps, and a
// cut text shows only its first words), and a screenshot of each.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/bounded_text.h"
#include "sourcehelper/satellite/satellite_editing.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "tests/platform/temp_folder.h"
#include "tests/satellite/editing_smoke.h"
#include "ui/qt/qt_entry.h"
#include "zarvelon/sourcehelper.h"

// Runs the editing dialogs from inside one open parent dialog and checks them in a single
// callback. The test fills an Opened record, installs the Qt backend, sets OnOpened as the hook
// and starts the parent modally. When the hook sees the parent, it calls the four editing
// operations in turn; their dialogs bring the same hook back, which looks up the expected texts by
// name, measures the controls, takes a picture and closes with 0. Backend and hook have to be in
// place before RunModal.
extern "C" zv::ui::Backend* ZarvelonUiQt_Backend(const ZvQtServices* services);
extern "C" void ZarvelonUiQt_SetOpenedHook(ZvQtOpenedHook hook, void* user);

namespace zv::sat {
namespace {

using test::EditingCase;
using test::NoLists;

// Travels through the hook as its void pointer. The map holds plain pointers to the expected
// cases, so the list behind EditingCases() has to stay alive until the parent dialog has closed.
struct Opened {
  HostContext* host = nullptr;
  std::string folder;
  std::map<std::string, const EditingCase*> cases;
  std::vector<std::string> seen;
};

// Qt children are found by object name, the prefix followed by the id in decimal. The result is
// null when no such child exists, so callers test for that before they use the control.
QWidget* Control(QDialog* dialog, int id) {
  return dialog->findChild<QWidget*>(QString::fromLatin1(ui::kQtControlNamePrefix) +
                                     QString::number(id));
}

void OnOpened(HWND handle, ui::DialogView* view, const char* name, void* user) {
  Opened& run = *static_cast<Opened*>(user);
  auto* dialog = static_cast<QDialog*>(static_cast<QWidget*>(handle));
  if (std::string(name) == "edit_parent") {
    NoLists lists;
    AddSatellite(*view, *run.host, run.folder, lists);
    RenameSatellite(*view, *run.host, run.folder, lists);
    OpenAddMux(*view, *run.host, run.folder, lists, MuxSource{});
    RenameMux(*view, *run.host, run.folder, lists);
    view->EndDialog(0);
    return;
  }
  // Recorded before the first ASSERT can leave this function, so the order check at the end also
  // counts a dialog whose checks failed.
  run.seen.push_back(name);
  SCOPED_TRACE(name);
  auto found = run.cases.find(name);
  ASSERT_NE(found, run.cases.end());
  EXPECT_EQ(dialog->windowTitle().toStdString(), found->second->caption);
  auto* name_field = qobject_cast<QLineEdit*>(Control(dialog, kEditName));
  ASSERT_NE(name_field, nullptr);
  EXPECT_EQ(name_field->maxLength(), found->second->name_chars);
  for (const auto& [id, text] : found->second->labels) {
    QWidget* control = Control(dialog, id);
    ASSERT_NE(control, nullptr) << id;
    if (auto* label = qobject_cast<QLabel*>(control)) {
      EXPECT_EQ(label->text().toStdString(), text);
      // The advance is the width of the text as one unbroken line, so a label that had to wrap
      // fails here even when its words are all visible.
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                label->contentsRect().width())
          << text;
    } else {
      auto* radio = qobject_cast<QRadioButton*>(control);
      ASSERT_NE(radio, nullptr) << id;
      EXPECT_EQ(radio->text().toStdString(), text);
      // The hint holds the indicator, its gap and the whole text.
      EXPECT_LE(radio->sizeHint().width(), radio->width()) << text;
    }
  }
  QDir().mkpath(ZV_SCREENSHOT_DIR);
  EXPECT_TRUE(dialog->grab().save(QString::fromLatin1(ZV_SCREENSHOT_DIR "/edit_") + name + ".png"));
  // Closing with 0 counts as a cancel, which is what keeps the satellite, its mux and the folder
  // unchanged for the checks after RunModal.
  view->EndDialog(0);
}

class NoBehavior : public ui::DialogBehavior {};

TEST(EditingQtSmokeTest, DialogsShowTheirWholeLabels) {
  std::unique_ptr<HostContext> host = test::HostWithOneSatellite();
  ASSERT_NE(host, nullptr);

  plat::TempFolder scratch("zv_editing_qt_");
  const std::filesystem::path& root = scratch.root();
  Opened run;
  run.host = host.get();
  run.folder = (root / "").string();
  for (const EditingCase& c : test::EditingCases()) run.cases[c.name] = &c;

  ui::InstallBackend(ZarvelonUiQt_Backend(nullptr));
  ZarvelonUiQt_SetOpenedHook(&OnOpened, &run);
  NoBehavior parent;
  const ui::DialogTemplate parent_template{"edit_parent", "Editing", 120, 40, {}};
  ui::RunModal(nullptr, parent_template, parent);
  ZarvelonUiQt_SetOpenedHook(nullptr, nullptr);
  ui::InstallBackend(nullptr);

  EXPECT_EQ(run.seen,
            (std::vector<std::string>{"add_satellite", "edit_satellite", "add_mux", "edit_mux"}));
  // Every dialog closed with 0: nothing was added, renamed or written.
  EXPECT_EQ(host->nSatellites, 1);
  EXPECT_STREQ(host->aSatellites[0].szName, "Astra 1KR");
  EXPECT_EQ(host->aSatellites[0].nMuxes, 1);
  EXPECT_TRUE(std::filesystem::is_empty(root));
  SourceHelper_ResetFirstTimeFlag();
  SourceHelper_Init(nullptr);
}

}  // namespace
}  // namespace zv::sat
