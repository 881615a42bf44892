// The credit check of bills and pickups and the credit-limit batch, on both engines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ltl/accounting/credit.h"
#include "ltl/accounting/credit_limits.h"
#include "ltl/host/exports.h"
#include "os/modules.h"
#include "q32015/connection.h"
#include "tests/ltl/fixture.h"

namespace {

using ltl::accounting::CreditFinding;
using ltl::accounting::CreditMode;
using ltl::freight::FreightBill;
using ltltest::flat;

// Each test starts from the full schema, and the helpers write A/R rows through a fresh
// connection, taking RECNO values from recno_.
class Credit : public ltltest::ModuleDbTest {
 protected:
  Credit() { useFullSchema(); }

  // An A/R customer with a credit row (limit text) and an aging row ("CURRENT=..,MONTH3=..").
  void customer(const std::string& ref, const char* limit,
                std::vector<std::pair<std::string, std::string>> aging, bool withAging = true) {
    // One RECNO per customer is shared by its VXRAR50, VXRAR51 and VXRAR54 rows, and defaults()
    // takes the next value for its own row.
    ++recno_;
    VXRSConnection c(instance());
    ASSERT_TRUE(c.ExecSQL(q32::Sql("INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES (?,?,?)")
                              .bind(ref)
                              .bind(ref + " Freight Co")
                              .bind(recno_)))
        << c.FailureText();
    // A null limit leaves no VXRAR51 row at all, which differs from an empty limit text (compare
    // NOROW with EMPTYLMT).
    if (limit) {
      ASSERT_TRUE(c.ExecSQL(q32::Sql("INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES (?,?,?)")
                                .bind(ref)
                                .bind(limit)
                                .bind(recno_)))
          << c.FailureText();
    }
    // withAging false means no VXRAR54 row, while an empty aging list with withAging true still
    // writes a row holding only REFERENCE and RECNO.
    if (!withAging) return;
    // Columns and placeholders grow together, and the binds below keep the same order: REFERENCE,
    // RECNO, then each aging value in list order.
    std::string cols = "REFERENCE,RECNO", marks = "?,?";
    for (auto& [col, v] : aging) {
      cols += "," + col;
      marks += ",?";
    }
    q32::Sql insert("INSERT INTO VXRAR54 (" + cols + ") VALUES (" + marks + ")");
    insert.bind(ref).bind(recno_);
    for (auto& [col, v] : aging) insert.bind(v);
    ASSERT_TRUE(c.ExecSQL(insert)) << c.FailureText();
  }
  void defaults(const std::string& ref, const std::string& type, const std::string& override_) {
    VXRSConnection c(instance());
    ASSERT_TRUE(c.ExecSQL(q32::Sql("INSERT INTO VXRLTL23 (REFERENCE,TYPE,OVERRIDE,RECNO) VALUES (?,?,?,?)")
                              .bind(ref)
                              .bind(type)
                              .bind(override_)
                              .bind(++recno_)))
        << c.FailureText();
  }
  // at(0) throws when the customer has no VXRAR51 row, so this only suits customers made with a
  // limit.
  std::string limitOf(const std::string& ref) {
    return query(q32::Sql("SELECT CREDITLMT FROM VXRAR51 WHERE REFERENCE = ?").bind(ref)).at(0).at(0);
  }

  int recno_ = 0;
};

// Remembers what it was asked and answers as told.
class RecordedDecisions : public ltl::accounting::CreditDecisions {
 public:
  explicit RecordedDecisions(std::string reply) : reply_(std::move(reply)) {}
  // The answer is recorded as it came in, so the third part shows the preset answer; it is then
  // replaced by the reply, and 5 is returned as the screen result.
  int decide(std::string_view customer, std::string_view context, std::string& answer) override {
    asked.push_back(std::string(customer) + "|" + std::string(context) + "|" + answer);
    answer = reply_;
    return 5;
  }
  std::vector<std::string> asked;

