/*
 * Implements a DirectShow source whose outer object, filter and output pin live in one allocation
 * and share one reference count. Connect settles the peer, its input interface and the allocator;
 * entering the running state then starts a thread that fills samples from that allocator and
 * pushes them to the peer. Stopping ends and joins the thread. The thread uses the pin's pointers
 * without taking the lock, so the connection must stay in place from start to stop.
 */
#include "tests/vavizare/test_source_filter.h"

#include <cwchar>
#include <new>
#include <vector>

#include "tests/vavizare/host_ring.h"

namespace zv::test {
namespace {

// {6B1D6F52-8A0E-4C39-9C43-2F5E0B7A1D01}, ours.
const CLSID kTestSourceClsid = {
    0x6B1D6F52, 0x8A0E, 0x4C39, {0x9C, 0x43, 0x2F, 0x5E, 0x0B, 0x7A, 0x1D, 0x01}};

// The zeroed structure has no format block, so copies of it can be handed out with nothing for the
// receiver to free.
AM_MEDIA_TYPE TransportStreamType() {
  AM_MEDIA_TYPE type{};
  type.majortype = MEDIATYPE_Stream;
  type.subtype = MEDIASUBTYPE_NULL;
  type.bFixedSizeSamples = FALSE;
  type.formattype = FORMAT_None;
  return type;
}

}  // namespace

// The owner is held without a reference: the pin is a member of it, and a counted pointer would
// keep the object alive for good.
TestOutputPin::TestOutputPin(TestSourceFilter* owner) : owner_(owner) {}

// Lets go of a connection that was never undone by Disconnect; the pointers are null if there is
// none.
TestOutputPin::~TestOutputPin() {
  if (allocator_ != nullptr) allocator_->Release();
  if (input_ != nullptr) input_->Release();
  if (peer_ != nullptr) peer_->Release();
}

STDMETHODIMP TestOutputPin::QueryInterface(REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPin) {
    *out = static_cast<IPin*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// The pin has no count of its own. A reference to it keeps the whole source alive, and the last
// Release through the pin deletes the source.
STDMETHODIMP_(ULONG) TestOutputPin::AddRef() { return owner_->AddRef(); }
STDMETHODIMP_(ULONG) TestOutputPin::Release() { return owner_->Release(); }

// The members are set only after every step has succeeded, so a failed attempt leaves this pin
// unconnected. Once the peer has accepted, each failure path also disconnects the peer, which
// would otherwise believe it is connected.
STDMETHODIMP TestOutputPin::Connect(IPin* receive_pin, const AM_MEDIA_TYPE* type) {
  if (receive_pin == nullptr) return E_POINTER;
  if (peer_ != nullptr) return VFW_E_ALREADY_CONNECTED;
  AM_MEDIA_TYPE ours = TransportStreamType();
  // A null type or a GUID_NULL major type leaves the choice to this pin.
  if (type != nullptr && type->majortype != GUID_NULL && type->majortype != ours.majortype) {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT hr = receive_pin->ReceiveConnection(this, &ours);
  if (FAILED(hr)) return hr;
  IMemInputPin* input = nullptr;
  hr = receive_pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
  if (FAILED(hr)) {
    receive_pin->Disconnect();
    return VFW_E_NO_TRANSPORT;
  }
  // The pin states no requirements; the allocator is the one it offers, or
  // the system's.
  ALLOCATOR_PROPERTIES wanted{};
  input->GetAllocatorRequirements(&wanted);
  IMemAllocator* allocator = nullptr;
  // hr still holds the success of QueryInterface here, so it changes only when the system
  // allocator has to be created.
  if (FAILED(input->GetAllocator(&allocator)) || allocator == nullptr) {
    hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                          reinterpret_cast<void**>(&allocator));
  }
  ALLOCATOR_PROPERTIES actual{};
  wanted.cBuffers = 4;
  // One buffer holds one whole media sample: 50 packets need 9600 bytes.
  wanted.cbBuffer = owner_->sample_packets_ * 192;
  wanted.cbAlign = 1;
  wanted.cbPrefix = 0;
  if (SUCCEEDED(hr)) hr = allocator->SetProperties(&wanted, &actual);
  // An allocator may succeed and still grant less than asked. Stream would then find every buffer
  // too small and send nothing, so the connection is refused here.
  if (SUCCEEDED(hr) && actual.cbBuffer < wanted.cbBuffer) hr = VFW_E_SIZENOTSET;
  // FALSE says the samples are not read-only, so the receiver may change them in place.
  if (SUCCEEDED(hr)) hr = input->NotifyAllocator(allocator, FALSE);
  if (FAILED(hr)) {
    if (allocator != nullptr) allocator->Release();
    input->Release();
    receive_pin->Disconnect();
    return hr;
  }
  peer_ = receive_pin;
  peer_->AddRef();
  // The references that came with input and allocator pass to the members; only the peer needed an
  // AddRef.
  input_ = input;
  allocator_ = allocator;
  return S_OK;
}

STDMETHODIMP TestOutputPin::ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) {
  return VFW_E_INVALID_DIRECTION;  // an output pin connects itself
}

STDMETHODIMP TestOutputPin::Disconnect() {
  // Connect sets the three pointers together, so a non-null peer means the other two can be
  // released without a check.
  if (peer_ == nullptr) return S_FALSE;
  allocator_->Release();
  allocator_ = nullptr;
  input_->Release();
  input_ = nullptr;
  peer_->Release();
  peer_ = nullptr;
  return S_OK;
}

STDMETHODIMP TestOutputPin::ConnectedTo(IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  *pin = peer_;
  if (peer_ == nullptr) return VFW_E_NOT_CONNECTED;
  peer_->AddRef();
  return S_OK;
}

STDMETHODIMP TestOutputPin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  *type = TransportStreamType();
  return peer_ != nullptr ? S_OK : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP TestOutputPin::QueryPinInfo(PIN_INFO* info) {
  if (info == nullptr) return E_POINTER;
  // The filter pointer in PIN_INFO carries a reference that the caller must release, as Peer does
  // for the pin at the other end.
  info->pFilter = owner_->filter();
  info->pFilter->AddRef();
  info->dir = PINDIR_OUTPUT;
  std::wcscpy(info->achName, L"MPEG-2 TS Out");
  return S_OK;
}

STDMETHODIMP TestOutputPin::QueryDirection(PIN_DIRECTION* direction) {
  if (direction == nullptr) return E_POINTER;
  *direction = PINDIR_OUTPUT;
  return S_OK;
}

STDMETHODIMP TestOutputPin::QueryId(LPWSTR* id) {
  if (id == nullptr) return E_POINTER;
  static const WCHAR kId[] = L"Out";
  *id = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof(kId)));
  if (*id == nullptr) return E_OUTOFMEMORY;
  std::wcscpy(*id, kId);
  return S_OK;
}

