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

// Every row of each table, sorted, one line per row: what "exactly as before" compares.
std::string tableContents(q32::Database& db, const std::vector<std::string>& tables);

// Returns the number of statements the successful run took (0 when a check failed).
long long expectAllOrNothing(q32::Database& db, const std::vector<std::string>& tables,
                             const std::function<bool()>& op,
                             q32::FaultPlan::Effect effect = q32::FaultPlan::Effect::FailStatement);

}  // namespace ltltest