 private:
  std::string reply_;
};

// ---- the credit test ------------------------------------------------------------------------

TEST_P(Credit, TheTestOfABillByModeAndBillingType) {
  // The counted buckets are summed against the limit: WITHIN 400 + 100 = 500 of 1000 passes, EQUAL
  // 600 + 400 = 1000 hits its limit, OLD 100 + 50 = 150 of 5000 with OVERYEAR left out, and OVER
  // 900 + 200 = 1100 of 1000.
  customer("WITHIN", "1000", {{"CURRENT", "400.00"}, {"MONTH1", "100.00"}});
  customer("EQUAL", "1000", {{"CURRENT", "600.00"}, {"MONTH1", "400.00"}});
  customer("OLD", "5000", {{"CURRENT", "100.00"}, {"MONTH3", "50.00"}, {"OVERYEAR", "9000"}});
  customer("OVER", "1000", {{"CURRENT", "900.00"}, {"MONTH2", "200.00"}});
  customer("NOAGING", "1000", {}, false);
  customer("WORDS", "lots", {{"CURRENT", "1.00"}});
  customer("BADAGING", "1000", {{"CURRENT", "1.00"}, {"MONTH7", "12-31"}});
  // Texts with spaces, a dollar sign and thousands commas are read as numbers, so 1000.00 + 499.99
  // = 1499.99 stays under 1500.
  customer("DOLLARS", " $1,500.00", {{"CURRENT", "1,000.00"}, {"MONTH1", "$499.99"}});
  customer("EMPTYLMT", "", {});
  // A VXRLTL23 row of type C with OVERRIDE 1 exempts the bill-to, while OVER's type C row with 0
  // leaves it checked.
  defaults("EXEMPT", "C", "1");
  defaults("SHIPONLY", "S", "1");  // exempt as a stop, not as a bill-to
  defaults("OVER", "C", "0");

  struct Case {
    const char* customer;
    CreditMode mode;
    int billType;
    CreditFinding finding;
    const char* billTypeAfter;
    const char* overAfter;
    const char* holdAfter;
  };
  // Billing type 7 comes out DriverCollect even for NOBODY, who has no rows, and in normal mode
  // FBOVER and FBHOLD stay empty in every case.
  const auto N = CreditMode::Normal;
  const auto S = CreditMode::Strict;
  // In strict mode with OVER over its limit, type 1 gets FBOVER and FBHOLD set to 1, and type 2
  // becomes type 7 with FBOVER 1. Types 0 and 3 go unchecked in these cases, and OLD's small older
  // balance blocks types 1 and 2.
  const Case cases[] = {
      {"WITHIN", N, 0, CreditFinding::Passed, "0", "", ""},
      {"EQUAL", N, 0, CreditFinding::OverLimit, "0", "", ""},  // exactly at the limit is a problem
      {"OLD", N, 1, CreditFinding::Passed, "1", "", ""},       // OVERYEAR is not counted
      {"OVER", N, 3, CreditFinding::OverLimit, "3", "", ""},
      {"OVER", N, 7, CreditFinding::DriverCollect, "7", "", ""},
      {"NOBODY", N, 7, CreditFinding::DriverCollect, "7", "", ""},
      {"EXEMPT", N, 0, CreditFinding::Exempt, "0", "", ""},
      {"SHIPONLY", N, 0, CreditFinding::NoCreditRow, "0", "", ""},
      {"NOBODY", N, 0, CreditFinding::NoCreditRow, "0", "", ""},
      {"NOAGING", N, 0, CreditFinding::NoAging, "0", "", ""},
      {"WORDS", N, 0, CreditFinding::LimitNotANumber, "0", "", ""},
      {"BADAGING", N, 0, CreditFinding::AgingNotANumber, "0", "", ""},
      {"DOLLARS", N, 0, CreditFinding::Passed, "0", "", ""},
      {"EMPTYLMT", N, 0, CreditFinding::OverLimit, "0", "", ""},  // no limit entered: no credit
      // Strict: old balances block on "PrePaid Non Disclosure" and "Collect" even below the limit.
      {"OLD", S, 1, CreditFinding::OlderBalance, "1", "", ""},
      {"OLD", S, 2, CreditFinding::OlderBalance, "2", "", ""},
      {"OLD", S, 0, CreditFinding::NotChecked, "0", "", ""},
      {"WITHIN", S, 1, CreditFinding::Passed, "1", "", ""},
      {"OVER", S, 1, CreditFinding::OverLimit, "1", "1", "1"},
      {"OVER", S, 2, CreditFinding::OverLimit, "7", "1", ""},
      {"OVER", S, 3, CreditFinding::NotChecked, "3", "", ""},
      {"NOBODY", S, 4, CreditFinding::NoCreditRow, "4", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.customer) + (c.mode == S ? " strict " : " normal ") +
                 std::to_string(c.billType));
    // A fresh bill per case, so the after-values show only what this one call wrote.
    FreightBill bill;
    bill.BILLTYPE = std::to_string(c.billType);
    q32::Failure f;
    // f stays clear in every case: missing rows and unreadable numbers come back as findings, not
    // failures.
    CreditFinding got = ltl::accounting::TestBillCredit(db(), bill, c.customer, c.mode, f);
    EXPECT_STREQ(ltl::accounting::CreditFindingName(got), ltl::accounting::CreditFindingName(c.finding));
    EXPECT_EQ(bill.BILLTYPE, c.billTypeAfter);
    EXPECT_EQ(bill.FBOVER, c.overAfter);
    EXPECT_EQ(bill.FBHOLD, c.holdAfter);
    EXPECT_FALSE(f.failed());
  }
}

