/*
 * Gives a control its own name and role in Microsoft Active Accessibility, and presents a report
 * list's rows as its children. ServeAccessible subclasses the control and attaches a heap record
 * to it. When a client asks through WM_GETOBJECT, ServeProc wraps the system's standard object in
 * one that answers some questions itself and forwards the others. Row answers are read from the
 * list at the time of the call, so nothing has to be updated when rows change. The record lives
 * until WM_NCDESTROY, while the COM object copies what it needs and lives as long as its
 * references.
 */
#include "ui/win32/win32_accessible.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>
#include <vector>

#include "ui/accessibility.h"

namespace zv::ui::win32 {
namespace {

// A subclass is identified by its procedure and id together, so installing and removing it must
// both use this value.
constexpr UINT_PTR kSubclassId = 0x5A11;

// mingw-w64's oleacc import library gives IID_IAccessible as a code thunk
// (on 64-bit its bytes are no interface id), so the ids come from the headers.
const IID& kIidAccessible = __uuidof(IAccessible);

// Converts from the ANSI code page in two passes, the first only measuring. The length is passed
// explicitly, so n counts no terminator. A failed conversion gives an empty string, which
// get_accName treats as having no name.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string TextOf(HWND window) {
  const int length = GetWindowTextLengthA(window);
  if (length <= 0) return std::string();
  // One extra character for the terminator that GetWindowTextA writes. The reported length can be
  // larger than the real text, so the result is cut to what was actually copied.
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(window, text.data(), length + 1);
  return std::string(text.data(), static_cast<size_t>(got > 0 ? got : 0));
}

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

struct Served {
  std::wstring name;  // empty: the label's or the system's
  // 0 leaves the role to the system's object.
  long role = 0;
  // Not owned, and the label may be destroyed before the control, so it is checked with IsWindow
  // before use.
  HWND label = nullptr;
  bool rows = false;  // a report list: its rows are our children
};

// ---- The rows of a report list, children 1..n of its object ---------------

int RowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// The row of a child id; -1 for the list itself or no such row.
int RowOf(HWND list, const VARIANT& child) {
  // Child ids start at 1 because 0 is CHILDID_SELF: in a list of 3 rows, ids 1 to 3 give rows 0 to
  // 2, while 0 and 4 give -1.
  if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > RowCount(list)) return -1;
  return child.lVal - 1;
}

// Text beyond 511 characters is cut, as the buffer also holds the terminator.
std::wstring CellText(HWND list, int row, int column) {
  wchar_t text[512] = L"";
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = static_cast<int>(sizeof text / sizeof text[0]);
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

std::wstring ColumnTitle(HWND list, int column) {
  wchar_t text[256] = L"";
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT;
  col.pszText = text;
  col.cchTextMax = static_cast<int>(sizeof text / sizeof text[0]);
  if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                    reinterpret_cast<LPARAM>(&col))) {
    return std::wstring();
  }
  return text;
}

int ColumnCount(HWND list) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  // Without a header the list counts as one column, so get_accDescription finds nothing beyond the
  // name and returns an empty text.
  return header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
}

