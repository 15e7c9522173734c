// The four import dialogs on the scripted backend: what they show, the
// pickers, "Start" with its worker, the close box while it runs, and whether
// they close or stay open.
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/import/import_dialogs.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "tests/import/import_fixture.h"
#include "ui/scripted/scripted_backend.h"
#include "ui/template_builder.h"
#include "zarvelon/sourcehelper.h"

namespace zv::imp::test {
namespace {

using ui::Answer;
using ui::Icon;
using ui::ScriptedDialog;
using Lines = std::vector<std::string>;

class ImportDialogs : public ::testing::Test {
 protected:
  ImportDialogs() : host_(new HostContext) {
    // Cleared before the helper receives it, so the path fields start empty and no satellites are
    // listed.
    std::memset(host_.get(), 0, sizeof(HostContext));
    SourceHelper_Init(host_.get());
    // The flag belongs to the library and not to the fixture, so it outlives a test. It is reset
    // here and again in the destructor to keep one test from influencing the next.
    SourceHelper_ResetFirstTimeFlag();
    backend_.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
  }
  ~ImportDialogs() override {
    // A script whose dialog never opened would take its expectations with it unnoticed; this turns
    // that into a failure.
    EXPECT_TRUE(backend_.UnusedDrivers().empty());
    SourceHelper_ResetFirstTimeFlag();
    // The destructor body runs before the members are destroyed, so the helper is pointed away
    // from the context while it still exists.
    SourceHelper_Init(nullptr);
  }
  HostContext& host() { return *host_; }
  int Open(ImportKind kind) {
    return RunImportDialog(nullptr, static_cast<int>(kind), folder_.Satellites());
  }
  std::string Sdx(const char* name) const { return folder_.Path(name); }
  void WriteSdx(const std::string& name, const SdxFields& f) const {
    folder_.Write(name, {SdxLine(f)});
  }
  // The one message box shown so far.
  ui::ShownMessage OnlyMessage() {
    EXPECT_EQ(backend_.Messages().size(), 1u);
    // With no message an empty one is returned, so the caller's comparisons fail normally instead
    // of indexing an empty list.
    return backend_.Messages().empty() ? ui::ShownMessage{} : backend_.Messages()[0];
  }

