// The backend a process gets when none is installed: the Win32 backend on
// Windows, the Qt backend loaded from its own library on Linux.
#ifndef ZARVELON_UI_PLATFORM_BACKEND_H_
#define ZARVELON_UI_PLATFORM_BACKEND_H_

#include "ui/dialog.h"

namespace zv::ui {

// Lives for the whole process; never deleted.
Backend& PlatformBackend();

}  // namespace zv::ui

#endif  // ZARVELON_UI_PLATFORM_BACKEND_H_
