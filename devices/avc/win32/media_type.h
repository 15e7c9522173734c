// AM_MEDIA_TYPE ownership: the format block is CoTaskMemAlloc memory and the
// optional IUnknown is counted, as the DirectShow interfaces expect.
#ifndef ZARVELON_DEVICES_AVC_WIN32_MEDIA_TYPE_H_
#define ZARVELON_DEVICES_AVC_WIN32_MEDIA_TYPE_H_

#include <dshow.h>

namespace zv::avc::ds {

// Deep copy into dest (whose old contents are not freed); E_OUTOFMEMORY
// leaves dest with no format block.
HRESULT CopyMediaType(AM_MEDIA_TYPE* dest, const AM_MEDIA_TYPE* source);
// Frees what the members own and empties the type; the struct stays.
void FreeMediaType(AM_MEDIA_TYPE* type);
// A CoTaskMemAlloc copy, for enumerators' callers to DeleteMediaType; null
// when memory is short.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);
void DeleteMediaType(AM_MEDIA_TYPE* type);

}  // namespace zv::avc::ds

#endif  // ZARVELON_DEVICES_AVC_WIN32_MEDIA_TYPE_H_
