// libVXRCMP32.so: the user module.
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "siblings/common/calllog.h"
#include "siblings/common/support.h"
#include "siblings/common/users.h"
#include "siblings/vxrcmp32/users_api.h"

using sib::CallRecord;
namespace users = sib::users;

namespace {

constexpr const char* kModule = "VXRCMP32.DLL";
// The suite calls its modules on the host's one user-interface thread, so the last error is one
// text. Not thread_local: in a library loaded at run time its dynamic TLS block is misread by the
// leak checker at exit, which then crashes the program.
std::string lastError;

std::shared_ptr<q32::Database> databaseOr(CallRecord& r) {
  auto db = sib::database();
  if (!db) {
    lastError = "No database is open";
    r.note(lastError);
  }
  return db;
}

int failed(CallRecord& r, int value) {
  r.note(lastError);
  return r.result(value);
}

}  // namespace

extern "C" int ReturnCurrentUserLevel(void) {
  CallRecord r(kModule, "ReturnCurrentUserLevel");
  std::string account = users::currentAccount();
  r.note("account " + sib::quoted(account));
  auto db = databaseOr(r);
  if (!db) return r.result(0);
  auto level = users::signIn(*db, account, lastError);
  return level ? r.result(*level) : failed(r, 0);
}

extern "C" int ReturnCurrentUserName(char* name) {
  CallRecord r(kModule, "ReturnCurrentUserName");
  r.out("name");
  if (!name) return r.note("no buffer").result(0);
  std::string account = users::currentAccount();
  sib::copyOut(name, ltl::sib::kUserNameSize, account);
  // The account is registered now, so that it shows in the users list from its first session.
  if (auto db = sib::database()) {
    std::string error;
    if (!users::signIn(*db, account, error)) r.note(error);
  }
  return r.result(1, "name " + sib::quoted(account));
}

extern "C" int VXRListUsers(VXRUserListCallback each, void* context) {
  CallRecord r(kModule, "VXRListUsers");
  auto db = databaseOr(r);
  if (!db) return r.result(-1);
  auto all = users::list(*db, lastError);
  if (!all) return failed(r, -1);
  if (each)
    for (auto& u : *all) each(u.name.c_str(), u.level, context);
  return r.result(static_cast<int>(all->size()));
}

extern "C" int VXRSetUserLevel(const char* name, int level) {
  CallRecord r(kModule, "VXRSetUserLevel");
  r.text(name).number(static_cast<long long>(level));
  auto db = databaseOr(r);
  if (!db) return r.result(0);
  std::string acting = users::currentAccount();
  r.note("by " + sib::quoted(acting));
  if (!users::setLevel(*db, acting, sib::str(name), level, lastError)) return failed(r, 0);
  lastError.clear();
  return r.result(1);
}

extern "C" int VXRGetDefaultUserLevel(void) {
  CallRecord r(kModule, "VXRGetDefaultUserLevel");
  auto db = databaseOr(r);
  if (!db) return r.result(-1);
  auto level = users::defaultLevel(*db, lastError);
  return level ? r.result(*level) : failed(r, -1);
}

extern "C" int VXRSetDefaultUserLevel(int level) {
  CallRecord r(kModule, "VXRSetDefaultUserLevel");
  r.number(static_cast<long long>(level));
  auto db = databaseOr(r);
  if (!db) return r.result(0);
  if (!users::setDefaultLevel(*db, users::currentAccount(), level, lastError)) return failed(r, 0);
  lastError.clear();
  return r.result(1);
}

extern "C" const char* VXRUserError(void) {
  return lastError.c_str();
}

static_assert(std::is_same_v<decltype(ReturnCurrentUserLevel), ltl::sib::ReturnCurrentUserLevelFn>);
static_assert(std::is_same_v<decltype(ReturnCurrentUserName), ltl::sib::ReturnCurrentUserNameFn>);
static_assert(std::is_same_v<decltype(VXRListUsers), VXRListUsersFn>);
static_assert(std::is_same_v<decltype(VXRSetUserLevel), VXRSetUserLevelFn>);
static_assert(std::is_same_v<decltype(VXRGetDefaultUserLevel), VXRGetDefaultUserLevelFn>);
static_assert(std::is_same_v<decltype(VXRSetDefaultUserLevel), VXRSetDefaultUserLevelFn>);
static_assert(std::is_same_v<decltype(VXRUserError), VXRUserErrorFn>);
