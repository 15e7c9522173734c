// The sink of the capture graph: a container object (IFileSinkFilter) that
// owns the "Dump" filter and its "Input" pin, and puts every media sample
// into the host's delivery ring through a SampleSink.
//
// One COM object: the filter and the pin count their references on the
// container. Asked for IBaseFilter, IMediaFilter or IPersist the container
// hands out the filter; for IMediaPosition or IMediaSeeking it answers
// E_OUTOFMEMORY (it has no position object). SetFileName and GetCurFile
// succeed and do nothing (GetCurFile reports no file).
//
// The filter lock serialises state changes; the receive lock serialises
// Receive and EndOfStream, and Receive takes the host's two counter locks
// one after the other, never together.
#ifndef ZARVELON_DEVICES_AVC_WIN32_DUMP_SINK_H_
#define ZARVELON_DEVICES_AVC_WIN32_DUMP_SINK_H_

#include <dshow.h>

#include "devices/avc/sample_sink.h"
#include "devices/avc/win32/base_filter.h"
#include "devices/avc/win32/input_pin.h"

namespace zv::avc::ds {

// {36A5F770-FE4C-11CE-A8ED-00AA002FEAB1}
extern const CLSID kDumpFilterClsid;

class DumpSink;

class DumpInputPin : public InputPin {
 public:
  DumpInputPin(BaseFilter* filter, DumpSink* sink);

  HRESULT CheckMediaType(const AM_MEDIA_TYPE* type) override;
  HRESULT BreakConnect() override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP ReceiveCanBlock() override;

  REFERENCE_TIME segment_start() const { return segment_start_; }

 private:
  DumpSink* sink_;
  REFERENCE_TIME segment_start_ = 0;
};

class DumpFilter : public BaseFilter {
 public:
  DumpFilter(DumpSink* sink, CRITICAL_SECTION* lock);

  int GetPinCount() override { return 1; }
  IPin* GetPin(int index) override;
  // Each holds the filter lock while the state changes.
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;

  DumpInputPin* pin() { return &pin_; }

 protected:
  void OnStateChange(FILTER_STATE from, FILTER_STATE to) override;

 private:
  DumpInputPin pin_;
};

class DumpSink : public IFileSinkFilter {
 public:
  // A new sink with one reference, writing into ctx's ring from descriptor
  // 0; null when memory is short.
  static DumpSink* Create(SourceContext* ctx);

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP SetFileName(LPCOLESTR name, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE* type) override;

  DumpFilter* filter() { return &filter_; }
  int write_index() const { return ring_.write_index(); }

 private:
  friend class DumpInputPin;
  explicit DumpSink(SourceContext* ctx);
  virtual ~DumpSink();

  LONG refs_ = 1;
  CRITICAL_SECTION filter_lock_;
  CRITICAL_SECTION receive_lock_;
  SampleSink ring_;  // the write index lives here, touched only in Receive
  DumpFilter filter_;
};

}  // namespace zv::avc::ds

#endif  // ZARVELON_DEVICES_AVC_WIN32_DUMP_SINK_H_
