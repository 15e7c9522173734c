// The fourteen exports of a source plug-in, emitted once for its Source:
//
//   zv::plugin::Source& ThePlugin() { static MySource source; return source; }
//   ZV_SOURCE_PLUGIN_EXPORTS("MySource", ThePlugin())
//
// Each export runs its member inside GuardExport, so nothing thrown crosses
// it: the debug line names the plug-in ("MySource: Zarvelon_Tune failed:
// ...") and the export answers 0. The expression is evaluated inside the
// guard at every call. The definitions are checked against the prototypes
// of zarvelon/plugin.h, and the prototypes against the contract's typedefs.
#ifndef ZARVELON_PLUGINS_COMMON_PLUGIN_EXPORTS_H_
#define ZARVELON_PLUGINS_COMMON_PLUGIN_EXPORTS_H_

#include <type_traits>

#include "platform/guarded_export.h"
#include "plugins/common/source.h"
#include "zarvelon/plugin.h"

namespace zv::plugin {

// Fixes the fallback answer at 0 for the exports, so a member that throws and one that reports
// failure look the same to the host. The body is forwarded as it came, without a copy, and its own
// int is the result when nothing is thrown.
template <typename Body>
int GuardedCall(const char* name, Body&& body) {
  return GuardExport(name, 0, std::forward<Body>(body));
}

// Pastes _t onto the export's name to reach its typedef, and compares that with the type of a
// pointer to the declared function. The operand of decltype is not evaluated, so the check needs
// the prototype only and no definition to link against. A different return type or parameter stops
// the build with the export's name in the message.
#define ZV_PLUGIN_SAME_TYPE(name) \
  static_assert(std::is_same_v<name##_t, decltype(&name)>, #name " differs from its typedef")
// These checks stand at namespace scope, so they run wherever this header is included, even in a
// file that does not emit the exports. A new export needs a line here as well as a definition in
// ZV_SOURCE_PLUGIN_EXPORTS.
ZV_PLUGIN_SAME_TYPE(Zarvelon_Init);
ZV_PLUGIN_SAME_TYPE(Zarvelon_DeInit);
ZV_PLUGIN_SAME_TYPE(Zarvelon_Start);
ZV_PLUGIN_SAME_TYPE(Zarvelon_Stop);
ZV_PLUGIN_SAME_TYPE(Zarvelon_Tune);
ZV_PLUGIN_SAME_TYPE(Zarvelon_GetDescription);
ZV_PLUGIN_SAME_TYPE(Zarvelon_ParseCommandLine);
ZV_PLUGIN_SAME_TYPE(Zarvelon_TuneDialog);
ZV_PLUGIN_SAME_TYPE(Zarvelon_PIDManagement);
ZV_PLUGIN_SAME_TYPE(Zarvelon_IsPIDActive);
ZV_PLUGIN_SAME_TYPE(Zarvelon_SetChannel);
ZV_PLUGIN_SAME_TYPE(Zarvelon_GetSignalString);
ZV_PLUGIN_SAME_TYPE(Zarvelon_GetTunerString);
ZV_PLUGIN_SAME_TYPE(Zarvelon_SendDiSEqC);
#undef ZV_PLUGIN_SAME_TYPE

}  // namespace zv::plugin

// The label must be a string literal: it is joined with ": " and the stringized name while
// compiling, so "MySource" and Zarvelon_Tune give "MySource: Zarvelon_Tune". The lambda captures
// by reference because it has to produce the result before the export can return, while the
// parameters still exist. The source expression is evaluated in the lambda, so an exception from
// the first construction of a function's static plug-in object is caught as well.
#define ZV_PLUGIN_EXPORT_(label, source, name, call) \
  ::zv::plugin::GuardedCall(label ": " #name, [&]() -> int { return (source).call; })

// Use this once per module and outside a namespace: extern "C" gives the functions plain C names,
// and a second use would define them twice. The source expression is pasted into each function
// body, where ctx, args, msg, length, out and the like are parameters, so an outer variable with
// such a name would be hidden by the parameter. Calling an accessor such as ThePlugin() avoids
// that. The members are virtual, so a call reaches the plug-in's override or else the default in
// Source.
#define ZV_SOURCE_PLUGIN_EXPORTS(label, source)                                                 \
  extern "C" {                                                                                 \
  ZV_PLUGIN_API int Zarvelon_Init(SourceContext* ctx) {                                        \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_Init, Init(ctx));                         \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_DeInit(void) {                                                    \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_DeInit, DeInit());                        \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_Start(void) {                                                     \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_Start, Start());                          \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_Stop(void) {                                                      \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_Stop, Stop());                            \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_Tune(void) {                                                      \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_Tune, Tune());                            \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_GetDescription(char* description, char* usage, int* first,       \
                                            int* second, int* third) {                         \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_GetDescription,                           \
                             GetDescription(description, usage, first, second, third));        \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_ParseCommandLine(SourceContext* ctx, char* args, int quiet) {     \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_ParseCommandLine,                         \
                             ParseCommandLine(ctx, args, quiet));                              \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_TuneDialog(HWND parent) {                                         \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_TuneDialog, TuneDialog(parent));          \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_PIDManagement(void) {                                             \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_PIDManagement, PIDManagement());          \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_IsPIDActive(void) {                                               \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_IsPIDActive, IsPIDActive());              \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_SetChannel(void) {                                                \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_SetChannel, SetChannel());                \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_GetSignalString(char* out) {                                      \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_GetSignalString, GetSignalString(out));   \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_GetTunerString(char* out) {                                       \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_GetTunerString, GetTunerString(out));     \
  }                                                                                            \
  ZV_PLUGIN_API int Zarvelon_SendDiSEqC(unsigned char* msg, int length) {                      \
    return ZV_PLUGIN_EXPORT_(label, source, Zarvelon_SendDiSEqC, SendDiSEqC(msg, length));     \
  }                                                                                            \
  }

#endif  // ZARVELON_PLUGINS_COMMON_PLUGIN_EXPORTS_H_
