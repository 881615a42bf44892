// User/terminal restrictions: terminals described from the terminal file and checked, the user
// looked up among the suite's users, and comments kept with the user (renamed with it, deleted
// with it).
#include <gtest/gtest.h>

#include "ltl/framework/userterms.h"
#include "q32015/comment.h"
#include "q32015/searchwin.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

using os::Answer;
namespace btn = os::btn;
namespace ut = ltl::userterm;

class UserTerminals : public ltltest::ScreenTest {
 protected:
  // Two terminals for the description lookup, and the single user row that the Users lookup
  // offers.
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    exec({"INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('CLE','Cleveland',1)",
          "INSERT INTO VXRLTL87 (REFERENCE,NAME,RECNO) VALUES ('TOL','Toledo',2)",
          "INSERT INTO VXRCMP01 (USERNAME,USERLEVEL,RECNO) VALUES ('clerk','5',1)"});
  }
};

TEST_P(UserTerminals, TerminalsDescribedCheckedAndStored) {
  os::Driver w = open("CreateUserTerminals");
  EXPECT_EQ(w.caption(), "User / Terminal Restrictions");
  // Comments stay disabled until a record has been stored or loaded.
  EXPECT_FALSE(w.enabled(btn::Comments)) << "comments belong to a stored record";
  // The dialog handler is queued before the lookup button opens it; pressing OK picks clerk, the
  // only user.
  desk.expectDialog("Users", [](os::Driver& d) { d.press(os::IdOk); });
  w.press(q32::lookupButtonId(ut::User));
  EXPECT_EQ(w.text(ut::User), "clerk");
  w.type(ut::Terminals[0], "CLE");
  w.leave(ut::Terminals[0]);
  // The description comes from the terminal's NAME in VXRLTL87 and cannot be edited.
  EXPECT_EQ(w.text(ut::Descriptions[0]), "Cleveland");
  EXPECT_TRUE(w.readOnly(ut::Descriptions[0]));
  w.type(ut::Terminals[1], "XX");
  desk.expectBox("Invalid Terminal", "Invalid Data");
  w.press(btn::Accept);
  // An unknown terminal blocks the save and puts focus back on that terminal field.
  EXPECT_EQ(w.focusId(), ut::Terminals[1]);
  w.type(ut::Terminals[1], "TOL");
  w.tick(ut::RestrictBills);
  w.type(ut::StartNum, "1000");
  w.type(ut::EndNum, "1999");
  w.press(btn::Accept);
  // RESTRICTPU is 0 because it was not ticked, and RESTRICTFB is 1 from the tick.
  EXPECT_EQ(rows("SELECT USER,TERMINAL,TERMDESC,TERMINAL2,TERMDESC2,RESTRICTPU,RESTRICTFB,STARTNUM,ENDNUM "
                 "FROM VXRLTL26"),
            "clerk|CLE|Cleveland|TOL|Toledo|0|1|1000|1999");

  w.type(ut::User, "clerk");
  // Retyping a stored user and leaving the field reloads that user's record into the screen.
  w.leave(ut::User);  // the stored one comes back
  EXPECT_TRUE(w.checked(ut::RestrictBills));
  EXPECT_EQ(w.text(ut::Descriptions[1]), "Toledo");
}

TEST_P(UserTerminals, CommentsFollowTheUser) {
  // A record already stored for clerk, so loading it enables Comments.
  exec({"INSERT INTO VXRLTL26 (USER,TERMINAL,RECNO) VALUES ('clerk','CLE',7)"});
  os::Driver w = open("CreateUserTerminals");
  w.type(ut::User, "clerk");
  w.leave(ut::User);
  ASSERT_TRUE(w.enabled(btn::Comments));
  desk.expectDialog("Comments", [](os::Driver& d) {
    d.type(q32::comment::Text, "nights only");
    d.press(os::IdOk);
  });
  w.press(btn::Comments);
  // Comments are linked to the record by the user name in LINK.
  EXPECT_EQ(rows("SELECT LINK,COMMENTS FROM VXRLTL26C"), "clerk|nights only");

  w.type(ut::User, "clerk2");
  w.press(btn::Accept);
  // Accepting with a new user name moves the comment link to the new name.
  EXPECT_EQ(rows("SELECT LINK FROM VXRLTL26C"), "clerk2") << "renaming the user keeps the comments";

  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(btn::Delete);
  // Deleting the record removes its comments as well.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRLTL26C"), "0");
}

TEST_P(UserTerminals, DeleteTakesTheCommentsOfTheRecordAsStored) {
  exec({"INSERT INTO VXRLTL26 (USER,RECNO) VALUES ('clerk',7)",
        "INSERT INTO VXRLTL26 (USER,RECNO) VALUES ('boss',8)",
        "INSERT INTO VXRLTL26C (LINK,COMMENTS,RECNO) VALUES ('clerk','of clerk',1)",
        "INSERT INTO VXRLTL26C (LINK,COMMENTS,RECNO) VALUES ('boss','of boss',2)"});
  os::Driver w = open("CreateUserTerminals");
  w.type(ut::User, "clerk");
  w.leave(ut::User);
  // The delete below works on the record loaded as clerk, not on the name now in the field:
  // clerk's row and comments go and boss's stay.
  w.type(ut::User, "boss");  // overtyped, not saved
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(btn::Delete);
  EXPECT_EQ(rows("SELECT USER FROM VXRLTL26"), "boss");
  EXPECT_EQ(rows("SELECT LINK,COMMENTS FROM VXRLTL26C"), "boss|of boss");
}

LTL_ENGINES(UserTerminals);

}  // namespace