STDMETHODIMP TestOutputPin::QueryAccept(const AM_MEDIA_TYPE* type) {
  return type != nullptr && type->majortype == MEDIATYPE_Stream ? S_OK : S_FALSE;
}

STDMETHODIMP TestOutputPin::EnumMediaTypes(IEnumMediaTypes**) { return E_NOTIMPL; }
STDMETHODIMP TestOutputPin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }
// End of stream and flushes travel downstream into input pins, so an output pin rejects them.
STDMETHODIMP TestOutputPin::EndOfStream() { return E_UNEXPECTED; }
STDMETHODIMP TestOutputPin::BeginFlush() { return E_UNEXPECTED; }
STDMETHODIMP TestOutputPin::EndFlush() { return E_UNEXPECTED; }
STDMETHODIMP TestOutputPin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) { return S_OK; }

TestSourceFilter::Filter::Filter(TestSourceFilter* owner, CRITICAL_SECTION* lock)
    : BaseFilter(kTestSourceClsid, lock, owner), owner_(owner) {}

IPin* TestSourceFilter::Filter::GetPin(int index) {
  return index == 0 ? static_cast<IPin*>(&owner_->pin_) : nullptr;
}

// Pausing neither starts nor ends the thread. Going from running to paused and back reaches
// StartStreaming again, which returns because the thread exists.
void TestSourceFilter::Filter::OnStateChange(FILTER_STATE from, FILTER_STATE to) {
  if (to == State_Running) owner_->StartStreaming();
  if (from != State_Stopped && to == State_Stopped) owner_->StopStreaming();
}

TestSourceFilter* TestSourceFilter::Create(int samples, int sample_packets) {
  return new (std::nothrow) TestSourceFilter(samples, sample_packets);
}

