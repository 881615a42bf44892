// The quote record's services on both engines: quote numbers (the counter's edge values, numbers in
// use, processes saving at once), the save with its lines, PO numbers and logs all or nothing, the
// quote list's texts and filters, and the bill-of-lading weight check.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ltl/quotes/quote_record.h"
#include "q32015/dates.h"
#include "tests/support/db_fixture.h"
#include "tests/support/fault_check.h"
#include "tests/support/helper_procs.h"

namespace {

using namespace ltl::quotes;
using ltl::freight::BillLine;
using ltl::freight::KeptMessages;

// Builds a freight line from pieces, description, class, weight and an optional total; the other
// fields are left empty, with zero in the numeric one.
BillLine line(std::string pieces, std::string descript, std::string cls, std::string weight,
              std::string total = {}) {
  return {std::move(pieces),
          "",
          std::move(descript),
          std::move(cls),
          std::move(weight),
          "",
          std::move(total),
          0,
          ""};
}

// Every test starts with today fixed at 03/10/2024, so stamped dates compare, and with one
// configuration row (RECNO 1) whose quote counter is unset, so new quotes start at 10000.
class QuoteRecord : public ltltest::DbTest {
 protected:
  QuoteRecord() { useFullSchema(); }
  void SetUp() override {
    DbTest::SetUp();
    // Nothing is inserted when the base setup skipped the test or already failed.
    if (IsSkipped() || HasFatalFailure()) return;
    q32::Date::setToday(q32::Date::make(2024, 3, 10));
    exec({"INSERT INTO VXRLTL20 (RECNO,NEXTNUM) VALUES (1,'1000')"});
  }
  void TearDown() override {
    // Today is restored so later tests see the real date.
    q32::Date::setToday(std::nullopt);
    DbTest::TearDown();
  }

  // The default "AUTO" lets SaveQuote allocate the number; the third line, "NEW", is an empty
  // entry row that is not stored, and the two PO numbers go to VXRTRPO.
  SaveInput newQuote(const std::string& number = "AUTO") {
    SaveInput in;
    in.quote.set("REFERENCE", number);
    in.quote.set("BILLTO", "ACME01");
    in.quote.set("BILLNAME", "Acme Tool & Die");
    in.quote.set("QDATE", "03/10/2024");
    in.quote.set("SHIPCITY", "Cleveland");
    in.quote.set("CONCITY", "Columbus");
    in.quote.set("CRSTATUS", "0");
    in.lines = {line("2", "Bob's crates", "85", "400.5"), line("1", "Pallet", "100", "99.5"),
                line("NEW", "", "", "")};
    in.poNumbers = {"PO-1", "PO-2"};
    in.user = "clerk";
    return in;
  }
  // lastFailure is overwritten only on failure; the outcome is copied out only when asked for.
  bool save(SaveInput& in, SaveOutcome* outcome = nullptr) {
    SaveOutcome out;
    q32::Failure f;
    bool ok = SaveQuote(db(), in, out, messages, f);
    if (!ok) lastFailure = f;
    if (outcome) *outcome = out;
    return ok;
  }
  // Returns nothing when allocation fails; the failure text is dropped.
  std::optional<std::string> allocate() {
    q32::Failure f;
    return AllocateQuoteNumber(db(), messages, f);
  }

  // Flattens a result set: columns joined by '|', rows by ';', as the expected strings show.
  std::string rows(std::string_view sql) { return ltltest::flat(query(sql)); }

