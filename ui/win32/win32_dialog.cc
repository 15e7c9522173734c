// The Win32 dialog: DialogView over the real controls. Changes made from
// code raise the same events as the scripted backend: SetText on an edit
// and ListSelect tell the behaviour once, ComboSelect and the list's own
// bookkeeping (clear, delete) do not.
#include "ui/win32/win32_dialog.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>

#include "platform/bounded_text.h"
#include "ui/win32/win32_backend.h"
#include "ui/win32/win32_glyphs.h"
#include "ui/win32/win32_template.h"

namespace zv::ui::win32 {

void RunOpenedHook(HWND dialog, const std::string& name);  // win32_backend.cc

namespace {

// Private messages of our dialogs.
constexpr UINT kMsgClick = WM_APP + 0x5A0;           // wparam: control id
constexpr UINT kMsgRun = WM_APP + 0x5A1;             // lparam: const std::function<void()>*
constexpr UINT kMsgClose = WM_APP + 0x5A2;           // wparam: result
constexpr UINT kMsgOpened = WM_APP + 0x5A3;          // run the opened hook
constexpr UINT kMsgCheckSelection = WM_APP + 0x5A4;  // wparam: list id

UINT MessageFlags(Icon icon, Buttons buttons, int default_button) {
  UINT flags = buttons == Buttons::kYesNo      ? MB_YESNO
               : buttons == Buttons::kOkCancel ? MB_OKCANCEL
                                               : MB_OK;
  switch (icon) {
    case Icon::kError:
      flags |= MB_ICONERROR;
      break;
    case Icon::kWarning:
      flags |= MB_ICONWARNING;
      break;
    case Icon::kInformation:
      flags |= MB_ICONINFORMATION;
      break;
    case Icon::kQuestion:
      flags |= MB_ICONQUESTION;
      break;
    case Icon::kNone:
      break;
  }
  if (default_button == 1 && buttons != Buttons::kOk) flags |= MB_DEFBUTTON2;
  return flags;
}

std::string WindowText(HWND window) {
  int length = GetWindowTextLengthA(window);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) {
    SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
  }
  return 0;
}

}  // namespace

Answer ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                      Buttons buttons, int default_button) {
  int id = MessageBoxA(owner, std::string(text).c_str(), std::string(caption).c_str(),
                       MessageFlags(icon, buttons, default_button));
  switch (id) {
    case IDOK:
      return Answer::kOk;
    case IDYES:
      return Answer::kYes;
    case IDNO:
      return Answer::kNo;
    case IDCANCEL:
      return Answer::kCancel;
    default:
      // The box could not be shown: the safe answer, as if closed.
      return buttons == Buttons::kOk      ? Answer::kOk
             : buttons == Buttons::kYesNo ? Answer::kNo
                                          : Answer::kCancel;
  }
}

void SetBusy(HWND window, bool busy) {
  if (busy) {
    if (window != nullptr) SetCapture(window);
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  } else {
    ReleaseCapture();
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  }
}

Win32Dialog::Win32Dialog(const DialogTemplate& dialog, DialogBehavior& behavior)
    : template_(dialog), behavior_(behavior) {}

int Win32Dialog::Run(HWND parent) {
  std::vector<DWORD> words;
  if (!BuildTemplate(template_, &words)) return 0;
  thread_id_ = GetCurrentThreadId();
  INT_PTR result = DialogBoxIndirectParamA(
      GetModuleHandleA(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()), parent,
      &Win32Dialog::Proc, reinterpret_cast<LPARAM>(this));
  // -1: the window could not be made; 0 is what a failed dialog returns.
  if (result == -1 && !ended_) return 0;
  return static_cast<int>(result);
}

INT_PTR CALLBACK Win32Dialog::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Win32Dialog* self;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<Win32Dialog*>(lparam);
    SetWindowLongPtrA(window, DWLP_USER, lparam);
    SetPropA(window, kDialogProperty, reinterpret_cast<HANDLE>(self));
    self->hwnd_.store(window);
  } else {
    self = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
  }
  // Messages before WM_INITDIALOG (font, sizing) are the dialog manager's.
  if (self == nullptr) return FALSE;
  return self->Handle(message, wparam, lparam);
}