TestSourceFilter::TestSourceFilter(int samples, int sample_packets)
    : samples_(samples), sample_packets_(sample_packets), pin_(this), filter_(this, &lock_) {
  InitializeCriticalSection(&lock_);
}

TestSourceFilter::~TestSourceFilter() {
  // The thread works on this object's members, so it must have ended before the lock and the pin
  // are destroyed.
  StopStreaming();
  DeleteCriticalSection(&lock_);
}

STDMETHODIMP TestSourceFilter::QueryInterface(REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // Filter interfaces come from the embedded filter, while IUnknown is the outer object itself.
  // AddRef below serves both through the shared count.
  if (riid == IID_IUnknown) {
    *out = static_cast<IUnknown*>(this);
  } else if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist) {
    *out = static_cast<IBaseFilter*>(&filter_);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) TestSourceFilter::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) TestSourceFilter::Release() {
  // The result is kept in a local because refs_ no longer exists after the delete.
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

IBaseFilter* TestSourceFilter::filter() { return &filter_; }

std::wstring TestSourceFilter::Peer() {
  EnterCriticalSection(&lock_);
  IPin* peer = pin_.peer_;
  // This reference keeps the peer alive through the queries below. The text stays empty if either
  // query fails.
  if (peer != nullptr) peer->AddRef();
  LeaveCriticalSection(&lock_);
  if (peer == nullptr) return L"";
  std::wstring text;
  PIN_INFO pin{};
  if (SUCCEEDED(peer->QueryPinInfo(&pin))) {
    FILTER_INFO filter{};
    if (pin.pFilter != nullptr && SUCCEEDED(pin.pFilter->QueryFilterInfo(&filter))) {
      text = std::wstring(filter.achName) + L"/" + pin.achName;
      // QueryFilterInfo returns a counted graph pointer, which would leak and keep the graph alive
      // if it were not released.
      if (filter.pGraph != nullptr) filter.pGraph->Release();
    }
    if (pin.pFilter != nullptr) pin.pFilter->Release();
  }
  peer->Release();
  return text;
}

void TestSourceFilter::StartStreaming() {
  if (thread_ != nullptr || pin_.allocator_ == nullptr) return;
  // GetBuffer fails on an allocator that is not committed, so this comes before the thread starts.
  // The stop flag is cleared as well, since an earlier stop leaves it at 1.
  if (FAILED(pin_.allocator_->Commit())) return;
  InterlockedExchange(&stop_, 0);
  thread_ = CreateThread(nullptr, 0, &TestSourceFilter::StreamEntry, this, 0, nullptr);
}

void TestSourceFilter::StopStreaming() {
  if (thread_ == nullptr) return;
  // The order matters: the flag ends the loop, Decommit wakes a thread blocked in GetBuffer, and
  // only then can the wait finish. Clearing thread_ makes a second stop harmless and allows a new
  // start.
  InterlockedExchange(&stop_, 1);
  pin_.allocator_->Decommit();  // a thread waiting for a free sample gives up
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
}

DWORD WINAPI TestSourceFilter::StreamEntry(void* self) {
  static_cast<TestSourceFilter*>(self)->Stream();
  return 0;
}

void TestSourceFilter::Stream() {
  const long length = static_cast<long>(sample_packets_) * 192;
  for (int s = 0; s < samples_ && stop_ == 0; ++s) {
    IMediaSample* sample = nullptr;
    if (FAILED(pin_.allocator_->GetBuffer(&sample, nullptr, nullptr, 0))) return;
    BYTE* data = nullptr;
    if (SUCCEEDED(sample->GetPointer(&data)) && sample->GetSize() >= length) {
      // Numbering runs on across samples: with 50 packets each, sample 2 starts at packet 100.
      std::vector<uint8_t> packets = SourcePackets(static_cast<uint32_t>(s * sample_packets_),
                                                   static_cast<uint32_t>(sample_packets_));
      std::memcpy(data, packets.data(), packets.size());
      // The buffer may be larger than asked for, so the receiver has to be told how much of it is
      // data.
      sample->SetActualDataLength(length);
      pin_.input_->Receive(sample);
    }
    sample->Release();
  }
  // A stopped stream reports no end. The flag is set after EndOfStream returns, so finished()
  // being true means the peer has already been told.
  if (stop_ == 0) {
    pin_.peer_->EndOfStream();
    InterlockedExchange(&finished_, 1);
  }
}

}  // namespace zv::test
