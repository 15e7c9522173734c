/*
 * Gives each copied AM_MEDIA_TYPE its own format block and its own pUnk reference. A type filled
 * by CopyMediaType is emptied with FreeMediaType, and one from CreateMediaType goes to
 * DeleteMediaType, which frees the struct too.
 */
#include "devices/avc/win32/media_type.h"

#include <cstring>

namespace zv::avc::ds {

HRESULT CopyMediaType(AM_MEDIA_TYPE* dest, const AM_MEDIA_TYPE* source) {
  *dest = *source;
  if (source->cbFormat != 0 && source->pbFormat != nullptr) {
    dest->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
    if (dest->pbFormat == nullptr) {
      // No reference has been taken on pUnk yet, so it is cleared here; otherwise a later
      // FreeMediaType would release one that belongs to the source.
      dest->cbFormat = 0;
      dest->pUnk = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(dest->pbFormat, source->pbFormat, source->cbFormat);
  } else {
    dest->pbFormat = nullptr;
    dest->cbFormat = 0;
  }
  if (dest->pUnk != nullptr) dest->pUnk->AddRef();
  return S_OK;
}

void FreeMediaType(AM_MEDIA_TYPE* type) {
  if (type->pbFormat != nullptr) CoTaskMemFree(type->pbFormat);
  type->pbFormat = nullptr;
  type->cbFormat = 0;
  if (type->pUnk != nullptr) type->pUnk->Release();
  type->pUnk = nullptr;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source) {
  auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (type == nullptr) return nullptr;
  if (FAILED(CopyMediaType(type, source))) {
    CoTaskMemFree(type);
    return nullptr;
  }
  return type;
}

void DeleteMediaType(AM_MEDIA_TYPE* type) {
  if (type == nullptr) return;
  FreeMediaType(type);
  CoTaskMemFree(type);
}

}  // namespace zv::avc::ds
