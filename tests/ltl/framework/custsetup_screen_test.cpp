// Customer defaults: a row per reference and file, the file's lookup, the checks of customer,
// terminal and A/R account, the bill type stored for this screen and for bills, and the trucking
// side told after each save.
#include <gtest/gtest.h>

#include "ltl/framework/custsetup.h"
#include "ltl/host/state.h"
#include "q32015/searchwin.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

namespace btn = os::btn;
namespace cu = ltl::custsetup;

class CustomerDefaults : public ltltest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    exec({"INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('ACME','Acme Freight',1)",
          "INSERT INTO VXRTR59 (REFERENCE,NAME,RECNO) VALUES ('ACME','Acme Dock',1)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('CLE','Cleveland',1)",
          "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('FRT','Freight',1)"});
    registerCountingSibling("Q32TR2.DLL", {"UpdateCustLTL"});
  }
};

TEST_P(CustomerDefaults, ChecksInOrderThenStoresPerFile) {
  os::Driver w = open("CreateCustSetUp");
  EXPECT_TRUE(w.checked(cu::CustomerFile)) << "no configuration row: the customer file";
  struct Case {
    const char* ref;
    const char* terminal;
    const char* account;
    const char* text;
    int focus;
  } cases[] = {
      {"", "", "", "Customer Reference is Required", 401},
      {"NOBODY", "", "", "Invalid Customer", 401},
      {"ACME", "XXX", "", "Invalid Terminal", cu::Terminal},
      {"ACME", "CLE", "NOPE", "Invalid A/R Account", cu::ArAccount},
  };
  for (const auto& c : cases) {
    w.type(401, c.ref);
    w.type(cu::Terminal, c.terminal);
    w.type(cu::ArAccount, c.account);
    desk.expectBox(c.text, c.text[0] == 'C' ? "Missing Data" : "Invalid Data");
    w.press(btn::Accept);
    EXPECT_EQ(w.focusId(), c.focus) << c.text;
  }
  w.type(cu::ArAccount, "FRT");
  w.choose(cu::BillType, "PrePaid");
  w.tick(160);
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT REFERENCE,TYPE,TERMINAL,BILLTYPE,BILLTYPE2,OVERRIDE FROM VXRLTL23"),
            "ACME|C|CLE|7|0|1");
  EXPECT_EQ(calls("UpdateCustLTL"), 1);

  // The same reference as a stop is another row; as a customer again it is refused.
  w.click(cu::StopFile);
  w.type(401, "ACME");
  w.choose(cu::BillType, "None Set");
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT TYPE,BILLTYPE,BILLTYPE2 FROM VXRLTL23 ORDER BY RECNO"), "C|7|0;S|6|");
  // The stop's row moved over to the customer file would be a second customer row.
  w.click(cu::StopFile);
  w.type(401, "ACME");
  w.leave(401);
  EXPECT_EQ(w.text(cu::Name), "Acme Dock");
  w.click(cu::CustomerFile);
  desk.expectBox("Customr Must Be Unique", "Duplication");
  w.press(btn::Accept);
  EXPECT_EQ(calls("UpdateCustLTL"), 2);
}

TEST_P(CustomerDefaults, ConfigurationChoosesTheStopFileAndItsLookup) {
  exec({"INSERT INTO VXRLTL20 (SHIPSEARCH,RECNO) VALUES ('1',1)"});
  os::Driver w = open("CreateCustSetUp");
  EXPECT_TRUE(w.checked(cu::StopFile));
  desk.expectDialog("Stop File", [](os::Driver& d) {
    EXPECT_EQ(d.grid(q32::lookup::Rows).cell(0, 1), "Acme Dock");
    d.press(os::IdOk);
  });
  w.key(401, os::Key::F2);
  EXPECT_EQ(w.text(401), "ACME");
  EXPECT_EQ(w.text(cu::Name), "Acme Dock");
  EXPECT_EQ(w.focusId(), cu::Terminal) << "a choice moves on to the next field";
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT REFERENCE,TYPE FROM VXRLTL23"), "ACME|S");
}

TEST_P(CustomerDefaults, OpenedForOneCustomerShowsItsDefaults) {
  exec({"INSERT INTO VXRLTL23 (REFERENCE,TYPE,TERMINAL,BILLTYPE,RECNO) VALUES ('ACME','C','CLE','2',9)"});
  ASSERT_TRUE(ltl::state().referencePreset.set("ACME"));
  os::Driver w = open("CreateCustSetUp");
  ltl::state().referencePreset.clear();
  EXPECT_EQ(w.text(cu::Terminal), "CLE");
  EXPECT_EQ(w.selection(cu::BillType), 2);
  EXPECT_TRUE(w.enabled(btn::Delete));
}

TEST(CustomerBillTypes, MapToTheBillsList) {
  EXPECT_EQ(ltl::customerBillTypes().size(), 9u);
  EXPECT_EQ(ltl::billTypeOfBills(0), 2);   // Collect
  EXPECT_EQ(ltl::billTypeOfBills(6), -1);  // None Set
  EXPECT_EQ(ltl::billTypeOfBills(8), 1);   // PrePaid Non Disclosure
  EXPECT_EQ(ltl::billTypeOfBills(9), -1);
}

LTL_ENGINES(CustomerDefaults);

}  // namespace
