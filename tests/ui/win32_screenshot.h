// Driving real Win32 dialogs in tests, and saving what they show.
//
//   DialogDrivers drivers;  // installed while it lives
//   drivers.OnDialog("positioner", [&](HWND dialog) {
//     Click(dialog, kPositionerDriveEast);
//     SaveScreenshot(dialog, "positioner");
//     Close(dialog);
//   });
//   SourceHelper_DiSEqCPositionerDialog(nullptr);
//
// A driver runs on the dialog's thread once the dialog is open and shown;
// it acts through the real controls and returns, and the dialog goes on
// with what the driver posted. Everything here belongs to the thread that
// runs the dialogs, except HangGuard's watchdog.
#ifndef ZARVELON_TESTS_UI_WIN32_SCREENSHOT_H_
#define ZARVELON_TESTS_UI_WIN32_SCREENSHOT_H_

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zv::ui::win32test {

// True when windows can be shown: real Windows, or Wine with an X display.
bool HaveDisplay();

using Win32Driver = std::function<void(HWND dialog)>;

// Queues drivers by DialogTemplate::name. A dialog that opens with none
// queued is recorded and closed, so that no test hangs on it.
class DialogDrivers {
 public:
  DialogDrivers();
  ~DialogDrivers();
  DialogDrivers(const DialogDrivers&) = delete;
  DialogDrivers& operator=(const DialogDrivers&) = delete;

  void OnDialog(std::string name, Win32Driver driver);
  const std::vector<std::string>& Opened() const { return opened_; }
  const std::vector<std::string>& Undriven() const { return undriven_; }
  std::vector<std::string> Unused() const;

 private:
  void Drive(HWND dialog, const std::string& name);

  std::map<std::string, std::deque<Win32Driver>> drivers_;
  std::vector<std::string> opened_;
  std::vector<std::string> undriven_;
};

// One message box as it was shown.
struct SeenBox {
  std::string caption;
  std::string text;
  int default_id = 0;  // DM_GETDEFID: the button Enter presses
};

// Answers the message boxes this thread shows while it lives, in order,
// each with the next queued button id (0: its default button; with none
// queued, the default too), and records them.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::vector<int> answers = {});
  ~BoxAnswerer();
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;

  const std::vector<SeenBox>& Seen() const { return seen_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam);
  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD);
  void Answer(HWND box);

  std::deque<int> answers_;
  std::vector<SeenBox> seen_;
  std::set<HWND> answered_;
  std::deque<HWND> pending_;
  HHOOK hook_ = nullptr;
  BoxAnswerer* outer_ = nullptr;
};

// Watchdog: when the test is still running after `seconds`, it closes
// every window of the creating thread (again each half second) so the
// test fails instead of hanging. A test asserts !Fired().
class HangGuard {
 public:
  explicit HangGuard(unsigned seconds = 60);
  ~HangGuard();
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
  bool Fired() const { return fired_.load(); }

 private:
  DWORD thread_id_;
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::atomic<bool> fired_{false};
  std::thread watchdog_;
};

// Handles this thread's messages (dialog keys included) until done() is
// true. False when it is still false after timeout_ms.
bool PumpUntil(const std::function<bool()>& done, unsigned timeout_ms = 10000);

// ---- Acting as the user, through the real controls -------------------------
void Click(HWND dialog, int id);                                // BM_CLICK
void Type(HWND dialog, int id, std::string_view text);          // WM_CHAR per character
void SetFieldText(HWND dialog, int id, std::string_view text);  // WM_SETTEXT (a paste)
void ChooseEntry(HWND dialog, int id, int index);               // drop-down pick, CBN_SELCHANGE
void ClickRow(HWND dialog, int id, int row);                    // selects the row as a click does
void DoubleClickRow(HWND dialog, int id, int row);              // mouse double-click on the row
void PressKey(HWND dialog, UINT virtual_key);                   // posted to the focused control
void Close(HWND dialog);                                        // the close box (WM_CLOSE, posted)

// ---- Reading the real controls -------------------------------------------
std::string Text(HWND window);
std::string Text(HWND dialog, int id);
bool Checked(HWND dialog, int id);
std::string Cell(HWND dialog, int id, int row, int column);
int RowCount(HWND dialog, int id);
int SelectedRow(HWND dialog, int id);
// Whether the control's text, in its own font, fits its width on one line:
// a label's whole width, a push button's within its frame, a check box's or
// radio's beside its box. why says what it needs and has.
bool FitsOnOneLine(HWND dialog, int id, std::string* why);
// Every header and cell of the report list whose text, in the list's font,
// needs more than its column's width (the list would cut it with an
// ellipsis): "header Frequency needs 62, has 56"; and the columns together
// when they do not fit beside a vertical scroll bar.
std::vector<std::string> CutColumns(HWND dialog, int id);

// ---- Screenshots ------------------------------------------------------------------
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
  size_t DistinctColours() const;
};

// The window with its frame as it is drawn now.
bool Capture(HWND window, Bitmap* bitmap);
bool SaveBmp(const Bitmap& bitmap, const std::string& path);
bool LoadBmp(const std::string& path, Bitmap* bitmap);
// Captures the window into "screenshots/<name>.bmp" under the working
// directory (the build tree's bin folder under CTest), "<name>_dpi144.bmp"
// on a screen of 144 DPI. Returns the path, or "" on failure.
std::string SaveScreenshot(HWND window, std::string_view name, Bitmap* taken = nullptr);

}  // namespace zv::ui::win32test

#endif  // ZARVELON_TESTS_UI_WIN32_SCREENSHOT_H_
