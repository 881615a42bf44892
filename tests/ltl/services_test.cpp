/*
 * Tests the service functions the host exports, each against a database schema loaded per test. A
 * fake credit screen is registered as the ShowCreditScreen export of a sibling module, and each
 * call to it is recorded in g_creditCalls. The fixture helpers insert customer defaults rows and
 * register and unregister that module around a test. The cases cover credit skipping and the
 * credit screen, user options, table structure, quote updates, setup and pickup viewing, including
 * names that carry quotes or extra statement text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "ltl/host/exports.h"
#include "ltl/platform/siblings.h"
#include "os/modules.h"
#include "q32015/connection.h"
#include "tests/ltl/fixture.h"

namespace {

// Copies of the arguments as they were on entry. The answer is captured before the fake overwrites
// it.
struct CreditCall {
  os::Hwnd parent;
  std::string customer, context, answer;
};
// Cleared in SetUp, so each test sees only its own calls.
std::vector<CreditCall> g_creditCalls;

// Writes "N" and returns 3, so tests can see that the screen's answer and result are handed back
// unchanged.
extern "C" int fakeShowCreditScreen(os::Hwnd parent, const char* customer, const char* context,
                                    char* answer) {
  g_creditCalls.push_back({parent, customer, context, answer});
  std::strcpy(answer, "N");
  return 3;
}
// Keeps the fake's signature the same as the type the forwarder casts the export to. A mismatch
// fails at compile time instead of making a call through the wrong type.
static_assert(std::is_same_v<decltype(fakeShowCreditScreen), ltl::sib::ShowCreditScreenFn>);

class Services : public ltltest::ModuleDbTest {
 protected:
  void SetUp() override {
    ModuleDbTest::SetUp();
    g_creditCalls.clear();
  }
  // Inserts a type 'C' row. Values are bound as parameters, so names with quotes such as O'NEIL go
  // in as written. RECNO counts up from 1 in each test.
  void addCustomerDefaults(const std::string& reference, const std::string& overrideFlag) {
    VXRSConnection c(instance());
    // ASSERT_TRUE here only leaves the helper on failure. The database's failure text is streamed
    // into the message.
    ASSERT_TRUE(
        c.ExecSQL(q32::Sql("INSERT INTO VXRLTL23 (REFERENCE, TYPE, OVERRIDE, RECNO) VALUES (?, 'C', ?, ?)")
                      .bind(reference)
                      .bind(overrideFlag)
                      .bind(++recno_)))
        << c.FailureText();
  }
  void registerTrucking() {
    // The module exports only ShowCreditScreen; registered_ makes TearDown unregister only what
    // was registered.
    ASSERT_NE(os::registerModule("Q32TR.DLL", {{"ShowCreditScreen",
                                                reinterpret_cast<os::ProcAddress>(&fakeShowCreditScreen)}}),
              0);
    registered_ = true;
  }
  void TearDown() override {
    // The module is removed before the base teardown, so it does not carry over into the next
    // test.
    if (registered_) os::unregisterModule("Q32TR.DLL");
    ModuleDbTest::TearDown();
  }

 private:
  int recno_ = 0;
  bool registered_ = false;
};

// ---- credit ------------------------------------------------------------------------------------

TEST_P(Services, SkipCreditCheckReadsTheOverrideOfTheCustomerDefaults) {
  loadSchema({"002-master-files.sql"});
  addCustomerDefaults("EXEMPT", "1");
  addCustomerDefaults("NORMAL", "0");
  addCustomerDefaults("BLANK", "");
  addCustomerDefaults("O'NEIL", "1");
  struct Case {
    const char* customer;
    int skip;
  };
  // Only an override of "1" skips the check. Empty, "0", unknown and empty customer names give 0.
  // The string with quotes and an OR clause must match as one literal name, so it finds no row and
  // skips nothing.
  for (const Case& c : {Case{"EXEMPT", 1}, Case{"NORMAL", 0}, Case{"BLANK", 0}, Case{"UNKNOWN", 0},
                        Case{"O'NEIL", 1}, Case{"EXEMPT' OR '1'='1", 0}, Case{"", 0}})
    EXPECT_EQ(SkipCreditCheck(c.customer), c.skip) << c.customer;
}

TEST_P(Services, DisplayCreditScreen) {
  loadSchema({"002-master-files.sql"});
  addCustomerDefaults("EXEMPT", "1");
  registerTrucking();

  // "LTL" is a sentinel. An empty or null customer returns -1 without touching the buffer.
  char answer[8] = "LTL";
  EXPECT_EQ(DisplayCreditScreen(host, "", "LTL P1", answer), -1);
  EXPECT_EQ(DisplayCreditScreen(host, nullptr, "LTL P1", answer), -1);
  EXPECT_STREQ(answer, "LTL");

  // An exempt customer passes without the credit screen.
  EXPECT_EQ(DisplayCreditScreen(host, "EXEMPT", "LTL P1", answer), 0);
  EXPECT_STREQ(answer, "0");
  EXPECT_TRUE(g_creditCalls.empty());

  // "X" asks for the credit screen even for an exempt customer; its answer is handed back.
  std::strcpy(answer, "X");
  EXPECT_EQ(DisplayCreditScreen(host, "EXEMPT", "LTL P1", answer), 3);
  ASSERT_EQ(g_creditCalls.size(), 1u);
  EXPECT_EQ(g_creditCalls[0].parent, host);
  EXPECT_EQ(g_creditCalls[0].customer, "EXEMPT");
  EXPECT_EQ(g_creditCalls[0].context, "LTL P1");
  EXPECT_EQ(g_creditCalls[0].answer, "X");
  EXPECT_STREQ(answer, "N");

  std::strcpy(answer, "LTL");
  // A customer with no defaults row always goes to the screen.
  EXPECT_EQ(DisplayCreditScreen(host, "OTHER", "LTL P2", answer), 3);
  EXPECT_EQ(g_creditCalls.size(), 2u);
}

TEST_P(Services, DisplayCreditScreenWithoutTheCreditScreenSaysUnknownFunctionCall) {
  loadSchema({"002-master-files.sql"});
  char answer[8] = "LTL";
  // Without the credit module a box is shown. Its answer, cast to int, becomes the result, and the
  // buffer keeps its value.
  desk.expectBox("Unknown function call.", "Abort", os::Answer::Ok);
  EXPECT_EQ(DisplayCreditScreen(host, "OTHER", "LTL P1", answer), static_cast<int>(os::Answer::Ok));
  EXPECT_STREQ(answer, "LTL");
}

// ---- user options ------------------------------------------------------------------------------

TEST_P(Services, GetUserOptionsReadsTheConfigurationRow) {
  loadSchema({"001-configuration.sql"});
  int carrier = -7, consignee = -7, shipper = -7;
  // With no configuration row the outputs keep their earlier values.
  GetUserOptions(&carrier, &consignee, &shipper);
  EXPECT_EQ(carrier, -7);  // no configuration row: the outputs stay as they were
  EXPECT_EQ(consignee, -7);
  EXPECT_EQ(shipper, -7);

  exec({"INSERT INTO VXRLTL20 (CONSEARCH, SHIPSEARCH, CUSTCODE, RECNO) VALUES ('1', '2', 'VOV  ', 1)"});
  // The text columns come out as numbers: '1' and '2' give 1, 1 and 2. After the update, empty
  // text, '0' and the lower-case code all read as 0.
  GetUserOptions(&carrier, &consignee, &shipper);
  EXPECT_EQ(carrier, 1);
  EXPECT_EQ(consignee, 1);
  EXPECT_EQ(shipper, 2);

  exec({"UPDATE VXRLTL20 SET CONSEARCH = '', SHIPSEARCH = '0', CUSTCODE = 'vov' WHERE RECNO = 1"});
  GetUserOptions(&carrier, &consignee, &shipper);
  EXPECT_EQ(carrier, 0);
  EXPECT_EQ(consignee, 0);
  EXPECT_EQ(shipper, 0);
}

TEST_P(Services, GetUserOptionsShowsAFailingStatement) {
  // No configuration table at all.
  int carrier = -7, consignee = -7, shipper = -7;
  // When the table is missing, the failing statement text is shown in a box titled "windll" and
  // the outputs keep their values.
  desk.expectBox("SELECT CONSEARCH,SHIPSEARCH,CUSTCODE FROM vxrltl20 WHERE RECNO = 1", "windll");
  GetUserOptions(&carrier, &consignee, &shipper);
  EXPECT_EQ(carrier, -7);
  EXPECT_EQ(consignee, -7);
  EXPECT_EQ(shipper, -7);
}

// ---- table structure ---------------------------------------------------------------------------

TEST_P(Services, GetTableStructureListsTheColumnsInTableOrder) {
  exec({"CREATE TABLE TSTRUCT (REFERENCE CHAR(5), DESCRIPT CHAR(40), OPENED DATE, RECNO NUMERIC(14))"});
  char buffer[ltl::kTableStructureSize];
  std::strcpy(buffer, "untouched");
  EXPECT_EQ(GetTableStructure("TSTRUCT", buffer, host), 1);
  // The columns come back in their declared order, joined by commas with no spaces.
  EXPECT_STREQ(buffer, "REFERENCE,DESCRIPT,OPENED,RECNO");
  EXPECT_EQ(os::hostStatus(host), "Geting Table Info For : TSTRUCT");

  std::strcpy(buffer, "untouched");
  // A missing table, a name with an extra statement and an empty name each return 0 and leave the
  // buffer as it was. The final call shows the table was not dropped.
  for (const char* bad : {"NOSUCHTABLE", "TSTRUCT; DROP TABLE TSTRUCT", ""}) {
    EXPECT_EQ(GetTableStructure(bad, buffer, host), 0) << bad;
    EXPECT_STREQ(buffer, "untouched") << bad;
  }
  EXPECT_EQ(GetTableStructure("TSTRUCT", buffer, host), 1);  // still there
}

// ---- quotes ------------------------------------------------------------------------------------

TEST_P(Services, UpdateQuotePutsTheProNumberInFrontOfTheList) {
  loadSchema({"046-quotes.sql"});
  exec({"INSERT INTO VXRLTLQ1 (REFERENCE, PRONUMS, RECNO) VALUES ('Q1', '', 1)",
        "INSERT INTO VXRLTLQ1 (REFERENCE, PRONUMS, RECNO) VALUES ('Q''2', 'P7', 2)"});
  // The new number goes in front. An empty list takes it with no comma; after that each new number
  // adds a comma, so "P100" then "P200" gives "P200,P100".
  UpdateQuote("P100", "Q1");
  EXPECT_EQ(scalar("SELECT PRONUMS FROM VXRLTLQ1 WHERE REFERENCE = 'Q1'"), "P100");
  UpdateQuote("P200", "Q1");
  EXPECT_EQ(scalar("SELECT PRONUMS FROM VXRLTLQ1 WHERE REFERENCE = 'Q1'"), "P200,P100");
  // A reference containing a quote still finds its row.
  UpdateQuote("P8", "Q'2");
  EXPECT_EQ(scalar("SELECT PRONUMS FROM VXRLTLQ1 WHERE RECNO = 2"), "P8,P7");
  // No such quote: nothing is written anywhere.
  UpdateQuote("P300", "Q9");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTLQ1"), "2");
  EXPECT_EQ(scalar("SELECT PRONUMS FROM VXRLTLQ1 WHERE REFERENCE = 'Q1'"), "P200,P100");
}

TEST_P(Services, UpdateQuoteMakesAnOpenQuotesScreenReadItsRecordAgain) {
  loadSchema({"046-quotes.sql"});
  exec({"INSERT INTO VXRLTLQ1 (REFERENCE, PRONUMS, RECNO) VALUES ('Q1', '', 1)"});
  // Registers the screen class so that CreateQuotes opens it and the log records the window.
  screens.add("PVvxrltlq1Dlg");
  ASSERT_EQ(CreateQuotes(host), 1);
  auto* quotes = q32::WindowObject::fromWindow(screens.log.seen.at(0).window);
  // Once registered as the quotes screen, the screen is reloaded when its quote changes. An empty
  // reference triggers no reload.
  ltl::registerScreen(ltl::ScreenKind::Quotes, quotes);
  UpdateQuote("P1", "Q1");
  EXPECT_EQ(screens.log.reloads, 1);
  UpdateQuote("P2", "");
  EXPECT_EQ(screens.log.reloads, 1);
}

// ---- setup and pickups -------------------------------------------------------------------------

TEST_P(Services, SetupDropsTheZipChoicesWhetherOrNotThereAreAny) {
  // Setup drops ZIPTEMP. A second call with the table already gone still returns 1.
  exec({"CREATE TABLE ZIPTEMP (ZIP CHAR(10), RECNO NUMERIC(14))"});
  EXPECT_EQ(::Setup(instance()), 1);
  VXRSConnection c(instance());
  EXPECT_FALSE(c.ExecSQL("SELECT * FROM ZIPTEMP"));
  EXPECT_EQ(::Setup(instance()), 1);
}

TEST_P(Services, SetupWithoutADatabaseWarns) {
  // A pointer to an unregistered instance cannot connect, so a warning box with the stop icon is
  // shown and Setup returns 0.
  int unknownInstance = 0;
  desk.expectBox("Unable to connect to database. Please check the\nconnection setup and restart application.",
                 "Warning!");
  EXPECT_EQ(::Setup(&unknownInstance), 0);
  EXPECT_EQ(desk.transcript().back().icon, os::Icon::Stop);
}

TEST_P(Services, ViewPickUpsOpensThePickupOrItsHistory) {
  loadSchema({"020-pickups.sql"});
  exec({"INSERT INTO VXRLTL1 (SHIPREF, RECNO) VALUES ('ACME', 5)"});
  screens.add("PVvxrltl1Dlg").add("PVvxrltl3Dlg");
  // Record 5 is in the pickup table, so the pickup screen opens on it. Record 6 is not, so the
  // history screen opens instead.
  ViewPickUps(host, "5");
  ASSERT_EQ(screens.log.seen.size(), 1u);
  EXPECT_EQ(screens.log.seen[0].className, "PVvxrltl1Dlg");
  EXPECT_EQ(screens.log.shownRecords, std::vector<double>{5});

  ViewPickUps(host, "6");  // moved to history
  ASSERT_EQ(screens.log.seen.size(), 2u);
  EXPECT_EQ(screens.log.seen[1].className, "PVvxrltl3Dlg");
  EXPECT_EQ(screens.log.shownRecords, (std::vector<double>{5, 6}));

  // The open pickup screen is reused: no new screen is seen, but record 5 is shown again.
  ViewPickUps(host, "5");  // the open pickup screen is brought forward and moved
  EXPECT_EQ(screens.log.seen.size(), 2u);
  EXPECT_EQ(screens.log.shownRecords.back(), 5);

  // A reference with extra text and a null reference show nothing, so three records stay shown.
  ViewPickUps(host, "5 OR 1=1");
  ViewPickUps(host, nullptr);
  EXPECT_EQ(screens.log.shownRecords.size(), 3u);
}

LTL_ENGINES(Services);

}  // namespace
