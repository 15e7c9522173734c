// The Win32 dialog: the core's widget operations over the real controls,
// and their notifications reported to the core.
#include "ui/win32/win32_dialog.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>

#include "platform/bounded_text.h"
#include "ui/accessibility.h"
#include "ui/button_glyph.h"
#include "ui/layout_icon.h"
#include "ui/list_columns.h"
#include "ui/message_flags.h"
#include "ui/win32/win32_accessible.h"
#include "ui/win32/win32_backend.h"
#include "ui/win32/win32_glyphs.h"
#include "ui/win32/win32_template.h"

namespace zv::ui::win32 {

// Declared by hand because win32_backend.h exposes only SetOpenedHook. The parameters must stay
// the same as in the definition, or the program no longer links.
void RunOpenedHook(HWND dialog, const std::string& name);  // win32_backend.cc

namespace {

// Private messages of our dialogs.
constexpr UINT kMsgClick = WM_APP + 0x5A0;           // wparam: control id
constexpr UINT kMsgWake = WM_APP + 0x5A1;            // workers' calls are waiting
constexpr UINT kMsgOpened = WM_APP + 0x5A3;          // run the opened hook
// Posted when a row loses its selection, so that the check runs after the list has finished moving
// the selection.
constexpr UINT kMsgCheckSelection = WM_APP + 0x5A4;  // wparam: list id

// The buffer has one byte more than the reported length for the terminator, and is then cut to
// what was really copied, since the system may report more than the text has. For "Stop": length
// 4, buffer 5, cut to 4. A null window, an empty text and a failed read all give an empty string.
std::string WindowText(HWND window) {
  int length = GetWindowTextLengthA(window);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

// ChooseFolder passes the start folder's path as data, 0 for none. The folder can be preselected
// only once the box exists, hence the wait for BFFM_INITIALIZED; TRUE says that data is a path
// string and not an item id list.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) {
    SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
  }
  return 0;
}

}  // namespace

// 0 when the box could not be shown.
static int PlatformBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons, int default_button) {
  // A string_view need not end in a zero, so both texts are copied; the temporaries live until
  // MessageBoxA has returned.
  return MessageBoxA(owner, std::string(text).c_str(), std::string(caption).c_str(),
                     MessageFlags(icon, buttons, default_button));
}

// For boxes without an open Win32Dialog at hand. A box that failed (id 0) still goes through
// AnswerFromId with the default button, while Win32Dialog::ShowBox reports it as no answer.
Answer ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                      Buttons buttons, int default_button) {
  return AnswerFromId(PlatformBox(owner, text, caption, icon, buttons, default_button), buttons,
                      default_button);
}

// The capture sends mouse input to the window, so other windows under the pointer are not asked to
// set a cursor and the wait cursor stays. Without a window only the cursor changes. Calls are not
// counted here: a single call with false ends the busy state, however many began it.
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
    : DialogCore(dialog, behavior) {}

// Blocks in the system's modal loop until CloseWindow ends the dialog, whose result is returned.
// The template is built in DWORDs because the system wants it aligned that way. The pointer passed
// last comes back as lparam of WM_INITDIALOG, which is how Proc finds its object.
int Win32Dialog::Run(HWND parent) {
  std::vector<DWORD> words;
  if (!BuildTemplate(Template(), &words)) return 0;
  INT_PTR result = DialogBoxIndirectParamA(
      GetModuleHandleA(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()), parent,
      &Win32Dialog::Proc, reinterpret_cast<LPARAM>(this));
  // -1: the window could not be made; 0 is what a failed dialog returns.
  if (result == -1 && !Ended()) return 0;
  return static_cast<int>(result);
}