  // Declared first and therefore destroyed last, after the backend and the folder.
  std::unique_ptr<HostContext> host_;
  ui::ScriptedBackend backend_;
  TempFolder folder_;
};

TEST_F(ImportDialogs, TheirTemplates) {
  struct Case {
    ImportKind kind;
    const char* name;
    const char* caption;
    Lines labels;
  } const cases[] = {
      {ImportKind::kSatcoDx, "import_sdx", "Import SatcoDX", {"SDX Folder"}},
      {ImportKind::kCsv, "import_csv", "Import CSV", {"DVB File", "DCII File"}},
      {ImportKind::kSatellitesXml, "import_xml", "Import satellites.xml", {"XML File"}},
      {ImportKind::kScanTables, "import_scan_tables", "Import scan tables",
       {"Scan Tables Folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::DialogTemplate& t = ImportTemplate(c.kind);
    EXPECT_EQ(t.name, c.name);
    EXPECT_EQ(t.caption, c.caption);
    EXPECT_EQ(ui::TemplateProblems(t), Lines{});
    Lines labels, buttons;
    // The -1 stays if the template has no status control, and then the comparison with bottom
    // fails.
    int bottom = 0, status_y = -1;
    for (const ui::Control& control : t.controls) {
      // Labels without a caption are left out, as they have no text to compare with the expected
      // list.
      if (control.kind == ui::ControlKind::kLabel && !control.caption.empty()) {
        labels.push_back(control.caption);
      }
      if (control.kind == ui::ControlKind::kButton) buttons.push_back(control.caption);
      if (control.id == kImportStart) {
        EXPECT_NE(control.flags & ui::kDefaultButton, 0u);
      }
      if (control.id == kImportStatus) status_y = control.y;
      // Tracks the lowest edge of the other controls. A button at y 40 with height 14 gives 54, so
      // the status line would have to start at 54 or below.
      if (control.id != kImportStatus) bottom = std::max(bottom, control.y + control.height);
      if (control.kind == ui::ControlKind::kEdit) {
        EXPECT_EQ(control.max_chars, 259);
      }
    }
    EXPECT_EQ(labels, c.labels);
    Lines want_buttons = c.kind == ImportKind::kCsv ? Lines{"...", "...", "Start", "Cancel"}
                                                    : Lines{"...", "Start", "Cancel"};
    EXPECT_EQ(buttons, want_buttons);
    EXPECT_GE(status_y, bottom) << "the status line runs along the bottom edge";
  }
}

TEST_F(ImportDialogs, SdxFolderFieldAndPicker) {
  CopyText(host().szSDXFolder, "C:\\Lists");
  // Picker results are used up in the order they are queued: the first click gets the folder, the
  // second the cancellation.
  backend_.QueueFolder("/picked/folder");
  backend_.QueueFolderCancel();
  backend_.OnDialog("import_sdx", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kImportPath), "C:\\Lists");
    EXPECT_EQ(d.Focused(), kImportPath);
    EXPECT_TRUE(d.FocusSelectedAll());
    EXPECT_EQ(d.Text(kImportStatus), "");
    d.Type(kImportPath, "typed");
    d.Click(kImportBrowse);
    EXPECT_STREQ(host().szSDXFolder, "typed");  // "..." stores the field first
    EXPECT_EQ(d.Text(kImportPath), "/picked/folder");
    d.Click(kImportBrowse);  // cancelled: the field stays
    EXPECT_EQ(d.Text(kImportPath), "/picked/folder");
    // The second click stored the field before its picker opened, so the picked folder is in the
    // host although that picker was cancelled.
    EXPECT_STREQ(host().szSDXFolder, "/picked/folder");
    d.Click(kImportCancel);
  });
  EXPECT_EQ(Open(ImportKind::kSatcoDx), 0);
  // The title appears twice because a cancelled picker was still shown.
  EXPECT_EQ(backend_.FolderTitles(),
            (Lines{"Select folder containing SDX files", "Select folder containing SDX files"}));
}

// "Start" disables both buttons; the close box does nothing until the
// worker has ended; a finished import closes the dialog.
class HeldImportDialog : public ImportDialog {
 public:
  using ImportDialog::ImportDialog;
  // The flag stays set, so the order does not matter: a worker that reaches its wait after the
  // release goes straight through.
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 protected:
  // Runs on the dialog's worker and holds it before the real import begins, which gives the script
  // time to look at the running state.
  ImportSummary RunImportOn(const ImportRequest& request, ImportSession& session) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate guards against spurious wake-ups and against a notification sent before the
    // wait began.
    changed_.wait(lock, [&] { return released_; });
    // Unlocked before the import, so the mutex covers the flag and is not held during file work or
    // the overwrite question.
    lock.unlock();
    return ImportDialog::RunImportOn(request, session);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
};

TEST_F(ImportDialogs, StartRunsTheImportWhileTheDialogCannotClose) {
  WriteSdx("sdx/a.sdx", SdxFields());
  HeldImportDialog dialog(host(), ImportKind::kSatcoDx, folder_.Satellites());
  backend_.OnDialog("import_sdx", [&](ScriptedDialog& d) {
    d.Type(kImportPath, folder_.Path("sdx"));
    d.Click(kImportStart);
    EXPECT_EQ(std::string(host().szSDXFolder), folder_.Path("sdx"));
    EXPECT_FALSE(d.Enabled(kImportStart));
    EXPECT_FALSE(d.Enabled(kImportCancel));
    d.PressEscape();  // the close box
    d.Pump();
    EXPECT_TRUE(d.IsOpen());
    dialog.Release();
    EXPECT_TRUE(d.PumpUntil([&] { return !d.IsOpen(); }));
    EXPECT_EQ(d.Result(), 0);
    EXPECT_TRUE(d.Enabled(kImportStart));
    EXPECT_TRUE(d.Enabled(kImportCancel));
  });
  EXPECT_EQ(ui::RunModal(nullptr, ImportTemplate(ImportKind::kSatcoDx), dialog), 0);
  EXPECT_TRUE(dialog.Wrote());
  EXPECT_EQ(folder_.Key("0192.ini", "DVB", "1"), "11778,V,27500,34,");
  // The overwrite question, then what was written, before the dialog closed.
  ASSERT_EQ(backend_.Messages().size(), 2u);
  const ui::ShownMessage question = backend_.Messages()[0];
  EXPECT_EQ(question.dialog, "import_sdx");
  EXPECT_EQ(question.icon, Icon::kWarning);
  EXPECT_EQ(question.buttons, ui::Buttons::kYesNo);
  EXPECT_EQ(question.caption, "Zarvelon Source Helper");
  const ui::ShownMessage done = backend_.Messages()[1];
  EXPECT_EQ(done.dialog, "import_sdx");
  EXPECT_EQ(done.icon, Icon::kInformation);
  EXPECT_EQ(done.caption, "Zarvelon Source Helper");
  EXPECT_EQ(done.text, "1 files read, 1 records kept, 0 dropped\n1 satellites written to " +
                           folder_.Satellites());
}

TEST_F(ImportDialogs, WhichEndingsCloseTheDialog) {
  SdxFields old;
  old.version = "02";
  WriteSdx("wrong/a.sdx", old);
  WriteSdx("good/a.sdx", SdxFields());
  folder_.Write("nothing/readme.txt", {"no lists"});
  folder_.Write("empty/readme.txt", {"no lists"});
  std::filesystem::remove(folder_.Path("empty/readme.txt"));  // a folder with nothing in it
  struct Case {
    const char* folder;
    bool asks;       // the overwrite question comes
    Answer answer;   // and is answered so
    bool stays_open;
    Icon icon;  // of the last message, kNone for none
    const char* says;  // how its text ends: what was found and written
  } const cases[] = {
      {"wrong", false, Answer::kYes, true, Icon::kWarning, "non-version 3 SDX record"},
      {"nothing", false, Answer::kYes, false, Icon::kWarning,
       "0 files read, 0 records kept, 0 dropped\nno input file found in "},
      {"empty", false, Answer::kYes, false, Icon::kWarning, "; nothing written"},
      {"missing", false, Answer::kYes, false, Icon::kWarning, "; nothing written"},
      {"good", true, Answer::kNo, false, Icon::kWarning, "Are you sure you want to do this?"},
      {"good", true, Answer::kYes, false, Icon::kInformation, "1 satellites written to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.answer == Answer::kYes ? " yes" : " no"));
    backend_.ClearMessages();
    if (c.asks) backend_.QueueAnswer(c.answer);
    bool stayed_open = false;
    backend_.OnDialog("import_sdx", [&](ScriptedDialog& d) {
      d.Type(kImportPath, folder_.Path(c.folder));
      d.Click(kImportStart);
      // A worker that closes the dialog enables the buttons first.
      if (c.stays_open) {
        EXPECT_TRUE(d.PumpUntil([&] { return !d.IsOpen() || d.Enabled(kImportStart); }));
      } else {
        EXPECT_TRUE(d.PumpUntil([&] { return !d.IsOpen(); }));
      }
      stayed_open = d.IsOpen();
      if (stayed_open) {
        EXPECT_TRUE(d.Enabled(kImportCancel));
        // Said why, and no longer "Processing ...".
        EXPECT_EQ(d.Text(kImportStatus), "Stopped; nothing written");
        d.Click(kImportCancel);
      }
    });
    EXPECT_EQ(Open(ImportKind::kSatcoDx), 0);
    EXPECT_EQ(stayed_open, c.stays_open);
    if (c.icon == Icon::kNone) {
      EXPECT_TRUE(backend_.Messages().empty());
    } else {
      ASSERT_FALSE(backend_.Messages().empty());
      EXPECT_EQ(backend_.Messages().back().icon, c.icon);
      EXPECT_NE(backend_.Messages().back().text.find(c.says), std::string::npos)
          << backend_.Messages().back().text;
    }
  }
  // Only the confirmed import wrote a file.
  EXPECT_EQ(folder_.SatelliteFiles(), Lines{"0192.ini"});
}

TEST_F(ImportDialogs, CsvFieldsFileDialogsAndTheDciiRule) {
  CopyText(host().szDVBCSVFile, "C:\\Lists\\dvb.csv");
  CopyText(host().szDCIICSVFile, "dcii.csv");
  // The first result goes to the DVB picker, the second to the DCII picker, following the order of
  // the clicks.
  backend_.QueueOpenFile("C:\\Other\\chosen.csv");
  backend_.QueueOpenFile("C:\\Other\\dcii2.csv");
  backend_.OnDialog("import_csv", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kImportPath), "C:\\Lists\\dvb.csv");
    EXPECT_EQ(d.Text(kImportDciiPath), "dcii.csv");
    EXPECT_EQ(d.Focused(), kImportPath);
    EXPECT_TRUE(d.FocusSelectedAll());
    d.Type(kImportPath, "typed but not stored");
    d.Click(kImportBrowse);
    EXPECT_EQ(d.Text(kImportPath), "C:\\Other\\chosen.csv");
    d.Click(kImportDciiBrowse);
    EXPECT_EQ(d.Text(kImportDciiPath), "C:\\Other\\dcii2.csv");
    EXPECT_STREQ(host().szDVBCSVFile, "C:\\Lists\\dvb.csv");  // only "Start" stores

    d.Type(kImportPath, "");
    d.Click(kImportStart);
    // Both fields are stored before the rule is applied, so a refused Start still changes the
    // remembered paths.
    EXPECT_STREQ(host().szDCIICSVFile, "C:\\Other\\dcii2.csv");
    EXPECT_STREQ(host().szDVBCSVFile, "");
    // The refusal leaves both buttons usable, and the script can check that without pumping for a
    // worker.
    EXPECT_TRUE(d.Enabled(kImportStart));
    EXPECT_TRUE(d.Enabled(kImportCancel));
    d.Click(kImportCancel);
  });
  EXPECT_EQ(Open(ImportKind::kCsv), 0);
  const ui::ShownMessage refused = OnlyMessage();
  EXPECT_EQ(refused.text, "If you import a DCII file, you must also import a DVB file");
  EXPECT_EQ(refused.icon, Icon::kError);
  ASSERT_EQ(backend_.OpenFileRequests().size(), 2u);
  const ui::OpenFileRequest& dvb = backend_.OpenFileRequests()[0];
  EXPECT_EQ(dvb.title, "Select DVB CSV file");
