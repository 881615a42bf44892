// The module registry: the suite's modules found by their file name ("Q32TR.DLL"), their
// functions found by name.
//
// A module is either
//   - registered in-process: a name and a table of name -> function (tests, and hosts that link a
//     module in), or
//   - a shared library loaded with dlopen from the module folder: "Q32TR.DLL" is libQ32TR.so there.
//     The module folder is setModuleDirectory()'s, else $LTL_MODULE_DIR, else the folder of the
//     running program (where the build puts the hosts and the libraries side by side).
// Module names are matched without regard to case, and ".DLL" may be left off ("q32tr" is
// "Q32TR.DLL"). A name is a plain file name: letters, digits, "_", "-" and "."; anything that could
// reach another folder is refused. Function names are matched exactly.
//
// Handles are plain integers (0 = none), so that they cross a C interface and window messages
// (the host answers message 7000 with one). A handle that was never given out, or whose module was
// freed, is reported as invalid, never followed. Every failure leaves its reason in moduleError()
// (per thread), so a caller can show "Unknown function call." and still log why.
//
// Mapping to the platform calls the module was written against:
//   LoadLibrary -> loadModule, GetModuleHandle -> getModuleHandle (no loading),
//   GetProcAddress -> getProcAddress, FreeLibrary -> freeModule; C forms at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace os {

using ModuleHandle = std::intptr_t;
using ProcAddress = void (*)();

struct ModuleExport {
  std::string name;
  ProcAddress address;
};

// The folder libraries are loaded from (see above).
std::filesystem::path moduleDirectory();
// Sets the folder; an empty path goes back to the default.
void setModuleDirectory(const std::filesystem::path& folder);

// Registers an in-process module. Fails (0) for an invalid name or a name already in use.
ModuleHandle registerModule(std::string_view fileName, std::vector<ModuleExport> exports);
// Removes an in-process module; its handle becomes invalid.
bool unregisterModule(std::string_view fileName);

// The module's handle, loading its library when it is not registered or loaded yet. Each
// successful call must be matched by freeModule() for a library to be unloaded.
ModuleHandle loadModule(std::string_view fileName);
// The handle of a module already registered or loaded; 0 otherwise (nothing is loaded).
ModuleHandle getModuleHandle(std::string_view fileName);
// A function of the module, or null.
ProcAddress getProcAddress(ModuleHandle module, std::string_view function);
template <class Fn>
Fn getProc(ModuleHandle module, std::string_view function) {
  return reinterpret_cast<Fn>(getProcAddress(module, function));
}
// Drops one load of a library (unloading it at the last); in-process modules stay registered.
bool freeModule(ModuleHandle module);
// The library file of a loaded module; empty for in-process modules and invalid handles.
std::filesystem::path moduleFileName(ModuleHandle module);
// The folder of the library (or program) that holds the given code or data address; a module
// passes one of its own functions to find the files that lie beside it.
std::filesystem::path directoryOfAddress(const void* address);

// Why the last call on this thread failed.
std::string moduleError();

}  // namespace os

extern "C" {
typedef void (*os_Proc)(void);
intptr_t os_LoadLibrary(const char* fileName);
intptr_t os_GetModuleHandle(const char* fileName);
os_Proc os_GetProcAddress(intptr_t module, const char* function);
int os_FreeLibrary(intptr_t module);
// The reason of this thread's last failure; valid until the next call on this thread.
const char* os_ModuleError(void);
}