// Binds the window to its object at WM_INITDIALOG and finds it again through DWLP_USER for every
// later message. Until then that slot is zero, so self is null and the message is left to the
// system.
INT_PTR CALLBACK Win32Dialog::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Win32Dialog* self;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<Win32Dialog*>(lparam);
    SetWindowLongPtrA(window, DWLP_USER, lparam);
    SetPropA(window, kDialogProperty, reinterpret_cast<HANDLE>(self));
    // Stored before Handle runs, because Initialize and the widget operations reach their controls
    // through it. From here on WakeDialog can post from a worker's thread.
    self->hwnd_.store(window);
  } else {
    self = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
  }
  // Messages before WM_INITDIALOG (font, sizing) are the dialog manager's.
  if (self == nullptr) return FALSE;
  return self->Handle(message, wparam, lparam);
}

// TRUE tells the dialog manager that the message was handled, FALSE asks for its default
// treatment. WM_INITDIALOG is the exception: there the value decides who sets the focus.
INT_PTR Win32Dialog::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = hwnd_.load();
  switch (message) {
    case WM_INITDIALOG:
      Initialize();
      // While this is set, FocusWidget sets the focus directly and records it in focus_set_ for
      // the return value below.
      in_init_ = true;
      HandleInit();
      in_init_ = false;
      // Behind the clicks posted during OnInit, so the hook sees them done;
      // and whatever workers asked before the window existed.
      PostMessageA(window, kMsgOpened, 0, 0);
      PostMessageA(window, kMsgWake, 0, 0);
      // TRUE lets the dialog manager focus the first control that takes it, which would undo a
      // focus chosen in OnInit.
      return focus_set_ ? FALSE : TRUE;
    case WM_COMMAND:
      OnCommandMessage(LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_NOTIFY:
      // The return value of a dialog procedure only says that the message was handled; the answer
      // to a notification must go through DWLP_MSGRESULT. Without this the list would not see the
      // custom draw codes from OnNotify.
      SetWindowLongPtrA(window, DWLP_MSGRESULT, OnNotify(reinterpret_cast<NMHDR*>(lparam)));
      return TRUE;
    case WM_TIMER:
      HandleTimer(static_cast<int>(wparam));
      return TRUE;
    // Returning TRUE keeps the default handling from acting as well, so the window stays open
    // unless handling the request ends the dialog.
    case WM_CLOSE:
      HandleCloseRequest();
      return TRUE;
    case WM_DESTROY:
      Destroy();
      return TRUE;
    case kMsgClick:
      HandlePostedClick(static_cast<int>(wparam));
      return TRUE;
    case kMsgWake:
      HandleWake();
      return TRUE;
    case kMsgOpened:
      // The clicks posted in OnInit have run by now and may have closed the dialog, hence the
      // test.
      if (Live()) RunOpenedHook(window, Template().name);
      return TRUE;
    case kMsgCheckSelection:
      HandleListSelection(static_cast<int>(wparam));
      return TRUE;
    default:
      return FALSE;
  }
}

// Converts a size given for 96 DPI, rounding to the nearest pixel: 16 becomes 20 at 120 DPI and 24
// at 144 DPI.
int Win32Dialog::Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

