/*
 * Keeps what a host hands the LTL module. The frame made by createFrame sends module-handle,
 * status-text and setting requests back to moduleHandle, the stored status callback and setting.
 * moduleHandle caches the handle for each normalised file name, failures included, and remembers
 * which handles it loaded itself. adoptModule publishes the module's exports under the suite's
 * names. The destructor undoes all of this in order: the frame, the registered aliases, the
 * modules it loaded, and last the database registration under instance().
 */
#include "apps/common/host.h"

#include <cstdio>

#include "os/paths.h"
#include "os/profile.h"

namespace host {

Host::Host() = default;

Host::~Host() {
  if (frame_ && os::isWindow(frame_)) os::destroyWindow(frame_);
  for (auto& name : aliases_) os::unregisterModule(name);
  for (auto h : loaded_) os::freeModule(h);
  q32::unregisterDatabase(instance());
}

os::Hwnd Host::createFrame(std::string_view caption, bool visible, StatusFn status) {
  status_ = std::move(status);
  os::HostCallbacks cb;
  cb.moduleHandle = [this](std::string_view name) { return moduleHandle(name); };
  cb.statusText = [this](std::string_view text) {
    if (status_) status_(text);
  };
  cb.setting = [](std::string_view name) { return setting(name); };
  frame_ = os::createHostFrame(caption, std::move(cb));
  if (frame_) {
    os::setMainFrame(frame_);
    if (!visible) os::showWindow(frame_, false);
  }
  return frame_;
}

std::intptr_t Host::moduleHandle(std::string_view fileName) {
  std::string key = os::asciiUpper(fileName);
  // Keys are upper case with ".DLL" added when it is missing, so "q32tr" and "Q32TR.DLL" share one
  // cache entry.
  if (key.size() < 4 || key.compare(key.size() - 4, 4, ".DLL") != 0) key += ".DLL";
  if (auto it = modules_.find(key); it != modules_.end()) return it->second;
  std::intptr_t h = os::getModuleHandle(key);
  if (!h) {
    h = os::loadModule(key);
    if (h) {
      loaded_.push_back(h);
    } else {
      problems_.push_back(key + " is not available: " + os::moduleError());
      std::fprintf(stderr, "ltl: %s\n", problems_.back().c_str());
    }
  }
  // A failed load is cached as 0 as well, so a missing module is tried and reported only once.
  modules_[key] = h;
  return h;
}

void Host::adoptModule(const LtlModule& module) {
  // What the suite calls in this module under its other names.
  static const char* const kCalled[] = {"CreateFreight3", "CreateFreight2", "CreateRecurringBills",
                                        "CreateTransferRecurring"};
  std::vector<os::ModuleExport> exports;
  for (const char* name : kCalled)
    if (auto p = module.symbol(name)) exports.push_back({name, p});
  // A module that exports none of these names gets no aliases at all.
  if (exports.empty()) return;
  for (const char* alias : {"Q32LTL.DLL", "VXRLTL32.DLL"}) {
    if (os::getModuleHandle(alias)) continue;  // the module registered itself
    if (os::registerModule(alias, exports)) aliases_.push_back(alias);
  }
}

std::intptr_t Host::setting(std::string_view name) {
  int fallback = os::asciiEqualNoCase(name, "RetrieveTranConnOne") ? 1 : 0;
  return os::getProfileInt("Host", name, fallback, "ltl.ini");
}

}  // namespace host
