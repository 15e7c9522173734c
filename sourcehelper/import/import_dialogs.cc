#include "sourcehelper/import/import_dialogs.h"

#include <cstring>
#include <string>
#include <utility>

#include "platform/bounded_text.h"
#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "ui/template_builder.h"
#include "zarvelon/sourcehelper.h"

namespace zv::imp {
namespace {

using ui::ControlKind;

constexpr int kWidth = 264;

// The texts that differ between the dialogs; csv asks for a second path row for the DCII file.
struct Layout {
  const char* name;
  const char* caption;
  const char* path_label;
  bool csv;
};

Layout LayoutOf(ImportKind kind) {
  switch (kind) {
    case ImportKind::kSatcoDx:
      return {"import_sdx", "Import SatcoDX", "SDX Folder", false};
    case ImportKind::kCsv:
      return {"import_csv", "Import CSV", "DVB File", true};
    case ImportKind::kSatellitesXml:
      return {"import_xml", "Import satellites.xml", "XML File", false};
    case ImportKind::kScanTables:
      return {"import_scan_tables", "Import scan tables", "Scan Tables Folder", false};
  }
  // Reached only by a value that is none of the enumerators.
  return {"import_sdx", "Import SatcoDX", "SDX Folder", false};
}

// The height depends on the rows, so it starts at 0 and is set at the end: with one path row the
// buttons stand at y = 30 and the height is 66, with the DCII row they stand at 48 and the height
// is 84.
ui::DialogTemplate Build(ImportKind kind) {
  const Layout layout = LayoutOf(kind);
  ui::TemplateBuilder b(layout.name, layout.caption, kWidth, 0);
  // Paths are kept in 260-byte fields: typing stops at 259 characters.
  constexpr int kPathChars = sizeof(HostContext::szSDXFolder) - 1;
  b.Add(kImportPathLabel, ControlKind::kLabel, layout.path_label, 7, 10, 74, 8);
  b.Add(kImportPath, ControlKind::kEdit, "", 84, 8, 152, 12, ui::kGroupStart).Limit(kPathChars);
  b.Add(kImportBrowse, ControlKind::kButton, "...", 240, 8, 17, 12, ui::kGroupStart)
      .Name(std::string("Browse for ") + layout.path_label);
  int y = 30;
  if (layout.csv) {
    b.Add(kImportDciiLabel, ControlKind::kLabel, "DCII File", 7, 28, 74, 8);
    b.Add(kImportDciiPath, ControlKind::kEdit, "", 84, 26, 152, 12, ui::kGroupStart)
        .Limit(kPathChars);
    b.Add(kImportDciiBrowse, ControlKind::kButton, "...", 240, 26, 17, 12, ui::kGroupStart)
        .Name("Browse for DCII File");
    y = 48;
  }
  b.Add(kImportStart, ControlKind::kButton, "Start", 152, y, 50, 14,
        ui::kDefaultButton | ui::kGroupStart);
  b.Add(kImportCancel, ControlKind::kButton, "Cancel", 207, y, 50, 14);
  b.Add(kImportSeparator, ControlKind::kSeparator, "", 0, y + 20, kWidth, 1);
  b.Add(kImportStatus, ControlKind::kLabel, "", 7, y + 24, kWidth - 14, 8);
  b.SetSize(kWidth, y + 36);
  return b.Take();
}

// The path cut before its last separator, the whole path when it has none:
// the folder the file dialog opens in.
std::string FolderBeforeLastSeparator(const std::string& path) {
  size_t cut = path.find_last_of(
#ifdef _WIN32
      "\\/"
#else
      "/"
#endif
  );
  // "/lists/dvb.csv" gives "/lists"; a path whose only separator is its first character gives an
  // empty string.
  return cut == std::string::npos ? path : path.substr(0, cut);
}

// The worker's view of the dialog: every call is handed to the dialog's
// thread and waited for.
class DialogSession : public ImportSession {
 public:
  explicit DialogSession(ui::DialogView& view) : view_(view) {}
  void Status(std::string_view text) override {
    // The status texts end in a line break ("Processing %s\n"): one line shown.
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::string line(text);
    view_.RunOnDialogThread([&] { view_.SetText(kImportStatus, line); });
  }
  bool Confirm(std::string_view question) override {
    // Starts as No, so only an explicit Yes confirms.
    ui::Answer answer = ui::Answer::kNo;
    view_.RunOnDialogThread([&] {
      answer = view_.MessageBox(question, kImportCaption, ui::Icon::kWarning, ui::Buttons::kYesNo);
    });
    return answer == ui::Answer::kYes;
  }
  void Warn(std::string_view text) override { Show(text, ui::Icon::kWarning); }
  void Fail(std::string_view text) override { Show(text, ui::Icon::kError); }

