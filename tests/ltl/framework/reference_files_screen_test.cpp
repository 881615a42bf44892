// The plain reference files other than routes: each opens from its launcher, stores on its own
// table with its own numbering, refuses a duplicate and finds through its lookup window.
#include <gtest/gtest.h>

#include "os/controls.h"
#include "q32015/searchwin.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

namespace btn = os::btn;

// keyLimit is how many characters the key field 401 accepts.
struct FileCase {
  const char* launcher;
  const char* caption;
  const char* table;
  const char* findTitle;
  int keyLimit;
};

class ReferenceFiles : public ltltest::ScreenTest {};

// The 16-character "CARTONS-AND-MORE" is cut to keyLimit (5 or 10). With PAL seeded at RECNO 40,
// DRUM gets 41. Showing PAL and then retyping DRUM is refused as a duplicate. Answering No drops
// that pending edit before the lookup, which lists PAL and DRUM.
TEST_P(ReferenceFiles, StoreRefuseDuplicateAndFind) {
  const FileCase cases[] = {
      {"CreateServTypeFile", "Service Types", "VXRLTL28", "Route Search", 5},
      {"CreateUnitFile", "Units Setup File", "VXRLTL79", "Route Search", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.launcher);
    exec({std::string("INSERT INTO ") + c.table + " (REFERENCE,DESCRIPT,RECNO) VALUES ('PAL','Pallets',40)"});
    os::Driver w = open(c.launcher);
    EXPECT_EQ(w.caption(), c.caption);
    w.type(401, "CARTONS-AND-MORE");
    EXPECT_EQ(static_cast<int>(w.text(401).size()), c.keyLimit);
    w.type(401, "DRUM");
    w.type(332, "Drums");
    w.press(btn::Accept);
    EXPECT_EQ(rows(std::string("SELECT REFERENCE,RECNO FROM ") + c.table + " WHERE REFERENCE = 'DRUM'"),
              "DRUM|41")
        << "numbered above the table's records";

    w.type(401, "PAL");
    w.leave(401);
    w.type(401, "DRUM");
    desk.expectBox("Duplicate Reference Number", "Duplication");
    w.press(btn::Accept);

    desk.expectBox("Changes have been made! Save changes?", "Changed", os::Answer::No);
    desk.expectDialog(c.findTitle, [](os::Driver& d) {
      EXPECT_EQ(d.grid(q32::lookup::Rows).rows(), 2);
      d.type(q32::lookup::Search, "DR");
      d.press(os::IdOk);
    });
    w.press(btn::Find);
    EXPECT_EQ(w.text(332), "Drums");
    w.close();
    EXPECT_FALSE(w);
  }
}

// A reference that looks like a date is still a reference: browsing passes it once, in key order.
TEST_P(ReferenceFiles, NextAndPreviousPassAReferenceThatLooksLikeADate) {
  exec({"INSERT INTO VXRLTL79 (REFERENCE,DESCRIPT,RECNO) VALUES ('1000','a',1)",
        "INSERT INTO VXRLTL79 (REFERENCE,DESCRIPT,RECNO) VALUES ('2024-01-05','b',2)",
        "INSERT INTO VXRLTL79 (REFERENCE,DESCRIPT,RECNO) VALUES ('3000','c',3)"});
  os::Driver w = open("CreateUnitFile");
  w.type(401, "1000");
  w.leave(401);
  std::vector<std::string> seen{w.text(401)};
  const int beeps = desk.beepCount();
  // From 1000, three Next presses give 2024-01-05, 3000, then 3000 again with a beep. Three
  // Previous presses give 2024-01-05, 1000, then 1000 with a beep, for seven texts in all.
  for (int i = 0; i < 3; ++i) {
    w.press(btn::Next);
    seen.push_back(w.text(401));
  }
  for (int i = 0; i < 3; ++i) {
    w.press(btn::Previous);
    seen.push_back(w.text(401));
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"1000", "2024-01-05", "3000", "3000", "2024-01-05", "1000", "1000"}));
  EXPECT_EQ(desk.beepCount() - beeps, 2) << "once at each end";
}

LTL_ENGINES(ReferenceFiles);

}  // namespace