TEST_P(Credit, CreditModeFromTheConfiguration) {
  q32::Failure f;
  // With no VXRLTL20 row the mode is Normal; CREDITTYPE '1' makes it Strict, and '0' makes it
  // Normal again.
  EXPECT_EQ(ltl::accounting::ReadCreditMode(db(), f), CreditMode::Normal) << "no configuration row";
  exec({"INSERT INTO VXRLTL20 (RECNO,CREDITTYPE) VALUES (1,'1')"});
  EXPECT_EQ(ltl::accounting::ReadCreditMode(db(), f), CreditMode::Strict);
  exec({"UPDATE VXRLTL20 SET CREDITTYPE = '0' WHERE RECNO = 1"});
  EXPECT_EQ(ltl::accounting::ReadCreditMode(db(), f), CreditMode::Normal);
}

TEST_P(Credit, ABillsCheckPassesOrAsksForADecision) {
  customer("WITHIN", "1000", {{"CURRENT", "10.00"}});
  customer("OVER", "1000", {{"CURRENT", "2000.00"}});
  ltl::freight::KeptMessages messages;

  FreightBill bill;
  bill.BILLTYPE = "0";
  bill.FBOVER = "1";  // left from an earlier bill-to
  RecordedDecisions decisions("1");
  // A customer that passes is never put to the decisions object and becomes the checked customer,
  // and the call writes FBOVER "0" over the value left on the bill.
  auto r = ltl::accounting::CheckBillCredit(db(), bill, "WITHIN", "LTL1001", CreditMode::Normal, decisions,
                                            messages, "LTL1001");
  EXPECT_TRUE(r.mayUse());
  EXPECT_FALSE(r.creditIssue);
  EXPECT_EQ(r.checkedCustomer, "WITHIN");
  EXPECT_EQ(bill.FBOVER, "0") << "a customer that passes clears the box";
  EXPECT_TRUE(decisions.asked.empty());

  // Over its limit, the customer is put to the decisions once with its name and the preset answer
  // LTL1001; the reply "1" forbids its use, no customer counts as checked, and no message is
  // shown.
  r = ltl::accounting::CheckBillCredit(db(), bill, "OVER", "Over Freight Co", CreditMode::Normal, decisions,
                                       messages, "LTL1001");
  EXPECT_TRUE(r.creditIssue);
  EXPECT_TRUE(r.screenAsked);
  EXPECT_EQ(r.screenResult, 5);
  EXPECT_EQ(r.answer, "1");
  EXPECT_FALSE(r.mayUse());
  EXPECT_EQ(r.checkedCustomer, "");
  EXPECT_EQ(decisions.asked, (std::vector<std::string>{"OVER|Over Freight Co|LTL1001"}));
  EXPECT_TRUE(messages.said.empty());

  // A read that fails is told, and the customer is decided on as one with a problem.
  db().injectFault({0, "VXRAR51", q32::FaultPlan::Effect::FailStatement});
  RecordedDecisions allow("0");
  r = ltl::accounting::CheckBillCredit(db(), bill, "WITHIN", "", CreditMode::Normal, allow, messages);
  // Cleared at once so the checks below run against a working database.
  db().clearFault();
  EXPECT_EQ(r.finding, CreditFinding::ReadFailed);
  EXPECT_TRUE(r.mayUse()) << "the decision stands";
  ASSERT_EQ(messages.said.size(), 1u);
  EXPECT_EQ(messages.said[0].caption, "Sql Failure");
  EXPECT_NE(messages.said[0].text.find("VXRAR51"), std::string::npos);
}