// Must run before HandleInit: a behaviour that sets list columns in OnInit relies on dpi_ and
// alphabet_width_, which ListSetHeader turns into pixel widths. It also does the set-up that needs
// real control windows: limits, icons, tooltips and accessible names.
void Win32Dialog::Initialize() {
  // Pixel sizes are given for 96 DPI; they grow with the window's DPI as
  // the dialog units do.
  if (HDC dc = GetDC(hwnd_.load())) {
    // Below 96 DPI sizes stay as given instead of shrinking.
    dpi_ = std::max(96, GetDeviceCaps(dc, LOGPIXELSX));
    ReleaseDC(hwnd_.load(), dc);
  }
  // What list columns are measured against: the dialog font's alphabet.
  if (HDC dc = GetDC(hwnd_.load())) {
    // A fresh device context holds the system font, so the dialog's font has to be selected before
    // measuring. The old one is put back before the context is released. When measuring fails,
    // alphabet_width_ keeps its earlier value.
    HGDIOBJ old = SelectObject(
        dc, reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd_.load(), WM_GETFONT, 0, 0)));
    SIZE size{};
    if (GetTextExtentPoint32A(dc, kColumnFontAlphabet, kColumnFontAlphabetLetters, &size) &&
        size.cx > 0) {
      alphabet_width_ = size.cx;
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_.load(), dc);
  }
  for (const Control& control : Template().controls) {
    HWND item = GetDlgItem(hwnd_.load(), control.id);
    if (item == nullptr) continue;
    switch (control.kind) {
      case ControlKind::kEdit:
        // Limits what the user types, not what SetWidgetText puts in. Without a max_chars the
        // control keeps its own limit.
        if (control.max_chars > 0) SendMessageA(item, EM_SETLIMITTEXT, control.max_chars, 0);
        break;
      case ControlKind::kReportList:
        // The style is given both as mask and as value, so the list's other extended styles stay
        // as they are. With it a click on any column selects the row.
        SendMessageA(item, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                     LVS_EX_FULLROWSELECT);
        break;
      case ControlKind::kIcon: {
        // Only an icon made here goes into made_icons_, whose entries Destroy frees. The one from
        // StockIcon is used without being recorded there.
        HICON icon = MakeLayoutIcon(control.caption, Scaled(kLayoutIconSize));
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
          // The button does not take ownership of the image, so the glyph is recorded for Destroy
          // to free.
          if (HICON glyph = MakeButtonGlyph(control.caption, Scaled(kButtonGlyphSize))) {
            made_icons_.push_back(glyph);
            SendMessageA(item, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyph));
          }
        }
        // Enter then presses this button from controls that do not use the key themselves.
        if (control.flags & kDefaultButton) SendMessageA(hwnd_.load(), DM_SETDEFID, control.id, 0);
        if (!control.name.empty() || (control.flags & kSmallButton)) {
          AddTooltip(item, AccessibleNameOf(Template(), control));
        }
        break;
      default:
        break;
    }
    ServeAccessibility(control, item);
  }
}

// A name of the template's own or with its group, or the label before the
// field, read as the text it shows now.
void Win32Dialog::ServeAccessibility(const Control& control, HWND item) {
  // Role 0 marks the kinds that the system's own object describes well enough, so they are not
  // wrapped.
  if (AccessibleRoleFor(control.kind) == 0) return;
  // A name from the template or a group is fixed and passed as text. Otherwise the label's window
  // is passed, so that a label whose text changes later renames the field. With neither,
  // ServeAccessible gets an empty name and a null label, and the system's name stands.
  const bool own = !control.name.empty() || !GroupNameOf(Template(), control).empty();
  const std::string name = own ? AccessibleNameOf(Template(), control) : std::string();
  HWND label = nullptr;
  const Control* before = name.empty() ? LabelOf(Template(), control) : nullptr;
  if (before != nullptr) label = GetDlgItem(hwnd_.load(), before->id);
  ServeAccessible(item, control.kind, name, label);
}

