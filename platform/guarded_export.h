// The boundary of every exported C function: no exception crosses it. An
// export's body runs inside GuardExport; whatever it throws becomes one
// debug line and the export's documented failure value:
//
//   extern "C" int SourceHelper_DVBSTuneDialog(HWND parent) {
//     return zv::GuardExport("SourceHelper_DVBSTuneDialog", 0, [&] { return Open(parent); });
//   }
//
// Header-only, so the helper, the plug-ins, the Qt backend library and the
// tests share it without a library of its own.
#ifndef ZARVELON_PLATFORM_GUARDED_EXPORT_H_
#define ZARVELON_PLATFORM_GUARDED_EXPORT_H_

#include <exception>
#include <type_traits>
#include <utility>

#include "platform/platform.h"

namespace zv {

// Writes one line about an export whose body threw; what is null for an
// exception that is not a std::exception.
using ExportFailureReport = void (*)(const char* export_name, const char* what);

// "<export> failed: <what>" on the platform's debug channel.
inline void ReportExportFailure(const char* export_name, const char* what) {
  plat::DebugPrintf("%s failed: %s\n", export_name != nullptr ? export_name : "export",
                    what != nullptr ? what : "unknown exception");
}

inline void ReportQuietly(ExportFailureReport report, const char* export_name,
                          const char* what) noexcept {
  try {
    report(export_name, what);
  } catch (...) {
    // A report that throws has nowhere left to go.
  }
}

// Runs body() and returns its result, or failure after one line through
// report when it throws. The report is a parameter for a module without a
// platform layer of its own (the Qt backend library writes through its
// loader's channel); everything else calls GuardExport.
template <typename Result, typename Body>
Result GuardExportReporting(ExportFailureReport report, const char* export_name, Result failure,
                            Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    ReportQuietly(report, export_name, e.what());
  } catch (...) {
    ReportQuietly(report, export_name, nullptr);
  }
  return failure;
}

// An export without a result.
template <typename Body>
void GuardExportReporting(ExportFailureReport report, const char* export_name,
                          Body&& body) noexcept {
  static_assert(std::is_void_v<decltype(body())>,
                "an export with a result needs its failure value");
  try {
    std::forward<Body>(body)();
  } catch (const std::exception& e) {
    ReportQuietly(report, export_name, e.what());
  } catch (...) {
    ReportQuietly(report, export_name, nullptr);
  }
}

template <typename Result, typename Body>
Result GuardExport(const char* export_name, Result failure, Body&& body) noexcept {
  return GuardExportReporting(&ReportExportFailure, export_name, std::move(failure),
                              std::forward<Body>(body));
}

template <typename Body>
void GuardExport(const char* export_name, Body&& body) noexcept {
  GuardExportReporting(&ReportExportFailure, export_name, std::forward<Body>(body));
}

}  // namespace zv

#endif  // ZARVELON_PLATFORM_GUARDED_EXPORT_H_
