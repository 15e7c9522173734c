// What the platform's accessibility reads of a live Win32 dialog, checked
// against its template: an icon button's name is its window text and its
// tooltip; radios and check boxes are of the button styles that make them
// so; a field is named by the static right before it in tab order (the
// order of the child windows). And each control as a screen reader reads
// it (AccessibleObjectFromWindow, get_accName, get_accRole): its role, and
// its name: the template's own (a captioned "..." button, a field with no
// label), the label's current text, or the caption.
#ifndef ZARVELON_TESTS_UI_WIN32_ACCESSIBILITY_H_
#define ZARVELON_TESTS_UI_WIN32_ACCESSIBILITY_H_

#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/accessibility.h"
#include "ui/dialog.h"

namespace zv::ui::win32test {

inline std::string WindowText(HWND window) {
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

inline std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

struct TooltipSearch {
  HWND dialog;
  HWND found;
};

inline BOOL CALLBACK FindTooltips(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<TooltipSearch*>(data);
  if (GetWindow(window, GW_OWNER) == s->dialog &&
      lstrcmpiA(ClassOf(window).c_str(), TOOLTIPS_CLASSA) == 0) {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}

// The tooltip window the dialog owns, or null.
inline HWND TooltipsOf(HWND dialog) {
  TooltipSearch search{dialog, nullptr};
  EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), &FindTooltips,
                    reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline std::string TooltipText(HWND tooltips, HWND dialog, HWND item) {
  if (tooltips == nullptr) return "(no tooltips)";
  char text[256] = "";
  TTTOOLINFOA tool = {};
  tool.cbSize = sizeof tool;
  tool.hwnd = dialog;
  tool.uId = reinterpret_cast<UINT_PTR>(item);
  tool.lpszText = text;
  SendMessageA(tooltips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
  return text;
}

// The role a screen reader must hear for each kind; 0 for labels, icons and
// separators, which the system describes.
inline long ExpectedRole(ControlKind kind) {
  switch (kind) {
    case ControlKind::kButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case ControlKind::kCheckBox:
      return ROLE_SYSTEM_CHECKBUTTON;
    case ControlKind::kRadio:
      return ROLE_SYSTEM_RADIOBUTTON;
    case ControlKind::kGroupBox:
      return ROLE_SYSTEM_GROUPING;
    case ControlKind::kEdit:
      return ROLE_SYSTEM_TEXT;
    case ControlKind::kComboList:
      return ROLE_SYSTEM_COMBOBOX;
    case ControlKind::kReportList:
      return ROLE_SYSTEM_LIST;
    case ControlKind::kProgress:
      return ROLE_SYSTEM_PROGRESSBAR;
    default:
      return 0;
  }
}

// The control's accessible object, or null; the caller releases it.
inline IAccessible* MsaaObject(HWND item) {
  IAccessible* acc = nullptr;
  // Not IID_IAccessible: mingw-w64's import library gives it as a code thunk.
  if (FAILED(AccessibleObjectFromWindow(item, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible), reinterpret_cast<void**>(&acc)))) {
    return nullptr;
  }
  return acc;
}

inline VARIANT ChildId(long child) {
  VARIANT id;
  VariantInit(&id);
  id.vt = VT_I4;
  id.lVal = child;
  return id;
}

struct MsaaReading {
  bool read = false;  // an object was given
  std::string name;
  long role = 0;
};

inline MsaaReading ReadMsaa(HWND item) {
  MsaaReading out;
  IAccessible* acc = MsaaObject(item);
  if (acc == nullptr) return out;
  out.read = true;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (acc->get_accName(self, &name) == S_OK && name != nullptr) {
    char text[512] = "";
    WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof text, nullptr, nullptr);
    out.name = text;
  }
  if (name != nullptr) SysFreeString(name);
  VARIANT role;
  VariantInit(&role);
  if (acc->get_accRole(self, &role) == S_OK && role.vt == VT_I4) out.role = role.lVal;
  VariantClear(&role);
  acc->Release();
  return out;
}

// A list's rows as a screen reader reads them: the children's names, roles
// and descriptions (one "name|role|description" per row).
inline std::vector<std::string> MsaaRows(HWND list) {
  std::vector<std::string> rows;
  IAccessible* acc = MsaaObject(list);
  if (acc == nullptr) return rows;
  long count = 0;
  acc->get_accChildCount(&count);
  for (long child = 1; child <= count; ++child) {
    std::string row;
    BSTR text = nullptr;
    for (int part = 0; part < 2; ++part) {
      HRESULT hr = part == 0 ? acc->get_accName(ChildId(child), &text)
                             : acc->get_accDescription(ChildId(child), &text);
      char narrow[512] = "";
      if (hr == S_OK && text != nullptr) {
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
      }
      if (text != nullptr) SysFreeString(text);
      text = nullptr;
      row += narrow;
      if (part == 0) {
        VARIANT role;
        VariantInit(&role);
        acc->get_accRole(ChildId(child), &role);
        row += "|" + std::to_string(role.vt == VT_I4 ? role.lVal : 0) + "|";
        VariantClear(&role);
      }
    }
    rows.push_back(row);
  }
  acc->Release();
  return rows;
}

// Selects a list's row (1-based child) through the interface, as a screen
// reader's "select" does; the selected child's state after it.
inline bool MsaaSelectRow(HWND list, long child, long* state) {
  IAccessible* acc = MsaaObject(list);
  if (acc == nullptr) return false;
  const bool done =
      acc->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, ChildId(child)) == S_OK;
  VARIANT now;
  VariantInit(&now);
  acc->get_accState(ChildId(child), &now);
  *state = now.vt == VT_I4 ? now.lVal : 0;
  acc->Release();
  return done;
}

// The name a screen reader must hear, as the dialog shows it now.
inline std::string ExpectedMsaaName(HWND dialog, const DialogTemplate& t, const Control& c) {
  if (!c.name.empty() || !TakesLabelName(c.kind)) return AccessibleNameOf(t, c);
  const Control* label = LabelOf(t, c);
  return label == nullptr ? std::string() : ReadableText(WindowText(GetDlgItem(dialog, label->id)));
}

inline std::vector<std::string> Win32AccessibilityProblems(HWND dialog, const DialogTemplate& t) {
  std::vector<std::string> problems;
  // The objects cross to the reader through COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HWND tooltips = TooltipsOf(dialog);
  for (const Control& c : t.controls) {
    HWND item = GetDlgItem(dialog, c.id);
    const std::string name = AccessibleNameOf(t, c);
    auto fault = [&](const std::string& what) {
      problems.push_back(t.name + ": " + AccessibleRoleOf(c.kind) + " " + std::to_string(c.id) +
                         " \"" + name + "\" " + what);
    };
    if (item == nullptr) {
      fault("has no window");
      continue;
    }
    if (const long role = ExpectedRole(c.kind); role != 0) {
      const MsaaReading read = ReadMsaa(item);
      const std::string want = ExpectedMsaaName(dialog, t, c);
      if (!read.read) {
        fault("gives screen readers no object");
      } else {
        if (read.role != role) fault("has the MSAA role " + std::to_string(read.role));
        if (read.name != want || want.empty()) {
          fault("is read as \"" + read.name + "\" (MSAA name), not \"" + want + "\"");
        }
      }
    }
    if (c.kind == ControlKind::kReportList) {
      // Every row is a child named by its first cell.
      const std::vector<std::string> rows = MsaaRows(item);
      const int count = static_cast<int>(SendMessageA(item, LVM_GETITEMCOUNT, 0, 0));
      if (static_cast<int>(rows.size()) != count) {
        fault("shows " + std::to_string(count) + " rows, reads " + std::to_string(rows.size()));
      }
      for (int row = 0; row < std::min(count, static_cast<int>(rows.size())); ++row) {
        char cell[256] = "";
        LVITEMA at = {};
        at.pszText = cell;
        at.cchTextMax = sizeof cell;
        SendMessageA(item, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&at));
        const std::string want =
            std::string(cell) + "|" + std::to_string(ROLE_SYSTEM_LISTITEM) + "|";
        if (rows[row].compare(0, want.size(), want) != 0) {
          fault("reads row " + std::to_string(row) + " as \"" + rows[row] + "\"");
        }
      }
    }
    const LONG style = GetWindowLongA(item, GWL_STYLE);
    const LONG type = style & BS_TYPEMASK;
    switch (c.kind) {
      case ControlKind::kButton: {
        // A captioned button shows its text; a name of its own ("..."
        // buttons) is its tooltip.
        const bool small = (c.flags & kSmallButton) != 0;
        const std::string shown = small ? name : c.caption;
        if (WindowText(item) != shown) fault("reads \"" + WindowText(item) + "\"");
        if ((small || !c.name.empty()) && TooltipText(tooltips, dialog, item) != name) {
          fault("has the tooltip \"" + TooltipText(tooltips, dialog, item) + "\"");
        }
        break;
      }
      case ControlKind::kRadio:
        if (type != BS_AUTORADIOBUTTON && type != BS_RADIOBUTTON) fault("is not a radio button");
        if (WindowText(item) != c.caption) fault("reads \"" + WindowText(item) + "\"");
        break;
      case ControlKind::kCheckBox:
        if (type != BS_AUTOCHECKBOX && type != BS_CHECKBOX) fault("is not a check box");
        break;
      default:
        if (const Control* label = LabelOf(t, c); label != nullptr && c.name.empty()) {
          HWND before = GetWindow(item, GW_HWNDPREV);
          if (before != GetDlgItem(dialog, label->id) ||
              lstrcmpiA(ClassOf(before).c_str(), "Static") != 0) {
            fault("does not follow its label in tab order");
          }
        }
        break;
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return problems;
}

}  // namespace zv::ui::win32test

#endif  // ZARVELON_TESTS_UI_WIN32_ACCESSIBILITY_H_