// ---- through the credit screen export ---------------------------------------------------------

struct ScreenCall {
  std::string customer, context, answer;
};
// Global because the export is a plain C function with no place for state; the test that uses it
// clears it first.
std::vector<ScreenCall> g_screenCalls;
// Records the answer as the caller preset it, then overwrites it with "0" and returns 0.
extern "C" int recordingCreditScreen(os::Hwnd, const char* customer, const char* context, char* answer) {
  g_screenCalls.push_back({customer, context, answer});
  std::strcpy(answer, "0");
  return 0;
}

TEST_P(Credit, AnExemptCustomerPassesTheScreenUnlessTheAnswerStartsWithX) {
  g_screenCalls.clear();
  // Registering this function as ShowCreditScreen of Q32TR.DLL sends ScreenCreditDecisions to the
  // recording screen; a nonzero result is taken as registered.
  ASSERT_NE(os::registerModule("Q32TR.DLL", {{"ShowCreditScreen",
                                              reinterpret_cast<os::ProcAddress>(&recordingCreditScreen)}}),
            0);
  // Exempt in its stop defaults only: the bill's test finds no credit row, the credit screen
  // export finds the exemption.
  defaults("SHIPONLY", "S", "1");
  ltl::freight::KeptMessages messages;
  ltl::accounting::ScreenCreditDecisions decisions(host);
  FreightBill bill;
  bill.BILLTYPE = "0";
  // SHIPONLY has no credit row, so the bill test reports an issue, yet the decisions find its stop
  // exemption and answer "0" without opening the screen.
  auto r = ltl::accounting::CheckBillCredit(db(), bill, "SHIPONLY", "LTL1001", CreditMode::Normal, decisions,
                                            messages, "LTL1001");
  EXPECT_TRUE(r.creditIssue);
  EXPECT_EQ(r.screenResult, 0);
  EXPECT_EQ(r.answer, "0");
  EXPECT_TRUE(g_screenCalls.empty()) << "no screen for an exempt customer";

  // A preset answer starting with X or x opens the screen even for an exempt customer, so the
  // second recorded call is the xLTL1001 one.
  for (const char* forced : {"X", "xLTL1001"}) {
    r = ltl::accounting::CheckBillCredit(db(), bill, "SHIPONLY", "LTL1001", CreditMode::Normal, decisions,
                                         messages, forced);
    EXPECT_EQ(r.answer, "0");
  }
  ASSERT_EQ(g_screenCalls.size(), 2u);
  EXPECT_EQ(g_screenCalls[1].customer, "SHIPONLY");
  EXPECT_EQ(g_screenCalls[1].context, "LTL1001");
  EXPECT_EQ(g_screenCalls[1].answer, "xLTL1001");

  // The pickup screen's check: the answer preset to "0".
  EXPECT_TRUE(ltl::accounting::CheckPickupCredit("NOBODY", decisions));
  EXPECT_EQ(g_screenCalls.back().answer, "0");
  EXPECT_EQ(g_screenCalls.back().context, "LTL");
  // Unregistered so that later tests do not reach the recording export.
  os::unregisterModule("Q32TR.DLL");
}

