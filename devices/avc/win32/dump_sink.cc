/*
 * Receives media samples from the graph and puts their bytes into the ring of the SourceContext
 * given to Create. DumpSink owns the filter, which owns the pin, and all three live and die by the
 * container's single count. State changes run under the filter lock and reach the pin through
 * OnStateChange, while sample delivery and end of stream share a separate receive lock.
 */
#include "devices/avc/win32/dump_sink.h"

#include <algorithm>
#include <new>

namespace zv::avc::ds {

const CLSID kDumpFilterClsid = {
    0x36A5F770, 0xFE4C, 0x11CE, {0xA8, 0xED, 0x00, 0xAA, 0x00, 0x2F, 0xEA, 0xB1}};

// The pin uses the container's filter lock, the same one the filter changes state under, so
// connecting and state changes exclude each other.
DumpInputPin::DumpInputPin(BaseFilter* filter, DumpSink* sink)
    : InputPin(filter, &sink->filter_lock_, L"Input"), sink_(sink) {}

HRESULT DumpInputPin::CheckMediaType(const AM_MEDIA_TYPE* type) {
  (void)type;
  return S_OK;  // the deck's stream is taken whatever it is labelled
}

HRESULT DumpInputPin::BreakConnect() { return InputPin::BreakConnect(); }

STDMETHODIMP DumpInputPin::EndOfStream() {
  // Waits for a Receive in progress, so completion is not reported before that sample is in the
  // ring.
  EnterCriticalSection(&sink_->receive_lock_);
  HRESULT hr = InputPin::EndOfStream();
  LeaveCriticalSection(&sink_->receive_lock_);
  return hr;
}

STDMETHODIMP DumpInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  (void)start;
  (void)stop;
  (void)rate;
  segment_start_ = 0;
  return S_OK;
}

STDMETHODIMP DumpInputPin::Receive(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  EnterCriticalSection(&sink_->receive_lock_);
  BYTE* data = nullptr;
  HRESULT hr = sample->GetPointer(&data);
  if (SUCCEEDED(hr)) {
    // A length beyond the sample's memory is never trusted: only the bytes
    // the sample holds are read.
    long length = std::min(sample->GetActualDataLength(), sample->GetSize());
    // The shorter length wins: a sample that claims 5000 bytes in a 4096-byte buffer delivers
    // 4096.
    sink_->ring_.Take(data, length);
    hr = S_OK;
  }
  LeaveCriticalSection(&sink_->receive_lock_);
  return hr;
}

// Receive can wait for the receive lock, so the answer differs from the base pin's S_FALSE.
STDMETHODIMP DumpInputPin::ReceiveCanBlock() { return S_OK; }

DumpFilter::DumpFilter(DumpSink* sink, CRITICAL_SECTION* lock)
    : BaseFilter(kDumpFilterClsid, lock, sink), pin_(this, sink) {}

IPin* DumpFilter::GetPin(int index) { return index == 0 ? static_cast<IPin*>(&pin_) : nullptr; }

STDMETHODIMP DumpFilter::Stop() {
  // BaseFilter enters the same critical section again; that works because a thread may re-enter
  // one it already owns, provided each entry is matched by a leave.
  EnterCriticalSection(lock());
  HRESULT hr = BaseFilter::Stop();
  LeaveCriticalSection(lock());
  return hr;
}

STDMETHODIMP DumpFilter::Pause() {
  EnterCriticalSection(lock());
  HRESULT hr = BaseFilter::Pause();
  LeaveCriticalSection(lock());
  return hr;
}

STDMETHODIMP DumpFilter::Run(REFERENCE_TIME start) {
  EnterCriticalSection(lock());
  HRESULT hr = BaseFilter::Run(start);
  LeaveCriticalSection(lock());
  return hr;
}

void DumpFilter::OnStateChange(FILTER_STATE from, FILTER_STATE to) {
  pin_.OnFilterStateChange(from, to);
}

DumpSink* DumpSink::Create(SourceContext* ctx) { return new (std::nothrow) DumpSink(ctx); }

// The filter and pin are given the lock's address before the lock is initialised. Their
// constructors only store it, and must not enter it.
DumpSink::DumpSink(SourceContext* ctx) : ring_(ctx), filter_(this, &filter_lock_) {
  InitializeCriticalSection(&filter_lock_);
  InitializeCriticalSection(&receive_lock_);
}

DumpSink::~DumpSink() {
  // The locks go before the members are destroyed, so the destructors of the filter and pin must
  // not enter them.
  DeleteCriticalSection(&receive_lock_);
  DeleteCriticalSection(&filter_lock_);
}

STDMETHODIMP DumpSink::QueryInterface(REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (riid == IID_IUnknown || riid == IID_IFileSinkFilter) {
    *out = static_cast<IFileSinkFilter*>(this);
  } else if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist) {
    *out = static_cast<IBaseFilter*>(&filter_);
  } else if (riid == IID_IMediaPosition || riid == IID_IMediaSeeking) {
    return E_OUTOFMEMORY;  // no position object to hand out
  } else {
    return E_NOINTERFACE;
  }
  // The filter counts on this object as well, so one AddRef serves whichever interface was handed
  // out.
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) DumpSink::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) DumpSink::Release() {
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  // The count is returned from the local, as the object may already be deleted.
  return static_cast<ULONG>(left);
}

STDMETHODIMP DumpSink::SetFileName(LPCOLESTR name, const AM_MEDIA_TYPE* type) {
  (void)name;
  (void)type;
  return S_OK;
}

STDMETHODIMP DumpSink::GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE* type) {
  (void)type;
  if (name != nullptr) *name = nullptr;
  return S_OK;
}

}  // namespace zv::avc::ds