  KeptMessages messages;
  q32::Failure lastFailure;
};

// ---- quote numbers ------------------------------------------------------------------------------

TEST_P(QuoteRecord, CounterValuesGiveFiveDigitNumbersAndMoveOn) {
  // Per these cases, a counter that is NULL, empty, below 10000 or not a number yields 10000 and
  // leaves 10001; a counter of at least 10000 is used as it is and moved on by one, e.g. '12345'
  // gives 12345 and leaves 12346.
  struct Case {
    const char* counter;  // SQL text for NEXTQNUM
    std::string number, after;
  } cases[] = {
      {"NULL", "10000", "10001"},    {"''", "10000", "10001"},     {"'5'", "10000", "10001"},
      {"'9998'", "10000", "10001"},  {"'9999'", "10000", "10001"}, {"'10000'", "10000", "10001"},
      {"'12345'", "12345", "12346"}, {"'abc'", "10000", "10001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    // Each case sets the counter itself, so the cases do not depend on each other.
    exec({"UPDATE VXRLTL20 SET NEXTQNUM = " + std::string(c.counter) + " WHERE RECNO = 1"});
    EXPECT_EQ(allocate().value_or("none"), c.number);
    EXPECT_EQ(scalar("SELECT NEXTQNUM FROM VXRLTL20 WHERE RECNO = 1"), c.after);
  }
}

// With 10000 and 10001 already in VXRLTLQ1 and the counter unset, allocation skips both and hands
// out 10002, leaving 10003; without the configuration row, allocation fails with a message naming
// it.
TEST_P(QuoteRecord, NumbersQuotesHaveAreSkippedAndAMissingRowIsTold) {
  exec({"INSERT INTO VXRLTLQ1 (REFERENCE,RECNO) VALUES ('10000',1)",
        "INSERT INTO VXRLTLQ1 (REFERENCE,RECNO) VALUES ('10001',2)"});
  EXPECT_EQ(allocate().value_or("none"), "10002");
  EXPECT_EQ(scalar("SELECT NEXTQNUM FROM VXRLTL20 WHERE RECNO = 1"), "10003");
  exec({"DELETE FROM VXRLTL20"});
  q32::Failure f;
  EXPECT_FALSE(AllocateQuoteNumber(db(), messages, f));
  EXPECT_NE(f.message.find("configuration row"), std::string::npos) << f.message;
}

// Six helper processes each save ten quotes together; the numbers must be sixty distinct values
// from 10000 to 10059, with one header and one line per quote.
TEST_P(QuoteRecord, ProcessesSavingNewQuotesAtOnceNeverShareANumber) {
  const int processes = 6, each = 10;
  // Each helper's last argument is how many quotes it saves.
  std::vector<std::vector<std::string>> args(processes, std::vector<std::string>{std::to_string(each)});
  auto runs = q32test::runHelpers(LTL_QUOTE_HELPER, "save", url(), args);
  std::set<std::string> numbers;
  for (const auto& r : runs) {
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lines.size(), static_cast<size_t>(each));
    numbers.insert(r.lines.begin(), r.lines.end());
  }
  EXPECT_EQ(numbers.size(), static_cast<size_t>(processes * each));
  EXPECT_EQ(*numbers.begin(), "10000");
  EXPECT_EQ(*numbers.rbegin(), std::to_string(10000 + processes * each - 1));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLQ1"), std::to_string(processes * each));
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT REFERENCE) FROM VXRLTLQ1"), std::to_string(processes * each));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLQ2"), std::to_string(processes * each));
}

// ---- saving -------------------------------------------------------------------------------------

