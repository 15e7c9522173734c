/*
 * Walks a filter's pins or a list of media types by a position that Next and Skip move forward and
 * Reset returns to the start. Each enumerator is created with one reference, which belongs to the
 * caller, and deletes itself when its count reaches zero. The pin enumerator asks the filter
 * afresh on each call and hands out counted pins; the media type enumerator works from its own
 * copies and hands out further copies.
 */
#include "devices/avc/win32/enumerators.h"

#include "devices/avc/win32/base_filter.h"
#include "devices/avc/win32/media_type.h"

namespace zv::avc::ds {

PinEnumerator::PinEnumerator(BaseFilter* filter, int position)
    : filter_(filter), position_(position) {
  // Pins live inside their filter, so this reference keeps them valid for as long as the
  // enumerator exists.
  filter_->AddRef();
}

PinEnumerator::~PinEnumerator() { filter_->Release(); }

STDMETHODIMP PinEnumerator::QueryInterface(REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEnumPins) {
    *out = static_cast<IEnumPins*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) PinEnumerator::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) PinEnumerator::Release() {
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP PinEnumerator::Next(ULONG count, IPin** pins, ULONG* fetched) {
  if (pins == nullptr) return E_POINTER;
  // Without fetched, a caller asking for several could not tell how many slots were filled. For a
  // single item the return code is enough.
  if (count > 1 && fetched == nullptr) return E_INVALIDARG;
  ULONG got = 0;
  while (got < count && position_ < filter_->GetPinCount()) {
    IPin* pin = filter_->GetPin(position_++);
    pin->AddRef();
    pins[got++] = pin;
  }
  if (fetched != nullptr) *fetched = got;
  // With one pin, Next(3) fills one slot and returns S_FALSE; a further Next(1) fills none and
  // also returns S_FALSE.
  return got == count ? S_OK : S_FALSE;
}

STDMETHODIMP PinEnumerator::Skip(ULONG count) {
  int left = filter_->GetPinCount() - position_;
  // The cast needs left to be non-negative, which holds while the pin count does not shrink. With
  // one pin at position 0, Skip(1) returns S_OK, whereas Skip(2) stops at the end with S_FALSE.
  if (static_cast<ULONG>(left) < count) {
    position_ = filter_->GetPinCount();
    return S_FALSE;
  }
  position_ += static_cast<int>(count);
  return S_OK;
}

STDMETHODIMP PinEnumerator::Reset() {
  position_ = 0;
  return S_OK;
}

STDMETHODIMP PinEnumerator::Clone(IEnumPins** clone) {
  if (clone == nullptr) return E_POINTER;
  *clone = new (std::nothrow) PinEnumerator(filter_, position_);
  return *clone != nullptr ? S_OK : E_OUTOFMEMORY;
}

MediaTypeEnumerator::MediaTypeEnumerator(const std::vector<AM_MEDIA_TYPE>& types, size_t position)
    : position_(position) {
  types_.reserve(types.size());
  for (const AM_MEDIA_TYPE& type : types) {
    AM_MEDIA_TYPE copy;
    // A type that cannot be copied is left out, so the list may be shorter than the one given. The
    // vector takes over the copied structure and whatever it owns, which the destructor frees.
    if (SUCCEEDED(CopyMediaType(&copy, &type))) types_.push_back(copy);
  }
}

MediaTypeEnumerator::~MediaTypeEnumerator() {
  for (AM_MEDIA_TYPE& type : types_) FreeMediaType(&type);
}

STDMETHODIMP MediaTypeEnumerator::QueryInterface(REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEnumMediaTypes) {
    *out = static_cast<IEnumMediaTypes*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) MediaTypeEnumerator::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) MediaTypeEnumerator::Release() {
  LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP MediaTypeEnumerator::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
  if (types == nullptr) return E_POINTER;
  if (count > 1 && fetched == nullptr) return E_INVALIDARG;
  ULONG got = 0;
  while (got < count && position_ < types_.size()) {
    AM_MEDIA_TYPE* copy = CreateMediaType(&types_[position_]);
    // The position has not moved yet, so a type whose copy failed is offered again by the next
    // call. The types already copied are still reported, with S_FALSE.
    if (copy == nullptr) break;
    ++position_;
    types[got++] = copy;
  }
  if (fetched != nullptr) *fetched = got;
  return got == count ? S_OK : S_FALSE;
}

STDMETHODIMP MediaTypeEnumerator::Skip(ULONG count) {
  size_t left = types_.size() - position_;
  if (left < count) {
    position_ = types_.size();
    return S_FALSE;
  }
  position_ += count;
  return S_OK;
}

STDMETHODIMP MediaTypeEnumerator::Reset() {
  position_ = 0;
  return S_OK;
}

STDMETHODIMP MediaTypeEnumerator::Clone(IEnumMediaTypes** clone) {
  if (clone == nullptr) return E_POINTER;
  *clone = new (std::nothrow) MediaTypeEnumerator(types_, position_);
  return *clone != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace zv::avc::ds
