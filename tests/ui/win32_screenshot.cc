// Test support for the Win32 backend: drivers per dialog, message-box
// answers, a watchdog, user actions on the real controls and screenshots.
#include "tests/ui/win32_screenshot.h"

#include <commctrl.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>

#include "ui/win32/win32_backend.h"

namespace zv::ui::win32test {
namespace {

// The hook and timer callbacks get no pointer to an object, so they find the answerer here. It is
// per thread, like the hook itself.
thread_local BoxAnswerer* t_answerer = nullptr;

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

// Clears the flag for a child of another class and never sets it again, so the caller must start
// it at true. EnumChildWindows visits nested children too.
BOOL CALLBACK NoteComplexChild(HWND child, LPARAM data) {
  std::string kind = ClassOf(child);
  if (kind != "Static" && kind != "Button") *reinterpret_cast<bool*>(data) = false;
  return TRUE;
}

// A message box is a standard dialog of ours only when it carries our
// property; the shell's and the file dialogs have other children.
bool IsMessageBox(HWND window) {
  // #32770 is the system's class for dialogs in general, so it cannot tell a message box by
  // itself; the property and the children decide.
  if (ClassOf(window) != "#32770" || GetPropA(window, ui::win32::kDialogProperty) != nullptr) {
    return false;
  }
  bool only_simple = true;
  EnumChildWindows(window, &NoteComplexChild, reinterpret_cast<LPARAM>(&only_simple));
  return only_simple;
}

BOOL CALLBACK TakeFirstText(HWND child, LPARAM data) {
  auto* text = reinterpret_cast<std::string*>(data);
  // The first static with text wins: once the string is filled, later ones are passed over though
  // the enumeration runs on.
  if (ClassOf(child) == "Static" && text->empty()) *text = Text(child);
  return TRUE;
}

BOOL CALLBACK NoteDefaultButton(HWND child, LPARAM data) {
  LONG style = GetWindowLongA(child, GWL_STYLE);
  // The low four bits of a button's style hold its type, so they are compared as a number:
  // 0x50010001 & 0x0F is 1, BS_DEFPUSHBUTTON.
  if (ClassOf(child) == "Button" && (style & WS_VISIBLE) && (style & 0x0F) == BS_DEFPUSHBUTTON) {
    *reinterpret_cast<int*>(data) = GetDlgCtrlID(child);
    return FALSE;
  }
  return TRUE;
}

// The button Enter presses: the one drawn as default, else the dialog's
// default id.
int DefaultButton(HWND box) {
  int id = 0;
  EnumChildWindows(box, &NoteDefaultButton, reinterpret_cast<LPARAM>(&id));
  if (id != 0) return id;
  // The answer packs two values: DC_HASDEFID in the high word says that the low word holds an id.
  // Without it the result is 0, which Answer takes as "no default".
  LRESULT def = SendMessageA(box, DM_GETDEFID, 0, 0);
  return HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0;
}

// Runs on the watchdog's thread while the windows' own thread may be stuck, so it posts; a sent
// message would wait for that thread. A Yes/No box has no Cancel and ignores WM_CLOSE, hence the
// extra IDNO.
BOOL CALLBACK CloseWindowOfTest(HWND window, LPARAM) {
  PostMessageA(window, WM_CLOSE, 0, 0);
  if (IsMessageBox(window)) PostMessageA(window, WM_COMMAND, IDNO, 0);
  return TRUE;
}

// The test display has no window manager; Wine would wait two seconds
// for one at every window it hides. This program's windows are therefore
// its own (the X driver reads this when it starts: from the next run on).
void UnmanagedUnderWine() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
  // A return equal to the buffer size means the path was cut, and the key would then name the
  // wrong program.
  if (n == 0 || n >= sizeof(path)) return;
  std::string exe(path, n);
  // With no separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
  // string. "Z:\build\rules.exe" becomes "rules.exe".
  exe = exe.substr(exe.find_last_of("\\/") + 1);
  std::string key = "Software\\Wine\\AppDefaults\\" + exe + "\\X11 Driver";
  HKEY handle = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS) {
    return;
  }
  // The size of a REG_SZ value counts the terminator: "N" and its null make 2 bytes.
  RegSetValueExA(handle, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
  RegCloseKey(handle);
}

}  // namespace

