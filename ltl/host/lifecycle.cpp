// Load and unload of the library, Initialize, Setup, Terminate and the menu catalogue export.
#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "ltl/host/catalogue.h"
#include "ltl/host/exports.h"
#include "ltl/host/guard.h"
#include "ltl/host/module.h"
#include "ltl/host/state.h"
#include "os/desktop.h"
#include "q32015/connection.h"

namespace ltl {
namespace {

std::unique_ptr<ModuleObject>& moduleObjectSlot() {
  static std::unique_ptr<ModuleObject> m;
  return m;
}

q32::FontSpec*& reportFontSlot() {
  static q32::FontSpec* f = nullptr;
  return f;
}

std::string& lastFailure() {
  static std::string s;
  return s;
}

}  // namespace

void reportExportFailure(const char* exportName, const char* what) noexcept {
  std::fprintf(stderr, "VXRLTL: %s failed: %s\n", exportName ? exportName : "?", what ? what : "?");
  try {
    lastFailure() = std::string(exportName ? exportName : "?") + ": " + (what ? what : "?");
  } catch (...) {
  }
}

std::string lastExportFailure() {
  return lastFailure();
}

std::uintptr_t moduleInstance() {
  return state().moduleInstance;
}
const ModuleObject* moduleObject() {
  return moduleObjectSlot().get();
}
const q32::FontSpec* reportFont() {
  return reportFontSlot();
}

const std::vector<q32::ViewDefinition>& moduleViews() {
  // Screens name their view after the table they keep; the freight bill entry screen's view
  // "VXRLTL85" reads the bill header, and the bill search "SRCHBILL" holds only its criteria.
  static const std::vector<q32::ViewDefinition> views = [] {
    std::vector<q32::ViewDefinition> v;
    for (const char* table :
         {"VXRLTL1",  "VXRLTL2",  "VXRLTL1C", "VXRLTL1R", "VXRLTL2R", "VXRLTL3",  "VXRLTL4",  "VXRLTL20",
          "VXRLTL21", "VXRLTL22", "VXRLTL23", "VXRLTL24", "VXRLTL25", "VXRLTL26", "VXRLTL28", "VXRLTL29",
          "VXRLTL30", "VXRLTL31", "VXRLTL32", "VXRLTL33", "VXRLTL40", "VXRLTL50", "VXRLTL51", "VXRLTL52",
          "VXRLTL53", "VXRLTL54", "VXRLTL70", "VXRLTL71", "VXRLTL72", "VXRLTL73", "VXRLTL74", "VXRLTL75",
          "VXRLTL76", "VXRLTL77", "VXRLTL78", "VXRLTL79", "VXRLTL80", "VXRLTL81", "VXRLTL82", "VXRLTL83",
          "VXRLTL84", "VXRLTL87", "VXRLTL90", "VXRLTL91", "VXRLTL92", "VXRLTL94", "VXRLTL95", "VXRLTL97",
          "VXRLTL98", "VXRLTL99", "VXRLTLH1", "VXRLTLH2", "VXRLTLH3", "VXRLTLMN", "VXRLTLQ1", "VXRLTLQ2",
          "VXRLTLQ3", "VXRLTLQ4"})
      v.push_back({table, table});
    v.push_back({"VXRLTL85", "VXRLTL81"});
    v.push_back({"SRCHBILL", ""});
    return v;
  }();
  return views;
}

}  // namespace ltl

// ---- load and unload ----------------------------------------------------------------------------

__attribute__((constructor)) static void vxrltlLoad() {
  using namespace ltl;
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&vxrltlLoad), &info)) {
    state().moduleInstance = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    if (!moduleObjectSlot()) {
      auto m = std::make_unique<ModuleObject>();
      m->instance = state().moduleInstance;
      if (info.dli_fname) m->file = info.dli_fname;
      moduleObjectSlot() = std::move(m);
    }
  }
  if (!reportFontSlot()) reportFontSlot() = new q32::FontSpec{"Courier", 10, true};
}

__attribute__((destructor)) static void vxrltlUnload() {
  delete ltl::reportFontSlot();
  ltl::reportFontSlot() = nullptr;
}

// ---- lifecycle exports --------------------------------------------------------------------------

LTL_EXPORT int Initialize(const void* connectionInstance) {
  return ltl::guarded("Initialize", 0, [&] {
    ltl::state().initialize(reinterpret_cast<std::uintptr_t>(connectionInstance));
    // Registered twice, as the host has always seen it done; the second replaces the first.
    int r = q32::attachViewDefinitions(connectionInstance, ltl::kViewModuleName, ltl::moduleViews());
    r = q32::attachViewDefinitions(connectionInstance, ltl::kViewModuleName, ltl::moduleViews());
    return r;
  });
}

LTL_EXPORT int Setup(const void* connectionInstance) {
  return ltl::guarded("Setup", 0, [&] {
    VXRSConnection c(connectionInstance, 1, 0);
    if (!c.IsConnected()) {
      os::messageBox(
          0, "Unable to connect to database. Please check the\nconnection setup and restart application.",
          "Warning!", os::Buttons::Ok, os::Icon::Stop);
      return 0;
    }
    // The zip code choices of the bill and quote screens start afresh; none yet is no failure.
    return c.ExecSQLChange("DROP TABLE IF EXISTS ZIPTEMP") ? 1 : 0;
  });
}

LTL_EXPORT int Terminate(int) {
  // The module keeps no connection of its own between calls: nothing to close.
  return 1;
}

LTL_EXPORT const char* VXRWhatCanIDo(const char* section) {
  return ltl::guarded("VXRWhatCanIDo", "", [&] { return ltl::whatCanIDo(section ? section : ""); });
}
