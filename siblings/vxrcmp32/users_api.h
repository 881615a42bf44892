// The user module (libVXRCMP32.so, "VXRCMP32.DLL"): who the user is and at which level, and the
// administration of levels for hosts and tools.
//
// The user is the operating-system account running the process; the users table is VXRCMP01 on
// the database the host registered (see siblings/common/users.h for the rules: the first account
// to start on a database gets level 9, later ones the default level of VXRCMP02, and only a
// level-9 user changes levels).
//
// A host takes these by name from the loaded module, for example:
//   os::ModuleHandle h = os::loadModule("VXRCMP32.DLL");
//   auto setLevel = os::getProc<VXRSetUserLevelFn*>(h, "VXRSetUserLevel");
//   if (!setLevel("clerk", 5)) show(os::getProc<VXRUserErrorFn*>(h, "VXRUserError")());
#pragma once

extern "C" {

// ---- what the LTL module calls (ltl/platform/siblings.h) ----
// The signed-in user's level, registering the account on first use; 0 when the database cannot
// tell (the lowest level: guarded actions stay closed).
int ReturnCurrentUserLevel(void);
// The signed-in account's name into name (256 bytes). 1, or 0 for a null buffer.
int ReturnCurrentUserName(char* name);

// ---- administration ----
// Called once per user with its name and level, in name order. Returns the number of users, or
// -1 on failure (VXRUserError tells why).
typedef void (*VXRUserListCallback)(const char* name, int level, void* context);
typedef int VXRListUsersFn(VXRUserListCallback each, void* context);
int VXRListUsers(VXRUserListCallback each, void* context);
// Sets an account's level (0 to 9), registering the account when it is new. Only a level-9 user
// may; the last level-9 user cannot be lowered. 1 when done, 0 when refused (see VXRUserError).
typedef int VXRSetUserLevelFn(const char* name, int level);
int VXRSetUserLevel(const char* name, int level);
// The level new accounts start at, -1 on failure; setting it needs level 9 (1 done, 0 refused).
typedef int VXRGetDefaultUserLevelFn(void);
int VXRGetDefaultUserLevel(void);
typedef int VXRSetDefaultUserLevelFn(int level);
int VXRSetDefaultUserLevel(int level);
// Why the last call of this thread failed; valid until the next call on this thread.
typedef const char* VXRUserErrorFn(void);
const char* VXRUserError(void);
}
