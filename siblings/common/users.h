// The users of the suite as the user module (VXRCMP32) knows them.
//
// A user is the operating-system account that runs the host; there is no built-in account and no
// password of our own. VXRCMP01 holds each account's level (0 to 9, 9 the highest); row 1 of
// VXRCMP02 holds the level new accounts start at (DEFLEVEL) and the account that took level 9 as
// the first to start on the database (FIRSTUSER). An account is registered the first time it asks
// for its level: the first account on a database gets 9, every later one the default level.
// Only a level-9 user changes levels, and the last level-9 user cannot be lowered, so the
// database never ends up without an administrator.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace sib::users {

inline constexpr int kTopLevel = 9;
inline constexpr int kStartingDefaultLevel = 1;  // DEFLEVEL of a new database
inline constexpr size_t kMaxNameLength = 64;

struct User {
  std::string name;
  int level = 0;
  bool operator==(const User&) const = default;
};

// The account the host signed in as (os::setAccountName), else the operating-system account
// running this process; "uid<N>" for an account without a name.
std::string currentAccount();

// The account's level, registering the account when it is new. nullopt with the reason in error
// when the database cannot be read or written, or the name is not an account name.
std::optional<int> signIn(q32::Database& db, std::string_view account, std::string& error);

// Every registered user, by name.
std::optional<std::vector<User>> list(q32::Database& db, std::string& error);

// Sets an account's level (registering it when it is new), on behalf of `acting`, who must have
// level 9. False with the reason when refused.
bool setLevel(q32::Database& db, std::string_view acting, std::string_view account, int level,
              std::string& error);

// The level new accounts start at; nullopt with the reason on failure.
std::optional<int> defaultLevel(q32::Database& db, std::string& error);
bool setDefaultLevel(q32::Database& db, std::string_view acting, int level, std::string& error);

}  // namespace sib::users
