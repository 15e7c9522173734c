// The enumerators our filters and pins hand out: over a filter's pins, and
// over a list of media types (each one a CoTaskMemAlloc copy for the caller).
// Each counts its own references and keeps what it enumerates alive.
#ifndef ZARVELON_DEVICES_AVC_WIN32_ENUMERATORS_H_
#define ZARVELON_DEVICES_AVC_WIN32_ENUMERATORS_H_

#include <dshow.h>

#include <new>
#include <vector>

namespace zv::avc::ds {

class BaseFilter;

class PinEnumerator : public IEnumPins {
 public:
  PinEnumerator(BaseFilter* filter, int position);
  virtual ~PinEnumerator();

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumPins** clone) override;

 private:
  LONG refs_ = 1;
  BaseFilter* filter_;
  int position_;
};

class MediaTypeEnumerator : public IEnumMediaTypes {
 public:
  // Copies the types.
  MediaTypeEnumerator(const std::vector<AM_MEDIA_TYPE>& types, size_t position);
  virtual ~MediaTypeEnumerator();

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumMediaTypes** clone) override;

 private:
  LONG refs_ = 1;
  std::vector<AM_MEDIA_TYPE> types_;
  size_t position_;
};

}  // namespace zv::avc::ds

#endif  // ZARVELON_DEVICES_AVC_WIN32_ENUMERATORS_H_