TEST_P(QuoteRecord, NewQuoteGetsItsNumberStampLinesAndPoNumbers) {
  SaveInput in = newQuote();
  SaveOutcome out;
  // The first save of an "AUTO" quote creates it, allocates 10000, writes the number back into the
  // input and gives it a record number.
  ASSERT_TRUE(save(in, &out)) << lastFailure.text();
  EXPECT_TRUE(out.created);
  EXPECT_TRUE(out.numberAllocated);
  EXPECT_EQ(in.quote.get("REFERENCE"), "10000");
  EXPECT_GE(in.quote.RECNO, 1);
  EXPECT_EQ(rows("SELECT REFERENCE,ENTEREDBY,ENTERDATE,BILLTO FROM VXRLTLQ1"),
            "10000|clerk|03/10/2024|ACME01");
  // The apostrophe is stored as a backquote; the entry row is not stored.
  EXPECT_EQ(rows("SELECT REFERENCE,PIECES,DESCRIPT,CLASS,WEIGHT FROM VXRLTLQ2 ORDER BY RECNO"),
            "10000|2|Bob`s crates|85|400.5;10000|1|Pallet|100|99.5");
  // Each PO row carries the quote number, the bill-to, source 'Q', the quote date as pickup date
  // and the two cities.
  EXPECT_EQ(
      rows("SELECT SOURCEREF,CUSTREF,SOURCE,PUDATE,ORIGCITY,DESTCITY,PONUMBER FROM VXRTRPO ORDER BY RECNO"),
      "10000|ACME01|Q|03/10/2024|Cleveland|Columbus|PO-1;10000|ACME01|Q|03/10/2024|Cleveland|Columbus|PO-2");
  // SOURCERCNO ties the PO row to the header's record number.
  EXPECT_EQ(scalar("SELECT SOURCERCNO FROM VXRTRPO WHERE PONUMBER = 'PO-1'"), std::to_string(in.quote.RECNO));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLQ3"), "0");  // a new quote has no edit yet

  // Saved again: lines replaced, one edit-log row, the change counter moved on.
  in.lines = {line("5", "Drums", "70", "250")};
  in.poNumbers = {"PO-9"};
  // The input now holds 10000 and its RECNO, so this save updates it: lines and PO numbers are
  // replaced, one edit-log row is written and NUMCHANGE goes from 0 to 1.
  ASSERT_TRUE(save(in, &out)) << lastFailure.text();
  EXPECT_FALSE(out.created);
  EXPECT_EQ(rows("SELECT DESCRIPT FROM VXRLTLQ2"), "Drums");
  EXPECT_EQ(rows("SELECT PONUMBER FROM VXRTRPO"), "PO-9");
  EXPECT_EQ(rows("SELECT REFERENCE,EDITUSER,EDITDATE FROM VXRLTLQ3"), "10000|clerk|03/10/2024");
  EXPECT_EQ(scalar("SELECT NUMCHANGE FROM VXRLTLQ1"), "1");
}

// A typed number is kept and claims nothing from the counter; a second quote with the same number
// is refused with its message, and nothing of it is stored, so one header and its two lines
// remain.
TEST_P(QuoteRecord, TypedNumberIsKeptAndADuplicateRefused) {
  SaveInput a = newQuote("Q-77");
  ASSERT_TRUE(save(a)) << lastFailure.text();
  EXPECT_EQ(a.quote.get("REFERENCE"), "Q-77");
  EXPECT_EQ(scalar("SELECT NEXTQNUM FROM VXRLTL20"), "");  // no number was claimed
  SaveInput b = newQuote("Q-77");
  EXPECT_FALSE(save(b));
  EXPECT_EQ(lastFailure.message, "Quote # Must Be Unique");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLQ1"), "1");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLQ2"), "2");
}

// Status 2 is logged as "Check Needed" and status 1 as "Checked Passed"; the old text comes from
// creditTextAtLoad, empty on the first save.
TEST_P(QuoteRecord, CreditStatusChangeIsLoggedOnceWithItsTexts) {
  SaveInput in = newQuote();
  in.quote.set("CRSTATUS", "2");
  ASSERT_TRUE(save(in)) << lastFailure.text();
  EXPECT_EQ(rows("SELECT OLDVAL,NEWVAL FROM VXRLTLQ4"), "|Check Needed");

  // As the screen does: it remembers the text it loaded.
  in.creditTextAtLoad = "Check Needed";
  in.quote.set("CRSTATUS", "1");
  SaveOutcome out;
  ASSERT_TRUE(save(in, &out)) << lastFailure.text();
  EXPECT_TRUE(out.creditLogged);
  EXPECT_EQ(rows("SELECT EDITUSER,EDITDATE,OLDVAL,NEWVAL FROM VXRLTLQ4 ORDER BY RECNO DESC"),
            "clerk|03/10/2024|Check Needed|Checked Passed;clerk|03/10/2024||Check Needed");
  EXPECT_EQ(rows("SELECT CRCHNGBY,CRCHNGDATE FROM VXRLTLQ1"), "clerk|03/10/2024");

  // With the loaded text equal to the current status there is no change, so nothing is logged.
  in.creditTextAtLoad = "Checked Passed";
  ASSERT_TRUE(save(in, &out)) << lastFailure.text();
  EXPECT_FALSE(out.creditLogged);
  // Back to no status: nothing to log either.
  in.quote.set("CRSTATUS", "0");
  // Status 0 logs nothing either, so the log still holds two rows.
  ASSERT_TRUE(save(in, &out)) << lastFailure.text();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLQ4"), "2");
}

