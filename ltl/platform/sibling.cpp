/*
 * Looks up functions of the suite's modules by name. A name that refers to this module is answered
 * from this library's own exported symbols through the dynamic loader; any other name goes through
 * the host. siblingProc takes the module handle the host returns and can warn the user when
 * nothing is found. loadedSiblingProc only notifies the host, then searches the modules the
 * process already has loaded.
 */
#include "ltl/platform/sibling.h"

#include <dlfcn.h>

#include <string>

#include "ltl/platform/siblings.h"
#include "os/paths.h"

namespace ltl {

os::Answer unknownFunctionCall(os::Hwnd owner) {
  return os::messageBox(owner, "Unknown function call.", "Abort", os::Buttons::Ok, os::Icon::Exclamation);
}

bool isThisModule(std::string_view module) {
  // Each name matches with or without its last four characters, and case is ignored, so "q32ltl",
  // "Q32LTL" and "Q32LTL.DLL" all count as this module.
  for (const char* name : {sib::kSelf, sib::kSelf32, "VXRLTL.DLL"}) {
    std::string_view n = name;
    if (os::asciiEqualNoCase(module, n) || os::asciiEqualNoCase(module, n.substr(0, n.size() - 4)))
      return true;
  }
  return false;
}

os::ProcAddress ownExport(std::string_view function) {
  // The library this code is in, found from one of its own addresses; RTLD_NOLOAD only looks it up.
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&ownExport), &info) || !info.dli_fname) return nullptr;
  void* self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!self) return nullptr;
  std::string name(function);
  void* sym = dlsym(self, name.c_str());
  // This drops the extra reference the NOLOAD lookup took. The symbol stays usable because the
  // library is the one running this code.
  dlclose(self);
  return reinterpret_cast<os::ProcAddress>(sym);
}

os::ProcAddress siblingProc(os::Hwnd caller, std::string_view module, std::string_view function,
                            bool report) {
  os::ProcAddress fn = nullptr;
  if (isThisModule(module)) {
    fn = ownExport(function);
  } else {
    auto handle = static_cast<os::ModuleHandle>(os::hostModuleHandle(caller, module));
    if (handle) fn = os::getProcAddress(handle, function);
  }
  if (!fn && report) unknownFunctionCall(caller);
  return fn;
}

os::ProcAddress loadedSiblingProc(os::Hwnd caller, std::string_view module, std::string_view function) {
  if (isThisModule(module)) return ownExport(function);
  os::hostModuleHandle(caller, module);
  os::ModuleHandle handle = os::getModuleHandle(module);
  return handle ? os::getProcAddress(handle, function) : nullptr;
}

}  // namespace ltl