// The dialog owns its tooltip window, which goes with it.
void Win32Dialog::AddTooltip(HWND item, const std::string& text) {
  // Made for the first button that needs it and shared by the rest. If it cannot be made, the
  // dialog works without tooltips.
  if (tooltips_ == nullptr) {
    tooltips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                hwnd_.load(), nullptr, GetModuleHandleA(nullptr), nullptr);
    if (tooltips_ == nullptr) return;
  }
  TTTOOLINFOA tool = {};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND says that uId is a window and not a number. TTF_SUBCLASS lets the tooltip watch
  // that window's mouse messages itself, so the message loop need not relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd_.load();
  tool.uId = reinterpret_cast<UINT_PTR>(item);
  tool.lpszText = const_cast<char*>(text.c_str());  // copied by the control
  SendMessageA(tooltips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// The order matters. The behaviour hears of the end first, while the child controls still exist
// and can be read. The glyphs are taken off their buttons before they are destroyed, so no button
// is left with a dead handle. hwnd_ is cleared last; after that Item returns null and the widget
// operations do nothing.
void Win32Dialog::Destroy() {
  HWND window = hwnd_.load();
  HandleDestroy();
  RemovePropA(window, kDialogProperty);
  for (const Control& control : Template().controls) {
    if (control.flags & kSmallButton) {
      if (HWND item = GetDlgItem(window, control.id)) {
        SendMessageA(item, BM_SETIMAGE, IMAGE_ICON, 0);
      }
    }
  }
  for (HICON icon : made_icons_) DestroyIcon(icon);
  made_icons_.clear();
  hwnd_.store(nullptr);
}

// The kind is checked before the code because the codes have meaning only per window class: 1 is
// CBN_SELCHANGE from a drop-down but BN_PAINT from a button.
void Win32Dialog::OnCommandMessage(int id, int code) {
  const Control* control = Find(id);
  // The template is searched first, so a control that itself has the id IDCANCEL gets its click as
  // a control and is not taken for Escape.
  if (control == nullptr) {
    // Escape comes as IDCANCEL; Enter without a default button as IDOK.
    if (id == IDCANCEL) HandleCloseRequest();
    return;
  }
  switch (control->kind) {
    case ControlKind::kButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadio:
      if (code == BN_CLICKED) HandleClick(id);
      break;
    case ControlKind::kEdit:
      // A single-line edit also sends EN_CHANGE when its text is set by SetWidgetText, so the core
      // hears of those changes too.
      if (code == EN_CHANGE) HandleTextEdited(id);
      break;
    case ControlKind::kComboList:
      // Sent for the user's choice only; CB_SETCURSEL from ComboSetCurrent does not cause it.
      if (code == CBN_SELCHANGE) HandleComboChosen(id);
      break;
    default:
      break;
  }
}

// Serves the report lists; notifications from anything else answer 0. The return value is what
// Handle stores as the message result.
LRESULT Win32Dialog::OnNotify(NMHDR* header) {
  if (header == nullptr) return 0;
  int id = static_cast<int>(header->idFrom);
  const Control* control = Find(id);
  if (control == nullptr || control->kind != ControlKind::kReportList) return 0;
  switch (header->code) {
    case NM_CUSTOMDRAW: {
      // A selected row reads as selected also while the list has no focus
      // (the current satellite and mux after opening): the highlight
      // colours instead of the pale ones of an unfocused list.
      auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
      // Asks to be called again for each row, since the colours are chosen per row.
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
      const int row = static_cast<int>(draw->nmcd.dwItemSpec);
      const UINT state =
          static_cast<UINT>(SendMessageA(header->hwndFrom, LVM_GETITEMSTATE, row, LVIS_SELECTED));
      if ((state & LVIS_SELECTED) != 0 && GetFocus() != header->hwndFrom) {
        // With the flag left on, the control would paint its own unfocused selection over the
        // colours set here. CDRF_NEWFONT then tells it that the drawing attributes have changed.
        draw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
        draw->clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        draw->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
        return CDRF_NEWFONT;
      }
      return CDRF_DODEFAULT;
    }
    // Rows are inserted without text, so the list asks here whenever it needs one. It may ask in
    // ANSI or in wide characters, hence the twin case below.
    case LVN_GETDISPINFOA: {
      auto* info = reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header));
      if ((info->item.mask & LVIF_TEXT) == 0 || info->item.pszText == nullptr) return 0;
      // The behaviour's data may be gone once it has heard of the destroy.
      std::string text = Destroyed()
                             ? std::string()
                             : Behavior().RowText(id, info->item.iItem, info->item.iSubItem);
      // The buffer belongs to the list and has cchTextMax characters; a negative size is treated
      // as 0.
      CopyText(info->item.pszText, static_cast<size_t>(std::max(info->item.cchTextMax, 0)), text);
      return 0;
    }
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header));
      if ((info->item.mask & LVIF_TEXT) == 0 || info->item.pszText == nullptr ||
          info->item.cchTextMax <= 0) {
        return 0;
      }
      std::wstring text =
          Destroyed() ? std::wstring()
                      : Widen(Behavior().RowText(id, info->item.iItem, info->item.iSubItem));
      // One place is kept for the terminator: with cchTextMax 260 at most 259 characters are
      // copied. The check above that the size is positive keeps this subtraction from going below
      // zero.
      size_t n = std::min(text.size(), static_cast<size_t>(info->item.cchTextMax - 1));
      std::copy_n(text.begin(), n, info->item.pszText);
      info->item.pszText[n] = L'\0';
      return 0;
    }
    case LVN_ITEMCHANGED: {
      auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
      // The list also reports selections made by ListSetCurrent; whatever arrives while Quiet()
      // holds is not passed on as the user's doing.
      if (!Live() || Quiet() || (change->uChanged & LVIF_STATE) == 0) return 0;
      bool was = (change->uOldState & LVIS_SELECTED) != 0;
      bool now = (change->uNewState & LVIS_SELECTED) != 0;
      // Changes of the focus or of the mark set by ListSetMark come here as well, with the
      // selected bit the same before and after.
      if (was == now) return 0;
      // Going from row 2 to row 5, the list reports row 2 deselected and then row 5 selected. The
      // first only posts a check, the second is handled at once, and the check later finds row 5
      // still selected. After a click on empty space no second report comes, and the check finds
      // no selection.
      if (now) {
        HandleListSelection(id);
      } else {
        // A new selection usually follows at once; tell only what remains.
        PostMessageA(hwnd_.load(), kMsgCheckSelection, static_cast<WPARAM>(id), 0);
      }
      return 0;
    }
    case NM_DBLCLK: {
      auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
      // iItem is -1 when the double-click hit no row, and is passed on like that.
      HandleDoubleClick(id, activate->iItem);
      return 0;
    }
    default:
      return 0;
  }
}