TEST_P(QuoteRecord, SavesAreAllOrNothing) {
  const std::vector<std::string> tables = {"VXRLTLQ1", "VXRLTLQ2", "VXRLTLQ3",
                                           "VXRLTLQ4", "VXRTRPO",  "VXRLTL20"};
  // Each fault kind is applied in turn to every statement the helper reaches; its count must
  // exceed five for saves and two for the delete.
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    SCOPED_TRACE(effect == q32::FaultPlan::Effect::FailStatement ? "failed statement" : "dropped connection");
    // The tables and the counter are emptied each round, so the new quote is numbered 10000 again.
    exec({"DELETE FROM VXRLTLQ1", "DELETE FROM VXRLTLQ2", "DELETE FROM VXRLTLQ3", "DELETE FROM VXRLTLQ4",
          "DELETE FROM VXRTRPO", "UPDATE VXRLTL20 SET NEXTQNUM = ''"});
    // A new quote with a credit status: number, header, lines, PO numbers, change log.
    EXPECT_GT(ltltest::expectAllOrNothing(
                  db(), tables,
                  [&] {
                    // A fresh input is built on each attempt, since a save writes the allocated
                    // number back into the input it is given.
                    SaveInput in = newQuote();
                    in.quote.set("CRSTATUS", "2");
                    return save(in);
                  },
                  effect),
              5);
    // An existing quote changed: header, lines, PO numbers, edit log, change log.
    SaveInput stored = newQuote();
    // The stored quote is saved once; each attempt copies it, so every change applies to the same
    // stored record.
    ASSERT_TRUE(save(stored)) << lastFailure.text();
    EXPECT_GT(ltltest::expectAllOrNothing(
                  db(), tables,
                  [&] {
                    SaveInput in = stored;
                    in.quote.set("CRSTATUS", "3");
                    in.lines = {line("9", "Changed", "50", "10")};
                    return save(in);
                  },
                  effect),
              5);
    // Deleting takes the lines and PO numbers with it.
    EXPECT_GT(ltltest::expectAllOrNothing(
                  db(), tables,
                  [&] {
                    q32::Failure f;
                    return DeleteQuote(db(), stored.quote.RECNO, f);
                  },
                  effect),
              2);
  }
}

// Both quotes have the same lines and PO numbers; deleting 10000 by its record number must leave
// every row of 10001.
TEST_P(QuoteRecord, DeleteTakesLinesAndPoNumbersOfThatQuoteOnly) {
  SaveInput a = newQuote(), b = newQuote();
  ASSERT_TRUE(save(a));
  ASSERT_TRUE(save(b));
  q32::Failure f;
  ASSERT_TRUE(DeleteQuote(db(), a.quote.RECNO, f)) << f.text();
  EXPECT_EQ(rows("SELECT REFERENCE FROM VXRLTLQ1"), "10001");
  EXPECT_EQ(rows("SELECT DISTINCT REFERENCE FROM VXRLTLQ2"), "10001");
  EXPECT_EQ(rows("SELECT DISTINCT SOURCEREF FROM VXRTRPO"), "10001");
}

// ---- the list -----------------------------------------------------------------------------------

