// The LTL configuration screen driven as a user would: the row RECNO 1 with its derived columns,
// the fuel price and tariff edition grids, the printer, the configuration code, the mail password.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "ltl/framework/configure.h"
#include "ltl/framework/secret.h"
#include "ltl/host/exports.h"
#include "os/controls.h"
#include "os/profile.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

namespace cfg = ltl::configure;
namespace fs = std::filesystem;
using os::Answer;

// Must match the shown box text exactly, including the space before the line break.
constexpr const char* kRestart =
    "You Will Need To Exit Program \nAnd ReStart For All Options To Take Effect!";
constexpr const char* kTracking = "Please contact tallowmere\nTable needs to be created";
// Control ids used directly: pallet message, configuration code, pickup tracking and send-email.
constexpr int kPallet = 118, kCode = 112, kTrack = 167, kSendEmail = 178;

using ltltest::addLine;

// Joins one column top to bottom with ";", for example "2026;2025;NEW" for a tariff grid of two
// editions and the entry row.
std::string column(const os::GridDriver& g, int col) {
  std::string out;
  for (int r = 0; r < g.rows(); ++r) out += (r ? ";" : "") + g.cell(r, col);
  return out;
}

struct UserOptions {
  // -1 marks any value GetUserOptions leaves unset.
  int carrier = -1, consignee = -1, shipper = -1;
};
UserOptions userOptions() {
  UserOptions o;
  GetUserOptions(&o.carrier, &o.consignee, &o.shipper);
  return o;
}

class Configure : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    // Without this variable the site key is looked up beside this test's settings, which is where
    // keyFile() points.
    unsetenv("LTL_SITE_KEY_FILE");  // the key beside this test's settings
    ScreenTest::SetUp();
  }
  os::Driver open() { return ScreenTest::open("CreateConfigure"); }
  // Always adds RECNO 1 last. For example, seedRow("CUSTCODE", "'ABC'") gives INSERT INTO VXRLTL20
  // (CUSTCODE,RECNO) VALUES ('ABC',1), and no arguments give (RECNO) VALUES (1).
  void seedRow(const std::string& columns = "", const std::string& values = "") {
    exec({"INSERT INTO VXRLTL20 (" + columns + (columns.empty() ? "" : ",") + "RECNO) VALUES (" + values +
          (values.empty() ? "" : ",") + "1)"});
  }
  std::string row(const std::string& columns) {
    return rows("SELECT " + columns + " FROM VXRLTL20 WHERE RECNO = 1");
  }
  // A SELECT that runs only if the table exists; the failure details are discarded.
  bool tableThere(const std::string& table) {
    q32::Failure f;
    return db().run("SELECT * FROM " + table, f);
  }
  fs::path keyFile() const { return folders.settings() / "site.key"; }
};

// ---- the row and its derived columns ------------------------------------------------------------