#ifdef _WIN32
  // The picker starts from the path stored in the host and not from the field, which held "typed
  // but not stored" at that moment. On Windows the last backslash ends the directory.
  EXPECT_EQ(dvb.initial_dir, "C:\\Lists");
#else
  EXPECT_EQ(dvb.initial_dir, "C:\\Lists\\dvb.csv");  // no '/' in it: the whole path
#endif
  EXPECT_EQ(dvb.file, "");
  // The filter alternates between the shown text and its pattern, so entries have to be added in
  // pairs.
  EXPECT_EQ(dvb.filter, (Lines{"CSV Files(*.csv)", "*.csv", "All Files (*.*)", "*.*"}));
  const ui::OpenFileRequest& dcii = backend_.OpenFileRequests()[1];
  EXPECT_EQ(dcii.title, "Select DCII CSV file");
  // A name without any separator is handed over whole as the directory.
  EXPECT_EQ(dcii.initial_dir, "dcii.csv");
}

TEST_F(ImportDialogs, CsvThatCannotBeOpenedStaysOpen) {
  backend_.OnDialog("import_csv", [&](ScriptedDialog& d) {
    d.Type(kImportPath, folder_.Path("absent.csv"));
    d.Click(kImportStart);
    // The click disables Start until the worker has tried the file, so seeing it enabled again
    // means that the attempt is over.
    EXPECT_TRUE(d.PumpUntil([&] { return d.Enabled(kImportStart); }));
    EXPECT_TRUE(d.IsOpen());
    d.Click(kImportCancel);
  });
  EXPECT_EQ(Open(ImportKind::kCsv), 0);
  EXPECT_EQ(OnlyMessage().text, "Unable to open DVB file specified");
  EXPECT_EQ(OnlyMessage().icon, Icon::kError);
}

