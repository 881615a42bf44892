// The bill's multi-statement services under a failure at each of their statements in turn, and
// under a connection lost at each: a copy leaves no trace of its target, a replace-all save leaves
// the bill's rows as they were. Both engines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ltl/freight/bill_fixture.h"
#include "tests/support/fault_check.h"

namespace {

using namespace ltl::freight;
using Effect = q32::FaultPlan::Effect;

const std::vector<std::string> kBillTables = {"VXRLTL81", "VXRLTL82", "VXRTRPO", "VXRLTLMN"};

// A bill with lines, PO numbers and a manifest, the way the entry screen leaves one.
class BillFaultTest : public ltltest::FreightBillTest {
 protected:
  FreightBill fullBill(const std::string& number) {
    FreightBill b = storeBill(number);
    saveLines(b, {{"4", "", "Machinery", "85", "1000", "8.00", "80.00", 0, ""},
                  {"", "", "Fuel Surcharge", "", "", "", "20.00", 0, ""},
                  {"4", "", "Invoice Total", "", "1000", "", "100.00", 0, ""}});
    q32::Failure f;
    EXPECT_TRUE(SavePoNumbers(db(), b, {{"PO-1", 0}, {"PO-2", 0}}, messages, f)) << f.text();
    EXPECT_TRUE(SaveManifests(db(), b, {{"M-1", 0}}, messages, f)) << f.text();
    return b;
  }
  // Runs the check with both effects: a failed statement and a dropped connection.
  void allOrNothing(const std::function<bool()>& op, long long* statements = nullptr) {
    for (Effect effect : {Effect::FailStatement, Effect::DropConnection}) {
      SCOPED_TRACE(effect == Effect::FailStatement ? "failed statement" : "dropped connection");
      long long n = ltltest::expectAllOrNothing(db(), kBillTables, op, effect);
      EXPECT_GT(n, 0);
      if (statements) *statements = n;
      if (HasFailure()) return;
    }
  }
};

TEST_P(BillFaultTest, NegativeCopyIsWholeOrLeavesNoTrace) {
  fullBill("6101");
  int copies = 0;
  long long statements = 0;
  allOrNothing(
      [&] {
        q32::Failure f;
        // A failed run leaves no target behind, so the same one is tried again; each success
        // (one per effect) takes the next.
        bool ok =
            CopyBill(db(), "6101", NegativeBillNumber("6101", copies + 1), "JS", true, false, messages, f)
                .has_value();
        copies += ok;
        return ok;
      },
      &statements);
  EXPECT_GT(statements, 8) << "the copy runs many statements; each was failed in turn";
  // Every failure was told as the copy's failure; nothing else was said.
  for (auto& m : messages.said) EXPECT_EQ(m, (KeptMessages::Message{"Negative FB Creation Failed", "Error"}));
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(ltltest::flat(
                query("SELECT BILLNUMBER,INVAMT FROM VXRLTL81 WHERE BILLNUMBER LIKE '6101Z%' ORDER BY 1")),
            "6101Z1|-100.00;6101Z2|-100.00");
}

TEST_P(BillFaultTest, RebillIsWholeOrLeavesNoTrace) {
  fullBill("6201");
  int copies = 0;
  allOrNothing([&] {
    q32::Failure f;
    bool ok =
        CopyBill(db(), "6201", RebillNumber("6201", copies + 1), "MK", false, true, messages, f).has_value();
    copies += ok;
    return ok;
  });
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL82 WHERE BILLNUMBER = '6201R1'"), "3");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTRPO WHERE SOURCEREF = '6201R2'"), "2");
}

TEST_P(BillFaultTest, LineSaveIsWholeOrLeavesTheOldLines) {
  FreightBill b = fullBill("6301");
  int round = 0;
  allOrNothing([&] {
    q32::Failure f;
    const std::string d = "Round " + std::to_string(++round);
    return SaveLines(db(), b,
                     {{"1", "", d, "50", "100", "10.00", "10.00", 0, ""},
                      {"NEW", "", "", "", "", "", "", 0, ""},
                      {"2", "", d, "55", "200", "11.00", "22.00", 0, ""}},
                     messages, f);
  });
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL82 WHERE BILLNUMBER = '6301'"), "2");
}

// A lost connection rolls the whole replace back, even in the middle of the rows.
TEST_P(BillFaultTest, PoNumberAndManifestSavesSurviveALostConnection) {
  FreightBill b = fullBill("6401");
  int round = 0;
  for (int kind = 0; kind < 2; ++kind) {
    long long n = ltltest::expectAllOrNothing(
        db(), kBillTables,
        [&] {
          q32::Failure f;
          const std::string r = std::to_string(++round);
          return kind == 0 ? SavePoNumbers(db(), b, {{"PO-A" + r, 0}, {"PO-B" + r, 0}, {"PO-C" + r, 0}},
                                           messages, f)
                           : SaveManifests(db(), b, {{"M-A" + r, 0}, {"M-B" + r, 0}}, messages, f);
        },
        Effect::DropConnection);
    EXPECT_GT(n, 0);
  }
}

// With one statement failing: a row insert that fails is told and the others are written (the
// other rows of the save still go in); a failure anywhere else leaves every row as it was.
TEST_P(BillFaultTest, PoNumberSaveSkipsOnlyTheRowThatFailed) {
  FreightBill b = fullBill("6501");
  for (long long n = 1;; ++n) {
    SCOPED_TRACE("failure at statement " + std::to_string(n));
    const std::string before = ltltest::tableContents(db(), kBillTables);
    messages.said.clear();
    q32::FaultPlan plan;
    plan.nth = n;
    db().injectFault(plan);
    q32::Failure f;
    const std::string r = std::to_string(n);
    bool ok = SavePoNumbers(db(), b, {{"PO-A" + r, 0}, {"PO-B" + r, 0}, {"PO-C" + r, 0}}, messages, f);
    bool fired = db().faultFired();
    db().clearFault();
    ASSERT_EQ(db().transactionDepth(), 0);
    if (!fired) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(ltltest::flat(query("SELECT PONUMBER FROM VXRTRPO WHERE SOURCEREF = '6501' ORDER BY RECNO")),
                "PO-A" + r + ";PO-B" + r + ";PO-C" + r);
      EXPECT_GT(n, 4);
      break;
    }
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages.said.size(), 1u);
    EXPECT_EQ(messages.said[0].caption, "Sql Failure");
    if (f.statement.rfind("INSERT INTO VXRTRPO", 0) == 0) {
      // The failed row is missing; the other two are there, in grid order.
      auto stored =
          ltltest::flat(query("SELECT PONUMBER FROM VXRTRPO WHERE SOURCEREF = '6501' ORDER BY RECNO"));
      EXPECT_TRUE(stored == "PO-A" + r + ";PO-B" + r || stored == "PO-A" + r + ";PO-C" + r ||
                  stored == "PO-B" + r + ";PO-C" + r)
          << stored;
    } else {
      EXPECT_EQ(ltltest::tableContents(db(), kBillTables), before);
    }
    ASSERT_LT(n, 50);
  }
}

LTL_ENGINES(BillFaultTest);

}  // namespace
