// The four import dialogs on the Qt backend (offscreen): captions, labels
// and buttons whole on one line, and a screenshot of each. "Import SatcoDX"
// then runs an import of a folder without ".sdx" files, whose worker closes
// the dialog by itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "sourcehelper/import/import_dialogs.h"
#include "tests/import/import_smoke.h"
#include "tests/platform/temp_folder.h"
#include "ui/qt/qt_entry.h"
#include "zarvelon/sourcehelper.h"

// The test passes null for the services, so the dialogs here run without any host-supplied ones.
extern "C" zv::ui::Backend* ZarvelonUiQt_Backend(const ZvQtServices* services);
extern "C" void ZarvelonUiQt_SetOpenedHook(ZvQtOpenedHook hook, void* user);

namespace zv::imp {
namespace {

// One object serves the whole test. The test body sets c and opened anew for each dialog, while
// empty_folder and said outlive the loop and are compared after it.
struct SmokeRun {
  const test::ImportSmokeCase* c = nullptr;
  std::string empty_folder;
  bool opened = false;
  std::string said;  // the box the import showed before closing
};

// Controls are found by object name, the fixed prefix followed by the decimal id. The result is
// null when no child has that name, so callers check it before use.
QWidget* Control(QDialog* dialog, int id) {
  return dialog->findChild<QWidget*>(QString::fromLatin1(ui::kQtControlNamePrefix) +
                                     QString::number(id));
}

// Runs while RunModal is still waiting in the test body, so besides checking the texts it has to
// bring about the end of the dialog: directly through EndDialog, or by starting an import that
// closes it.
void OnOpened(HWND handle, ui::DialogView* view, const char* name, void* user) {
  SmokeRun& run = *static_cast<SmokeRun*>(user);
  // The handle goes back to QWidget first and only then down to QDialog.
  auto* dialog = static_cast<QDialog*>(static_cast<QWidget*>(handle));
  run.opened = true;
  SCOPED_TRACE(name);
  EXPECT_EQ(std::string(name), run.c->name);
  EXPECT_EQ(dialog->windowTitle().toStdString(), run.c->caption);
  auto* field = qobject_cast<QLineEdit*>(Control(dialog, kImportPath));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->maxLength(), 259);
  for (const auto& [id, text] : run.c->texts) {
    QWidget* control = Control(dialog, id);
    ASSERT_NE(control, nullptr) << id;
    if (auto* label = qobject_cast<QLabel*>(control)) {
      EXPECT_EQ(label->text().toStdString(), text);
      // horizontalAdvance is the width of the text set on one line in the label's own font.
      // contentsRect leaves out the margins, so a larger advance would mean clipped or wrapped
      // text.
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                label->contentsRect().width())
          << text;
    } else {
      auto* button = qobject_cast<QPushButton*>(control);
      ASSERT_NE(button, nullptr) << id;
      EXPECT_EQ(button->text().toStdString(), text);
      EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << text;
    }
  }
  // Only this kind gets a path, because it is the only one whose import is started below.
  if (run.c->kind == ImportKind::kSatcoDx) view->SetText(kImportPath, run.empty_folder);
  view->SetText(kImportStatus, "Processing a status line as long as the dialog is wide");
  // mkpath also creates missing parents and succeeds if the folder exists; save would not create
  // it.
  QDir().mkpath(ZV_SCREENSHOT_DIR);
  EXPECT_TRUE(dialog->grab().save(QString::fromLatin1(ZV_SCREENSHOT_DIR "/") + name + ".png"));
  if (run.c->kind == ImportKind::kSatcoDx) {
    // The worker finds nothing, says so and closes the dialog.
    auto* answer = new QTimer(dialog);
    // The answer can't be given inline, since the box appears only after this hook has returned to
    // the event loop. The timer belongs to the dialog and is destroyed with it, and run lives in
    // the test body, which outlasts both.
    QObject::connect(answer, &QTimer::timeout, [answer, &run] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Until the box is up, the active modal widget is no QMessageBox and the cast gives null;
      // the next tick tries again.
      if (box == nullptr) return;
      // Stopped before the click, so that a later tick can't answer a second time.
      answer->stop();
      run.said = box->text().toStdString();
      EXPECT_EQ(box->windowTitle().toStdString(), "Zarvelon Source Helper");
      EXPECT_TRUE(box->grab().save(QString::fromLatin1(ZV_SCREENSHOT_DIR "/import_nothing_found.png")));
      box->button(QMessageBox::Ok)->click();
    });
    answer->start(20);
    view->PostClick(kImportStart);
  } else {
    // This 0 is the result RunModal returns to the test body.
    view->EndDialog(0);
  }
}

TEST(ImportQtSmokeTest, DialogsShowTheirWholeTexts) {
  auto host = std::make_unique<HostContext>();
  std::memset(host.get(), 0, sizeof(HostContext));
  SourceHelper_Init(host.get());
  plat::TempFolder scratch("zv_import_qt_");
  const std::filesystem::path& root = scratch.root();
  std::filesystem::create_directories(root / "empty");
  std::filesystem::create_directories(root / "Satellites");
  SmokeRun run;
  run.empty_folder = (root / "empty").string();

  ui::InstallBackend(ZarvelonUiQt_Backend(nullptr));
  ZarvelonUiQt_SetOpenedHook(&OnOpened, &run);
  for (const test::ImportSmokeCase& c : test::ImportSmokeCases()) {
    SCOPED_TRACE(c.name);
    run.c = &c;
    run.opened = false;
    // Appending an empty path component leaves a trailing separator on the folder name.
    ImportDialog dialog(*host, c.kind, (root / "Satellites" / "").string());
    EXPECT_EQ(ui::RunModal(nullptr, ImportTemplate(c.kind), dialog), 0);
    // RunModal returning 0 alone would also pass if the hook had not run and no text had been
    // checked; this rules that out for each dialog.
    EXPECT_TRUE(run.opened);
  }
  // The hook holds a pointer to the local run, so it is removed while run still exists.
  ZarvelonUiQt_SetOpenedHook(nullptr, nullptr);
  ui::InstallBackend(nullptr);

  EXPECT_STREQ(host->szSDXFolder, run.empty_folder.c_str());  // "Start" stored it
  EXPECT_EQ(run.said, "0 files read, 0 records kept, 0 dropped\nno input file found in " +
                          run.empty_folder + "; nothing written");
  EXPECT_TRUE(std::filesystem::is_empty(root / "Satellites"));
  SourceHelper_Init(nullptr);
}

}  // namespace
}  // namespace zv::imp
