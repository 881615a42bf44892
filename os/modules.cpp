/*
 * Keeps a process-wide registry of modules and hands out numeric handles for them. Each module is
 * either registered in-process with a table of named exports or loaded from a shared library in
 * the module folder. Names are folded to one upper-case key with ".DLL" added, so either spelling
 * finds the same entry, and every registry access holds one mutex. Loaded libraries are
 * reference-counted: loadModule raises the count and freeModule lowers it, closing the library at
 * zero. Failures return 0 or null and leave a per-thread message for moduleError; the C entry
 * points at the end wrap the same functions.
 */
#include "os/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "os/paths.h"

namespace os {

namespace fs = std::filesystem;

namespace {

// Per thread, so one thread's failure cannot overwrite another's message; a call that succeeds
// leaves the old message in place.
thread_local std::string lastError;

// exports is used only when library is null; loads counts opens of a loaded library and stays 0
// for in-process modules.
struct Module {
  std::string name;                                      // as first given
  std::unordered_map<std::string, ProcAddress> exports;  // in-process modules
  void* library = nullptr;                               // loaded modules
  fs::path file;
  int loads = 0;
};

struct Registry {
  std::mutex mutex;
  std::map<ModuleHandle, Module> modules;
  // "q32tr", "Q32TR" and "Q32TR.DLL" all map to the key "Q32TR.DLL".
  std::map<std::string, ModuleHandle> byName;  // key: upper-case name with ".DLL"
  // Handles only increase from here, so 0 never names a module and a freed handle is not handed
  // out again.
  ModuleHandle next = 0x1000;
  fs::path directory;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Returns 0, the handle callers test for failure.
ModuleHandle fail(std::string why) {
  lastError = std::move(why);
  return 0;
}

// "q32tr" and "Q32TR.DLL" are the same module; nullopt for names that are not plain file names.
std::optional<std::string> nameKey(std::string_view name) {
  // A leading dot rules out "." and "..", and the allowed characters exclude '/', so a name cannot
  // reach outside the module folder.
  if (name.empty() || name.size() > 200 || name[0] == '.') return std::nullopt;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.';
    if (!ok) return std::nullopt;
  }
  std::string key = asciiUpper(name);
  if (key.find('.') == std::string::npos) key += ".DLL";
  return key;
}

std::string quoted(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

fs::path defaultDirectory() {
  if (const char* env = std::getenv("LTL_MODULE_DIR"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

// The caller must hold r.mutex; the default folder is worked out again on every call, not stored.
fs::path directoryLocked(Registry& r) {
  return r.directory.empty() ? defaultDirectory() : r.directory;
}

}  // namespace

fs::path moduleDirectory() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return directoryLocked(r);
}

void setModuleDirectory(const fs::path& folder) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.directory = folder;
}

ModuleHandle registerModule(std::string_view fileName, std::vector<ModuleExport> exports) {
  auto key = nameKey(fileName);
  if (!key) return fail("Invalid module name " + quoted(fileName));
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // One key cannot name both an in-process module and a loaded one.
  if (r.byName.count(*key)) return fail("Module " + quoted(fileName) + " is already registered or loaded");
  Module m;
  m.name = std::string(fileName);
  // Null addresses are skipped, so getProcAddress reports those names as not found; for a repeated
  // name emplace keeps the first address.
  for (ModuleExport& e : exports)
    if (e.address) m.exports.emplace(e.name, e.address);
  ModuleHandle h = r.next++;
  r.modules.emplace(h, std::move(m));
  r.byName.emplace(*key, h);
  return h;
}

bool unregisterModule(std::string_view fileName) {
  auto key = nameKey(fileName);
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = key ? r.byName.find(*key) : r.byName.end();
  // A loaded library cannot be removed here; only freeModule releases it.
  if (it == r.byName.end() || r.modules.at(it->second).library) {
    lastError = "Module " + quoted(fileName) + " is not registered in-process";
    return false;
  }
  r.modules.erase(it->second);
  r.byName.erase(it);
  return true;
}

ModuleHandle getModuleHandle(std::string_view fileName) {
  auto key = nameKey(fileName);
  if (!key) return fail("Invalid module name " + quoted(fileName));
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(*key);
  if (it == r.byName.end()) return fail("Module " + quoted(fileName) + " is not loaded");
  return it->second;
}

ModuleHandle loadModule(std::string_view fileName) {
  auto key = nameKey(fileName);
  if (!key) return fail("Invalid module name " + quoted(fileName));
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (auto it = r.byName.find(*key); it != r.byName.end()) {
    Module& m = r.modules.at(it->second);
    // An in-process module is returned without counting, so freeModule never has to release it.
    if (m.library) ++m.loads;
    return it->second;
  }
  std::string stem = *key;
  // Example: "q32tr" gives key "Q32TR.DLL" and stem "Q32TR"; its first five characters, taken from
  // the name as given, make "libq32tr.so", which is then looked up with lookupNoCase.
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".DLL") == 0) stem.resize(stem.size() - 4);
  std::string libName = "lib" + std::string(std::string_view(fileName).substr(0, stem.size())) + ".so";
  fs::path dir = directoryLocked(r);
  PathResult found = lookupNoCase(dir, {libName});
  std::error_code ec;
  if (!found) return fail("Module " + quoted(fileName) + " not found: " + found.error);
  if (!fs::is_regular_file(found.path, ec))
    return fail("Module " + quoted(fileName) + " not found: no " + libName + " in " + dir.string());
  // Clears any pending message so the one read after a failed dlopen belongs to this call.
  dlerror();
  void* lib = dlopen(found.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    return fail("Module " + quoted(fileName) + " could not be loaded: " + (why ? why : "unknown reason"));
  }
  // The same file under another name (a link) is the same module.
  for (auto& [h, m] : r.modules)
    if (m.library == lib) {
      dlclose(lib);
      ++m.loads;
      return h;
    }
  Module m;
  m.name = std::string(fileName);
  m.library = lib;
  m.file = found.path;
  m.loads = 1;
  ModuleHandle h = r.next++;
  r.modules.emplace(h, std::move(m));
  r.byName.emplace(*key, h);
  return h;
}

ProcAddress getProcAddress(ModuleHandle module, std::string_view function) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.modules.find(module);
  if (it == r.modules.end()) {
    lastError = "Invalid module handle " + std::to_string(module);
    return nullptr;
  }
  Module& m = it->second;
  // An embedded NUL would cut the name short when passed to dlsym.
  if (function.empty() || function.find('\0') != std::string_view::npos) {
    lastError = "Invalid function name";
    return nullptr;
  }
  if (m.library) {
    dlerror();
    void* sym = dlsym(m.library, std::string(function).c_str());
    if (sym) return reinterpret_cast<ProcAddress>(sym);
  } else if (auto e = m.exports.find(std::string(function)); e != m.exports.end()) {
    return e->second;
  }
  lastError = "Function " + quoted(function) + " not found in " + m.name;
  return nullptr;
}