TEST_P(Configure, ChoicesStoredAsDerivedColumnsShownAgainAndReported) {
  struct Case {
    const char* what;
    int consignee, shipper, arDate;  // radio to click
    const char* billFormat;
    const char* manifest;
    bool rate, credit, storeCredit, sendEmail;
    const char* level;
    // CONSEARCH|SHIPSEARCH|BILLFORMAT|MANIFESTFM|RATEBILLS|ARTRANDATE|CREDITTYPE|STRCREDIT|PASSLEV1|SENDEMAIL
    const char* stored;
    int reportedConsignee, reportedShipper;
  };
  // The first case runs on an empty table and so inserts. The second reopens that row and flips
  // every choice, so it must update the same row.
  const Case cases[] = {
      {"a new installation: stop file for consignees", cfg::ConsStop, cfg::ShipCustomer, cfg::TransferDate,
       "Plain Paper", "Custom P&D", true, false, true, true, "5", "1|0|0|1|1|1|0|1|5|1", 1, 0},
      {"the stored row changed back", cfg::ConsCustomer, cfg::ShipStop, cfg::BillDate, "Pre-Printed VS",
       "Standard", false, true, false, false, "", "0|1|3|0|0|0|1|0||", 0, 1},
  };
  // The table must start empty so the first OK is an insert.
  ASSERT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL20"), "0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    os::Driver w = open();
    EXPECT_EQ(w.caption(), "LTL Configure");
    EXPECT_FALSE(w.has(os::btn::New)) << "OK and Close only";
    EXPECT_EQ(w.text(cfg::Ok), "&OK");
    w.click(c.consignee);
    w.click(c.shipper);
    w.click(c.arDate);
    w.choose(cfg::BillFormat, c.billFormat);
    w.choose(cfg::ManifestFormat, c.manifest);
    w.tick(cfg::RateBills, c.rate);
    w.tick(cfg::CreditChecks, c.credit);
    w.tick(cfg::StoreCredit, c.storeCredit);
    w.tick(kSendEmail, c.sendEmail);
    w.choose(159, c.level);
    w.press(cfg::Ok);
    EXPECT_EQ(
        row("CONSEARCH,SHIPSEARCH,BILLFORMAT,MANIFESTFM,RATEBILLS,ARTRANDATE,CREDITTYPE,STRCREDIT,PASSLEV1,"
            "SENDEMAIL"),
        c.stored);
    // Still a single row after both cases: the second save updated rather than added.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL20"), "1");
    // GetUserOptions reports the consignee and shipper searches from the stored row. The carrier
    // stays 0 while CUSTCODE is not VOV.
    UserOptions o = userOptions();
    EXPECT_EQ(o.consignee, c.reportedConsignee);
    EXPECT_EQ(o.shipper, c.reportedShipper);
    EXPECT_EQ(o.carrier, 0);
    w.close();

    os::Driver again = open();
    EXPECT_TRUE(again.checked(c.consignee));
    EXPECT_TRUE(again.checked(c.shipper));
    EXPECT_TRUE(again.checked(c.arDate));
    EXPECT_EQ(again.text(cfg::BillFormat), c.billFormat);
    EXPECT_EQ(again.text(cfg::ManifestFormat), c.manifest);
    EXPECT_EQ(again.checked(cfg::RateBills), c.rate);
    EXPECT_EQ(again.checked(cfg::CreditChecks), c.credit);
    EXPECT_EQ(again.checked(kSendEmail), c.sendEmail);
    EXPECT_EQ(again.text(159), c.level);
    again.close();
  }
}

TEST_P(Configure, CountersClaimedMeanwhileAreNotWrittenBack) {
  seedRow("NEXTNUM,PICKUPNUM,CUSTCODE,DISPLAY,NEXTQNUM", "'1000','2001','DEMO','X','7001'");
  os::Driver w = open();
  EXPECT_EQ(w.text(107), "1000");
  // Bills entered on other workstations take numbers while the screen is open.
  exec({"UPDATE VXRLTL20 SET NEXTNUM = '1005', PICKUPNUM = '2003' WHERE RECNO = 1"});
  w.type(kPallet, "Shrink wrap");
  w.press(cfg::Ok);
  EXPECT_EQ(row("NEXTNUM,PICKUPNUM,PALLETMSG,CUSTCODE,DISPLAY,NEXTQNUM"), "1005|2003|Shrink wrap|DEMO|X|7001")
      << "columns the screen does not show are kept too";
  EXPECT_EQ(w.text(107), "1005") << "shown as stored after OK";

  // A counter the user changed is written even though the database moved on.
  w.type(107, "5000");
  w.press(cfg::Ok);
  EXPECT_EQ(row("NEXTNUM,PICKUPNUM"), "5000|2003") << "a counter the user set is written";
}

