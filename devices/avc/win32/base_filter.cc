/*
 * Keeps one filter's place in a DirectShow graph: its run state, reference clock, graph pointer
 * and name. State calls take the shared lock, store the new state and then call OnStateChange, so
 * a subclass and its pins see the new value in state(). Pins come from the subclass through
 * GetPinCount and GetPin, and both EnumPins and FindPin add the reference the caller receives.
 * Reference counts go to the owner.
 */
#include "devices/avc/win32/base_filter.h"

#include <cwchar>

#include "devices/avc/win32/enumerators.h"

namespace zv::avc::ds {

// The owner is stored without AddRef, since a container that holds this filter as a member would
// otherwise keep itself alive.
BaseFilter::BaseFilter(const CLSID& clsid, CRITICAL_SECTION* lock, IUnknown* owner)
    : clsid_(clsid), lock_(lock), owner_(owner) {}

BaseFilter::~BaseFilter() {
  // The clock is the one counted reference held here; graph_, event_sink_ and owner_ are borrowed
  // and must not be released.
  if (clock_ != nullptr) clock_->Release();
}

STDMETHODIMP BaseFilter::QueryInterface(REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist) {
    *out = static_cast<IBaseFilter*>(this);
    AddRef();
    return S_OK;
  }
  // IUnknown is answered by the owner too, so every route to the object gives the same identity
  // pointer, as COM requires.
  return owner_->QueryInterface(riid, out);
}

STDMETHODIMP_(ULONG) BaseFilter::AddRef() { return owner_->AddRef(); }
STDMETHODIMP_(ULONG) BaseFilter::Release() { return owner_->Release(); }

STDMETHODIMP BaseFilter::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = clsid_;
  return S_OK;
}

STDMETHODIMP BaseFilter::Stop() {
  EnterCriticalSection(lock_);
  FILTER_STATE from = state_;
  state_ = State_Stopped;
  // A repeated Stop changes nothing and sends no notice, so pins see real transitions only.
  if (from != State_Stopped) OnStateChange(from, State_Stopped);
  LeaveCriticalSection(lock_);
  return S_OK;
}

STDMETHODIMP BaseFilter::Pause() {
  EnterCriticalSection(lock_);
  FILTER_STATE from = state_;
  state_ = State_Paused;
  if (from != State_Paused) OnStateChange(from, State_Paused);
  LeaveCriticalSection(lock_);
  return S_OK;
}

STDMETHODIMP BaseFilter::Run(REFERENCE_TIME start) {
  EnterCriticalSection(lock_);
  // Running passes through paused, as the graph expects of every filter.
  if (state_ == State_Stopped) {
    // Starting from stopped sends two notices, Stopped to Paused and then Paused to Running. From
    // paused only the second is sent, and when already running only start_ changes.
    state_ = State_Paused;
    OnStateChange(State_Stopped, State_Paused);
  }
  FILTER_STATE from = state_;
  start_ = start;
  state_ = State_Running;
  if (from != State_Running) OnStateChange(from, State_Running);
  LeaveCriticalSection(lock_);
  return S_OK;
}

// Changes finish inside Stop, Pause and Run, so there is no pending state to wait for and the
// timeout has no effect.
STDMETHODIMP BaseFilter::GetState(DWORD timeout_ms, FILTER_STATE* state) {
  (void)timeout_ms;
  if (state == nullptr) return E_POINTER;
  EnterCriticalSection(lock_);
  *state = state_;
  LeaveCriticalSection(lock_);
  return S_OK;
}

STDMETHODIMP BaseFilter::SetSyncSource(IReferenceClock* clock) {
  EnterCriticalSection(lock_);
  // The new clock is counted before the old one is released, so setting the same clock again
  // cannot drop its last reference in between.
  if (clock != nullptr) clock->AddRef();
  if (clock_ != nullptr) clock_->Release();
  clock_ = clock;
  LeaveCriticalSection(lock_);
  return S_OK;
}

STDMETHODIMP BaseFilter::GetSyncSource(IReferenceClock** clock) {
  if (clock == nullptr) return E_POINTER;
  EnterCriticalSection(lock_);
  *clock = clock_;
  if (clock_ != nullptr) clock_->AddRef();
  LeaveCriticalSection(lock_);
  return S_OK;
}

STDMETHODIMP BaseFilter::EnumPins(IEnumPins** pins) {
  if (pins == nullptr) return E_POINTER;
  *pins = new (std::nothrow) PinEnumerator(this, 0);
  return *pins != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP BaseFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (id == nullptr || pin == nullptr) return E_POINTER;
  *pin = nullptr;
  for (int i = 0; i < GetPinCount(); ++i) {
    IPin* candidate = GetPin(i);
    LPWSTR candidate_id = nullptr;
    if (candidate != nullptr && SUCCEEDED(candidate->QueryId(&candidate_id))) {
      bool same = std::wcscmp(candidate_id, id) == 0;
      CoTaskMemFree(candidate_id);
      if (same) {
        // GetPin returns an uncounted pointer, so only the matching pin gains a reference, which
        // the caller must release.
        candidate->AddRef();
        *pin = candidate;
        return S_OK;
      }
    }
  }
  return VFW_E_NOT_FOUND;
}

STDMETHODIMP BaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (info == nullptr) return E_POINTER;
  EnterCriticalSection(lock_);
  std::wcsncpy(info->achName, name_, MAX_FILTER_NAME - 1);
  info->achName[MAX_FILTER_NAME - 1] = L'\0';
  info->pGraph = graph_;
  // The caller receives a counted graph pointer and must release it, although the filter itself
  // holds none.
  if (graph_ != nullptr) graph_->AddRef();
  LeaveCriticalSection(lock_);
  return S_OK;
}

STDMETHODIMP BaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  EnterCriticalSection(lock_);
  // The graph holds the filter; holding the graph back would be a cycle.
  graph_ = graph;
  // Cleared first, so leaving the graph (a null graph) or joining one without an event sink leaves
  // NotifyEvent returning S_FALSE.
  event_sink_ = nullptr;
  if (graph != nullptr) {
    IMediaEventSink* sink = nullptr;
    if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
      event_sink_ = sink;
      sink->Release();
    }
  }
  name_[0] = L'\0';
  if (name != nullptr) {
    std::wcsncpy(name_, name, MAX_FILTER_NAME - 1);
    // wcsncpy writes no terminator when the name fills the space, so the last element is set by
    // hand.
    name_[MAX_FILTER_NAME - 1] = L'\0';
  }
  LeaveCriticalSection(lock_);
  return S_OK;
}

STDMETHODIMP BaseFilter::QueryVendorInfo(LPWSTR* info) {
  (void)info;
  return E_NOTIMPL;
}

HRESULT BaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
  IMediaEventSink* sink = event_sink_;
  if (sink == nullptr) return S_FALSE;
  return sink->Notify(code, param1, param2);
}

}  // namespace zv::avc::ds