bool freeModule(ModuleHandle module) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.modules.find(module);
  if (it == r.modules.end()) {
    lastError = "Invalid module handle " + std::to_string(module);
    return false;
  }
  Module& m = it->second;
  // In-process modules are left registered; only unregisterModule removes them.
  if (!m.library) return true;
  if (--m.loads > 0) return true;
  dlclose(m.library);
  // Removes every name pointing at this handle before the entry itself goes.
  for (auto n = r.byName.begin(); n != r.byName.end();)
    n = n->second == module ? r.byName.erase(n) : std::next(n);
  r.modules.erase(it);
  return true;
}

fs::path moduleFileName(ModuleHandle module) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.modules.find(module);
  return it == r.modules.end() ? fs::path() : it->second.file;
}

fs::path directoryOfAddress(const void* address) {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  std::error_code ec;
  fs::path file = fs::canonical(info.dli_fname, ec);
  // When canonical fails, falls back to the executable's own path.
  if (ec) file = fs::read_symlink("/proc/self/exe", ec);  // the main program reports no path of its own
  return ec ? fs::path() : file.parent_path();
}

std::string moduleError() {
  return lastError;
}

}  // namespace os

// A null name becomes "", which nameKey rejects, so the call fails with a message instead of
// crashing.
extern "C" intptr_t os_LoadLibrary(const char* fileName) {
  return os::loadModule(fileName ? fileName : "");
}

extern "C" intptr_t os_GetModuleHandle(const char* fileName) {
  return os::getModuleHandle(fileName ? fileName : "");
}

extern "C" os_Proc os_GetProcAddress(intptr_t module, const char* function) {
  return function ? os::getProcAddress(module, function) : nullptr;
}

extern "C" int os_FreeLibrary(intptr_t module) {
  return os::freeModule(module) ? 1 : 0;
}

extern "C" const char* os_ModuleError(void) {
  // The thread-local copy keeps the returned pointer valid until this thread calls again.
  thread_local std::string copy;
  copy = os::moduleError();
  return copy.c_str();
}
