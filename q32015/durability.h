// Commits that need not wait for the disk.
#pragma once

#include "q32015/db.h"

namespace q32 {

// Called first thing in an outermost transaction whose work means nothing after a crash (a
// connection's temporary tables): its commit does not wait for the disk (PostgreSQL's
// synchronous_commit off for that transaction alone). Engines without such a setting, and
// nested transactions (the outer one may hold lasting work), are left as they are.
bool relaxCommit(Database& db, Failure& failure);

}  // namespace q32
