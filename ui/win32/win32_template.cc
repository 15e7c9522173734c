// Builds DLGTEMPLATE + DLGITEMTEMPLATE records from a DialogTemplate.
#include "ui/win32/win32_template.h"

#include <commctrl.h>

#include <cstring>
#include <limits>

#include "ui/accessibility.h"

namespace zv::ui::win32 {
namespace {

// Predefined window class atoms of the dialog item records.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kComboAtom = 0x0085;

// Collects the template as bytes and hands it over as DWORDs. Alignment is counted from the start
// of the buffer; since Into copies that start to the front of a DWORD array, an offset divisible
// by 4 is also an aligned address in the result.
class Writer {
 public:
  // Low byte first, the order Windows reads: 0x0081 goes in as 81 then 00.
  void Word(WORD value) { bytes_.push_back(value & 0xFF), bytes_.push_back(value >> 8); }
  void Dword(DWORD value) {
    Word(static_cast<WORD>(value & 0xFFFF));
    Word(static_cast<WORD>(value >> 16));
  }
  // Empty text still writes its terminator, so the field is a single zero word and whatever
  // follows keeps its place.
  void Text(std::string_view text) {
    for (wchar_t c : Widen(text)) Word(static_cast<WORD>(c));
    Word(0);
  }
  void WideText(const wchar_t* text) {
    for (; *text != 0; ++text) Word(static_cast<WORD>(*text));
    Word(0);
  }
  // Pads with zeros up to the next multiple of 4: 26 bytes become 28, while 28 stay as they are.
  void AlignDword() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  // Padding has to come first: the division by 4 would otherwise round down and the copy would run
  // past the end of words. 30 bytes are padded to 32 and fill 8 DWORDs.
  void Into(std::vector<DWORD>* words) {
    AlignDword();
    words->assign(bytes_.size() / 4, 0);
    std::memcpy(words->data(), bytes_.data(), bytes_.size());
  }

