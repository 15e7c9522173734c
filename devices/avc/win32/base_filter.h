// BaseFilter: the part of IBaseFilter every filter of ours shares (state,
// clock, graph membership, name, pin enumeration). A subclass supplies its
// pins; its lifetime is its owner's: AddRef and Release go to the owner, and
// interfaces the filter does not have are asked of the owner, so the filter
// and its container are one COM object.
//
// State changes and graph membership are guarded by the lock the subclass
// passes in (the container's filter lock).
#ifndef ZARVELON_DEVICES_AVC_WIN32_BASE_FILTER_H_
#define ZARVELON_DEVICES_AVC_WIN32_BASE_FILTER_H_

#include <dshow.h>

namespace zv::avc::ds {

class BaseFilter : public IBaseFilter {
 public:
  // owner: the object whose count keeps this filter alive (not counted here).
  BaseFilter(const CLSID& clsid, CRITICAL_SECTION* lock, IUnknown* owner);
  virtual ~BaseFilter();
  BaseFilter(const BaseFilter&) = delete;
  BaseFilter& operator=(const BaseFilter&) = delete;

  // The pins, not counted: they live as long as the filter.
  virtual int GetPinCount() = 0;
  virtual IPin* GetPin(int index) = 0;

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // IPersist
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  // IMediaFilter
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD timeout_ms, FILTER_STATE* state) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
  // IBaseFilter
  STDMETHODIMP EnumPins(IEnumPins** pins) override;
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  STDMETHODIMP QueryVendorInfo(LPWSTR* info) override;

  FILTER_STATE state() const { return state_; }
  REFERENCE_TIME start_time() const { return start_; }
  // The graph's event sink while in a graph, else null (not counted: the
  // graph holds the filter, not the other way round).
  IMediaEventSink* event_sink() const { return event_sink_; }
  // Sends an event to the graph; S_FALSE outside a graph.
  HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);

 protected:
  CRITICAL_SECTION* lock() const { return lock_; }
  // Called under the lock after every state change, for the pins.
  virtual void OnStateChange(FILTER_STATE from, FILTER_STATE to) {
    (void)from;
    (void)to;
  }

 private:
  CLSID clsid_;
  CRITICAL_SECTION* lock_;
  IUnknown* owner_;
  FILTER_STATE state_ = State_Stopped;
  REFERENCE_TIME start_ = 0;
  IReferenceClock* clock_ = nullptr;
  IFilterGraph* graph_ = nullptr;
  IMediaEventSink* event_sink_ = nullptr;
  WCHAR name_[MAX_FILTER_NAME] = {};
};

}  // namespace zv::avc::ds

#endif  // ZARVELON_DEVICES_AVC_WIN32_BASE_FILTER_H_
