// What an import tells its user while it runs on its worker thread: the
// status line, the questions and messages of the dialogs, and how far it
// has come. The dialogs hand these to their own thread; the reference host
// shows them on its terminal.
#ifndef ZARVELON_SOURCEHELPER_IMPORT_IMPORT_SESSION_H_
#define ZARVELON_SOURCEHELPER_IMPORT_IMPORT_SESSION_H_

#include <string_view>

#include "sourcehelper/core/helper_caption.h"

namespace zv::imp {

// The caption of every message of the imports.
inline constexpr const char* kImportCaption = sh::kHelperCaption;

class ImportSession {
 public:
  virtual ~ImportSession() = default;
  // The status line ("Processing ...", "Sorting - phase 1", ...).
  virtual void Status(std::string_view text) = 0;
  // A question with the warning icon and the buttons Yes and No: true on Yes.
  virtual bool Confirm(std::string_view question) = 0;
  virtual void Warn(std::string_view text) = 0;  // warning icon, OK
  virtual void Fail(std::string_view text) = 0;  // error icon, OK
  // Units of work done out of total (input files while reading, satellite
  // files while writing); for progress bars.
  virtual void Progress(int /*done*/, int /*total*/) {}
};

}  // namespace zv::imp

#endif  // ZARVELON_SOURCEHELPER_IMPORT_IMPORT_SESSION_H_
