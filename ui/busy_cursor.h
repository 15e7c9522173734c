// The busy cursor: the mouse captured for a window and the wait cursor
// shown while the library does something slow on the dialog's thread (the
// positioner's USALS move). The arrow comes back when it ends.
#ifndef ZARVELON_UI_BUSY_CURSOR_H_
#define ZARVELON_UI_BUSY_CURSOR_H_

#include "ui/dialog.h"

namespace zv::ui {

inline void BeginBusyCursor(HWND window) { CurrentBackend().BeginBusy(window); }
inline void EndBusyCursor(HWND window) { CurrentBackend().EndBusy(window); }

// Begins in the constructor, ends in the destructor, on every path out.
class BusyCursor {
 public:
  explicit BusyCursor(HWND window) : backend_(CurrentBackend()), window_(window) {
    backend_.BeginBusy(window_);
  }
  ~BusyCursor() { backend_.EndBusy(window_); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  Backend& backend_;  // the one it began with, even if another is installed meanwhile
  HWND window_;
};

}  // namespace zv::ui

#endif  // ZARVELON_UI_BUSY_CURSOR_H_