// Outside Wine this is true without a look at the display. Under Wine, known by an export that
// only its ntdll has, DISPLAY must be set and not empty. A true answer there has also written the
// registry setting.
bool HaveDisplay() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  bool under_wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  if (!under_wine) return true;
  char display[256] = {};
  DWORD n = GetEnvironmentVariableA("DISPLAY", display, sizeof(display));
  if (n == 0 || n >= sizeof(display)) return false;
  UnmanagedUnderWine();
  return true;
}

// ---- Drivers -----------------------------------------------------------------------

DialogDrivers::DialogDrivers() {
  // The hook holds a plain pointer to this object, so it has to be cleared in the destructor
  // before the object goes.
  ui::win32::SetOpenedHook([this](HWND dialog, const std::string& name) { Drive(dialog, name); });
}

DialogDrivers::~DialogDrivers() { ui::win32::SetOpenedHook(nullptr); }

// Drivers of one name queue up: the first added serves the first opening of that dialog, the
// second the next.
void DialogDrivers::OnDialog(std::string name, Win32Driver driver) {
  drivers_[std::move(name)].push_back(std::move(driver));
}

// A name appears once for each driver left over: three queued and one opening give it twice. A
// queue that was used up stays in the map but adds nothing.
std::vector<std::string> DialogDrivers::Unused() const {
  std::vector<std::string> names;
  for (const auto& [name, queue] : drivers_) {
    for (size_t i = 0; i < queue.size(); ++i) names.push_back(name);
  }
  return names;
}

// Called by the opened hook. A dialog without a driver is noted and closed, so that its modal loop
// ends and the test can go on to report it.
void DialogDrivers::Drive(HWND dialog, const std::string& name) {
  opened_.push_back(name);
  auto queued = drivers_.find(name);
  if (queued == drivers_.end() || queued->second.empty()) {
    undriven_.push_back(name);
    Close(dialog);
    return;
  }
  // The driver leaves the queue before it runs: it may open another dialog of the same name, which
  // comes back into Drive and must find the next driver in front.
  Win32Driver driver = std::move(queued->second.front());
  queued->second.pop_front();
  driver(dialog);
}

// ---- Message boxes ---------------------------------------------------------------------

BoxAnswerer::BoxAnswerer(std::vector<int> answers)
    : answers_(answers.begin(), answers.end()), outer_(t_answerer) {
  // From here on boxes go to this answerer; outer_ keeps the one before it for the destructor to
  // put back.
  t_answerer = this;
  // One hook per thread; it always serves the innermost answerer.
  if (outer_ == nullptr) {
    hook_ = SetWindowsHookExA(WH_CBT, &BoxAnswerer::Hook, nullptr, GetCurrentThreadId());
  }
}

// Answerers must go in the reverse order of their making, on the same thread, since each puts back
// the one it found. The outermost set the hook and takes it down.
BoxAnswerer::~BoxAnswerer() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  t_answerer = outer_;
}