INT_PTR Win32Dialog::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = hwnd_.load();
  switch (message) {
    case WM_INITDIALOG:
      Initialize();
      in_init_ = true;
      behavior_.OnInit(*this);
      in_init_ = false;
      // Behind the clicks posted during OnInit, so the hook sees them done.
      PostMessageA(window, kMsgOpened, 0, 0);
      return focus_set_ ? FALSE : TRUE;
    case WM_COMMAND:
      if (Live()) OnCommandMessage(LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_NOTIFY:
      OnNotify(reinterpret_cast<const NMHDR*>(lparam));
      SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_TIMER:
      if (Live() && timers_.count(static_cast<int>(wparam))) {
        behavior_.OnTimer(*this, static_cast<int>(wparam));
      }
      return TRUE;
    case WM_CLOSE:
      if (Live()) behavior_.OnCloseRequest(*this);
      return TRUE;
    case WM_DESTROY:
      Destroy();
      return TRUE;
    case kMsgClick: {
      int id = static_cast<int>(wparam);
      const Control* control = Find(id);
      HWND button = Item(id);
      // Like a message posted to a dialog that is closing, or a click on a
      // disabled control: nothing happens.
      if (Live() && control != nullptr && button != nullptr && IsWindowEnabled(button)) {
        Press(*control, button);
      }
      return TRUE;
    }
    case kMsgRun:
      (*reinterpret_cast<const std::function<void()>*>(lparam))();
      return TRUE;
    case kMsgClose:
      if (Live()) EndDialog(static_cast<int>(wparam));
      return TRUE;
    case kMsgOpened:
      if (Live()) RunOpenedHook(window, template_.name);
      return TRUE;
    case kMsgCheckSelection:
      if (Live() && quiet_ == 0) ReportSelection(static_cast<int>(wparam));
      return TRUE;
    default:
      return FALSE;
  }
}

void Win32Dialog::Initialize() {
  for (const Control& control : template_.controls) {
    HWND item = GetDlgItem(hwnd_.load(), control.id);
    if (item == nullptr) continue;
    switch (control.kind) {
      case ControlKind::kEdit:
        if (control.max_chars > 0) SendMessageA(item, EM_SETLIMITTEXT, control.max_chars, 0);
        break;
      case ControlKind::kReportList:
        SendMessageA(item, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                     LVS_EX_FULLROWSELECT);
        told_selection_[control.id] = -1;
        break;
      case ControlKind::kIcon: {
        HICON icon = MakeLayoutIcon(control.caption);
        if (icon != nullptr) {
          made_icons_.push_back(icon);
        } else {
          icon = StockIcon(control.caption);
        }
        SendMessageA(item, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        break;
      }
      case ControlKind::kButton:
        if (control.flags & kSmallButton) {
          if (HICON glyph = MakeButtonGlyph(control.caption)) {
            made_icons_.push_back(glyph);
            SendMessageA(item, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyph));
          }
        }
        if (control.flags & kDefaultButton) SendMessageA(hwnd_.load(), DM_SETDEFID, control.id, 0);
        break;
      default:
        break;
    }
  }
}

void Win32Dialog::Destroy() {
  HWND window = hwnd_.load();
  for (int timer : timers_) KillTimer(window, static_cast<UINT_PTR>(timer));
  timers_.clear();
  if (busy_depth_ > 0) {
    busy_depth_ = 0;
    SetBusy(window, false);
  }
  ended_ = true;
  behavior_.OnDestroy(*this);
  destroyed_ = true;
  RemovePropA(window, kDialogProperty);
  for (const Control& control : template_.controls) {
    if (control.flags & kSmallButton) {
      if (HWND item = GetDlgItem(window, control.id)) {
        SendMessageA(item, BM_SETIMAGE, IMAGE_ICON, 0);
      }
    }
  }
  for (HICON icon : made_icons_) DestroyIcon(icon);
  made_icons_.clear();
  // From here on workers' calls find no window and return.
  hwnd_.store(nullptr);
}