TEST_P(Configure, RestartMessageOnlyWhenTheCodeCacheIsDropped) {
  seedRow("CUSTCODE", "'ABC'");
  struct Case {
    const char* what;
    bool cacheTable;
    const char* code;
    bool message;
  };
  // Order matters. Case one has no VXR table. Case two creates VXR, and its code change drops the
  // table and shows the message. Case three recreates VXR but keeps the same code, so the table
  // stays.
  const Case cases[] = {
      {"changed code, nothing cached", false, "VOV", false},
      {"changed code, cache dropped", true, "XYZ", true},
      {"same code, cache kept", true, "XYZ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Created only if absent; case two's drop means case three creates it again.
    if (c.cacheTable && !tableThere("VXR")) exec({"CREATE TABLE VXR (CODE CHAR(10))"});
    os::Driver w = open();
    w.type(kCode, c.code);
    w.type(kPallet, c.what);
    if (c.message) desk.expectBox(kRestart, "Configeration Code Changed");
    w.press(cfg::Ok);
    EXPECT_EQ(row("CUSTCODE,PALLETMSG"), std::string(c.code) + "|" + c.what) << "the row is saved either way";
    // VXR survives only when it existed and no restart message was shown.
    EXPECT_EQ(tableThere("VXR"), c.cacheTable && !c.message);
    w.close();
  }
  // Only case two shows a box.
  EXPECT_EQ(desk.boxes().size(), 1u);
  for (const auto& e : desk.transcript())
    if (e.kind == os::EntryKind::MessageBox) {
      EXPECT_EQ(e.icon, os::Icon::Exclamation);
    }

  // With CUSTCODE VOV the carrier option reads 1.
  exec({"UPDATE VXRLTL20 SET CUSTCODE = 'VOV' WHERE RECNO = 1"});
  EXPECT_EQ(userOptions().carrier, 1);
}

// ---- the grids ----------------------------------------------------------------------------------

class ConfigureGrids : public Configure {
 protected:
  void SetUp() override {
    Configure::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Three fuel rows (RECNO 11–13) and two editions (21, 22) are seeded out of date order.
    seedRow("PALLETMSG", "'as stored'");
    exec(
        {"INSERT INTO VXRLTL40 (CHRGDATE,CHARGE,NATAVERAGE,REGAVERAGE,RECNO) VALUES "
         "({01/05/2026},'10.0','3.50','3.60',11)",
         "INSERT INTO VXRLTL40 (CHRGDATE,CHARGE,NATAVERAGE,REGAVERAGE,RECNO) VALUES "
         "({01/12/2026},'10.5','3.55','3.65',12)",
         "INSERT INTO VXRLTL40 (CHRGDATE,CHARGE,NATAVERAGE,REGAVERAGE,RECNO) VALUES "
         "({12/29/2025},'9.5','3.40','3.45',13)",
         "INSERT INTO VXRLTL25 (RATEYEAR,RATEMONTH,RECNO) VALUES ('2025','06',21)",
         "INSERT INTO VXRLTL25 (RATEYEAR,RATEMONTH,RECNO) VALUES ('2026','01',22)"});
  }
  // The user's edits: one price changed, one marked "d", one added; one edition added.
  void edit(os::Driver& w) {
    auto fuel = w.grid(cfg::FuelGrid);
    // The grid shows rows newest first, so row 1 is 01/05/2026, whose charge becomes 11.0. Row 2
    // is 12/29/2025, which "d" marks for removal.
    fuel.edit(1, 1, "11.0");
    fuel.edit(2, 0, "d");
    addLine(fuel, {"1/19/26", "11.25", "3.70", "3.80"});
    addLine(w.grid(cfg::TariffGrid), {"2026", "07"});
    w.type(kPallet, "edited");
  }
  std::string fuelRows() {
    return rows("SELECT CHRGDATE,CHARGE,NATAVERAGE,REGAVERAGE FROM VXRLTL40 ORDER BY CHRGDATE");
  }
  std::string tariffRows() {
    return rows("SELECT RATEYEAR,RATEMONTH FROM VXRLTL25 ORDER BY RATEYEAR,RATEMONTH");
  }
};

TEST_P(ConfigureGrids, RowsShownNewestFirstAndKeptAcrossASave) {
  os::Driver w = open();
  // NEW is the entry row, always listed after the stored rows.
  EXPECT_EQ(column(w.grid(cfg::FuelGrid), 0), "01/12/2026;01/05/2026;12/29/2025;NEW");
  EXPECT_EQ(column(w.grid(cfg::TariffGrid), 0), "2026;2025;NEW");
  EXPECT_EQ(w.grid(cfg::FuelGrid).cell(0, 3), "3.65");
  edit(w);
  // Another workstation records a price meanwhile: it is not the screen's to remove.
  exec({"INSERT INTO VXRLTL40 (CHRGDATE,CHARGE,RECNO) VALUES ({02/02/2026},'12.0',50)"});
  w.press(cfg::Ok);

  // 12/29/2025 is gone, 1/19/26 is stored as 01/19/2026, and the row from the other workstation
  // survives with empty averages.
  EXPECT_EQ(
      fuelRows(),
      "01/05/2026|11.0|3.50|3.60;01/12/2026|10.5|3.55|3.65;01/19/2026|11.25|3.70|3.80;02/02/2026|12.0||");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL40 WHERE RECNO IN (11,12,50)"), "3")
      << "kept rows keep their numbers";
  // The added row gets a RECNO above 50, clear of the row written elsewhere.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL40 WHERE RECNO > 50"), "1") << "the new one takes a fresh one";
  EXPECT_EQ(tariffRows(), "2025|06;2026|01;2026|07");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL25 WHERE RECNO IN (21,22)"), "2");
  EXPECT_EQ(row("PALLETMSG"), "edited") << "the configuration row itself is stored and kept";

  // Shown again as stored, newest first, with the entry row.
  EXPECT_EQ(column(w.grid(cfg::FuelGrid), 0), "02/02/2026;01/19/2026;01/12/2026;01/05/2026;NEW");
  EXPECT_EQ(column(w.grid(cfg::TariffGrid), 0), "2026;2026;2025;NEW");
  EXPECT_EQ(w.grid(cfg::TariffGrid).cell(0, 1), "07");
}

TEST_P(ConfigureGrids, AFailureMidSaveLosesNothing) {
  os::Driver w = open();
  edit(w);
  const std::string fuelBefore = fuelRows();
  // The editions table goes away behind the screen: its rows cannot be written.
  exec({"DROP TABLE VXRLTL25"});
  desk.expectBox("", "Sql Failure");
  w.press(cfg::Ok);
  EXPECT_NE(desk.lastBox().text.find("VXRLTL25"), std::string::npos) << desk.lastBox().text;
  EXPECT_EQ(fuelRows(), fuelBefore) << "the fuel rows written before the failure are undone";
  EXPECT_EQ(row("PALLETMSG"), "as stored");
  // Five rows: the three loaded (one marked "d"), the added line and NEW.
  EXPECT_EQ(w.grid(cfg::FuelGrid).rows(), 5) << "the user's rows stay on the screen";

  // Recreates the table so the save offered on closing can succeed.
  exec({"CREATE TABLE VXRLTL25 (RATEYEAR CHAR(10), RATEMONTH CHAR(10), RECNO NUMERIC(10))"});
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::Yes);
  w.close();
  // A false driver means the window is gone.
  EXPECT_FALSE(w) << "stored on the way out";
  EXPECT_EQ(tariffRows(), "2025|06;2026|01;2026|07") << "every edition the grid held";
  EXPECT_EQ(fuelRows(), "01/05/2026|11.0|3.50|3.60;01/12/2026|10.5|3.55|3.65;01/19/2026|11.25|3.70|3.80");
  EXPECT_EQ(row("PALLETMSG"), "edited");
}

