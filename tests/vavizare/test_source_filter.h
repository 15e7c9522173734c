// A capture filter of our own for the Windows tests: one output pin that
// connects itself to the pin the graph gives it, agrees an allocator through
// IMemInputPin, and while running sends `samples` media samples of
// `sample_packets` numbered source packets (host_ring.h), then the end of
// the stream. It stands in the graph where the AV/C tape filter stands.
#ifndef ZARVELON_TESTS_VAVIZARE_TEST_SOURCE_FILTER_H_
#define ZARVELON_TESTS_VAVIZARE_TEST_SOURCE_FILTER_H_

#include <dshow.h>

#include <string>

#include "devices/avc/win32/base_filter.h"

namespace zv::test {

class TestSourceFilter;

class TestOutputPin : public IPin {
 public:
  explicit TestOutputPin(TestSourceFilter* owner);
  ~TestOutputPin();

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Connect(IPin* receive_pin, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP ConnectedTo(IPin** pin) override;
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
  STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
  STDMETHODIMP QueryId(LPWSTR* id) override;
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
  STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  friend class TestSourceFilter;
  TestSourceFilter* owner_;
  IPin* peer_ = nullptr;
  IMemInputPin* input_ = nullptr;
  IMemAllocator* allocator_ = nullptr;
};

class TestSourceFilter : public IUnknown {
 public:
  // One reference for the caller.
  static TestSourceFilter* Create(int samples, int sample_packets);

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  IBaseFilter* filter();  // not counted
  // True once every sample was sent and the end of the stream reported.
  bool finished() const { return finished_ != 0; }
  // Where the graph connected our pin: "<filter name in the graph>/<pin
  // name>" of the peer, "" when not connected.
  std::wstring Peer();

 private:
  class Filter : public zv::avc::ds::BaseFilter {
   public:
    Filter(TestSourceFilter* owner, CRITICAL_SECTION* lock);
    int GetPinCount() override { return 1; }
    IPin* GetPin(int index) override;

   protected:
    void OnStateChange(FILTER_STATE from, FILTER_STATE to) override;

   private:
    TestSourceFilter* owner_;
  };
  friend class TestOutputPin;
  friend class Filter;

  TestSourceFilter(int samples, int sample_packets);
  virtual ~TestSourceFilter();
  void StartStreaming();
  void StopStreaming();
  static DWORD WINAPI StreamEntry(void* self);
  void Stream();

  LONG refs_ = 1;
  CRITICAL_SECTION lock_;
  int samples_;
  int sample_packets_;
  volatile LONG stop_ = 0;
  volatile LONG finished_ = 0;
  HANDLE thread_ = nullptr;
  TestOutputPin pin_;
  Filter filter_;
};

}  // namespace zv::test

#endif  // ZARVELON_TESTS_VAVIZARE_TEST_SOURCE_FILTER_H_
