// The pickup screens opened from the host's menu on a database with what a dispatcher needs:
// customers ACME01 (two contacts) and NORTH, SOUTH; terminals CLE and DAY; driver D1, failure code
// LATE, vendor V1, carrier ODFL (vendor V1); the pickup counter at 500. The trucking module's credit
// screen is a stand-in that answers as the test says ("0" lets the shipper be used).
#pragma once

#include <string>

#include "ltl/host/exports.h"
#include "ltl/pickups/pickup_record.h"
#include "ltl/pickups/pickupscreen.h"
#include "os/controls.h"
#include "os/driver.h"
#include "os/modules.h"
#include "q32015/dates.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace ltltest {

namespace ps = ltl::pickupscreen;

inline std::string& creditAnswer() {
  static std::string a = "0";
  return a;
}
inline int& creditCalls() {
  static int n = 0;
  return n;
}
extern "C" inline int fakeShowCreditScreen(os::Hwnd, const char*, const char*, char* answer) {
  ++creditCalls();
  std::snprintf(answer, 2, "%s", creditAnswer().c_str());
  return 0;
}

class PickupScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    q32::Date::setToday(q32::Date::make(2024, 3, 4));
    ltl::pickups::setPickupClock([] { return std::pair{9, 30}; });
    creditAnswer() = "0";
    creditCalls() = 0;
    os::unregisterModule("Q32TR.DLL");
    os::registerModule("Q32TR.DLL",
                       {{"ShowCreditScreen", reinterpret_cast<os::ProcAddress>(&fakeShowCreditScreen)}});
    exec(
        {"INSERT INTO VXRLTL20 (RECNO,PICKUPNUM,SHIPSEARCH,CONSEARCH,CUSTCODE,TRCKPCKUPS) "
         "VALUES (1,'500','0','0','','0')",
         "INSERT INTO VXRAR50 (REFERENCE,NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE,RECNO) "
         "VALUES ('ACME01','Acme Tool & Die','1 Main St','Dock 2','Cleveland','OH','44101',1)",
         "INSERT INTO VXRAR50 (REFERENCE,NAME,CITY,STATE,ZIPCODE,RECNO) "
         "VALUES ('NORTH','North Co','Toronto','ON','M5V',2)",
         "INSERT INTO VXRAR50 (REFERENCE,NAME,CITY,STATE,ZIPCODE,RECNO) "
         "VALUES ('SOUTH','South Supply','Dayton','OH','45402',3)",
         "INSERT INTO VXRAR57 (CUSTLINK,TELEPHONE,CNTCTNAME,RECNO) VALUES ('1','216-555-0000','Front "
         "Desk',1)",
         "INSERT INTO VXRAR57 (CUSTLINK,TELEPHONE,CNTCTNAME,RECNO) VALUES ('1','216-555-0100','Pat Doe',2)",
         "INSERT INTO VXRLTL23 (REFERENCE,TYPE,TERMINAL,SHIPHOURS,RECNO) VALUES ('ACME01','C','CLE','8-4',1)",
         "INSERT INTO VXRLTL23 (REFERENCE,TYPE,TERMINAL,RECNO) VALUES ('SOUTH','C','DAY',2)",
         "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('CLE','Cleveland',1)",
         "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('DAY','Dayton',2)",
         "INSERT INTO VXRTR32 (REFERENCE,NAME,RECNO) VALUES ('D1','Dan Driver',1)",
         "INSERT INTO VXRTR37 (REFERENCE,DESCRIPT,RECNO) VALUES ('LATE','Shipper not ready',1)",
         "INSERT INTO VXRAP50 (REFERENCE,NAME,RECNO) VALUES ('V1','Vendor One',1)",
         "INSERT INTO VXRTR65 (REFERENCE,NAME,VENDORREF,RECNO) VALUES ('ODFL','Old Freight','V1',1)"});
  }
  void TearDown() override {
    os::unregisterModule("Q32TR.DLL");
    ltl::pickups::setPickupClock({});
    ltl::setFreightFromPickupExport({});
    q32::Date::setToday(std::nullopt);
    ScreenTest::TearDown();
  }

  os::Driver openPickups() {
    EXPECT_EQ(CreatePickUps(host), 1);
    return os::Driver::active();
  }
  ltl::PVvxrltl1Dlg* screenOf(const os::Driver& w) {
    return dynamic_cast<ltl::PVvxrltl1Dlg*>(
        q32::WindowObject::fromWindow(os::ownerDialog(w.control(ps::PickupDate))));
  }
  void enter(os::Driver& w, int id, const std::string& text) {
    w.type(id, text);
    w.leave(id, os::Key::Enter);
  }
  // A pickup as a clerk takes it: date, bill rep, shipper (filled from the customer file), and the
  // consignees typed into the consignee field.
  void fillPickup(os::Driver& w, std::initializer_list<const char*> consignees = {"NORTH", "SOUTH"}) {
    enter(w, ps::PickupDate, "3/4/24");
    enter(w, ps::TakenBy, "JS");
    enter(w, ps::ShipRef, "ACME01");
    for (const char* c : consignees) {
      enter(w, ps::Consignee, c);
      w.grid(ps::Lines).edit(w.grid(ps::Lines).rows() - 2, ps::col::Terminal,
                             std::string(c) == "NORTH" ? "CLE" : "DAY");
    }
  }
  // A stored pickup with one line, shown on the screen.
  long long storedPickup(os::Driver& w) {
    fillPickup(w, {"SOUTH"});
    w.press(os::btn::Accept);
    long long recno = std::atoll(scalar("SELECT MAX(RECNO) FROM VXRLTL1").c_str());
    EXPECT_GT(recno, 0);
    EXPECT_TRUE(screenOf(w)->showRecord(static_cast<double>(recno)));
    return recno;
  }
};

}  // namespace ltltest