TEST_F(ImportDialogs, XmlAndScanTablesDialogs) {
  // Position 192 becomes the file name 0192.ini. Frequency and symbol rate are divided by 1000, so
  // 10744000 gives 10744 and 22000000 gives 22000, while polarization 1 turns into V and fec_inner
  // 4 into 56.
  folder_.WriteRaw("list.xml",
                   "<satellites><sat name=\"Astra\" position=\"192\"><transponder "
                   "frequency=\"10744000\" symbol_rate=\"22000000\" polarization=\"1\" "
                   "fec_inner=\"4\" system=\"0\"/></sat></satellites>");
  // The position comes from the end of the file name: 13.0E leads to 0130.ini. The entry names no
  // error correction, and the imported line shows 00 in that place.
  folder_.Write("tables/Hot-Bird-13.0E", {"[CHANNEL]", "FREQUENCY = 11034000",
                                          "POLARIZATION = VERTICAL", "SYMBOL_RATE = 27500000"});
  backend_.QueueOpenFile(folder_.Path("list.xml"));
  backend_.OnDialog("import_xml", [&](ScriptedDialog& d) {
    d.Click(kImportBrowse);
    d.Click(kImportStart);
    EXPECT_TRUE(d.PumpUntil([&] { return !d.IsOpen(); }));
  });
  EXPECT_EQ(Open(ImportKind::kSatellitesXml), 0);
  ASSERT_EQ(backend_.OpenFileRequests().size(), 1u);
  EXPECT_EQ(backend_.OpenFileRequests()[0].title, "Select satellites.xml file");
  EXPECT_EQ(backend_.OpenFileRequests()[0].filter,
            (Lines{"XML Files(*.xml)", "*.xml", "All Files (*.*)", "*.*"}));
  EXPECT_EQ(folder_.Key("0192.ini", "DVB", "1"), "10744,V,22000,56,");

  backend_.QueueFolder(folder_.Path("tables"));
  backend_.OnDialog("import_scan_tables", [&](ScriptedDialog& d) {
    d.Click(kImportBrowse);
    EXPECT_EQ(d.Text(kImportPath), folder_.Path("tables"));
    d.Click(kImportStart);
    EXPECT_TRUE(d.PumpUntil([&] { return !d.IsOpen(); }));
  });
  EXPECT_EQ(Open(ImportKind::kScanTables), 0);
  EXPECT_EQ(backend_.FolderTitles(), Lines{"Select folder containing DVB-S scan files"});
  EXPECT_EQ(folder_.Key("0130.ini", "DVB", "1"), "11034,V,27500,00,");
  // The paths are remembered for the next opening.
  backend_.OnDialog("import_xml", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kImportPath), folder_.Path("list.xml"));
    d.Close();
  });
  EXPECT_EQ(Open(ImportKind::kSatellitesXml), 0);
}

