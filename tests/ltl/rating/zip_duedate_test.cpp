// The estimated delivery date of a bill on both engines: working days past weekends and
// non-service days, weekday alignment with zip rows and terminals, the terminal-to-terminal transit,
// and the zip prefix search from the full zip down to three characters.
#include <gtest/gtest.h>

#include "ltl/rating/duedate.h"
#include "q32015/quote.h"
#include "tests/support/db_fixture.h"

namespace {

using ltl::duedate::DeliveryRequest;

// 03/07/2025 is a Friday.
constexpr const char* kFriday = "03/07/2025";

class DueDate : public ltltest::DbTest {
 protected:
  DueDate() { useFullSchema(); }

  // A zip service row of terminal CLE unless told; flags "MTWRF" letters for the weekdays served.
  void zipRow(int recno, const std::string& zip, const std::string& servTime, const std::string& days = "",
              const std::string& city = "", const std::string& state = "", const std::string& term = "CLE") {
    auto flag = [&](char c) { return std::string(days.find(c) != std::string::npos ? "'1'" : "'0'"); };
    exec(
        {"INSERT INTO VXRLTL98 (INTCODE,ZIPCODE,CITY,STATE,SERVTIME,MONDAY,TUESDAY,WEDNESDAY,THURSDAY,FRIDAY,"
         "RECNO) VALUES (" +
         q32::quote(term) + "," + q32::quote(zip) + "," + q32::quote(city) + "," + q32::quote(state) + "," +
         q32::quote(servTime) + "," + flag('M') + "," + flag('T') + "," + flag('W') + "," + flag('R') + "," +
         flag('F') + "," + std::to_string(recno) + ")"});
  }

  std::string estimate(DeliveryRequest r) {
    auto e = ltl::duedate::estimateDelivery(db(), r);
    EXPECT_FALSE(e.failure.failed()) << e.failure.text();
    return e.text();
  }

