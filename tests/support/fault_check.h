// Proof that an operation of several statements is all-or-nothing.
//
//   ltltest::expectAllOrNothing(db(), {"VXRLTL81", "VXRLTL82", "VXRTRPO"},
//                               [&] { return copyBill(db(), "1001", "1001Z1", ...).ok; });
//
// The operation runs with a failure at its 1st statement, then its 2nd, and so on (COMMIT
// counts as one), until it runs to the end without meeting the failure. After every run that
// met one, the operation must have reported failure (op returned false) and the tables must
// hold exactly what they held before. Finally it runs once with nothing injected and must
// succeed and change the tables. Run it with both effects (a failed statement, a dropped
// connection) to cover what a lost server does too.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "q32015/db.h"

namespace ltltest {

// Every row of each table, sorted, one line per row: what "exactly as before" compares. Without
// RECNO, rows written again with fresh record numbers compare equal.
std::string tableContents(q32::Database& db, const std::vector<std::string>& tables, bool withRecno = true);

// Returns the number of statements the successful run took (0 when a check failed).
long long expectAllOrNothing(q32::Database& db, const std::vector<std::string>& tables,
                             const std::function<bool()>& op,
                             q32::FaultPlan::Effect effect = q32::FaultPlan::Effect::FailStatement);

// The same for an operation that may meet a failed statement it can do without (a read outside
// its transaction, a read after its commit) and still be done: `reset` puts the data (and whatever
// the operation starts from, such as a screen) back as it was before. The operation first runs
// clean; then, with a failure at each of its statements in turn, every run must leave either
// exactly the clean run's data or exactly the data before, never anything in between, and an
// operation undone must not be reported as success. Record numbers are left out of the comparison,
// since every run draws fresh ones.
long long expectAllOrNothing(q32::Database& db, const std::vector<std::string>& tables,
                             const std::function<bool()>& op, const std::function<void()>& reset,
                             q32::FaultPlan::Effect effect = q32::FaultPlan::Effect::FailStatement);

}  // namespace ltltest
