// SourceHelper_myGetOpenFileName: the platform's file-open dialog, which
// opens the next time in the folder of the last choice.
#include <cstring>
#include <string>

#include "platform/bounded_text.h"
#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "ui/open_file.h"
#include "zarvelon/sourcehelper.h"

namespace zv::ui {
namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

// The folder of a chosen path with its trailing separator; empty when the
// path names no folder.
std::string FolderOf(const char* path, size_t capacity) {
  std::string chosen(path, strnlen(path, capacity));
  size_t cut = chosen.size();
  while (cut > 0 && !IsSeparator(chosen[cut - 1])) --cut;
  chosen.resize(cut);
  return chosen;
}

}  // namespace

// Separate from the export so that tests can hand it a backend.
int OpenFileRememberingFolder(Backend& backend, ZvOpenFileName* ofn) {
  if (ofn == nullptr || ofn->lpstrFile == nullptr || static_cast<int>(ofn->nMaxFile) <= 0) {
    return 0;
  }
  if (!backend.GetOpenFileName(ofn)) return 0;
  const size_t capacity = static_cast<size_t>(ofn->nMaxFile);
  std::string folder = FolderOf(ofn->lpstrFile, capacity);
  // The initial-folder buffer holds nMaxFile bytes, like the file buffer;
  // the folder is never longer than the chosen path, which fitted there. A
  // missing buffer or a bare name leaves it as it was.
  if (ofn->lpstrInitialDir != nullptr && !folder.empty()) {
    CopyText(const_cast<char*>(ofn->lpstrInitialDir), capacity, folder);
  }
  return 1;
}

}  // namespace zv::ui

extern "C" int SourceHelper_myGetOpenFileName(ZvOpenFileName* ofn) {
  return zv::GuardExport("SourceHelper_myGetOpenFileName", 0, [&] {
    return zv::ui::OpenFileRememberingFolder(zv::ui::CurrentBackend(), ofn);
  });
}