TEST_P(ConfigureGrids, EntriesAreCheckedBeforeAnythingIsStored) {
  os::Driver w = open();
  auto fuel = w.grid(cfg::FuelGrid);
  // The added line is row 3, after the three seeded rows; its date is impossible.
  addLine(fuel, {"13/45/26", "1"});
  desk.expectBox("Invalid Date", "Invalid Data");
  w.press(cfg::Ok);
  // Focus goes to the date cell of the bad line.
  EXPECT_EQ(fuel.current(), (os::GridCell{3, 0}));
  fuel.edit(3, 0, "");
  desk.expectBox("Date is Required", "Missing Data");
  w.press(cfg::Ok);
  addLine(w.grid(cfg::TariffGrid), {"", "08"});
  // Clearing the charge as well leaves row 3 blank, which no longer raises the date check, so the
  // next message is about the empty tariff year.
  fuel.edit(3, 1, "");
  desk.expectBox("Year is Required", "Missing Data");
  w.press(cfg::Ok);
  w.grid(cfg::TariffGrid).edit(2, 0, "2026");
  w.type(129, "12x");
  desk.expectBox("LTL FSC % Must Be a Number", "Invalid Data");
  w.press(cfg::Ok);
  // Focus returns to the fuel surcharge field.
  EXPECT_EQ(w.focusId(), 129);
  // Every failed OK leaves all three tables as seeded.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL40"), "3");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL25"), "2");
  EXPECT_EQ(row("PALLETMSG"), "as stored");
  w.type(129, "12.5");
  w.press(cfg::Ok);
  EXPECT_EQ(tariffRows(), "2025|06;2026|01;2026|08");
  EXPECT_EQ(row("FUELSRCHG"), "12.5");
}

