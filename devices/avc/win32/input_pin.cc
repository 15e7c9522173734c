/*
 * Implements the receiving end of a DirectShow connection, leaving the handling of samples to a
 * subclass's Receive. A connection is accepted and broken only while the filter is stopped, and it
 * owns the peer pin, a copy of the media type and the allocator until Disconnect or destruction.
 * End of stream is remembered in a flag and reported to the graph once, when the filter is
 * running. Connection and allocator changes use the filter's lock, while the stream flags are
 * changed with interlocked calls.
 */
#include "devices/avc/win32/input_pin.h"

#include <cstring>
#include <cwchar>

#include "devices/avc/win32/enumerators.h"
#include "devices/avc/win32/media_type.h"

namespace zv::avc::ds {

InputPin::InputPin(BaseFilter* filter, CRITICAL_SECTION* filter_lock, const WCHAR* name)
    : filter_(filter), lock_(filter_lock) {
  std::wcsncpy(name_, name, MAX_PIN_NAME - 1);
}

InputPin::~InputPin() {
  // Covers a pin destroyed while still connected; after Disconnect both pointers are null and the
  // type is empty.
  if (connected_ != nullptr) connected_->Release();
  if (allocator_ != nullptr) allocator_->Release();
  FreeMediaType(&type_);
}

STDMETHODIMP InputPin::QueryInterface(REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  // The pin answers IUnknown with itself, so it is a COM object distinct from its filter even
  // though it shares the filter's count. The casts matter because IPin and IMemInputPin are
  // separate bases with different addresses.
  if (riid == IID_IUnknown || riid == IID_IPin) {
    *out = static_cast<IPin*>(this);
  } else if (riid == IID_IMemInputPin) {
    *out = static_cast<IMemInputPin*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) InputPin::AddRef() { return filter_->AddRef(); }
STDMETHODIMP_(ULONG) InputPin::Release() { return filter_->Release(); }

STDMETHODIMP InputPin::Connect(IPin* receive_pin, const AM_MEDIA_TYPE* type) {
  (void)type;
  if (receive_pin == nullptr) return E_POINTER;
  // An input pin is connected to; it never connects itself.
  return VFW_E_INVALID_DIRECTION;
}

STDMETHODIMP InputPin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
  if (connector == nullptr || type == nullptr) return E_POINTER;
  EnterCriticalSection(lock_);
  HRESULT hr = S_OK;
  PIN_DIRECTION direction = PINDIR_INPUT;
  if (connected_ != nullptr) {
    hr = VFW_E_ALREADY_CONNECTED;
  } else if (filter_->state() != State_Stopped) {
    hr = VFW_E_NOT_STOPPED;
  } else if (FAILED(connector->QueryDirection(&direction)) || direction != PINDIR_OUTPUT) {
    // The direction is read from the other pin, so two input pins cannot be joined.
    hr = VFW_E_INVALID_DIRECTION;
  } else if (CheckMediaType(type) != S_OK) {
    hr = VFW_E_TYPE_NOT_ACCEPTED;
  } else if (FAILED(CopyMediaType(&type_, type))) {
    hr = E_OUTOFMEMORY;
  } else {
    connected_ = connector;
    connected_->AddRef();
  }
  LeaveCriticalSection(lock_);
  return hr;
}

HRESULT InputPin::BreakConnect() { return S_OK; }

STDMETHODIMP InputPin::Disconnect() {
  EnterCriticalSection(lock_);
  HRESULT hr = S_OK;
  if (filter_->state() != State_Stopped) {
    hr = VFW_E_NOT_STOPPED;
  } else if (connected_ == nullptr) {
    hr = S_FALSE;
  } else {
    // The subclass hook runs while the peer, type and allocator are still in place; its result is
    // not used.
    BreakConnect();
    connected_->Release();
    connected_ = nullptr;
    FreeMediaType(&type_);
    // The structure is emptied after its contents are freed, so the destructor or a later
    // connection does not meet stale pointers.
    type_ = AM_MEDIA_TYPE{};
    if (allocator_ != nullptr) allocator_->Release();
    allocator_ = nullptr;
  }
  LeaveCriticalSection(lock_);
  return hr;
}

STDMETHODIMP InputPin::ConnectedTo(IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  EnterCriticalSection(lock_);
  *pin = connected_;
  // The caller owns this reference. FindUnconnectedPin relies on S_OK meaning connected and
  // releases the peer it gets.
  if (connected_ != nullptr) connected_->AddRef();
  LeaveCriticalSection(lock_);
  return *pin != nullptr ? S_OK : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP InputPin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  EnterCriticalSection(lock_);
  HRESULT hr = VFW_E_NOT_CONNECTED;
  if (connected_ != nullptr) {
    // The caller gets its own copy, which it must free; an unconnected pin gives an empty type
    // along with the error.
    hr = CopyMediaType(type, &type_);
  } else {
    *type = AM_MEDIA_TYPE{};
  }
  LeaveCriticalSection(lock_);
  return hr;
}

STDMETHODIMP InputPin::QueryPinInfo(PIN_INFO* info) {
  if (info == nullptr) return E_POINTER;
  info->pFilter = filter_;
  // The filter pointer in the result is counted, and the caller must release it.
  filter_->AddRef();
  info->dir = PINDIR_INPUT;
  std::wcsncpy(info->achName, name_, MAX_PIN_NAME - 1);
  info->achName[MAX_PIN_NAME - 1] = L'\0';
  return S_OK;
}

STDMETHODIMP InputPin::QueryDirection(PIN_DIRECTION* direction) {
  if (direction == nullptr) return E_POINTER;
  *direction = PINDIR_INPUT;
  return S_OK;
}

STDMETHODIMP InputPin::QueryId(LPWSTR* id) {
  if (id == nullptr) return E_POINTER;
  // Room for the text and its terminator: "Input" takes (5 + 1) * 2 = 12 bytes. The caller frees
  // the block with CoTaskMemFree, as BaseFilter::FindPin does.
  size_t bytes = (std::wcslen(name_) + 1) * sizeof(WCHAR);
  *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*id == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*id, name_, bytes);
  return S_OK;
}