// Null before the window exists and after Destroy. The operations below test for it, so that a
// late call does nothing or reads as empty, unchecked, 0 or -1.
HWND Win32Dialog::Item(const Control& control) {
  HWND window = hwnd_.load();
  return window != nullptr ? GetDlgItem(window, control.id) : nullptr;
}

namespace {

// Starting from -1 searches from the first row on. The answer is -1 when no row is selected, the
// same as for a missing list.
int SelectedRow(HWND list) {
  if (list == nullptr) return -1;
  return static_cast<int>(
      SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}

}  // namespace

// ---- Texts, checks, state ------------------------------------------------------

std::string Win32Dialog::WidgetText(const Control& control) {
  HWND item = Item(control);
  if (item == nullptr) return std::string();
  // Its window text is its name.
  if (control.flags & kSmallButton) return control.caption;
  if (control.kind == ControlKind::kComboList) {
    int index = static_cast<int>(SendMessageA(item, CB_GETCURSEL, 0, 0));
    if (index < 0) return std::string();
    // The length excludes the terminator and may be larger than the real text, so the buffer gets
    // one byte more and the result is cut at the first zero.
    int length = static_cast<int>(SendMessageA(item, CB_GETLBTEXTLEN, index, 0));
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(item, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
  }
  return WindowText(item);
}

void Win32Dialog::SetWidgetText(const Control& control, std::string_view text) {
  if (HWND item = Item(control)) SetWindowTextA(item, std::string(text).c_str());
}

bool Win32Dialog::WidgetChecked(const Control& control) {
  HWND item = Item(control);
  // An indeterminate box counts as not checked.
  return item != nullptr && SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Dialog::SetWidgetChecked(const Control& control, bool checked) {
  if (HWND item = Item(control)) {
    // Sends no BN_CLICKED, so HandleClick does not run for it. Only this control changes; the
    // other radios of its group have to be cleared by the caller.
    SendMessageA(item, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

bool Win32Dialog::WidgetEnabled(const Control& control) {
  HWND item = Item(control);
  return item != nullptr && IsWindowEnabled(item);
}

void Win32Dialog::SetWidgetEnabled(const Control& control, bool enabled) {
  if (HWND item = Item(control)) EnableWindow(item, enabled ? TRUE : FALSE);
}

bool Win32Dialog::WidgetShown(const Control& control) {
  HWND item = Item(control);
  // Reads the control's own style bit, because IsWindowVisible would also say no while the dialog
  // itself is still hidden, as during OnInit.
  return item != nullptr && (GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32Dialog::SetWidgetShown(const Control& control, bool shown) {
  if (HWND item = Item(control)) ShowWindow(item, shown ? SW_SHOW : SW_HIDE);
}

void Win32Dialog::FocusWidget(const Control& control, bool select_all) {
  HWND item = Item(control);
  if (item == nullptr) return;
  if (in_init_) {
    // WM_INITDIALOG then returns FALSE so that the dialog keeps this focus.
    SetFocus(item);
    focus_set_ = true;
  } else {
    // Lets the dialog manager move the focus, so that the default button's border follows;
    // SetFocus alone would leave it behind. TRUE says that wparam is a window.
    SendMessageA(hwnd_.load(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
  }
  if (control.kind == ControlKind::kEdit) {
    int end = GetWindowTextLengthA(item);
    // Comes after the focus change, since the dialog manager selects an edit's whole text when it
    // moves the focus there. With "Stop" in the field this selects 0 to 4, or sets the caret at 4
    // without a selection.
    SendMessageA(item, EM_SETSEL, select_all ? 0 : end, end);
  }
}

void Win32Dialog::SetWindowCaption(std::string_view caption) {
  if (HWND window = hwnd_.load()) SetWindowTextA(window, std::string(caption).c_str());
}

std::string Win32Dialog::WindowCaption() {
  HWND window = hwnd_.load();
  return window != nullptr ? WindowText(window) : std::string();
}

// ---- Drop-down lists ---------------------------------------------------------------

void Win32Dialog::ComboReset(const Control& combo) {
  if (HWND item = Item(combo)) SendMessageA(item, CB_RESETCONTENT, 0, 0);
}

void Win32Dialog::ComboAppend(const Control& combo, std::string_view text) {
  if (HWND item = Item(combo)) {
    SendMessageA(item, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(text).c_str()));
  }
}

void Win32Dialog::ComboSetCurrent(const Control& combo, int index) {
  // An index of -1 clears the choice.
  if (HWND item = Item(combo)) SendMessageA(item, CB_SETCURSEL, index, 0);
}

int Win32Dialog::ComboCurrent(const Control& combo) {
  HWND item = Item(combo);
  return item != nullptr ? static_cast<int>(SendMessageA(item, CB_GETCURSEL, 0, 0)) : -1;
}

int Win32Dialog::ComboSize(const Control& combo) {
  HWND item = Item(combo);
  // An error is reported as -1 and counts as no entries.
  return item != nullptr ? std::max(0, static_cast<int>(SendMessageA(item, CB_GETCOUNT, 0, 0))) : 0;
}

// ---- Report lists ----------------------------------------------------------------------

void Win32Dialog::ListSetHeader(const Control& control, const std::vector<ListColumn>& columns) {
  HWND list = Item(control);
  if (list == nullptr) return;
  // Removing column 0 moves the others down, so repeating it until it fails empties the header.
  while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    std::string title = columns[i].title;
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = columns[i].align == Align::kRight    ? LVCFMT_RIGHT
                 : columns[i].align == Align::kCenter ? LVCFMT_CENTER
                                                      : LVCFMT_LEFT;
    column.cx = ColumnPixels(columns[i].width, alphabet_width_, dpi_);
    column.pszText = title.data();
    column.iSubItem = static_cast<int>(i);
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
}

void Win32Dialog::ListReset(const Control& control) {
  // Removes the rows only; the columns from ListSetHeader stay.
  if (HWND list = Item(control)) SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
}

// New rows go behind the existing ones: with 3 rows and a count of 2 they get the indices 3 and 4.
// Redrawing is off meanwhile, so the list does not repaint for each row.
void Win32Dialog::ListAppendRows(const Control& control, int count) {
  HWND list = Item(control);
  if (list == nullptr) return;
  int first = ListSize(control);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  // Only reserves room for the rows; the loop creates them.
  SendMessageA(list, LVM_SETITEMCOUNT, first + count, 0);
  for (int i = 0; i < count; ++i) {
    // Texts come from the behaviour when the list draws the row.
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = first + i;
    item.pszText = LPSTR_TEXTCALLBACKA;
    // Leaves the loop and not the method, because redrawing must be turned on again. The list then
    // ends up shorter than asked for.
    if (SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)) < 0) break;
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  // What changed while redrawing was off has not been painted, so the whole list is marked for it.
  InvalidateRect(list, nullptr, TRUE);
}

void Win32Dialog::ListRemoveRow(const Control& control, int row) {
  // The rows below move up by one, so indices the caller holds for them must be adjusted.
  if (HWND list = Item(control)) SendMessageA(list, LVM_DELETEITEM, row, 0);
}

int Win32Dialog::ListSize(const Control& control) {
  HWND list = Item(control);
  return list != nullptr ? static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// A negative row clears the selection: index -1 addresses all rows, and the state is 0. The mask
// names only selection and focus, so marks from ListSetMark survive.
void Win32Dialog::ListSetCurrent(const Control& control, int row) {
  HWND list = Item(control);
  if (list == nullptr) return;
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = row >= 0 ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  SendMessageA(list, LVM_SETITEMSTATE, row >= 0 ? row : -1, reinterpret_cast<LPARAM>(&state));
}

int Win32Dialog::ListCurrent(const Control& control) { return SelectedRow(Item(control)); }

// Uses the drop highlight as the mark, a state the list keeps apart from the selection, so a row
// can be marked, selected or both.
void Win32Dialog::ListSetMark(const Control& control, int row, bool on) {
  HWND list = Item(control);
  if (list == nullptr) return;
  LVITEMA state{};
  state.stateMask = LVIS_DROPHILITED;
  state.state = on ? LVIS_DROPHILITED : 0;
  SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

bool Win32Dialog::ListMarked(const Control& control, int row) {
  HWND list = Item(control);
  return list != nullptr &&
         (SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_DROPHILITED) & LVIS_DROPHILITED) != 0;
}

void Win32Dialog::ListScrollTo(const Control& control, int row) {
  // FALSE asks for the row to be entirely in view, not just partly.
  if (HWND list = Item(control)) SendMessageA(list, LVM_ENSUREVISIBLE, row, FALSE);
}

void Win32Dialog::ListRepaint(const Control& control, int row) {
  // Since the texts are asked for when drawing, this is what makes changed data of a row appear.
  if (HWND list = Item(control)) SendMessageA(list, LVM_REDRAWITEMS, row, row);
}

// ---- Progress, timers, boxes, cursor ----------------------------------------------------

void Win32Dialog::ProgressShow(const Control& bar, int low, int high, int pos) {
  if (HWND item = Item(bar)) {
    // The range goes first because the bar limits a position to the range in force. Going from
    // 0..100 to 0..500 with position 250, the other order would stop at 100.
    SendMessageA(item, PBM_SETRANGE32, static_cast<WPARAM>(low), high);
    SendMessageA(item, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
  }
}

// Without a callback the ticks arrive as WM_TIMER and reach HandleTimer through Handle. Starting
// an id that is already running replaces its timer.
bool Win32Dialog::StartWindowTimer(int timer_id, unsigned milliseconds) {
  HWND window = hwnd_.load();
  return window != nullptr &&
         SetTimer(window, static_cast<UINT_PTR>(timer_id), milliseconds, nullptr) != 0;
}

void Win32Dialog::StopWindowTimer(int timer_id) {
  // A WM_TIMER already in the queue is not removed, so one more tick can arrive after this.
  if (HWND window = hwnd_.load()) KillTimer(window, static_cast<UINT_PTR>(timer_id));
}

std::optional<Answer> Win32Dialog::ShowBox(std::string_view text, std::string_view caption,
                                           Icon icon, Buttons buttons, int default_button) {
  int id = PlatformBox(hwnd_.load(), text, caption, icon, buttons, default_button);
  // MessageBoxA returns 0 when it could not show the box; the caller must be able to tell this
  // from an answer by the user.
  if (id == 0) return std::nullopt;
  return AnswerFromId(id, buttons, default_button);
}

void Win32Dialog::Bell() { MessageBeep(MB_OK); }

// The high bit means held and makes the value negative. The state is that of the last message
// taken from the queue, so it fits the click being handled.
bool Win32Dialog::CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

void Win32Dialog::ShowBusy(bool busy) { SetBusy(hwnd_.load(), busy); }

// ---- Layout and the message loop ----------------------------------------------------------

void Win32Dialog::ShrinkWindowTo(int bottom_units) {
  HWND window = hwnd_.load();
  if (window == nullptr) return;
  RECT bottom{0, 0, 1, bottom_units};
  MapDialogRect(window, &bottom);
  RECT client, frame;
  GetClientRect(window, &client);
  GetWindowRect(window, &frame);
  // The difference in client height is taken off the outer height, which keeps title bar and
  // borders whole. With a client height of 200 pixels, a new bottom at 150 and a frame of 230, the
  // frame becomes 180. The width stays.
  int shrink = client.bottom - bottom.bottom;
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - shrink,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Dialog::QueueClick(int id) {
  // Posted and not sent, so the click runs after the current handler has returned, and clicks from
  // OnInit come before kMsgOpened.
  if (HWND window = hwnd_.load()) PostMessageA(window, kMsgClick, static_cast<WPARAM>(id), 0);
}

void Win32Dialog::WakeDialog() {
  // Before the window exists, WM_INITDIALOG posts the wake itself.
  if (HWND window = hwnd_.load()) PostMessageA(window, kMsgWake, 0, 0);
}

// Handles what is waiting and returns when the queue is empty, so that a long operation can keep
// the windows responsive. Handlers, timers and even the destroy can run inside this call; callers
// must expect the dialog to have changed or ended.
void Win32Dialog::ProcessPlatformEvents() {
  MSG message;
  // A null window takes the messages of all windows on this thread, so the parent repaints too.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Belongs to the loop outside ours.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    // Read anew for each message, because the one before may have destroyed the dialog.
    // IsDialogMessageA handles Tab, Enter and Escape; what it does not take is dispatched in the
    // normal way.
    HWND window = hwnd_.load();
    if (window == nullptr || !IsDialogMessageA(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

void Win32Dialog::CloseWindow(int result) {
  // Only marks the dialog as ended. The window goes, and Run returns this result, once control is
  // back in the modal loop.
  if (HWND window = hwnd_.load()) ::EndDialog(window, result);
}

// On entry folder holds the folder to preselect, empty for none. It is changed only on success, so
// after a cancel or a failure the caller still has the old value.
bool Win32Dialog::ChooseFolder(std::string_view title, std::string* folder) {
  std::string title_text(title);
  // info.lParam points into this copy, which therefore has to live until the box is closed.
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
  // Fails for a choice that has no path in the file system. The item list is ours to free, so that
  // happens before the result is looked at.
  bool ok = SHGetPathFromIDListA(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  if (ok) *folder = path;
  return ok;
}

}  // namespace zv::ui::win32
