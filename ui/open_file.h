// The file-open dialog that remembers its folder (SourceHelper_myGetOpenFileName).
#ifndef ZARVELON_UI_OPEN_FILE_H_
#define ZARVELON_UI_OPEN_FILE_H_

#include "ui/dialog.h"

namespace zv::ui {

// Shows backend's file-open dialog for *ofn. On a choice: 1, lpstrFile holds
// the path and lpstrInitialDir (a buffer of at least nMaxFile bytes) its
// folder with the trailing separator. On cancel or failure: 0, nothing
// changed.
int OpenFileRememberingFolder(Backend& backend, ZvOpenFileName* ofn);

}  // namespace zv::ui

#endif  // ZARVELON_UI_OPEN_FILE_H_
