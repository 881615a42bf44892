/*
 * Checks that an operation of several statements is all-or-nothing by failing each of its
 * statements in turn through the database's fault plan and comparing snapshots of the tables as
 * text. tableContents turns each table into its sorted rows, so two states compare as plain
 * strings. Each form snapshots first, then for each n sets plan.nth = n, runs op, reads faultFired
 * and statementsSeen, clears the fault and checks the transaction depth and the data. The first
 * form needs no reset, because every faulted run must leave the data unchanged; it stops at the
 * first run that does not meet the fault, which leaves the operation done. The second form counts
 * statements in one clean run, then calls reset before every faulted run.
 */
#include "tests/support/fault_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "q32015/quote.h"

namespace ltltest {

// Each column is followed by '|' and a null is written "<null>", so a null and an empty string
// differ. A table that cannot be read adds a test failure and is left out of the text, and the
// other tables are still read.
std::string tableContents(q32::Database& db, const std::vector<std::string>& tables, bool withRecno) {
  std::string out;
  for (auto& table : tables) {
    q32::Failure f;
    auto st = db.prepare(q32::Sql::format("SELECT * FROM %s", q32::Ident(table)).text(), f);
    if (!st || !st->execute({}, f)) {
      ADD_FAILURE() << "cannot read " << table << ": " << f.text();
      continue;
    }
    std::vector<std::string> rows;
    while (st->next()) {
      std::string row;
      for (int c = 0; c < st->columnCount(); ++c) {
        if (!withRecno && st->columnName(c) == "RECNO") continue;
        row += st->isNull(c) ? "<null>" : std::string(st->text(c));
        row += '|';
      }
      rows.push_back(std::move(row));
    }
    // Sorting makes the text independent of the order in which the engine returns rows.
    std::sort(rows.begin(), rows.end());
    out += table + ":\n";
    for (auto& r : rows) out += "  " + r + "\n";
  }
  return out;
}

long long expectAllOrNothing(q32::Database& db, const std::vector<std::string>& tables,
                             const std::function<bool()>& op, q32::FaultPlan::Effect effect) {
  const std::string before = tableContents(db, tables);
  const char* what = effect == q32::FaultPlan::Effect::DropConnection ? "connection dropped" : "failure";
  // Example for an operation of three statements: n = 1, 2 and 3 meet the fault and must leave the
  // data as it was; at n = 4 nothing is met, seen is 3, and 3 is returned.
  for (long long n = 1;; ++n) {
    q32::FaultPlan plan;
    plan.nth = n;
    plan.effect = effect;
    db.injectFault(plan);
    bool reported = op();
    bool met = db.faultFired();
    long long seen = db.statementsSeen();
    db.clearFault();
    // An open transaction fails the check whatever op reported, and it is checked before the data.
    if (db.transactionDepth() != 0) {
      ADD_FAILURE() << "a transaction was left open after a " << what << " at statement " << n;
      return 0;
    }
    if (!met) {
      // Ran to the end: this is the successful run.
      EXPECT_TRUE(reported) << "the operation failed with nothing injected (" << seen << " statements)";
      EXPECT_NE(tableContents(db, tables), before) << "the operation changed nothing";
      // Not meeting the fault already at n = 1 means op ran no statement at all.
      EXPECT_GT(n, 1) << "the operation ran no statement";
      return reported ? seen : 0;
    }
    if (reported) {
      ADD_FAILURE() << "a " << what << " at statement " << n << " was reported as success";
      return 0;
    }
    std::string after = tableContents(db, tables);
    if (after != before) {
      ADD_FAILURE() << "a " << what << " at statement " << n << " of " << seen
                    << " left the data changed.\nbefore:\n"
                    << before << "after:\n"
                    << after;
      return 0;
    }
    // Caps the loop at 100000 statements, so an operation that always meets the fault cannot loop
    // forever.
    if (n > 100000) {
      ADD_FAILURE() << "the operation never completed";
      return 0;
    }
  }
}

long long expectAllOrNothing(q32::Database& db, const std::vector<std::string>& tables,
                             const std::function<bool()>& op, const std::function<void()>& reset,
                             q32::FaultPlan::Effect effect) {
  const char* what = effect == q32::FaultPlan::Effect::DropConnection ? "connection dropped" : "failure";
  reset();
  const std::string before = tableContents(db, tables, false);
  // The statement count of this clean run bounds the loop below, and its result is the done state
  // that later runs may match.
  db.injectFault(q32::FaultPlan());  // counts only
  bool clean = op();
  const long long statements = db.statementsSeen();
  db.clearFault();
  const std::string done = tableContents(db, tables, false);
  if (!clean || done == before) {
    ADD_FAILURE() << (clean ? "the operation changed nothing" : "the operation failed with nothing injected");
    return 0;
  }
  // Here a run can meet the fault and still finish the operation, so faultFired cannot end the
  // loop as it does in the first form; every statement of the clean run is tried instead.
  for (long long n = 1; n <= statements; ++n) {
    reset();
    // The comparison assumes each run starts from identical data, so a reset that does not restore
    // it stops the check at once.
    if (tableContents(db, tables, false) != before) {
      ADD_FAILURE() << "reset does not put the data back as it was";
      return 0;
    }
    q32::FaultPlan plan;
    plan.nth = n;
    plan.effect = effect;
    db.injectFault(plan);
    bool reported = op();
    bool met = db.faultFired();
    db.clearFault();
    if (db.transactionDepth() != 0) {
      ADD_FAILURE() << "a transaction was left open after a " << what << " at statement " << n;
      return 0;
    }
    std::string after = tableContents(db, tables, false);
    // A run whose fault was never met is not compared, since it may have taken a shorter path. A
    // run that met the fault must match either the state before or the clean run's state.
    if (met && after != before && after != done) {
      ADD_FAILURE() << "a " << what << " at statement " << n << " of " << statements
                    << " left the data half changed:\n"
                    << after;
      return 0;
    }
    if (met && after == before && reported) {
      ADD_FAILURE() << "a " << what << " at statement " << n << " of " << statements
                    << " undid the operation but was reported as success";
      return 0;
    }
  }
  // The first form ends with the operation done, so this final clean run gives the caller the same
  // state after the check.
  reset();  // end as the other form does: the operation done
  op();
  return statements;
}

}  // namespace ltltest
