// The caption of the helper's own message boxes, the same in every dialog.
#ifndef ZARVELON_SOURCEHELPER_CORE_HELPER_CAPTION_H_
#define ZARVELON_SOURCEHELPER_CORE_HELPER_CAPTION_H_

namespace zv::sh {

inline constexpr const char kHelperCaption[] = "Zarvelon Source Helper";

}  // namespace zv::sh

#endif  // ZARVELON_SOURCEHELPER_CORE_HELPER_CAPTION_H_