// ---- credit limits --------------------------------------------------------------------------

TEST(CreditLimitRule, FromTheAging) {
  // The cases fit these numbers: with no older balance, the limit is 1.5 times the recent one,
  // rounded to a whole number (1000.33 gives 1500.495 and so 1500; 1000.34 gives 1500.51 and so
  // 1501). With an older balance, it is the sum (600 + 400 = 1000; 10.50 + 0.25 = 10.75, which
  // gives 11). Zero or below gives 25.
  struct Case {
    const char *recent, *older, *limit;
  };
  for (Case c : {Case{"1000", "0", "1500"}, Case{"600", "400", "1000"}, Case{"0", "0", "25"},
                 Case{"1000.33", "0", "1500"}, Case{"1000.34", "0", "1501"}, Case{"10.50", "0.25", "11"},
                 Case{"-100", "0", "25"}, Case{"-500", "100", "25"}}) {
    // The parse results are dereferenced directly, and every input here is a valid number.
    EXPECT_EQ(ltl::accounting::NewCreditLimit(*q32::Decimal::parse(c.recent), *q32::Decimal::parse(c.older)),
              c.limit)
        << c.recent << " " << c.older;
  }
}

TEST_P(Credit, SetCreditLimitsFillsOnlyMissingLimits) {
  // Limits of "0", "", "0.00" and "$0" count as missing and get filled, while "5000" and "call
  // Bob" are kept. NOAGING has no aging row and keeps 0, and NOROW has no VXRAR51 row and gets
  // none. O'NEIL puts a quote into the reference.
  customer("CURONLY", "0", {{"CURRENT", "1000.00"}});
  customer("MIXED", "", {{"CURRENT", "600.00"}, {"MONTH3", "400.00"}});
  customer("NOBAL", "0.00", {});
  customer("HASLIMIT", "5000", {{"CURRENT", "1000.00"}});
  customer("WORDS", "call Bob", {{"CURRENT", "1000.00"}});
  customer("NOAGING", "0", {}, false);
  customer("NOROW", nullptr, {{"CURRENT", "1000.00"}});
  customer("O'NEIL", "$0", {{"MONTH1", "200.00"}});

  // Boxes are expected in order: the confirmation answered Yes, then the completion notice.
  // CreditLimits returns 1 when the run went ahead.
  desk.expectBox("This will set A/R Customer Credit Limits \nWhere Limit is Zero or Not Entered\nContinue?",
                 "Confirm", os::Answer::Yes);
  desk.expectBox("Operation Completed", "Tallowmere");
  EXPECT_EQ(CreditLimits(host), 1);
  // CURONLY 1000 × 1.5 = 1500, MIXED 600 + 400 = 1000, NOBAL 25, and O'NEIL's MONTH1 200 × 1.5 =
  // 300.
  EXPECT_EQ(limitOf("CURONLY"), "1500");
  EXPECT_EQ(limitOf("MIXED"), "1000");
  EXPECT_EQ(limitOf("NOBAL"), "25");
  EXPECT_EQ(limitOf("HASLIMIT"), "5000");
  EXPECT_EQ(limitOf("WORDS"), "call Bob");
  EXPECT_EQ(limitOf("NOAGING"), "0");
  EXPECT_EQ(limitOf("O'NEIL"), "300");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRAR51 WHERE REFERENCE = 'NOROW'"), "0");
  // The progress counted all eight customers, NOROW and NOAGING included, named WORDS last (last
  // by reference), and was closed at the end.
  ASSERT_NE(desk.lastProgress(), nullptr);
  EXPECT_EQ(desk.lastProgress()->title, "Set Customer Credit Limits");
  EXPECT_EQ(desk.lastProgress()->high, 8);
  EXPECT_EQ(desk.lastProgress()->text, "Checking Customer : WORDS");
  EXPECT_FALSE(desk.lastProgress()->open);

  // Declined: nothing runs.
  exec({"UPDATE VXRAR51 SET CREDITLMT = '0' WHERE REFERENCE = 'CURONLY'"});
  desk.expectBox("This will set A/R Customer Credit Limits \nWhere Limit is Zero or Not Entered\nContinue?",
                 "Confirm", os::Answer::No);
  EXPECT_EQ(CreditLimits(host), 0);
  EXPECT_EQ(limitOf("CURONLY"), "0");
}