LRESULT CALLBACK BoxAnswerer::Hook(int code, WPARAM wparam, LPARAM lparam) {
  BoxAnswerer* self = t_answerer;
  // A box is activated again whenever it regains focus; the set lets it through the first time
  // only, so that one box does not use up two answers.
  if (code == HCBT_ACTIVATE && self != nullptr) {
    HWND window = reinterpret_cast<HWND>(wparam);
    // Answered from the box's own loop: while it is being activated it
    // has not finished setting up its buttons.
    if (IsMessageBox(window) && self->answered_.insert(window).second) {
      self->pending_.push_back(window);
      // A timer without a window belongs to the thread, and whichever loop dispatches its message
      // calls Tick; here that is the box's own modal loop.
      SetTimer(nullptr, 0, 1, &BoxAnswerer::Tick);
    }
  }
  // The next hook's result is passed on, because a nonzero return for HCBT_ACTIVATE would stop the
  // activation.
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

void CALLBACK BoxAnswerer::Tick(HWND, UINT, UINT_PTR timer, DWORD) {
  // Timers repeat until killed; this makes it a single shot.
  KillTimer(nullptr, timer);
  BoxAnswerer* self = t_answerer;
  if (self == nullptr) return;
  std::deque<HWND> pending;
  // Takes the whole list at once. If two boxes queued before the first tick, that tick answers
  // both and the second finds nothing to do.
  pending.swap(self->pending_);
  for (HWND box : pending) {
    // The box may have closed between its activation and this tick.
    if (IsWindow(box)) self->Answer(box);
  }
}

// Notes what the box shows before the answer is posted, as the box is gone once its loop handles
// it.
void BoxAnswerer::Answer(HWND box) {
  SeenBox seen;
  seen.caption = Text(box);
  // The message is the static control with text; the icon's has none.
  EnumChildWindows(box, &TakeFirstText, reinterpret_cast<LPARAM>(&seen.text));
  seen.default_id = DefaultButton(box);
  // 0 stands for "the default button", both as a listed answer and when the list has run out. With
  // {IDNO, 0} the first box gets No, the second its default, and so does a third.
  int answer = 0;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  if (answer == 0) answer = seen.default_id != 0 ? seen.default_id : IDOK;
  seen_.push_back(seen);
  // Has the form of the notification a clicked button sends, so the box closes with this id.
  // Posted, so it is handled after Tick has returned.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
}

// ---- Watchdog --------------------------------------------------------------------------

HangGuard::HangGuard(unsigned seconds) : thread_id_(GetCurrentThreadId()) {
  watchdog_ = std::thread([this, seconds] {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns true as soon as the destructor sets done_, and false only when the full time has
    // passed.
    if (done_changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
      return;
    }
    fired_.store(true);
    // One round may not be enough, as closing a window can let the test open the next. With 30
    // seconds the rounds come at about 30, 30.5 and 31, until done_. Each wait gives up the mutex,
    // which lets the destructor in.
    while (!done_) {
      EnumThreadWindows(thread_id_, &CloseWindowOfTest, 0);
      done_changed_.wait_for(lock, std::chrono::milliseconds(500), [this] { return done_; });
    }
  });
}

HangGuard::~HangGuard() {
  {
    // The lock must be released before the join: the watchdog needs the mutex to wake up, and
    // joining while holding it would hang.
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  done_changed_.notify_all();
  watchdog_.join();
}

// Runs the thread's message loop until done() holds, and returns false if it still does not at the
// timeout. done() is asked between drains of the queue, so a change that brings no message is
// noticed at the next wake or at the timeout.
bool PumpUntil(const std::function<bool()>& done, unsigned timeout_ms) {
  DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    DWORD waited = GetTickCount() - start;
    if (waited >= timeout_ms) return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout_ms - waited, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // PeekMessage has taken the quit message off the queue; it is posted again so that the
        // loop outside this one ends too.
        PostQuitMessage(static_cast<int>(message.wParam));
        return done();
      }
      // IsDialogMessage gives Tab, Enter and Esc their dialog meaning. Messages without a window,
      // such as the answerer's timer, go straight to dispatch.
      HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
      if (root == nullptr || !IsDialogMessageA(root, &message)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
  }
  return true;
}

// ---- User actions ----------------------------------------------------------------------

void Click(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }

void Type(HWND dialog, int id, std::string_view text) {
  HWND field = GetDlgItem(dialog, id);
  // The cast keeps characters above 127 positive: 0xE9 would otherwise be sign-extended to
  // 0xFFFFFFE9. The text goes in at the caret and does not replace what is there.
  for (char c : text) SendMessageA(field, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void SetFieldText(HWND dialog, int id, std::string_view text) {
  // The copy supplies the terminator that a string_view need not have.
  SetDlgItemTextA(dialog, id, std::string(text).c_str());
}

void ChooseEntry(HWND dialog, int id, int index) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // The list sends this when the user picks; CB_SETCURSEL alone does not.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Sets the state directly, without a mouse message; the list still tells its dialog through
// LVN_ITEMCHANGED. The mask limits the change to these two bits of this row, so in a list with
// multiple selection other rows stay selected.
void ClickRow(HWND dialog, int id, int row) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendDlgItemMessageA(dialog, id, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(&state));
}

void DoubleClickRow(HWND dialog, int id, int row) {
  HWND list = GetDlgItem(dialog, id);
  RECT rect{};
  // LVM_GETITEMRECT reads from left which part of the row is wanted, then overwrites the whole
  // rectangle. A label at 10..110 by 40..56 is clicked at (60, 48).
  rect.left = LVIR_LABEL;
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
  LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  // The order in which Windows delivers a double click: the second press arrives as
  // WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN.
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(list, WM_LBUTTONUP, 0, at);
  SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageA(list, WM_LBUTTONUP, 0, at);
}

// Posted, so that the key passes through the message loop, where IsDialogMessage acts on Enter,
// Esc and Tab. Sent straight to the window it would miss that step.
void PressKey(HWND dialog, UINT virtual_key) {
  HWND target = GetFocus();
  // Focus on a window outside the dialog counts as none; the dialog itself then gets the key.
  if (target == nullptr || (target != dialog && !IsChild(dialog, target))) target = dialog;
  PostMessageA(target, WM_KEYDOWN, virtual_key, 1);
  // Bits 30 and 31 say that the key was down and is being released; the 1 is the repeat count.
  PostMessageA(target, WM_KEYUP, virtual_key, 0xC0000001);
}

void Close(HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); }

// ---- Reading back ----------------------------------------------------------------------

std::string Text(HWND window) {
  int length = GetWindowTextLengthA(window);
  if (length <= 0) return std::string();
  // One more than the length for the terminator, which the resize below cuts off again. The
  // reported length can exceed what is copied, so the count from GetWindowText decides.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(window, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

std::string Text(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

// The third state of a three-state box counts as not checked.
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::string Cell(HWND dialog, int id, int row, int column) {
  char text[512] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  SendDlgItemMessageA(dialog, id, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(&item));
  // Read through item and not from the buffer, since a list view may point pszText at text of its
  // own.
  return item.pszText != nullptr ? std::string(item.pszText) : std::string();
}

int RowCount(HWND dialog, int id) {
  return static_cast<int>(SendDlgItemMessageA(dialog, id, LVM_GETITEMCOUNT, 0, 0));
}

int SelectedRow(HWND dialog, int id) {
  // Starting from -1 searches from the first row. The result is the first selected row, or -1 when
  // there is none.
  return static_cast<int>(SendDlgItemMessageA(dialog, id, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                              MAKELPARAM(LVNI_SELECTED, 0)));
}

// ---- Screenshots -------------------------------------------------------------------------

size_t Bitmap::DistinctColours() const {
  // Capture uses this to tell a blank picture, all of one colour, from a drawn one.
  return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

// Tries the window's own DC, then the screen, then PrintWindow, and takes the first that yields
// more than one colour. On failure the bitmap may already hold a rejected picture, so the result
// must be checked.
bool Capture(HWND window, Bitmap* bitmap) {
  RECT frame{};
  if (!IsWindow(window) || !GetWindowRect(window, &frame)) return false;
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (width <= 0 || height <= 0) return false;
  // RDW_UPDATENOW paints before the call returns; without it the copy could catch the window or
  // its children half drawn.
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HDC source = GetWindowDC(window);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The bits belong to the DIB and go with it, so take() copies them out. At 32 bits a row needs
  // no padding, and the image is width * height values in one run.
  HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (source != nullptr && memory != nullptr && dib != nullptr) {
    HGDIOBJ old = SelectObject(memory, dib);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    auto take = [&] {
      // GDI may hold drawing calls back in a batch; they must be finished before the memory is
      // read directly.
      GdiFlush();
      bitmap->width = width;
      bitmap->height = height;
      bitmap->pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
      // The top byte carries no colour here and may hold anything. Masked, 0xFF102030 and
      // 0x00102030 count as one colour.
      for (uint32_t& pixel : bitmap->pixels) pixel &= 0x00FFFFFF;
      return bitmap->DistinctColours() > 1;
    };
    // What is on the screen at the window's place, children included;
    // where the window cannot be read back, the window drawing itself.
    ok = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) && take();
    if (ok) {
      // Without a window manager nobody draws the frame on screen: the
      // window paints its own caption and border, the client area on top.
      SendMessageA(window, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_NONCLIENT);
      // Finds the client area inside the window: a frame at x = 100 with its client origin at 104
      // gives an offset of 4, used for source and target alike.
      POINT origin{0, 0};
      ClientToScreen(window, &origin);
      RECT client{};
      GetClientRect(window, &client);
      BitBlt(memory, origin.x - frame.left, origin.y - frame.top, client.right, client.bottom,
             source, origin.x - frame.left, origin.y - frame.top, SRCCOPY);
      // Replaces the first picture with the composed one. The result is not needed, as ok already
      // holds.
      take();
    }
    if (!ok) {
      HDC screen = GetDC(nullptr);
      ok = BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY) && take();
      ReleaseDC(nullptr, screen);
    }
    if (!ok) ok = PrintWindow(window, memory, 0) && take();
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
  }
  if (dib != nullptr) DeleteObject(dib);
  if (memory != nullptr) DeleteDC(memory);
  if (source != nullptr) ReleaseDC(window, source);
  return ok;
}

// 24-bit bottom-up BMP, the form every viewer reads.
bool SaveBmp(const Bitmap& bitmap, const std::string& path) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return false;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  size_t row_bytes = (static_cast<size_t>(bitmap.width) * 3 + 3) & ~size_t{3};
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  file.bfType = 0x4D42;  // "BM"
  // The headers take 14 + 40 = 54 bytes, and the pixels follow at once. A 5 by 2 picture makes a
  // file of 54 + 2 * 16 = 86 bytes.
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + row_bytes * bitmap.height);
  header.biSize = sizeof(header);
  header.biWidth = bitmap.width;
  header.biHeight = bitmap.height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&header), sizeof(header));
  // Zeroed once and reused: the loop writes only the pixel bytes, so the padding stays zero in
  // each row.
  std::vector<char> row(row_bytes, 0);
  // A positive height in the header means that the bottom row comes first, while the bitmap in
  // memory starts with the top one.
  for (int y = bitmap.height - 1; y >= 0; --y) {
    for (int x = 0; x < bitmap.width; ++x) {
      uint32_t pixel = bitmap.pixels[static_cast<size_t>(y) * bitmap.width + x];
      // Stored as blue, green, red: 0x112233 is written as 33 22 11.
      row[x * 3 + 0] = static_cast<char>(pixel & 0xFF);
      row[x * 3 + 1] = static_cast<char>((pixel >> 8) & 0xFF);
      row[x * 3 + 2] = static_cast<char>((pixel >> 16) & 0xFF);
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  return static_cast<bool>(out);
}

// Reads the form SaveBmp writes and refuses others: other depths, compression, and top-down files,
// whose height is negative. A file that cannot be opened fails at the first read.
bool LoadBmp(const std::string& path, Bitmap* bitmap) {
  std::ifstream in(path, std::ios::binary);
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER header{};
  if (!in.read(reinterpret_cast<char*>(&file), sizeof(file)) ||
      !in.read(reinterpret_cast<char*>(&header), sizeof(header))) {
    return false;
  }
  // The size limit is checked before the pixels are allocated, so a damaged header cannot ask for
  // more than 16384 by 16384.
  if (file.bfType != 0x4D42 || header.biBitCount != 24 || header.biCompression != BI_RGB ||
      header.biWidth <= 0 || header.biHeight <= 0 || header.biWidth > 16384 ||
      header.biHeight > 16384) {
    return false;
  }
  int width = header.biWidth, height = header.biHeight;
  size_t row_bytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  // Goes by the offset in the file and not by the 54 bytes just read, so files with a longer
  // header load as well.
  in.seekg(file.bfOffBits);
  bitmap->width = width;
  bitmap->height = height;
  bitmap->pixels.assign(static_cast<size_t>(width) * height, 0);
  std::vector<unsigned char> row(row_bytes);
  for (int y = height - 1; y >= 0; --y) {
    if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row_bytes))) {
      // A short file ends here with the bitmap already resized and filled only from the bottom up;
      // on false the caller must not use it.
      return false;
    }
    for (int x = 0; x < width; ++x) {
      bitmap->pixels[static_cast<size_t>(y) * width + x] =
          row[x * 3] | (row[x * 3 + 1] << 8) | (static_cast<uint32_t>(row[x * 3 + 2]) << 16);
    }
  }
  return true;
}

