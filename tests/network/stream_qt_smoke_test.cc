// The three layouts of the UDP/TCP dialog and "Edit Stream Description" on
// the Qt backend (offscreen): captions, labels on one line within their
// controls, the list's columns and row, and a screenshot of each.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/core/host_record.h"
#include "tests/network/stream_smoke.h"
#include "tests/ui/qt_control.h"
#include "ui/qt/qt_entry.h"

// Checks run from inside the open dialogs. The test writes a case's list file, points the shared
// Opened record at the case and blocks in RunModal; the hook then inspects the opened dialog and
// ends it. While a stream dialog is up, the hook opens the description editor on top, so it is
// entered a second time before the first call returns.
extern "C" zv::ui::Backend* ZarvelonUiQt_Backend(const ZvQtServices* services);
extern "C" void ZarvelonUiQt_SetOpenedHook(ZvQtOpenedHook hook, void* user);

namespace zv::net {
namespace {

struct Opened {
  // Set before each RunModal, since OnOpened dereferences it without a test. It points into the
  // static vector of StreamCases(), so it stays valid for the whole run.
  const test::StreamCase* current = nullptr;
  std::vector<std::string> seen;
};

using ui::qttest::Control;

void ExpectWholeLabel(QDialog* dialog, int id, const std::string& text) {
  auto* label = Control<QLabel>(dialog, id);
  ASSERT_NE(label, nullptr) << id;
  EXPECT_EQ(label->text().toStdString(), text);
  // The text's width in the label's own font must not exceed the space inside the label, so a
  // longer caption or a narrower control fails here.
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
      << text;
}

void Screenshot(QDialog* dialog, const std::string& name) {
  QDir().mkpath(ZV_SCREENSHOT_DIR);
  EXPECT_TRUE(dialog->grab().save(QString::fromStdString(ZV_SCREENSHOT_DIR "/" + name + ".png")));
}

void OnOpened(HWND handle, ui::DialogView* view, const char* name, void* user) {
  Opened& run = *static_cast<Opened*>(user);
  auto* dialog = static_cast<QDialog*>(static_cast<QWidget*>(handle));
  const test::StreamCase& c = *run.current;
  run.seen.push_back(name);
  SCOPED_TRACE(name);
  if (std::string(name) == "edit_stream_description") {
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Edit Stream Description");
    ExpectWholeLabel(dialog, kEditValueLabel, c.editor_label);
    ExpectWholeLabel(dialog, kEditDescriptionLabel, "Description");
    Screenshot(dialog, std::string("edit_stream_description_") + StreamTemplate(c.mode).name);
    // Ends only the editor: control goes back to the nested RunModal further down, in the outer
    // call of this hook.
    view->EndDialog(0);
    return;
  }
  EXPECT_EQ(dialog->windowTitle().toStdString(), StreamDialogTitle(c.mode));
  for (const auto& [id, text] : c.labels) ExpectWholeLabel(dialog, id, text);
  QWidget* description = Control<QWidget>(dialog, kStreamDescription);
  ASSERT_NE(description, nullptr);
  EXPECT_FALSE(description->isVisible());
  auto* list = Control<QTreeView>(dialog, kStreamList);
  ASSERT_NE(list, nullptr);
  QAbstractItemModel* model = list->model();
  ASSERT_EQ(model->rowCount(), 1);
  // The case's first row also fixes the number of columns: four for multicast, two for unicast,
  // three for TCP.
  ASSERT_EQ(model->columnCount(), static_cast<int>(c.first_row.size()));
  for (int column = 0; column < model->columnCount(); ++column) {
    EXPECT_EQ(model->data(model->index(0, column)).toString().toStdString(), c.first_row[column]);
  }
  EXPECT_EQ(ui::qttest::CutColumns(list), std::vector<std::string>{});
  // The columns fit the list, so no column hides behind a scroll bar.
  EXPECT_LE(list->header()->length(), list->viewport()->width());
  view->ListSelect(kStreamList, 0);
  Screenshot(dialog, StreamTemplate(c.mode).name);
  RecentStream entry{};
  // The editor gets an entry parsed from the case's line, not from the selected row, so this test
  // does not go through the dialog's own edit button.
  ParseStreamLine(c.list_line, c.mode, &entry);
  EditDescriptionDialog editor(c.mode, entry);
  ui::RunModal(view->Window(), EditDescriptionTemplate(), editor);
  view->EndDialog(0);
}

TEST(StreamQtSmokeTest, EachLayoutAndItsDescriptionEditor) {
  zv::test::HostRecord record;
  ui::InstallBackend(ZarvelonUiQt_Backend(nullptr));
  Opened run;
  ZarvelonUiQt_SetOpenedHook(&OnOpened, &run);
  for (const test::StreamCase& c : test::StreamCases()) {
    const std::string path = StreamListPath(c.mode);
    ASSERT_TRUE(plat::ReplaceFileAtomically(path.c_str(), c.list_line));
    run.current = &c;
    StreamDialog dialog(record.host(), c.mode, test::SmokeInterfaces());
    EXPECT_EQ(ui::RunModal(nullptr, StreamTemplate(c.mode), dialog), 0);
    std::string after;
    ASSERT_TRUE(plat::ReadWholeFile(path.c_str(), &after));
    EXPECT_EQ(after, c.list_line) << "closed with 0: nothing saved";
    plat::DeleteFile(path.c_str());
  }
  // The hook holds a pointer to the local run, so it is removed before run goes out of scope.
  ZarvelonUiQt_SetOpenedHook(nullptr, nullptr);
  ui::InstallBackend(nullptr);
  // Two names per case, six in all: each editor must open after its own layout and before the next
  // one.
  EXPECT_EQ(run.seen, (std::vector<std::string>{"stream_multicast", "edit_stream_description",
                                                 "stream_unicast", "edit_stream_description",
                                                 "stream_tcp", "edit_stream_description"}));
}

}  // namespace
}  // namespace zv::net
