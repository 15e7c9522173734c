// InputPin: an input pin with every IPin and IMemInputPin method. It takes
// connections offered by an output pin (ReceiveConnection), agrees on the
// allocator the upstream pin chooses (GetAllocator offers the system's
// memory allocator, NotifyAllocator keeps the chosen one), and reports the
// end of the stream to the graph as a renderer does: EC_COMPLETE once the
// filter runs and the stream has ended.
//
// Its references are its filter's. Connection changes are guarded by the
// filter lock; Receive runs on the upstream filter's streaming thread.
#ifndef ZARVELON_DEVICES_AVC_WIN32_INPUT_PIN_H_
#define ZARVELON_DEVICES_AVC_WIN32_INPUT_PIN_H_

#include <dshow.h>

#include <vector>

#include "devices/avc/win32/base_filter.h"

namespace zv::avc::ds {

class InputPin : public IPin, public IMemInputPin {
 public:
  InputPin(BaseFilter* filter, CRITICAL_SECTION* filter_lock, const WCHAR* name);
  virtual ~InputPin();
  InputPin(const InputPin&) = delete;
  InputPin& operator=(const InputPin&) = delete;

  // What subclasses decide.
  virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE* type) = 0;
  // The types offered by EnumMediaTypes; none by default.
  virtual std::vector<AM_MEDIA_TYPE> PreferredTypes() { return {}; }
  // Undoes what a connection set up; called under the filter lock.
  virtual HRESULT BreakConnect();

  // The filter tells the pin of state changes (under the filter lock).
  void OnFilterStateChange(FILTER_STATE from, FILTER_STATE to);

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // IPin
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
  // IMemInputPin
  STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
  STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL read_only) override;
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
  STDMETHODIMP Receive(IMediaSample* sample) override = 0;
  STDMETHODIMP ReceiveMultiple(IMediaSample** samples, long count, long* processed) override;
  STDMETHODIMP ReceiveCanBlock() override;

  bool IsConnected() const { return connected_ != nullptr; }
  bool IsFlushing() const { return flushing_; }

 protected:
  BaseFilter* filter() const { return filter_; }

 private:
  // Sends EC_COMPLETE when the stream ended while running, once.
  void CompleteIfDue();

  BaseFilter* filter_;
  CRITICAL_SECTION* lock_;
  WCHAR name_[MAX_PIN_NAME] = {};
  IPin* connected_ = nullptr;
  AM_MEDIA_TYPE type_ = {};
  IMemAllocator* allocator_ = nullptr;
  bool read_only_ = false;
  volatile bool flushing_ = false;
  // Touched from the streaming thread without the filter lock (the dump
  // pin's EndOfStream holds its receive lock, and no code holds two).
  volatile LONG end_of_stream_ = 0;
  volatile LONG completed_ = 0;
};

}  // namespace zv::avc::ds

#endif  // ZARVELON_DEVICES_AVC_WIN32_INPUT_PIN_H_