TEST_P(QuoteRecord, ListShowsTextsSumsAndTheInvoiceTotalFallback) {
  // Quote 10000 has an empty INVAMT and an "Invoice Total" line; 10001 has no lines and an INVAMT
  // of 75.00.
  exec(
      {"INSERT INTO VXRLTLQ1 (REFERENCE,QDATE,SHIPZIP,CONZIP,QTYPE,QSTATUS,COMPLETED,RECNO,BILLTO,BILLNAME,"
       "CRSTATUS,INVAMT,ORIGTEM,DESTTERM,SALESREP) VALUES "
       "('10000',{03/01/2024},'44103','43215','0','0','1',1,'ACME01','Acme','3','','CLE','DAY','JS')",
       "INSERT INTO VXRLTLQ1 (REFERENCE,QDATE,SHIPZIP,CONZIP,QTYPE,QSTATUS,COMPLETED,RECNO,BILLTO,BILLNAME,"
       "CRSTATUS,INVAMT,ORIGTEM,DESTTERM,SALESREP) VALUES "
       "('10001',{03/05/2024},'','','1','2','',2,'17270','Road','1','75.00','DAY','CLE','MK')",
       "INSERT INTO VXRLTLQ2 (REFERENCE,PIECES,DESCRIPT,WEIGHT,TOTAL,RECNO) VALUES "
       "('10000','2','Crates','400.4','120.00',1)",
       "INSERT INTO VXRLTLQ2 (REFERENCE,PIECES,DESCRIPT,WEIGHT,TOTAL,RECNO) VALUES "
       "('10000','3','Drums','100.3','30.00',2)",
       "INSERT INTO VXRLTLQ2 (REFERENCE,PIECES,DESCRIPT,WEIGHT,TOTAL,RECNO) VALUES "
       "('10000','5','Invoice Total','500.7','150.00',3)"});
  std::vector<ListRow> rows;
  q32::Failure f;
  ASSERT_TRUE(ListQuotes(db(), {}, rows, f)) << f.text();
  ASSERT_EQ(rows.size(), 2u);
  // Newest first.
  EXPECT_EQ(rows[0], (ListRow{"10001", "03/05/2024", "17270", "Road", "", "", "0", "0", "75.00", "30 Day",
                              "Closed", "", "Passed", 2}));
  // The "Invoice Total" line stays out of the sums and gives the amount: pieces 2+3 = 5, weight
  // 400.4+100.3 = 500.7 shown as 501, and its 150.00 stands in for the empty INVAMT. Codes become
  // texts: QTYPE 0 "One Time", QSTATUS 0 "Prelim", COMPLETED 1 "X", CRSTATUS 3 "Updated".
  EXPECT_EQ(rows[1], (ListRow{"10000", "03/01/2024", "ACME01", "Acme", "44103", "43215", "501", "5", "150.00",
                              "One Time", "Prelim", "X", "Updated", 1}));

  // Status and type filters count from one, with 0 meaning no filter: status 3 picks QSTATUS 2
  // ("Closed") and type 1 picks QTYPE 0 ("One Time"). A value holding an apostrophe matches
  // nothing rather than failing.
  struct Case {
    const char* name;
    ListFilter filter;
    std::vector<std::string> quotes;
  } cases[] = {
      {"from date", {"03/02/2024", "", "", "", "", "", 0, 0}, {"10001"}},
      {"to date", {"", "03/01/2024", "", "", "", "", 0, 0}, {"10000"}},
      {"origin", {"", "", "DAY", "", "", "", 0, 0}, {"10001"}},
      {"destination", {"", "", "", "DAY", "", "", 0, 0}, {"10000"}},
      {"bill-to", {"", "", "", "", "ACME01", "", 0, 0}, {"10000"}},
      {"sales rep", {"", "", "", "", "", "MK", 0, 0}, {"10001"}},
      {"status Closed", {"", "", "", "", "", "", 3, 0}, {"10001"}},
      {"type One Time", {"", "", "", "", "", "", 0, 1}, {"10000"}},
      {"quote in a value", {"", "", "", "", "A'B", "", 0, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ListQuotes(db(), c.filter, rows, f)) << f.text();
    std::vector<std::string> got;
    for (auto& r : rows) got.push_back(r.quote);
    EXPECT_EQ(got, c.quotes);
  }
  // An impossible from-date is refused with "Invalid Date".
  EXPECT_FALSE(ListQuotes(db(), {"13/45/2024", "", "", "", "", "", 0, 0}, rows, f));
  EXPECT_EQ(f.message, "Invalid Date");
}

// ---- to a freight bill --------------------------------------------------------------------------

TEST_P(QuoteRecord, BillOfLadingWeightSetsVerifiedBeyondOneHundredth) {
  SaveInput in = newQuote();
  ASSERT_TRUE(save(in));
  // The quoted weight is the sum of the stored lines, 400.5+99.5 = 500.00; the entry row adds
  // nothing.
  const q32::Decimal quoted = QuotedWeight(in.lines);
  EXPECT_EQ(quoted.format(2), "500.00");
  struct Case {
    const char* entered;
    const char* verified;
  } cases[] = {{"500", ""}, {"500.01", ""}, {"499.99", ""}, {"500.02", "N"}, {"499.98", "N"}, {"650", "N"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entered);
    // VERIFIED is set to 'X' before each case, so the result shows the call wrote it.
    exec({"UPDATE VXRLTLQ1 SET VERIFIED = 'X'"});
    q32::Failure f;
    ASSERT_TRUE(MarkVerified(db(), in.quote.RECNO, q32::Decimal::numval(c.entered), quoted, f)) << f.text();
    EXPECT_EQ(scalar("SELECT VERIFIED FROM VXRLTLQ1"), c.verified);
  }
}

TEST_P(QuoteRecord, MarkingVerifiedIsAllOrNothing) {
  SaveInput in = newQuote();
  ASSERT_TRUE(save(in));
  // The column is added where it is missing; its failure where it is there is no failure.
  auto reset = [&] { exec({"UPDATE VXRLTLQ1 SET VERIFIED = 'X'"}); };
  reset();
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection})
    EXPECT_GE(ltltest::expectAllOrNothing(
                  db(), {"VXRLTLQ1"},
                  [&] {
                    q32::Failure f;
                    return MarkVerified(db(), in.quote.RECNO, q32::Decimal::numval("600"),
                                        QuotedWeight(in.lines), f);
                  },
                  reset, effect),
              3);
  EXPECT_EQ(scalar("SELECT VERIFIED FROM VXRLTLQ1"), "N");
}

