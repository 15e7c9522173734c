// The import dialogs of SourceHelper_ImportSatelliteList: "Import SatcoDX"
// (kind 0), "Import CSV" (1), "Import satellites.xml" (2) and "Import scan
// tables" (3). Each has its file or folder fields with "...", "Start",
// "Cancel" and a status line; "Start" runs the import on a worker thread
// while both buttons are disabled, and the close box is ignored until the
// worker has enabled them again.
//
// The dialogs run on the host's UI thread; the worker reaches their
// controls only through DialogView::RunOnDialogThread and CloseFromWorker.
#ifndef ZARVELON_SOURCEHELPER_IMPORT_IMPORT_DIALOGS_H_
#define ZARVELON_SOURCEHELPER_IMPORT_IMPORT_DIALOGS_H_

#include <atomic>
#include <string>
#include <thread>

#include "sourcehelper/import/import_run.h"
#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::imp {

// Templates "import_sdx", "import_csv", "import_xml", "import_scan_tables".
const ui::DialogTemplate& ImportTemplate(ImportKind kind);

enum ImportControl : int {
  kImportPath = 5001,  // "SDX Folder", "DVB File", "XML File", "Scan Tables Folder"
  kImportBrowse,       // "..." beside it
  kImportDciiPath,     // "DCII File" (CSV only)
  kImportDciiBrowse,
  kImportStart,
  kImportCancel,
  kImportStatus,     // the status line along the bottom edge
  kImportSeparator,  // the line above it
  kImportPathLabel = 5100,
  kImportDciiLabel,
};

// The titles of the pickers.
inline constexpr const char* kSdxFolderTitle = "Select folder containing SDX files";
inline constexpr const char* kDvbFileTitle = "Select DVB CSV file";
inline constexpr const char* kDciiFileTitle = "Select DCII CSV file";
inline constexpr const char* kXmlFileTitle = "Select satellites.xml file";
inline constexpr const char* kScanFolderTitle = "Select folder containing DVB-S scan files";

class ImportDialog : public ui::DialogBehavior {
 public:
  // folder: the Satellites folder, with its trailing separator.
  ImportDialog(HostContext& host, ImportKind kind, std::string folder);
  ~ImportDialog() override;

  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;
  void OnCloseRequest(ui::DialogView& view) override;
  void OnDestroy(ui::DialogView& view) override;

  // Whether an import wrote a satellite file while the dialog was open.
  bool Wrote() const { return wrote_.load(); }

 protected:
  // The import itself, on the worker thread (tests hold it back here).
  virtual ImportSummary RunImportOn(const ImportRequest& request, ImportSession& session);

 private:
  void Browse(ui::DialogView& view, int field);
  void Start(ui::DialogView& view);
  void Run(ui::DialogView& view, ImportRequest request);
  void Report(ui::DialogView& view, const ImportSummary& summary, const std::string& input);
  void Join();

  HostContext& host_;
  const ImportKind kind_;
  const std::string folder_;
  std::thread worker_;
  std::atomic<bool> wrote_{false};
};

// Runs the dialog of the kind modally over parent: 0 (the dialogs close
// with 0), also for a kind that is none of the four, which opens nothing.
// After an import that wrote a satellite file the satellite table is
// emptied and the first-time flag set, so the next tune dialog loads what
// was imported instead of saving its stale copy over it.
// folder: the Satellites folder, with its trailing separator.
int RunImportDialog(HWND parent, int kind, const std::string& folder);

// The paths the satellites.xml and scan tables dialogs remember for the
// life of the process (HostContext has fields only for the first two).
std::string& RememberedXmlFile();
std::string& RememberedScanFolder();

}  // namespace zv::imp

#endif  // ZARVELON_SOURCEHELPER_IMPORT_IMPORT_DIALOGS_H_