 private:
  // The lambda refers to the caller's text, which is sound only because the call waits until the
  // box has been answered.
  void Show(std::string_view text, ui::Icon icon) {
    view_.RunOnDialogThread(
        [&] { view_.MessageBox(text, kImportCaption, icon, ui::Buttons::kOk); });
  }
  ui::DialogView& view_;
};

}  // namespace

const ui::DialogTemplate& ImportTemplate(ImportKind kind) {
  // Built once, at the first call. The order must follow the numeric values of ImportKind, because
  // kind is used as the index; RunImportDialog lets only 0 to 3 through.
  static const ui::DialogTemplate templates[] = {
      Build(ImportKind::kSatcoDx), Build(ImportKind::kCsv), Build(ImportKind::kSatellitesXml),
      Build(ImportKind::kScanTables)};
  return templates[static_cast<int>(kind)];
}

// The path lives in a function static instead of the host's record, so it is kept from one dialog
// to the next but not beyond the life of the library.
std::string& RememberedXmlFile() {
  static std::string path;
  return path;
}

std::string& RememberedScanFolder() {
  static std::string path =
#ifdef _WIN32
      "";
#else
      "/usr/share/dvb/dvb-s";  // where Linux distributions install the scan tables
#endif
  return path;
}

ImportDialog::ImportDialog(HostContext& host, ImportKind kind, std::string folder)
    : host_(host), kind_(kind), folder_(std::move(folder)) {}

// Destroying a std::thread that is still joinable would terminate the process.
ImportDialog::~ImportDialog() { Join(); }

// Can be called repeatedly: after a join, or before the first import, the thread is not joinable
// and nothing happens.
void ImportDialog::Join() {
  if (worker_.joinable()) worker_.join();
}

void ImportDialog::OnInit(ui::DialogView& view) {
  switch (kind_) {
    case ImportKind::kSatcoDx:
      view.SetText(kImportPath, host_.szSDXFolder);
      break;
    case ImportKind::kCsv:
      view.SetText(kImportPath, host_.szDVBCSVFile);
      view.SetText(kImportDciiPath, host_.szDCIICSVFile);
      break;
    case ImportKind::kSatellitesXml:
      view.SetText(kImportPath, RememberedXmlFile());
      break;
    case ImportKind::kScanTables:
      view.SetText(kImportPath, RememberedScanFolder());
      break;
  }
  view.SetText(kImportStatus, "");
  view.Focus(kImportPath, true);
}

void ImportDialog::OnCommand(ui::DialogView& view, int id) {
  switch (id) {
    case kImportBrowse:
    case kImportDciiBrowse:
      Browse(view, id == kImportBrowse ? kImportPath : kImportDciiPath);
      break;
    case kImportStart:
      Start(view);
      break;
    case kImportCancel:
      view.EndDialog(0);
      break;
    default:
      break;
  }
}

void ImportDialog::OnCloseRequest(ui::DialogView& view) {
  // While an import runs both buttons are disabled: no second import, no close.
  if (view.IsEnabled(kImportCancel)) view.EndDialog(0);
}

// The worker holds a reference to the view, so it must have ended before the view is gone.
void ImportDialog::OnDestroy(ui::DialogView&) { Join(); }

// Lets the user pick a folder or a file for the given edit field. The choice goes only into the
// field; Start is what stores it. A cancelled picker leaves the field as it was.
void ImportDialog::Browse(ui::DialogView& view, int field) {
  if (kind_ == ImportKind::kSatcoDx || kind_ == ImportKind::kScanTables) {
    std::string folder = view.GetText(field);
    const char* title = kSdxFolderTitle;
    if (kind_ == ImportKind::kSatcoDx) {
      // The typed folder is stored before the picker opens, so it is remembered even when the
      // picker is cancelled.
      CopyText(host_.szSDXFolder, folder);
    } else {
      RememberedScanFolder() = folder;
      title = kScanFolderTitle;
    }
    if (view.PickFolder(title, &folder)) view.SetText(field, folder);
    return;
  }
  // The file dialogs open in the folder of the stored path, not the field's.
  const bool dcii = field == kImportDciiPath;
  const bool xml = kind_ == ImportKind::kSatellitesXml;
  const std::string stored =
      xml ? RememberedXmlFile() : std::string(dcii ? host_.szDCIICSVFile : host_.szDVBCSVFile);
  char initial_dir[sizeof host_.szDVBCSVFile];
  CopyText(initial_dir, FolderBeforeLastSeparator(stored));
  char file[sizeof host_.szDVBCSVFile] = "";
  // Pairs of label and pattern, each ended by a null character. The list ends with one more null,
  // which the literal's own terminator supplies.
  static constexpr char kCsvFilter[] = "CSV Files(*.csv)\0*.csv\0All Files (*.*)\0*.*\0";
  static constexpr char kXmlFilter[] = "XML Files(*.xml)\0*.xml\0All Files (*.*)\0*.*\0";
  ZvOpenFileName ofn;
  std::memset(&ofn, 0, sizeof ofn);
#ifdef _WIN32
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrDefExt = xml ? "xml" : "csv";
#endif
  ofn.hwndOwner = view.Window();
  ofn.lpstrFilter = xml ? kXmlFilter : kCsvFilter;
  ofn.nFilterIndex = 1;
  // The structure holds plain pointers to the local buffers here, which outlive the call below.
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = initial_dir;
  ofn.lpstrTitle = xml ? kXmlFileTitle : (dcii ? kDciiFileTitle : kDvbFileTitle);
  ofn.Flags = 0x4;  // OFN_HIDEREADONLY: no read-only check box
  if (SourceHelper_myGetOpenFileName(&ofn) == 1) view.SetText(field, file);
}

// Runs on the dialog's thread. The paths are stored first, then the request is filled from the
// stored text, so the import uses exactly what the next dialog will show.
void ImportDialog::Start(ui::DialogView& view) {
  ImportRequest request;
  request.kind = kind_;
  switch (kind_) {
    case ImportKind::kSatcoDx:
      CopyText(host_.szSDXFolder, view.GetText(kImportPath));
      request.path = host_.szSDXFolder;
      break;
    case ImportKind::kCsv:
      CopyText(host_.szDVBCSVFile, view.GetText(kImportPath));
      CopyText(host_.szDCIICSVFile, view.GetText(kImportDciiPath));
      request.path = host_.szDVBCSVFile;
      request.dcii_path = host_.szDCIICSVFile;
      // DCII lines find their orbital position by satellite name in the table, so a DCII file
      // alone is refused. The return comes before the buttons are disabled, so the user can
      // correct the paths and start again.
      if (!request.dcii_path.empty() && request.path.empty()) {
        view.MessageBox(kDciiWithoutDvbMessage, kImportCaption, ui::Icon::kError,
                        ui::Buttons::kOk);
        return;
      }
      break;
    case ImportKind::kSatellitesXml:
      // Cut to 259 characters, the same limit as the edit field and the host's path fields.
      RememberedXmlFile() = view.GetText(kImportPath).substr(0, sizeof host_.szSDXFolder - 1);
      request.path = RememberedXmlFile();
      break;
    case ImportKind::kScanTables:
      RememberedScanFolder() = view.GetText(kImportPath).substr(0, sizeof host_.szSDXFolder - 1);
      request.path = RememberedScanFolder();
      break;
  }
  Join();  // the last import's worker has already ended; release it
  // Both buttons go off before the thread starts. OnCloseRequest looks at the Cancel button, so
  // this also blocks closing the window while the import runs.
  view.Enable(kImportStart, false);
  view.Enable(kImportCancel, false);
  // The worker owns its request but only refers to this and view; the Join in OnDestroy keeps both
  // alive long enough.
  worker_ = std::thread([this, &view, request = std::move(request)] { Run(view, request); });
}

ImportSummary ImportDialog::RunImportOn(const ImportRequest& request, ImportSession& session) {
  return RunImport(request, session, folder_);
}

void ImportDialog::Run(ui::DialogView& view, ImportRequest request) {
  DialogSession session(view);
  ImportSummary summary;
  try {
    summary = RunImportOn(request, session);
  } catch (...) {
    // Out of memory: nothing more was written; the dialog stays usable.
    summary.end = ImportEnd::kStopped;
    plat::DebugString("SourceHelper: import failed\n");
  }
  if (summary.Wrote()) wrote_.store(true);
  view.RunOnDialogThread([&] {
    view.Enable(kImportStart, true);
    view.Enable(kImportCancel, true);
    Report(view, summary, request.path);
  });
  if (summary.ClosesDialog()) view.CloseFromWorker(0);
}

// What the import did, said before the dialog closes: what was written, or
// that the folder held nothing to read. After a stop the message has said
// why, and the status no longer claims a file is being processed.
void ImportDialog::Report(ui::DialogView& view, const ImportSummary& summary,
                          const std::string& input) {
  if (summary.end == ImportEnd::kStopped) {
    view.SetText(kImportStatus, "Stopped; nothing written");
    return;
  }
  view.SetText(kImportStatus, "");
  if (summary.end == ImportEnd::kDeclined) return;
  std::string text;
  for (const std::string& line : SummaryLines(summary, input, folder_)) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  const bool written = summary.end == ImportEnd::kWritten && summary.written.failed_files.empty();
  view.MessageBox(text, kImportCaption, written ? ui::Icon::kInformation : ui::Icon::kWarning,
                  ui::Buttons::kOk);
}

// Returns 0 on every path, so the result does not tell whether anything was imported. The range
// check must come before the cast, as the kind later indexes the templates.
int RunImportDialog(HWND parent, int kind, const std::string& folder) {
  if (kind < 0 || kind > 3) return 0;
  HostContext* host = sh::Host();
  if (host == nullptr) return 0;
  const ImportKind import_kind = static_cast<ImportKind>(kind);
  ImportDialog dialog(*host, import_kind, folder);
  ui::RunModal(parent, ImportTemplate(import_kind), dialog);
  // Asked once after the dialog has closed, however many imports were run in it.
  if (dialog.Wrote()) SourceHelper_ResetFirstTimeFlag();
  return 0;
}

}  // namespace zv::imp

extern "C" int SourceHelper_ImportSatelliteList(HWND parent, int kind) {
  return zv::GuardExport("SourceHelper_ImportSatelliteList", 0, [&] {
    return zv::imp::RunImportDialog(parent, kind, zv::sat::SatelliteFolder());
  });
}