// ---- printer, pickups, lookups, closing ---------------------------------------------------------

TEST_P(Configure, PrinterKeptInTheLocalSettings) {
  desk.setPrinters({"Front Desk Laser", "Dock Zebra"});
  os::Driver w = open();
  EXPECT_EQ(w.items(cfg::Printer), (std::vector<std::string>{"Front Desk Laser", "Dock Zebra"}));
  // -1: nothing is selected while the local settings name no printer.
  EXPECT_EQ(w.selection(cfg::Printer), -1);
  w.choose(cfg::Printer, "Dock Zebra");
  w.press(cfg::Ok);
  // The choice is written to vxrlocal.ini under FreightBills/DefPrinter in this test's settings
  // folder.
  EXPECT_EQ(os::getProfileString("FreightBills", "DefPrinter", "", "vxrlocal.ini"), "Dock Zebra");
  w.close();
  EXPECT_EQ(open().text(cfg::Printer), "Dock Zebra");
  // Closes the screen the line above opened through a temporary driver, found by its window class.
  os::Driver::find("PVltl20Dlg").close();

  // A workstation that lists no printers keeps the stored choice.
  desk.setPrinters({});
  os::Driver bare = open();
  EXPECT_TRUE(bare.items(cfg::Printer).empty());
  bare.type(kPallet, "x");
  // Saving with an empty printer list leaves the stored name as it was.
  bare.press(cfg::Ok);
  EXPECT_EQ(os::getProfileString("FreightBills", "DefPrinter", "", "vxrlocal.ini"), "Dock Zebra");
}

TEST_P(Configure, PickupTrackingAsksForItsTableWhenSwitchedOn) {
  seedRow("TRCKPCKUPS", "'0'");
  os::Driver w = open();
  w.tick(kTrack);
  // Switching tracking on while VXRLTL99 holds no rows asks for the table, but the flag is still
  // stored.
  desk.expectBox(kTracking, "Tallowmere");
  w.press(cfg::Ok);
  EXPECT_EQ(row("TRCKPCKUPS"), "1") << "stored all the same";
  w.type(kPallet, "already on: not checked again");
  w.press(cfg::Ok);

  w.untick(kTrack);
  w.press(cfg::Ok);
  // Once VXRLTL99 has a row, switching tracking on again shows no box, so the only box in this
  // test is the first.
  exec({"INSERT INTO VXRLTL99 (NAME,RECNO) VALUES ('tracked',1)"});
  w.tick(kTrack);
  w.press(cfg::Ok);
  EXPECT_EQ(desk.boxes().size(), 1u);
}

