/*
 * Keeps the account the session works as. A name set by setAccountName is held under a mutex and
 * returned while it is non-empty. Otherwise the name comes from the password entry of the
 * effective user id, and failing that from "uid" plus the id.
 */
#include "os/account.h"

#include <pwd.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace os {

namespace {

std::mutex& accountMutex() {
  static std::mutex m;
  return m;
}

std::string& signedIn() {
  static std::string name;
  return name;
}

}  // namespace

std::string systemAccountName() {
  uid_t uid = ::geteuid();
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system sets no limit, so a fixed 16384-byte buffer is used then.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // A failed lookup, a missing entry or an empty pw_name all fall through to the "uid<N>" form.
  if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name &&
      *found->pw_name)
    return found->pw_name;
  return "uid" + std::to_string(uid);
}

std::string accountName() {
  {
    std::lock_guard lock(accountMutex());
    if (!signedIn().empty()) return signedIn();
  }
  return systemAccountName();
}

void setAccountName(std::string_view name) {
  std::lock_guard lock(accountMutex());
  signedIn() = std::string(name);
}

}  // namespace os
