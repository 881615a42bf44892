// The accessorial charge screen: the labelled form of validation, the letter rule, a flat amount
// or a rate.
#include <gtest/gtest.h>

#include "tests/ltl/framework/screen_test_support.h"

namespace {

using os::Answer;
namespace btn = os::btn;
// Control ids of the flat-amount and rate radio buttons.
constexpr int kFlat = 150, kRate = 151;

class Accessorials : public ltltest::ScreenTest {
 protected:
  os::Driver w;
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    // Each test starts on a freshly opened CreateAssCharge screen.
    w = open("CreateAssCharge");
  }
};

TEST_P(Accessorials, LabelledChecksInOrder) {
  EXPECT_EQ(w.caption(), "Assessorial Charges");
  // Cases follow the order in which the checks run: empty reference, then a reference with no
  // letter, then empty flat amount, then a non-numeric one. Each expects its message and focus
  // back on the offending field.
  struct Case {
    const char* reference;
    const char* flat;
    const char* text;
    const char* caption;
    int focus;
  } cases[] = {
      {"", "10", "Reference is Required", "Missing Data", 401},
      {"123", "10", "Reference Must Contain a Letter", "Assessorial Charge File", 401},
      {"LIFT", "", "Flat Amt is Required", "Missing Data", 101},
      {"LIFT", "ten", "Flat Amt Must Be a Number", "Invalid Data", 101},
  };
  for (const auto& c : cases) {
    // Both fields are retyped every time, so only the check under test fails.
    w.type(401, c.reference);
    w.type(101, c.flat);
    desk.expectBox(c.text, c.caption);
    w.press(btn::Accept);
    EXPECT_EQ(w.focusId(), c.focus) << c.text;
    EXPECT_EQ(desk.transcript().back().icon, os::Icon::Exclamation) << c.text;
  }
  // No case may store a row.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL84"), "0");
}

TEST_P(Accessorials, FlatOrRateAndUniqueness) {
  EXPECT_TRUE(w.checked(kFlat)) << "a new charge starts as a flat amount";
  w.type(401, "LIFT");
  w.type(332, "Liftgate");
  w.type(101, "$25");
  w.type(102, "4");
  w.press(btn::Accept);
  // "$25" is stored as 25.00. The bill rate of 4 is not stored because the flat amount is chosen,
  // and a new row starts with NUMCHANGE 0.
  EXPECT_EQ(rows("SELECT REFERENCE,FLATAMT,BILLRATE,NUMCHANGE FROM VXRLTL84"), "LIFT|25.00||0");

  w.type(401, "INSIDE1");
  // Choosing the rate makes Bill Rate required, and the 99 typed into the flat amount is then not
  // stored.
  w.click(kRate);
  desk.expectBox("Bill Rate is Required", "Missing Data");
  w.press(btn::Accept);
  EXPECT_EQ(w.focusId(), 102);
  w.type(102, "2.5");
  w.type(101, "99");
  w.type(104, "10");
  w.press(btn::Accept);
  EXPECT_EQ(rows("SELECT FLATAMT,BILLRATE,MINAMT FROM VXRLTL84 WHERE REFERENCE = 'INSIDE1'"), "|2.5|10.00");

  // A new charge under a stored reference: the labelled duplicate message.
  w.type(401, "lift2");
  // Stores lift2 as a new charge. Retyping it and tabbing out brings the stored one back, then
  // changing the reference to LIFT, which already exists, must be refused.
  w.type(101, "1");
  w.press(btn::Accept);
  w.type(401, "lift2");
  w.leave(401, os::Key::Tab);  // shows the stored one
  w.type(401, "LIFT");
  desk.expectBox("Reference Must Be Unique", "Duplication");
  w.press(btn::Accept);

  // A stored rate charge comes back with the rate chosen.
  desk.expectBox("Changes have been made! Save changes?", "Changed", Answer::No);
  // Find with unsaved edits first asks to save; No drops them. The search dialog then takes "INS",
  // which finds INSIDE1.
  desk.expectDialog("Assessorial Charges", [](os::Driver& d) {
    d.type(101, "INS");
    d.press(os::IdOk);
  });
  w.press(btn::Find);
  EXPECT_EQ(w.text(401), "INSIDE1");
  EXPECT_TRUE(w.checked(kRate));
  w.type(332, "Inside delivery");
  w.press(btn::Accept);
  // Updating a stored charge raises NUMCHANGE from 0 to 1.
  EXPECT_EQ(rows("SELECT DESCRIPT,NUMCHANGE FROM VXRLTL84 WHERE REFERENCE = 'INSIDE1'"), "Inside delivery|1");
}

LTL_ENGINES(Accessorials);

}  // namespace