// The caller of the COM method frees the string. Empty text still allocates a valid empty BSTR, so
// null can only mean that memory ran out. The out pointer must have been checked before.
HRESULT Text(const std::wstring& text, BSTR* out) {
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Only the bits in mask change: LVIS_SELECTED with state 0 deselects the row and leaves its focus
// alone.
void SetRowState(HWND list, int row, UINT mask, UINT state) {
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The system's object for the control, with our name and role for the
// control itself, and a report list's rows as its children.
class NamedAccessible final : public IAccessible {
 public:
  NamedAccessible(IAccessible* standard, const Served& served, HWND control)
      : standard_(standard),
        name_(served.name),
        role_(served.role),
        label_(served.label),
        list_(served.rows ? control : nullptr) {
    // The object holds its own reference, so the creator still has to release the one it got.
    standard_->AddRef();
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDispatch)) ||
        IsEqualIID(iid, kIidAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // The window behind the object, and the enumeration of children we do
    // not answer for, are the system's; without one a client counts through
    // get_accChildCount.
    if (IsEqualIID(iid, __uuidof(IOleWindow)) ||
        (list_ == nullptr && IsEqualIID(iid, __uuidof(IEnumVARIANT)))) {
      return standard_->QueryInterface(iid, out);
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The decremented value is kept in a local because, once the count has dropped, another thread
    // may delete the object; references_ must not be read again.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* bad_argument) override {
    return standard_->Invoke(id, iid, locale, flags, params, result, exception, bad_argument);
  }

  // IAccessible: the two answers of ours.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    // Row gives -1 for the control itself and for anything but a report list, so those go on to
    // the checks below.
    if (const int row = Row(child); row >= 0) return Text(CellText(list_, row, 0), name);
    if (IsSelf(child)) {
      // The order is the given name, then the label's text, then the system's answer. The label is
      // read on every request, so a caption changed later is picked up.
      std::wstring text = name_;
      if (text.empty() && label_ != nullptr && IsWindow(label_)) {
        text = Wide(ReadableText(TextOf(label_)));
      }
      if (!text.empty()) {
        *name = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
      }
    }
    // Reached by children that are not our rows, and by the control itself when neither name nor
    // label gave any text.
    return standard_->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    if ((IsSelf(child) && role_ != 0) || Row(child) >= 0) {
      VariantInit(role);
      role->vt = VT_I4;
      // role_ can be 0 here only for a row, which does not use it; the control itself gets this
      // far only with a role of its own.
      role->lVal = IsSelf(child) ? role_ : ROLE_SYSTEM_LISTITEM;
      return S_OK;
    }
    return standard_->get_accRole(child, role);
  }

  // A report list's rows, as the platform's list proxy gives them: the first
  // column names a row, the others describe it ("Name: Astra 1"); selected
  // and focused as the list shows; accSelect selects as a click does.
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (list_ == nullptr) return standard_->get_accChildCount(count);
    if (count == nullptr) return E_POINTER;
    *count = RowCount(list_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (list_ == nullptr) return standard_->get_accChild(child, out);
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // S_FALSE with a null object tells the client that the row exists but has no object, so it
    // keeps asking this one with the child id. Id 0 or an id past the last row is an invalid
    // argument.
    return Row(child) >= 0 ? S_FALSE : E_INVALIDARG;  // rows are simple elements
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    const int row = Row(child);
    if (row < 0) return standard_->get_accDescription(child, text);
    if (text == nullptr) return E_POINTER;
    std::wstring described;
    // Starts at 1 because column 0 is already the row's name. Titles "Name" and "State" over cells
    // "Astra 1" and "on" give "Name: Astra 1, State: on"; an empty cell still contributes its
    // title.
    for (int column = 1; column < ColumnCount(list_); ++column) {
      if (!described.empty()) described += L", ";
      described += ColumnTitle(list_, column) + L": " + CellText(list_, row, column);
    }
    return Text(described, text);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const int row = Row(child);
    if (row < 0) return standard_->get_accState(child, state);
    if (state == nullptr) return E_POINTER;
    const UINT shown = static_cast<UINT>(SendMessageW(
        list_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED | LVIS_FOCUSED));
    long bits = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (shown & LVIS_SELECTED) bits |= STATE_SYSTEM_SELECTED;
    // A list remembers its focused row while the keyboard is elsewhere, so the row counts as
    // focused only when the list itself has the focus.
    if ((shown & LVIS_FOCUSED) && GetFocus() == list_) bits |= STATE_SYSTEM_FOCUSED;
    if (!IsWindowEnabled(list_)) bits |= STATE_SYSTEM_UNAVAILABLE;
    VariantInit(state);
    state->vt = VT_I4;
    state->lVal = bits;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (list_ == nullptr) return standard_->get_accSelection(selection);
    if (selection == nullptr) return E_POINTER;
    VariantInit(selection);
    const int row = static_cast<int>(
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // The variant stays VT_EMPTY, which together with S_FALSE says that nothing is selected.
    if (row < 0) return S_FALSE;
    selection->vt = VT_I4;
    // Back from row index to child id: row 0 is child 1, the reverse of RowOf.
    selection->lVal = row + 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long how, VARIANT child) override {
    const int row = Row(child);
    if (row < 0) return standard_->accSelect(how, child);
    // A disabled list takes no clicks, so a client cannot change its selection either.
    if (!IsWindowEnabled(list_)) return E_FAIL;
    if (how & SELFLAG_TAKEFOCUS) {
      SetFocus(list_);
      // Focus alone moves the focused row without selecting it; selecting is decided by the flags
      // below.
      SetRowState(list_, row, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    // One row at a time: taking or adding a selection selects the row.
    if (how & (SELFLAG_TAKESELECTION | SELFLAG_ADDSELECTION | SELFLAG_EXTENDSELECTION)) {
      SetRowState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    } else if (how & SELFLAG_REMOVESELECTION) {
      // Reached only when no selecting flag is set, so a request carrying both kinds selects the
      // row.
      SetRowState(list_, row, LVIS_SELECTED, 0);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    const int row = Row(child);
    if (row < 0) return standard_->accLocation(left, top, width, height, child);
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
      return E_POINTER;
    RECT rect{};
    // LVM_GETITEMRECT reads from rect.left which rectangle is wanted, so this must be set before
    // the message is sent; the reply then overwrites it.
    rect.left = LVIR_BOUNDS;
    if (!SendMessageW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(&rect))) {
      return E_FAIL;
    }
    // The list answers in its own client coordinates, while accLocation reports screen
    // coordinates. A null target window means the screen, and the 2 covers the rectangle's two
    // corners.
    MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    *left = rect.left;
    *top = rect.top;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return S_OK;
  }

  // The rest is the system's.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
    return standard_->get_accKeyboardShortcut(child, keys);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    return standard_->get_accFocus(focus);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  // Private, so the object can end only through Release; this gives back the reference taken in
  // the constructor.
  ~NamedAccessible() { standard_->Release(); }

  // The row a child id names in a report list; -1 otherwise.
  int Row(const VARIANT& child) const { return list_ != nullptr ? RowOf(list_, child) : -1; }

  // Clients may hold the object on other threads (a screen reader's).
  std::atomic<ULONG> references_{1};
  // Held for the whole life of the object, so forwarding needs no null check.
  IAccessible* standard_;
  // A copy, because a client may keep the object after the control is destroyed and its Served
  // record deleted.
  const std::wstring name_;
  const long role_;
  const HWND label_;
  const HWND list_;  // a report list, whose rows we answer for
};

LRESULT CALLBACK ServeProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                           DWORD_PTR data) {
  // The record that ServeAccessible attached; it is valid for every message up to WM_NCDESTROY.
  const Served* served = reinterpret_cast<const Served*>(data);
  switch (message) {
    case WM_GETOBJECT:
      // The object id comes in the low 32 bits.
      if (static_cast<LONG>(static_cast<DWORD>(lparam)) == OBJID_CLIENT) {
        // Only the client area is ours. Requests for other object ids, such as the window frame or
        // a scroll bar, fall through to the default handling.
        IAccessible* standard = nullptr;
        if (SUCCEEDED(CreateStdAccessibleObject(window, OBJID_CLIENT, kIidAccessible,
                                                reinterpret_cast<void**>(&standard)))) {
          auto* named = new NamedAccessible(standard, *served, window);
          // The wrapper has its own reference by now, so the local one can go.
          standard->Release();
          const LRESULT result = LresultFromObject(kIidAccessible, wparam, named);
          // LresultFromObject takes the references it needs, so the creator's is dropped whether
          // or not the call succeeded; after a failure this destroys the wrapper.
          named->Release();
          // A failure (COM not started on this thread) leaves the system's.
          if (result > 0) return result;
        }
      }
      break;
    case WM_NCDESTROY:
      // The subclass is removed before its record is freed, so ServeProc cannot be entered again
      // with a dangling pointer. The message is still passed on below, so that the control can
      // finish its own cleanup.
      RemoveWindowSubclass(window, &ServeProc, kSubclassId);
      delete served;
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

long AccessibleRoleFor(ControlKind kind) {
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
      // A kind without a role here yields 0, and get_accRole then asks the system's object.
      return 0;
  }
}

// Call this on the thread that owns the control, since a window cannot be subclassed from another
// one. The label may be null; with an empty name as well, the system's name is used.
void ServeAccessible(HWND control, ControlKind kind, const std::string& name, HWND label) {
  if (control == nullptr) return;
  auto* served =
      new Served{Wide(name), AccessibleRoleFor(kind), label, kind == ControlKind::kReportList};
  // On success ServeProc owns the record and frees it at WM_NCDESTROY. On failure it will never
  // see it, so it is freed here and the control keeps the system's object.
  if (!SetWindowSubclass(control, &ServeProc, kSubclassId, reinterpret_cast<DWORD_PTR>(served))) {
    delete served;
  }
}

}  // namespace zv::ui::win32