// Returns the relative path, or an empty string when capturing or saving failed; taken is filled
// only on success.
std::string SaveScreenshot(HWND window, std::string_view name, Bitmap* taken) {
  Bitmap bitmap;
  if (!Capture(window, &bitmap)) return std::string();
  // The result is ignored because the folder usually exists by now. If it could not be made,
  // SaveBmp fails to open the file.
  CreateDirectoryA("screenshots", nullptr);
  std::string path = "screenshots\\" + std::string(name);
  // A run on a screen of another DPI keeps the 96-DPI shots beside its own.
  if (HDC dc = GetDC(window)) {
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(window, dc);
    // "about" at 144 DPI is saved as screenshots\about_dpi144.bmp, at 96 as screenshots\about.bmp.
    if (dpi != 96) path += "_dpi" + std::to_string(dpi);
  }
  path += ".bmp";
  if (!SaveBmp(bitmap, path)) return std::string();
  if (taken != nullptr) *taken = std::move(bitmap);
  return path;
}

// Compares the width of the control's current text in its own font with the room inside it. why is
// filled in either case, so a caller should look at the result first.
bool FitsOnOneLine(HWND dialog, int id, std::string* why) {
  HWND control = GetDlgItem(dialog, id);
  const std::string text = Text(control);
  HDC dc = GetDC(control);
  // A fresh DC has the system font; without the control's own the measured width would be that of
  // other letters.
  HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  RECT client{};
  GetClientRect(control, &client);
  int room = client.right - client.left;
  char kind[16] = {};
  GetClassNameA(control, kind, sizeof kind);
  if (lstrcmpiA(kind, "Button") == 0) {
    // The type bits tell push buttons from the kinds with a box or circle. A push button 75 pixels
    // wide leaves 69 for its text.
    const LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
      room -= 6;  // the button's frame
    } else {
      room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;  // the box or circle and its gap
    }
  }
  *why =
      "\"" + text + "\" needs " + std::to_string(size.cx) + " pixels, has " + std::to_string(room);
  return size.cx <= room;
}

