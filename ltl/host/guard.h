// Keeps exceptions inside the module: every export runs its body through guarded(), which turns
// anything thrown into the export's failure value and a line on standard error naming the export.
//
//   LTL_EXPORT int CreateTerminals(os::Hwnd parent) {
//     return ltl::guarded("CreateTerminals", 0, [&] { return launch(...); });
//   }
#pragma once

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#define LTL_EXPORT extern "C" __attribute__((visibility("default")))

namespace ltl {

// Records an export that failed unexpectedly (standard error, and lastExportFailure()).
void reportExportFailure(const char* exportName, const char* what) noexcept;
// "Export: reason" of the last unexpected failure, "" when there was none.
std::string lastExportFailure();

template <class R, class F>
R guarded(const char* exportName, R failureValue, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    reportExportFailure(exportName, e.what());
  } catch (...) {
    reportExportFailure(exportName, "unknown exception");
  }
  return failureValue;
}

template <class F>
void guardedVoid(const char* exportName, F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (const std::exception& e) {
    reportExportFailure(exportName, e.what());
  } catch (...) {
    reportExportFailure(exportName, "unknown exception");
  }
}

}  // namespace ltl
