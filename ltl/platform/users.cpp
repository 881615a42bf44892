/*
 * Asks the users module for the signed-in user's level and name. Each call loads the module
 * through a UserModule, looks the function up by name, and frees the module when the object leaves
 * scope, so nothing stays loaded between questions. A missing module or function is reported in a
 * message box and answered with -1 or an empty name.
 */
#include "ltl/platform/users.h"

#include <cstring>

#include "ltl/platform/siblings.h"
#include "os/desktop.h"
#include "os/modules.h"
#include "q32015/text.h"

namespace ltl {
namespace {

void tell(const char* text) {
  os::messageBox(0, text, "Tallowmere");
}

// The user module for the length of one question.
class UserModule {
 public:
  UserModule() : handle_(os::loadModule(sib::kUsers)) {}
  ~UserModule() {
    if (handle_) os::freeModule(handle_);
  }
  // Copying is deleted so that each loaded handle is freed exactly once, by the one object that
  // holds it.
  UserModule(const UserModule&) = delete;
  UserModule& operator=(const UserModule&) = delete;
  bool loaded() const { return handle_ != 0; }
  template <class Fn>
  Fn* function(const char* name) const {
    return os::getProc<Fn*>(handle_, name);
  }

 private:
  os::ModuleHandle handle_;
};

}  // namespace

int VXRGetCurrentUserLevel(os::Hwnd) {
  UserModule users;
  if (!users.loaded()) {
    tell("Cannot Load VXRCMP(32) :: VXRGetCurrentUserLevel");
    return -1;
  }
  auto* level = users.function<sib::ReturnCurrentUserLevelFn>("ReturnCurrentUserLevel");
  if (!level) {
    tell("Cannot Find ReturnCurrentUserLevel :: VXRGetCurrentUserLevel");
    return -1;
  }
  return level();
}

std::string VXRGetCurrentUserName(os::Hwnd) {
  UserModule users;
  if (!users.loaded()) {
    tell("Cannot Load VXRCMP(32) :: VXRGetCurrentUserName");
    return {};
  }
  auto* name = users.function<sib::ReturnCurrentUserNameFn>("ReturnCurrentUserName");
  if (!name) {
    tell("Cannot Find ReturnCurrentUserName :: VXRGetCurrentUserName");
    return {};
  }
  // The buffer is zero-filled and has the kUserNameSize bytes the module's contract promises to
  // stay within.
  char buffer[sib::kUserNameSize] = {};
  name(buffer);
  buffer[sizeof buffer - 1] = '\0';  // whatever the module did, the text ends inside the buffer
  return buffer;
}

// This fills a caller's buffer from the string form, so it shows the same failure messages, and on
// failure copies an empty name.
void VXRGetCurrentUserName(os::Hwnd caller, char* buffer, std::size_t size) {
  std::string name = VXRGetCurrentUserName(caller);
  q32::copyToBuffer(buffer, size, name);
}

}  // namespace ltl