// Returns a line for each header or cell wider than its column and one if the columns together are
// too wide; an empty result means that all fits.
std::vector<std::string> CutColumns(HWND dialog, int id) {
  HWND list = GetDlgItem(dialog, id);
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  // The list measures in its own font and returns the bare text width, which is why the padding is
  // added at each use.
  auto width_of = [&](const std::string& text) {
    return static_cast<int>(
        SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str())));
  };
  // The list's own room around a text: the label's trailing padding.
  constexpr int kPadding = 12;
  std::vector<std::string> cut;
  const int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
  // Without this a list with no columns would pass, as the loops below would have nothing to
  // check.
  if (columns <= 0) cut.push_back("no columns");
  for (int c = 0; c < columns; ++c) {
    const int has = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
    char title[64] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = title;
    item.cchTextMax = sizeof title;
    SendMessageA(header, HDM_GETITEMA, c, reinterpret_cast<LPARAM>(&item));
    // A title of 50 pixels needs 62, so a column of 60 is reported and one of 62 is not.
    if (int needs = width_of(title) + kPadding; needs > has) {
      cut.push_back(std::string("header ") + title + " needs " + std::to_string(needs) +
                    ", has " + std::to_string(has));
    }
    for (int row = 0; row < RowCount(dialog, id); ++row) {
      const std::string text = Cell(dialog, id, row, c);
      if (int needs = width_of(text) + kPadding; needs > has) {
        cut.push_back("cell " + text + " needs " + std::to_string(needs) + ", has " +
                      std::to_string(has));
      }
    }
  }
  // With more rows than it shows, the list grows a vertical scroll bar:
  // the columns must still fit beside it, or the last is cut off behind a
  // horizontal one.
  RECT client{};
  GetClientRect(list, &client);
  const int scroll_bar = GetSystemMetrics(SM_CXVSCROLL);
  int room = client.right - client.left;
  // The client area leaves out a scroll bar that is showing, so its width is added back and the
  // room is the same either way: 283 + 17 = 300.
  if (GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) room += scroll_bar;
  // Room for the bar is demanded even when none is showing, so a list with few rows today still
  // fits once it has more.
  int needs = scroll_bar;
  for (int c = 0; c < columns; ++c) {
    needs += static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
  }
  if (needs > room) {
    cut.push_back("columns need " + std::to_string(needs) + " beside a scroll bar, list has " +
                  std::to_string(room));
  }
  return cut;
}

}  // namespace zv::ui::win32test