 private:
  std::vector<unsigned char> bytes_;
};

// Guards the casts to WORD in BuildTemplate. Negative values pass and keep their meaning as 16-bit
// two's complement: -5 is stored as 0xFFFB.
bool FitsShort(int value) {
  return value >= std::numeric_limits<short>::min() && value <= std::numeric_limits<short>::max();
}

}  // namespace

std::wstring Widen(std::string_view text) {
  // MultiByteToWideChar treats a zero length as an error, so empty text is answered here.
  if (text.empty()) return std::wstring();
  int size = static_cast<int>(text.size());
  // The first call only measures, the second fills. With an explicit length no terminator is
  // converted or counted; Writer::Text adds its own.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), n);
  return wide;
}

DWORD ControlStyle(const Control& control) {
  DWORD style = WS_CHILD;
  if ((control.flags & kHidden) == 0) style |= WS_VISIBLE;
  if (control.flags & kDisabled) style |= WS_DISABLED;
  if (control.flags & kGroupStart) style |= WS_GROUP;
  switch (control.kind) {
    case ControlKind::kLabel:
      style |= (control.flags & kCentered) ? SS_CENTER : SS_LEFT;
      break;
    case ControlKind::kEdit:
      style |= WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
      if (control.flags & kDigitsOnly) style |= ES_NUMBER;
      if (control.flags & kReadOnly) style |= ES_READONLY;
      break;
    case ControlKind::kButton:
      style |= WS_TABSTOP | ((control.flags & kDefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      // BS_ICON is a separate bit that combines with either push button type, so a small button
      // can also be the default one.
      if (control.flags & kSmallButton) style |= BS_ICON;
      break;
    case ControlKind::kCheckBox:
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case ControlKind::kRadio:
      // Only the first of a group is a tab stop; arrows move inside it.
      style |= BS_AUTORADIOBUTTON;
      if (control.flags & kGroupStart) style |= WS_TABSTOP;
      break;
    case ControlKind::kGroupBox:
      style |= BS_GROUPBOX;
      break;
    case ControlKind::kComboList:
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
      break;
    case ControlKind::kReportList:
      style |= WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
      break;
    case ControlKind::kProgress:
      break;
    case ControlKind::kSeparator:
      style |= SS_ETCHEDHORZ;
      break;
    case ControlKind::kIcon:
      style |= SS_ICON;
      break;
  }
  return style;
}

bool BuildTemplate(const DialogTemplate& dialog, std::vector<DWORD>* words) {
  // Cleared before the checks, so an early return can't leave a previous template behind.
  words->clear();
  // The record count is a WORD: 65535 controls still fit, but 65536 would be written as 0.
  if (dialog.controls.size() > std::numeric_limits<WORD>::max()) return false;
  if (!FitsShort(dialog.width) || !FitsShort(dialog.height)) return false;
  for (const Control& c : dialog.controls) {
    // The sum is checked, not the bare height, because the sum is what the item record receives: a
    // combo of height 14 is written as 134.
    int height = c.kind == ControlKind::kComboList ? c.height + kComboDropHeight : c.height;
    if (!FitsShort(c.x) || !FitsShort(c.y) || !FitsShort(c.width) || !FitsShort(height)) {
      return false;
    }
  }

  Writer out;
  // Visible from the start, so that it shows before its first posted message.
  out.Dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
            DS_CENTER);
  out.Dword(0);  // extended style
  out.Word(static_cast<WORD>(dialog.controls.size()));
  out.Word(0);  // x, y: DS_CENTER places it
  out.Word(0);
  out.Word(static_cast<WORD>(dialog.width));
  out.Word(static_cast<WORD>(dialog.height));
  out.Word(0);  // no menu
  out.Word(0);  // the standard dialog class
  out.Text(dialog.caption);
  // Point size, then typeface. The dialog manager expects these two fields only because DS_SETFONT
  // is set above; the flag and the fields must change together.
  out.Word(8);
  out.WideText(L"MS Shell Dlg");

  for (const Control& c : dialog.controls) {
    // Each item record must start on a DWORD boundary, and the variable-length text before it can
    // end on an odd word.
    out.AlignDword();
    out.Dword(ControlStyle(c));
    out.Dword(c.kind == ControlKind::kReportList ? WS_EX_CLIENTEDGE : 0);
    out.Word(static_cast<WORD>(c.x));
    out.Word(static_cast<WORD>(c.y));
    out.Word(static_cast<WORD>(c.width));
    int height = c.kind == ControlKind::kComboList ? c.height + kComboDropHeight : c.height;
    out.Word(static_cast<WORD>(height));
    out.Word(static_cast<WORD>(c.id));
    switch (c.kind) {
      case ControlKind::kButton:
      case ControlKind::kCheckBox:
      case ControlKind::kRadio:
      case ControlKind::kGroupBox:
        // 0xFFFF in the class field announces that an atom follows in place of a class name
        // string.
        out.Word(0xFFFF), out.Word(kButtonAtom);
        break;
      case ControlKind::kEdit:
        out.Word(0xFFFF), out.Word(kEditAtom);
        break;
      case ControlKind::kLabel:
      case ControlKind::kSeparator:
      case ControlKind::kIcon:
        out.Word(0xFFFF), out.Word(kStaticAtom);
        break;
      case ControlKind::kComboList:
        out.Word(0xFFFF), out.Word(kComboAtom);
        break;
      case ControlKind::kReportList:
        // The common controls have no predefined atom, so their class is spelled out as a
        // terminated string.
        out.WideText(WC_LISTVIEWW);
        break;
      case ControlKind::kProgress:
        out.WideText(PROGRESS_CLASSW);
        break;
    }
    // Edits start empty; icons get their image after creation; the rest
    // show their caption. An icon button's text is never shown: it holds
    // its name, which the platform's accessibility reads.
    bool captioned = c.kind != ControlKind::kEdit && c.kind != ControlKind::kIcon &&
                     c.kind != ControlKind::kSeparator;
    if (c.kind == ControlKind::kButton && (c.flags & kSmallButton)) {
      out.Text(AccessibleNameOf(dialog, c));
    } else {
      out.Text(captioned ? std::string_view(c.caption) : std::string_view());
    }
    out.Word(0);  // no creation data
  }
  out.Into(words);
  return true;
}

}  // namespace zv::ui::win32