void Win32Dialog::OnCommandMessage(int id, int code) {
  const Control* control = Find(id);
  if (control == nullptr) {
    // Escape comes as IDCANCEL; Enter without a default button as IDOK.
    if (id == IDCANCEL) behavior_.OnCloseRequest(*this);
    return;
  }
  switch (control->kind) {
    case ControlKind::kButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadio:
      if (code == BN_CLICKED) behavior_.OnCommand(*this, id);
      break;
    case ControlKind::kEdit:
      if (code == EN_CHANGE && quiet_ == 0) behavior_.OnTextChanged(*this, id);
      break;
    case ControlKind::kComboList:
      if (code == CBN_SELCHANGE && quiet_ == 0) behavior_.OnSelectionChanged(*this, id);
      break;
    default:
      break;
  }
}

void Win32Dialog::OnNotify(const NMHDR* header) {
  if (header == nullptr) return;
  int id = static_cast<int>(header->idFrom);
  const Control* control = Find(id);
  if (control == nullptr || control->kind != ControlKind::kReportList) return;
  switch (header->code) {
    case LVN_GETDISPINFOA: {
      auto* info = reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header));
      if ((info->item.mask & LVIF_TEXT) == 0 || info->item.pszText == nullptr) return;
      // The behaviour's data may be gone once it has heard of the destroy.
      std::string text =
          destroyed_ ? std::string() : behavior_.RowText(id, info->item.iItem, info->item.iSubItem);
      CopyText(info->item.pszText, static_cast<size_t>(std::max(info->item.cchTextMax, 0)), text);
      return;
    }
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header));
      if ((info->item.mask & LVIF_TEXT) == 0 || info->item.pszText == nullptr ||
          info->item.cchTextMax <= 0) {
        return;
      }
      std::wstring text = destroyed_
                              ? std::wstring()
                              : Widen(behavior_.RowText(id, info->item.iItem, info->item.iSubItem));
      size_t n = std::min(text.size(), static_cast<size_t>(info->item.cchTextMax - 1));
      std::copy_n(text.begin(), n, info->item.pszText);
      info->item.pszText[n] = L'\0';
      return;
    }
    case LVN_ITEMCHANGED: {
      auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
      if (!Live() || quiet_ > 0 || (change->uChanged & LVIF_STATE) == 0) return;
      bool was = (change->uOldState & LVIS_SELECTED) != 0;
      bool now = (change->uNewState & LVIS_SELECTED) != 0;
      if (was == now) return;
      if (now) {
        ReportSelection(id);
      } else {
        // A new selection usually follows at once; tell only what remains.
        PostMessageA(hwnd_.load(), kMsgCheckSelection, static_cast<WPARAM>(id), 0);
      }
      return;
    }
    case NM_DBLCLK: {
      auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
      if (Live() && activate->iItem >= 0) {
        ReportSelection(id);
        if (Live()) behavior_.OnDoubleClick(*this, id, activate->iItem);
      }
      return;
    }
    default:
      return;
  }
}

void Win32Dialog::ReportSelection(int id) {
  HWND list = Item(id, ControlKind::kReportList);
  if (list == nullptr) return;
  int row = SelectedRow(list);
  auto told = told_selection_.find(id);
  if (told != told_selection_.end() && told->second == row) return;
  told_selection_[id] = row;
  behavior_.OnSelectionChanged(*this, id);
}