// The bill takes the quote's number, bill-to and billing type; VENDOR, VENDNAME and ODTE go to the
// first vendor fields, ORIGTEM to ORGTERM and DESTCL to DESTAMT; INVAMT becomes invoiceAmount;
// only the two stored lines come over, with the backquote as stored; an unknown record number
// fails.
TEST_P(QuoteRecord, ABillFromAQuoteStartsWithItsPartiesLinesAndPoNumbers) {
  SaveInput in = newQuote();
  in.quote.set("VENDOR", "HOOSXP");
  in.quote.set("VENDNAME", "Hoosier Express");
  in.quote.set("ODTE", "D");
  in.quote.set("ORIGTEM", "CLE");
  in.quote.set("DESTTERM", "DAY");
  in.quote.set("DESTCL", "12.50");
  in.quote.set("INVAMT", "310.00");
  in.quote.set("DISCOUNT", "10");
  in.quote.set("BILLTYPE", "2");
  ASSERT_TRUE(save(in));
  BillFromQuote b;
  q32::Failure f;
  ASSERT_TRUE(LoadBillFromQuote(db(), in.quote.RECNO, b, f)) << f.text();
  EXPECT_EQ(b.bill.QUOTENUM, "10000");
  EXPECT_EQ(b.bill.BILLTO, "ACME01");
  EXPECT_EQ(b.bill.BILLTYPE, "2");
  EXPECT_EQ(b.bill.VENDREF1 + "|" + b.bill.VENDNAME1 + "|" + b.bill.ODTE1, "HOOSXP|Hoosier Express|D");
  EXPECT_EQ(b.bill.ORGTERM + "|" + b.bill.DESTTERM + "|" + b.bill.DESTAMT, "CLE|DAY|12.50");
  EXPECT_EQ(b.bill.DISCOUNT, "10");
  EXPECT_EQ(b.invoiceAmount, "310.00");
  ASSERT_EQ(b.lines.size(), 2u);
  EXPECT_EQ(b.lines[0].DESCRIPT, "Bob`s crates");
  EXPECT_EQ(b.poNumbers, (std::vector<std::string>{"PO-1", "PO-2"}));
  EXPECT_FALSE(LoadBillFromQuote(db(), 999, b, f));
}

// Runs every QuoteRecord test once per database engine.
LTL_ENGINES(QuoteRecord);

}  // namespace