TEST_P(Credit, SetCreditLimitsCancelledKeepsWhatItSet) {
  customer("A1", "0", {{"CURRENT", "100.00"}});
  customer("A2", "0", {{"CURRENT", "200.00"}});
  customer("A3", "0", {{"CURRENT", "300.00"}});
  // Cancel, then go on: every customer gets its limit.
  desk.expectBox("", "Confirm", os::Answer::Yes);
  // Cancelling at the first step and answering No to "Cancel Operation?" carries on to the end, so
  // 100, 200 and 300 give 150, 300 and 450.
  desk.cancelProgressAt(1);
  desk.expectBox("Cancel Operation?", "Confirm", os::Answer::No);
  desk.expectBox("Operation Completed", "Tallowmere");
  EXPECT_EQ(CreditLimits(host), 1);
  EXPECT_EQ(flat(query("SELECT REFERENCE,CREDITLMT FROM VXRAR51 ORDER BY REFERENCE")),
            "A1|150;A2|300;A3|450");

  // Cancelled for good after the second: the first two keep their limits.
  exec({"UPDATE VXRAR51 SET CREDITLMT = '0'"});
  desk.expectBox("", "Confirm", os::Answer::Yes);
  // When cancelled at the second step and confirmed, A1 and A2 keep their limits and A3 stays 0,
  // yet the run still ends with the completion notice and returns 1.
  desk.cancelProgressAt(2);
  desk.expectBox("Cancel Operation?", "Confirm", os::Answer::Yes);
  desk.expectBox("Operation Completed", "Tallowmere");
  EXPECT_EQ(CreditLimits(host), 1);
  EXPECT_EQ(flat(query("SELECT REFERENCE,CREDITLMT FROM VXRAR51 ORDER BY REFERENCE")), "A1|150;A2|300;A3|0");
}

TEST_P(Credit, AFailingUpdateIsToldAndTheBatchGoesOn) {
  customer("B1", "0", {{"CURRENT", "100.00"}});
  customer("B2", "0", {{"CURRENT", "200.00"}});
  customer("B3", "0", {{"CURRENT", "300.00"}});
  // A failed statement and a dropped connection each hit only B1's update; the batch tells it once
  // as "Sql Failure" and still updates B2 and B3.
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    SCOPED_TRACE(effect == q32::FaultPlan::Effect::FailStatement ? "failed statement" : "dropped connection");
    // Limits are reset each round so that both rounds start alike.
    exec({"UPDATE VXRAR51 SET CREDITLMT = '0'"});
    ltl::freight::KeptMessages messages;
    ltl::accounting::SilentProgress progress;
    db().injectFault({0, "UPDATE VXRAR51", effect});
    auto r = ltl::accounting::SetCreditLimits(db(), progress, messages);
    db().clearFault();
    EXPECT_EQ(r.customers, 3);
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(r.failed, 1);
    ASSERT_EQ(messages.said.size(), 1u);
    EXPECT_EQ(messages.said[0].caption, "Sql Failure");
    EXPECT_EQ(flat(query("SELECT REFERENCE,CREDITLMT FROM VXRAR51 ORDER BY REFERENCE")),
              "B1|0;B2|300;B3|450");
  }
}

// Each TEST_P of this fixture runs on both engines; CreditLimitRule is a plain TEST with no
// database.
LTL_ENGINES(Credit);

}  // namespace