TEST_P(Configure, AccountLookupFillsDepartmentAndLocation) {
  exec({"INSERT INTO VXRGEN1 (ACCOUNT,DEPT,LOCATION,LEVEL,RECNO) VALUES ('5100','20','03','1',7)"});
  os::Driver w = open();
  // OK in the search dialog takes the single seeded account.
  desk.expectDialog("Account Search", [](os::Driver& d) { d.press(os::IdOk); });
  // The lookup button is tied to field 124; its answer also fills 126 and 127 with the department
  // and location.
  w.press(q32::lookupButtonId(124));
  EXPECT_EQ(w.text(124), "5100");
  EXPECT_EQ(w.text(126), "20");
  EXPECT_EQ(w.text(127), "03");
  w.press(cfg::Ok);
  EXPECT_EQ(row("POSTACC,POSTDEPT,POSTLOC"), "5100|20|03");
}

// Cancel keeps the screen open, No closes it without storing, and Yes stores the edit on the way
// out.
TEST_P(Configure, CloseWithChangesOffersToSave) {
  seedRow("PALLETMSG", "'before'");
  os::Driver w = open();
  w.close();
  EXPECT_FALSE(w) << "nothing changed: closed without a question";

  w = open();
  w.type(kPallet, "after");
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::Cancel);
  w.close();
  EXPECT_TRUE(w) << "Cancel keeps the screen";
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
  w.close();
  EXPECT_FALSE(w);
  EXPECT_EQ(row("PALLETMSG"), "before");

  w = open();
  w.click(cfg::ConsStop);
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::Yes);
  w.close();
  EXPECT_FALSE(w);
  EXPECT_EQ(row("PALLETMSG,CONSEARCH"), "before|1");
}

// ---- the mail password --------------------------------------------------------------------------

TEST_P(Configure, MailPasswordStoredSealedAndShownMasked) {
  // An older clear-text value is shown as it stands.
  seedRow("MAILPWORD", "'0ld-clear'");  // kept as typed before sealing was used
  os::Driver w = open();
  EXPECT_TRUE(os::controlFlags(w.control(cfg::MailPassword)) & os::ctl::Password);
  EXPECT_EQ(w.text(cfg::MailPassword), "0ld-clear");
  w.type(181, "smtp.example.com");
  w.press(cfg::Ok);
  // The first OK seals the value even though the user did not change it.
  EXPECT_TRUE(row("MAILPWORD").starts_with("enc:v1:")) << "sealed at the first OK";
  EXPECT_EQ(ltl::secret::readMailPassword(db()).clear, "0ld-clear");

  w.type(cfg::MailPassword, "Sm7p!pass");
  w.press(cfg::Ok);
  const std::string stored = row("MAILPWORD");
  EXPECT_TRUE(stored.starts_with("enc:v1:")) << stored;
  EXPECT_EQ(stored.find("Sm7p"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(keyFile().c_str(), &st), 0) << "the site key is made beside the settings";
  // The key file is created readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ltl::secret::Opened o = ltl::secret::readMailPassword(db());
  EXPECT_TRUE(o.ok()) << o.message;
  EXPECT_EQ(o.clear, "Sm7p!pass");
  w.close();

  // The mail sender gets it in its own environment.
  os::ProcessOptions child;
  std::string error;
  // Hands the clear password to the child through LTL_MAIL_PASSWORD; the shell prints it into
  // child.txt.
  ASSERT_TRUE(ltl::secret::passMailPassword(db(), child, &error)) << error;
  child.stdoutFile = folders.settings() / "child.txt";
  os::ProcessResult r =
      os::runProcess({"/bin/sh", "-c", "printf %s \"$LTL_MAIL_PASSWORD\""}, std::chrono::seconds(20), child);
  ASSERT_TRUE(r.exited) << r.error;
  std::ifstream printed(child.stdoutFile);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(printed), {}), "Sm7p!pass");

  w = open();
  EXPECT_EQ(w.text(cfg::MailPassword), "Sm7p!pass");
  w.type(kPallet, "other change");
  w.press(cfg::Ok);
  // An unchanged password keeps the same sealed text.
  EXPECT_EQ(row("MAILPWORD"), stored) << "an unchanged password is not sealed again";
  w.type(cfg::MailPassword, "");
  w.press(cfg::Ok);
  EXPECT_EQ(row("MAILPWORD"), "") << "cleared by the user";
}