TEST_F(ImportDialogs, AnImportThatWroteMakesTheTuneDialogsReload) {
  folder_.Write("Satellites/0192.ini", {"[SATTYPE]", "1=0192", "2=Stale", "[DVB]", "0=1",
                                        "1=10000,H,27500,34,Old"});
  sh::SetTuneMode("DVB");
  host().fAdvanced = 0;
  sat::LoadSatellites(host(), folder_.Satellites(), sat::kKindDvb);
  ASSERT_EQ(host().nSatellites, 1);
  sh::TakeFirstTimeFlag();
  WriteSdx("sdx/a.sdx", SdxFields());

  backend_.QueueAnswer(Answer::kNo);
  backend_.OnDialog("import_sdx", [&](ScriptedDialog& d) {
    d.Type(kImportPath, folder_.Path("sdx"));
    d.Click(kImportStart);
    EXPECT_TRUE(d.PumpUntil([&] { return !d.IsOpen(); }));
  });
  Open(ImportKind::kSatcoDx);
  EXPECT_FALSE(sh::FirstTimeFlag()) << "declined: nothing written, the table stays";
  EXPECT_EQ(host().aSatellites[0].nPosition, 192);

  backend_.OnDialog("import_sdx", [&](ScriptedDialog& d) {
    d.Click(kImportStart);
    EXPECT_TRUE(d.PumpUntil([&] { return !d.IsOpen(); }));
  });
  Open(ImportKind::kSatcoDx);
  EXPECT_TRUE(sh::FirstTimeFlag());
  EXPECT_EQ(host().aSatellites[0].nPosition, -1);
  EXPECT_EQ(host().aSatellites[0].pMuxes, nullptr);
}

TEST_F(ImportDialogs, OtherKindsOpenNothing) {
  // Values on both sides of the four kinds: -1 below them, 4 directly above, and two far beyond.
  for (int kind : {-1, 4, 29, 1 << 30}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(SourceHelper_ImportSatelliteList(nullptr, kind), 0);
  }
  // The 0 returned above is also what a cancelled dialog gives, so the backend's record is what
  // proves that none was opened.
  EXPECT_TRUE(backend_.Opened().empty());
}

}  // namespace
}  // namespace zv::imp::test