STDMETHODIMP InputPin::QueryAccept(const AM_MEDIA_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  // Every refusal becomes S_FALSE, whatever code CheckMediaType gave.
  return CheckMediaType(type) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP InputPin::EnumMediaTypes(IEnumMediaTypes** types) {
  if (types == nullptr) return E_POINTER;
  std::vector<AM_MEDIA_TYPE> preferred = PreferredTypes();
  *types = new (std::nothrow) MediaTypeEnumerator(preferred, 0);
  // The enumerator has made its own copies, so this list is freed whether or not the enumerator
  // could be created.
  for (AM_MEDIA_TYPE& type : preferred) FreeMediaType(&type);
  return *types != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP InputPin::QueryInternalConnections(IPin** pins, ULONG* count) {
  (void)pins;
  (void)count;
  return E_NOTIMPL;  // every input goes to the same place: none to report
}

STDMETHODIMP InputPin::EndOfStream() {
  if (flushing_) return S_FALSE;
  if (filter_->state() == State_Stopped) return VFW_E_WRONG_STATE;
  // The flag is set before the check, so an end that arrives while paused is kept, and
  // OnFilterStateChange reports it once the filter runs.
  InterlockedExchange(&end_of_stream_, 1);
  CompleteIfDue();
  return S_OK;
}

STDMETHODIMP InputPin::BeginFlush() {
  EnterCriticalSection(lock_);
  flushing_ = true;
  LeaveCriticalSection(lock_);
  return S_OK;
}

STDMETHODIMP InputPin::EndFlush() {
  EnterCriticalSection(lock_);
  flushing_ = false;
  // Both flags are cleared, so the data after a flush can end, and be reported, again.
  InterlockedExchange(&end_of_stream_, 0);
  InterlockedExchange(&completed_, 0);
  LeaveCriticalSection(lock_);
  return S_OK;
}

STDMETHODIMP InputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  (void)start;
  (void)stop;
  (void)rate;
  return S_OK;
}

void InputPin::OnFilterStateChange(FILTER_STATE from, FILTER_STATE to) {
  (void)from;
  if (to == State_Stopped) {
    // Stopping forgets the old stream, so the next run can send its own completion.
    InterlockedExchange(&end_of_stream_, 0);
    InterlockedExchange(&completed_, 0);
  } else if (to == State_Running) {
    CompleteIfDue();  // the stream may have ended while paused
  }
}

// Sends EC_COMPLETE at most once per stream. If the end arrives while paused, the state test
// returns early; on Run, BaseFilter stores State_Running before its notice, so the test passes,
// completed_ goes from 0 to 1 and the event is sent. A second EndOfStream finds completed_ at 1
// and returns.
void InputPin::CompleteIfDue() {
  if (end_of_stream_ == 0 || filter_->state() != State_Running) return;
  // The streaming thread and the thread changing state can both get here; the exchange lets only
  // one of them through.
  if (InterlockedCompareExchange(&completed_, 1, 0) != 0) return;
  filter_->NotifyEvent(EC_COMPLETE, S_OK,
                       reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(filter_)));
}

STDMETHODIMP InputPin::GetAllocator(IMemAllocator** allocator) {
  if (allocator == nullptr) return E_POINTER;
  EnterCriticalSection(lock_);
  HRESULT hr = S_OK;
  // The allocator is created on the first request and kept, so later requests return the same one.
  // The pin holds one reference and the caller gets another.
  if (allocator_ == nullptr) {
    hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                          reinterpret_cast<void**>(&allocator_));
  }
  *allocator = allocator_;
  if (SUCCEEDED(hr) && allocator_ != nullptr) allocator_->AddRef();
  LeaveCriticalSection(lock_);
  return hr;
}

STDMETHODIMP InputPin::NotifyAllocator(IMemAllocator* allocator, BOOL read_only) {
  if (allocator == nullptr) return E_POINTER;
  EnterCriticalSection(lock_);
  // Counted before the old one is released, because the source may hand back the very allocator
  // that GetAllocator gave it.
  allocator->AddRef();
  if (allocator_ != nullptr) allocator_->Release();
  allocator_ = allocator;
  read_only_ = read_only != FALSE;
  LeaveCriticalSection(lock_);
  return S_OK;
}

STDMETHODIMP InputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) {
  (void)properties;
  return E_NOTIMPL;  // no requirements: the upstream allocator decides
}

STDMETHODIMP InputPin::ReceiveMultiple(IMediaSample** samples, long count, long* processed) {
  if (samples == nullptr || processed == nullptr) return E_POINTER;
  HRESULT hr = S_OK;
  *processed = 0;
  while (*processed < count) {
    hr = Receive(samples[*processed]);
    // Stops at the first sample not answered with S_OK and returns that result. If the second of
    // three fails, processed is 1, so the caller knows how many were taken.
    if (hr != S_OK) break;
    ++*processed;
  }
  return hr;
}

STDMETHODIMP InputPin::ReceiveCanBlock() { return S_FALSE; }

}  // namespace zv::avc::ds