const Control* Win32Dialog::Find(int id) const {
  for (const Control& control : template_.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

HWND Win32Dialog::Item(int id) {
  HWND window = hwnd_.load();
  if (window == nullptr || Find(id) == nullptr) return nullptr;
  return GetDlgItem(window, id);
}

HWND Win32Dialog::Item(int id, ControlKind kind) {
  const Control* control = Find(id);
  if (control == nullptr || control->kind != kind) return nullptr;
  return Item(id);
}

void Win32Dialog::Press(const Control& control, HWND button) {
  if (control.kind == ControlKind::kCheckBox) {
    bool checked = SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
    SendMessageA(button, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
  } else if (control.kind == ControlKind::kRadio) {
    // The group runs from the nearest group start at or before it to the next.
    const auto& all = template_.controls;
    size_t self = static_cast<size_t>(&control - all.data());
    size_t first = self;
    while (first > 0 && (all[first].flags & kGroupStart) == 0) --first;
    for (size_t i = first; i < all.size(); ++i) {
      if (i > first && (all[i].flags & kGroupStart)) break;
      if (all[i].kind != ControlKind::kRadio) continue;
      if (HWND radio = Item(all[i].id)) {
        SendMessageA(radio, BM_SETCHECK, i == self ? BST_CHECKED : BST_UNCHECKED, 0);
      }
    }
  }
  behavior_.OnCommand(*this, control.id);
}

int Win32Dialog::SelectedRow(HWND list) {
  return static_cast<int>(
      SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}

// ---- Texts, checks, state ------------------------------------------------------

std::string Win32Dialog::GetText(int id) {
  const Control* control = Find(id);
  HWND item = Item(id);
  if (control == nullptr || item == nullptr) return std::string();
  if (control->kind == ControlKind::kComboList) {
    int index = static_cast<int>(SendMessageA(item, CB_GETCURSEL, 0, 0));
    if (index < 0) return std::string();
    int length = static_cast<int>(SendMessageA(item, CB_GETLBTEXTLEN, index, 0));
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(item, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
  }
  return WindowText(item);
}

void Win32Dialog::SetText(int id, std::string_view text) {
  const Control* control = Find(id);
  HWND item = Item(id);
  if (control == nullptr || item == nullptr) return;
  ++quiet_;
  SetWindowTextA(item, std::string(text).c_str());
  --quiet_;
  // An edit tells its dialog about every change, from code too: once.
  if (control->kind == ControlKind::kEdit && Live()) behavior_.OnTextChanged(*this, id);
}

bool Win32Dialog::IsChecked(int id) {
  const Control* control = Find(id);
  HWND item = Item(id);
  if (control == nullptr || item == nullptr) return false;
  if (control->kind != ControlKind::kCheckBox && control->kind != ControlKind::kRadio) {
    return false;
  }
  return SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Dialog::SetCheck(int id, bool checked) {
  const Control* control = Find(id);
  HWND item = Item(id);
  if (control == nullptr || item == nullptr) return;
  if (control->kind != ControlKind::kCheckBox && control->kind != ControlKind::kRadio) return;
  SendMessageA(item, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32Dialog::Enable(int id, bool enabled) {
  if (HWND item = Item(id)) EnableWindow(item, enabled ? TRUE : FALSE);
}

bool Win32Dialog::IsEnabled(int id) {
  HWND item = Item(id);
  return item != nullptr && IsWindowEnabled(item);
}

void Win32Dialog::Show(int id, bool visible) {
  if (HWND item = Item(id)) ShowWindow(item, visible ? SW_SHOW : SW_HIDE);
}

void Win32Dialog::Focus(int id, bool select_all) {
  const Control* control = Find(id);
  HWND item = Item(id);
  if (control == nullptr || item == nullptr) return;
  if (in_init_) {
    // WM_INITDIALOG then returns FALSE so that the dialog keeps this focus.
    SetFocus(item);
    focus_set_ = true;
  } else {
    SendMessageA(hwnd_.load(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
  }
  if (control->kind == ControlKind::kEdit) {
    int end = GetWindowTextLengthA(item);
    SendMessageA(item, EM_SETSEL, select_all ? 0 : end, end);
  }
}

void Win32Dialog::SetCaption(std::string_view caption) {
  if (HWND window = hwnd_.load()) SetWindowTextA(window, std::string(caption).c_str());
}

std::string Win32Dialog::Caption() {
  HWND window = hwnd_.load();
  return window != nullptr ? WindowText(window) : std::string();
}

// ---- Drop-down lists ---------------------------------------------------------------

void Win32Dialog::ComboClear(int id) {
  if (HWND combo = Item(id, ControlKind::kComboList)) SendMessageA(combo, CB_RESETCONTENT, 0, 0);
}

void Win32Dialog::ComboAdd(int id, std::string_view text) {
  if (HWND combo = Item(id, ControlKind::kComboList)) {
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(text).c_str()));
  }
}

void Win32Dialog::ComboSelect(int id, int index) {
  HWND combo = Item(id, ControlKind::kComboList);
  if (combo == nullptr) return;
  int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  SendMessageA(combo, CB_SETCURSEL, index >= 0 && index < count ? index : -1, 0);
}

int Win32Dialog::ComboSelection(int id) {
  HWND combo = Item(id, ControlKind::kComboList);
  return combo != nullptr ? static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)) : -1;
}

int Win32Dialog::ComboCount(int id) {
  HWND combo = Item(id, ControlKind::kComboList);
  return combo != nullptr ? std::max(0, static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0)))
                          : 0;
}

// ---- Report lists ----------------------------------------------------------------------

void Win32Dialog::ListSetColumns(int id, const std::vector<ListColumn>& columns) {
  HWND list = Item(id, ControlKind::kReportList);
  if (list == nullptr) return;
  while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    std::string title = columns[i].title;
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = columns[i].align == Align::kRight    ? LVCFMT_RIGHT
                 : columns[i].align == Align::kCenter ? LVCFMT_CENTER
                                                      : LVCFMT_LEFT;
    column.cx = columns[i].width;
    column.pszText = title.data();
    column.iSubItem = static_cast<int>(i);
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
}

void Win32Dialog::ListClear(int id) {
  HWND list = Item(id, ControlKind::kReportList);
  if (list == nullptr) return;
  ++quiet_;
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  --quiet_;
  told_selection_[id] = -1;
}

void Win32Dialog::ListAddRows(int id, int count) {
  HWND list = Item(id, ControlKind::kReportList);
  if (list == nullptr || count <= 0) return;
  int first = ListRowCount(id);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LVM_SETITEMCOUNT, first + count, 0);
  ++quiet_;
  for (int i = 0; i < count; ++i) {
    // Texts come from the behaviour when the list draws the row.
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = first + i;
    item.pszText = LPSTR_TEXTCALLBACKA;
    if (SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)) < 0) break;
  }
  --quiet_;
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void Win32Dialog::ListDeleteRow(int id, int row) {
  HWND list = Item(id, ControlKind::kReportList);
  if (list == nullptr || row < 0 || row >= ListRowCount(id)) return;
  ++quiet_;
  SendMessageA(list, LVM_DELETEITEM, row, 0);
  --quiet_;
  // The list keeps the selection on the same item, or loses it, silently.
  told_selection_[id] = SelectedRow(list);
}

int Win32Dialog::ListRowCount(int id) {
  HWND list = Item(id, ControlKind::kReportList);
  return list != nullptr ? static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

void Win32Dialog::ListSelect(int id, int row) {
  HWND list = Item(id, ControlKind::kReportList);
  if (list == nullptr || row < -1 || row >= ListRowCount(id)) return;
  if (SelectedRow(list) == row) return;
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = row >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  ++quiet_;
  SendMessageA(list, LVM_SETITEMSTATE, row >= 0 ? row : -1, reinterpret_cast<LPARAM>(&state));
  --quiet_;
  if (Live()) {
    ReportSelection(id);
  } else {
    told_selection_[id] = row;
  }
}

int Win32Dialog::ListSelection(int id) {
  HWND list = Item(id, ControlKind::kReportList);
  return list != nullptr ? SelectedRow(list) : -1;
}

void Win32Dialog::ListSetHighlight(int id, int row, bool on) {
  HWND list = Item(id, ControlKind::kReportList);
  if (list == nullptr || row < 0 || row >= ListRowCount(id)) return;
  LVITEMA state{};
  state.stateMask = LVIS_DROPHILITED;
  state.state = on ? LVIS_DROPHILITED : 0;
  ++quiet_;
  SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  --quiet_;
}

bool Win32Dialog::ListIsHighlighted(int id, int row) {
  HWND list = Item(id, ControlKind::kReportList);
  if (list == nullptr || row < 0 || row >= ListRowCount(id)) return false;
  return (SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_DROPHILITED) & LVIS_DROPHILITED) != 0;
}

void Win32Dialog::ListEnsureVisible(int id, int row) {
  HWND list = Item(id, ControlKind::kReportList);
  if (list != nullptr && row >= 0 && row < ListRowCount(id)) {
    SendMessageA(list, LVM_ENSUREVISIBLE, row, FALSE);
  }
}

void Win32Dialog::ListRedrawRow(int id, int row) {
  HWND list = Item(id, ControlKind::kReportList);
  if (list != nullptr && row >= 0 && row < ListRowCount(id)) {
    SendMessageA(list, LVM_REDRAWITEMS, row, row);
  }
}

// ---- Progress, timers, boxes, cursor ----------------------------------------------------

void Win32Dialog::ProgressSetRange(int id, int low, int high) {
  if (HWND bar = Item(id, ControlKind::kProgress)) {
    SendMessageA(bar, PBM_SETRANGE32, static_cast<WPARAM>(low), high);
  }
}

void Win32Dialog::ProgressSetPos(int id, int pos) {
  if (HWND bar = Item(id, ControlKind::kProgress)) {
    SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
  }
}

void Win32Dialog::StartTimer(int timer_id, unsigned milliseconds) {
  HWND window = hwnd_.load();
  if (window == nullptr) return;
  if (SetTimer(window, static_cast<UINT_PTR>(timer_id), milliseconds, nullptr) != 0) {
    timers_.insert(timer_id);
  }
}

void Win32Dialog::StopTimer(int timer_id) {
  if (HWND window = hwnd_.load()) KillTimer(window, static_cast<UINT_PTR>(timer_id));
  timers_.erase(timer_id);
}

Answer Win32Dialog::MessageBox(std::string_view text, std::string_view caption, Icon icon,
                               Buttons buttons, int default_button) {
  return ShowMessageBox(hwnd_.load(), text, caption, icon, buttons, default_button);
}

void Win32Dialog::Beep() { MessageBeep(MB_OK); }

bool Win32Dialog::IsCtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

void Win32Dialog::BeginBusy() {
  ++busy_depth_;
  SetBusy(hwnd_.load(), true);
}

void Win32Dialog::EndBusy() {
  if (busy_depth_ > 0) --busy_depth_;
  SetBusy(hwnd_.load(), false);
}

// ---- Layout and the message loop ----------------------------------------------------------

void Win32Dialog::ShrinkToBottomOf(int id) {
  const Control* control = Find(id);
  HWND window = hwnd_.load();
  if (control == nullptr || window == nullptr) return;
  RECT bottom{0, 0, 1, control->y + control->height};
  MapDialogRect(window, &bottom);
  RECT client, frame;
  GetClientRect(window, &client);
  GetWindowRect(window, &frame);
  int shrink = client.bottom - bottom.bottom;
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - shrink,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Dialog::PostClick(int id) {
  HWND window = hwnd_.load();
  if (window != nullptr && Find(id) != nullptr) {
    PostMessageA(window, kMsgClick, static_cast<WPARAM>(id), 0);
  }
}

void Win32Dialog::RunOnDialogThread(const std::function<void()>& fn) {
  if (GetCurrentThreadId() == thread_id_) {
    fn();
    return;
  }
  // A window that is gone takes no message: nothing runs.
  if (HWND window = hwnd_.load()) {
    SendMessageA(window, kMsgRun, 0, reinterpret_cast<LPARAM>(&fn));
  }
}

void Win32Dialog::PumpEvents() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Belongs to the loop outside ours.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    HWND window = hwnd_.load();
    if (window == nullptr || !IsDialogMessageA(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

void Win32Dialog::EndDialog(int result) {
  HWND window = hwnd_.load();
  if (window == nullptr || ended_) return;
  ended_ = true;
  ::EndDialog(window, result);
}

void Win32Dialog::CloseFromWorker(int result) {
  if (HWND window = hwnd_.load()) {
    PostMessageA(window, kMsgClose, static_cast<WPARAM>(result), 0);
  }
}

bool Win32Dialog::PickFolder(std::string_view title, std::string* folder) {
  if (folder == nullptr) return false;
  std::string title_text(title);
  std::string start = *folder;
  BROWSEINFOA info{};
  info.hwndOwner = hwnd_.load();
  info.lpszTitle = title_text.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = &BrowseCallback;
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  if (chosen == nullptr) return false;
  char path[MAX_PATH] = {};
  bool ok = SHGetPathFromIDListA(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  if (ok) *folder = path;
  return ok;
}

}  // namespace zv::ui::win32