TEST_P(Configure, UnreadableMailPasswordIsReportedAndKept) {
  const std::string sealed = ltl::secret::seal("Sm7p!pass", ltl::secret::kMailPasswordContext).text;
  ASSERT_FALSE(sealed.empty());
  std::string altered = sealed;
  // Changes the character five from the end to a different letter, so the sealed text no longer
  // matches.
  altered[altered.size() - 5] = altered[altered.size() - 5] == 'A' ? 'B' : 'A';
  std::string otherKey;
  {
    std::ifstream in(keyFile());
    std::getline(in, otherKey);
  }
  // Changing the first character of the stored key line gives a different site key.
  otherKey[0] = otherKey[0] == 'a' ? 'b' : 'a';
  seedRow("MAILPWORD", "'" + altered + "'");

  struct Case {
    const char* what;
    std::string stored;
    bool replaceKey;
    const char* reason;
  };
  // Case one alters the sealed text under the current key. Case two keeps valid sealed text but
  // replaces the key.
  const Case cases[] = {
      {"altered in the database", altered, false, "altered or is damaged"},
      {"sealed with another site's key", sealed, true, "another site key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    exec({"UPDATE VXRLTL20 SET MAILPWORD = '" + c.stored + "' WHERE RECNO = 1"});
    if (c.replaceKey) {
      fs::remove(keyFile());
      std::ofstream(keyFile()) << otherKey << "\n";
      // Owner-only permissions, so the replacement key is used rather than refused.
      fs::permissions(keyFile(), fs::perms::owner_read | fs::perms::owner_write);
    }
    desk.expectBox("", "Warning");
    os::Driver w = open();
    const os::Box box = desk.lastBox();
    EXPECT_TRUE(box.text.starts_with("The mail password cannot be read.\n")) << box.text;
    EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
    // The field is left empty when the value cannot be opened.
    EXPECT_EQ(w.text(cfg::MailPassword), "") << "never garbage";
    w.type(kPallet, c.what);
    w.press(cfg::Ok);
    // Untouched by the user, the unreadable value is written back as it was.
    EXPECT_EQ(row("MAILPWORD"), c.stored) << "not typed again: kept for whoever can read it";
    w.type(cfg::MailPassword, "n3w-pass");
    w.press(cfg::Ok);
    EXPECT_EQ(ltl::secret::readMailPassword(db()).clear, "n3w-pass");
    w.close();
  }

  // A key file others can read is not used: the password is not stored at all.
  fs::permissions(keyFile(), fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  desk.expectBox("", "Warning");
  os::Driver w = open();
  const std::string before = row("MAILPWORD");
  w.type(cfg::MailPassword, "another");
  desk.expectBox("", "Error");
  w.press(cfg::Ok);
  EXPECT_TRUE(desk.lastBox().text.starts_with("The mail password cannot be stored.\n"))
      << desk.lastBox().text;
  EXPECT_NE(desk.lastBox().text.find("chmod 600"), std::string::npos);
  // The row keeps its previous value and focus stays on the password field.
  EXPECT_EQ(row("MAILPWORD"), before);
  EXPECT_EQ(w.focusId(), cfg::MailPassword);
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
  w.close();
}

LTL_ENGINES(Configure);
LTL_ENGINES(ConfigureGrids);

}  // namespace