  static DeliveryRequest shipment(const char* pickup, const char* shipZip = "44101") {
    DeliveryRequest r;
    r.pickupDate = pickup;
    r.orgTerm = "CLE";
    r.destTerm = "DAY";
    r.shipZip = shipZip;
    r.shipCity = "CLEVELAND";
    r.shipState = "OH";
    r.conZip = "45402";
    r.conCity = "DAYTON";
    r.conState = "OH";
    return r;
  }
};

TEST_P(DueDate, WorkingDaysSkipWeekendsAndNonServiceDays) {
  zipRow(1, "44101", "1");
  EXPECT_EQ(estimate(shipment(kFriday)), "03102025") << "Friday plus one working day is Monday";
  exec({"INSERT INTO VXRLTL97 (NONSERVDAY,COMMENTS,RECNO) VALUES ({03/10/2025},'Closed',1)"});
  EXPECT_EQ(estimate(shipment(kFriday)), "03112025") << "that Monday is a non-service day: Tuesday";
}

TEST_P(DueDate, ZipRowWeekdaysMoveTheDateToAServedDay) {
  zipRow(1, "44101", "0", "TR");
  EXPECT_EQ(estimate(shipment("03/12/2025")), "03132025") << "a Wednesday served Tuesday and Thursday";
  EXPECT_EQ(estimate(shipment("03/11/2025")), "03112025") << "a served day stays";
  EXPECT_EQ(estimate(shipment("03/14/2025")), "03182025") << "a Friday goes on to the next Tuesday";
}

TEST_P(DueDate, NothingToAddLeavesThePickupDate) {
  zipRow(1, "44101", "0");
  zipRow(2, "45402", "", "", "", "", "DAY");
  exec({"INSERT INTO VXRLTL87 (REFERENCE,RECNO) VALUES ('CLE',1)",
        "INSERT INTO VXRLTL87 (REFERENCE,RECNO) VALUES ('DAY',2)",
        "INSERT INTO VXRLTL95 (XTERM,YTERM,SERVTIME,RECNO) VALUES ('CLE','DAY','0',1)"});
  EXPECT_EQ(estimate(shipment(kFriday)), "03072025");
  // Without a pickup date there is nothing to estimate.
  EXPECT_EQ(estimate(shipment("")), "");
  EXPECT_EQ(estimate(shipment("13/45/2025")), "");
}

TEST_P(DueDate, ZipPrefixesAreTriedDownToThreeCharacters) {
  struct Case {
    const char* name;
    std::vector<std::tuple<int, const char*, const char*, const char*>> rows;  // recno, zip, days, city
    const char* expected;  // Friday plus the service time found
  } cases[] = {
      {"full zip first", {{5, "441", "3", ""}, {6, "44101", "1", ""}}, "03102025"},
      {"no 5 or 4 digit row: the first 3 digit one",
       {{7, "44199", "2", ""}, {8, "44188", "5", ""}},
       "03112025"},
      {"4 digits before 3", {{10, "44188", "5", ""}, {11, "44107", "2", ""}}, "03112025"},
      {"two digits are never tried", {{12, "44", "4", ""}, {13, "44999", "4", ""}}, "03072025"},
      {"city and state before city, city before none",
       {{14, "44101", "4", ""}, {15, "44101", "3", "CLEVELAND"}, {16, "44101", "1", "CLEVELAND|OH"}},
       "03102025"},
      {"city alone before none", {{17, "44101", "4", ""}, {18, "44101", "2", "CLEVELAND"}}, "03112025"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec({"DELETE FROM VXRLTL98"});
    for (const auto& [recno, zip, days, where] : c.rows) {
      std::string w = where, city = w.substr(0, w.find('|')), state;
      if (w.find('|') != std::string::npos) state = w.substr(w.find('|') + 1);
      zipRow(recno, zip, days, "", city, state);
    }
    EXPECT_EQ(estimate(shipment(kFriday)), c.expected);
  }
  // Another terminal's rows are not this terminal's.
  exec({"DELETE FROM VXRLTL98"});
  zipRow(1, "44101", "4", "", "", "", "TOL");
  EXPECT_EQ(estimate(shipment(kFriday)), "03072025");
}

TEST_P(DueDate, TheWholeRoadFromShipperToConsignee) {
  // Monday pickup; origin zip 1 day (Tuesday); CLE works Monday, Wednesday, Friday (Wednesday);
  // transit 2 days (Friday); DAY works Monday to Thursday (Monday); destination zip 1 day
  // (Tuesday), served Thursdays only (Thursday).
  zipRow(1, "44101", "1", "", "CLEVELAND", "OH");
  zipRow(2, "45402", "1", "R", "DAYTON", "OH", "DAY");
  exec({"INSERT INTO VXRLTL87 (REFERENCE,MONDAY,WEDNESDAY,FRIDAY,RECNO) VALUES ('CLE','1','1','1',1)",
        "INSERT INTO VXRLTL87 (REFERENCE,MONDAY,TUESDAY,WEDNESDAY,THURSDAY,RECNO) VALUES "
        "('DAY','1','1','1','1',2)",
        "INSERT INTO VXRLTL95 (XTERM,YTERM,SERVTIME,RECNO) VALUES ('CLE','DAY','2',1)",
        "INSERT INTO VXRLTL95 (XTERM,YTERM,SERVTIME,RECNO) VALUES ('DAY','CLE','9',2)"});
  EXPECT_EQ(estimate(shipment("03/03/2025")), "03132025");

  // No destination zip row: no service time and no alignment for that end. The origin row, now
  // served Thursdays only, moves the origin leg (Thursday, then Friday for CLE, transit to Tuesday)
  // but says nothing of the destination: Tuesday stays.
  exec({"DELETE FROM VXRLTL98 WHERE RECNO = 2", "UPDATE VXRLTL98 SET THURSDAY = '1' WHERE RECNO = 1"});
  EXPECT_EQ(estimate(shipment("03/03/2025")), "03112025");
}

TEST_P(DueDate, BadValuesGiveNoRowOrNoDaysNeverAFailure) {
  zipRow(1, "44101", "2 days");
  zipRow(2, "O'1", "3", "", "O'FALLON");
  EXPECT_EQ(ltl::duedate::serviceDays("2 days"), 0);
  EXPECT_EQ(ltl::duedate::serviceDays("-3"), 0);
  EXPECT_EQ(ltl::duedate::serviceDays(" 4 "), 4);
  EXPECT_EQ(ltl::duedate::serviceDays("99999"), ltl::duedate::kMaxServiceDays);
  EXPECT_EQ(estimate(shipment(kFriday)), "03072025") << "a service time that is no number adds nothing";
  for (const char* zip : {"", "44", "4'1 01", "AB C", "\xc3\xa9\xc3\xa9\xc3\xa9"})
    EXPECT_EQ(estimate(shipment(kFriday, zip)), "03072025") << zip;
  DeliveryRequest quoted = shipment(kFriday, "O'1");
  quoted.shipCity = "O'FALLON";
  EXPECT_EQ(estimate(quoted), "03122025");
}

TEST_P(DueDate, AFailingStatementGivesNoDate) {
  zipRow(1, "44101", "1");
  exec({"DROP TABLE VXRLTL97"});
  auto e = ltl::duedate::estimateDelivery(db(), shipment(kFriday));
  EXPECT_FALSE(e.date);
  EXPECT_TRUE(e.failure.failed());
  EXPECT_NE(e.failure.statement.find("VXRLTL97"), std::string::npos);
}

LTL_ENGINES(DueDate);

}  // namespace
