// The comment editor: the key's lines shown, stored on OK replacing the old ones, left alone on
// Cancel; long lines split; keys and texts with quotes.
#include <gtest/gtest.h>

#include "os/driver.h"
#include "q32015/comment.h"
#include "tests/q32015/screen_fixture.h"

namespace {

// Stores two comment lines for O'NEIL in reverse RECNO order and one for OTHER, and creates a host
// frame to own the dialog.
class Comments : public ltltest::ScreenDbTest {
 protected:
  void SetUp() override {
    ScreenDbTest::SetUp();
    exec({"INSERT INTO VXRLTL73 (LINK,COMMENTS,RECNO) VALUES ('O''NEIL','second',8)",
          "INSERT INTO VXRLTL73 (LINK,COMMENTS,RECNO) VALUES ('O''NEIL','first',3)",
          "INSERT INTO VXRLTL73 (LINK,COMMENTS,RECNO) VALUES ('OTHER','keep me',5)"});
    owner = os::createHostFrame("LTL");
  }
  // Reads a key's comment lines in RECNO order; the expected values show them joined with ";".
  std::string lines(const char* link) {
    return ltltest::flat(
        query(q32::Sql("SELECT COMMENTS FROM VXRLTL73 WHERE LINK = ? ORDER BY RECNO").bind(link)));
  }
  os::Hwnd owner = 0;
};

TEST_P(Comments, EditAndStoreReplacesTheKeysLines) {
  desk.expectDialog("Comments", [](os::Driver& d) {
    EXPECT_EQ(d.text(q32::comment::Text), "first\nsecond");
    // The typed text ends in a blank line and a trailing newline, yet the stored result holds just
    // the two text lines.
    d.type(q32::comment::Text, "call before delivery\ndock 4 only, it's round back\n\n");
    d.press(os::IdOk);
  });
  // OK returns 1, and OTHER's line is untouched.
  EXPECT_EQ(DoComment(owner, "VXRLTL73", "O'NEIL", 0), 1);
  EXPECT_EQ(lines("O'NEIL"), "call before delivery;dock 4 only, it's round back");
  EXPECT_EQ(lines("OTHER"), "keep me");
}

TEST_P(Comments, CancelKeepsTheOldLines) {
  desk.expectDialog("Comments", [](os::Driver& d) {
    d.type(q32::comment::Text, "");
    d.press(os::IdCancel);
  });
  // Cancel returns 0 and stores nothing, even after the text was cleared.
  EXPECT_EQ(DoComment(owner, "VXRLTL73", "O'NEIL", 0), 0);
  EXPECT_EQ(lines("O'NEIL"), "first;second");
}

TEST_P(Comments, LongLinesAreKeptWhole) {
  // The 300 characters come back as two lines that join into the original. With the empty line and
  // "tail" that makes 4 lines.
  std::string longLine(300, 'x');
  ASSERT_TRUE(
      q32::writeComments(db(), "VXRLTL73", "NEW", {longLine, "", "tail"}, *std::make_unique<q32::Failure>()));
  std::vector<std::string> back;
  q32::Failure f;
  ASSERT_TRUE(q32::readComments(db(), "VXRLTL73", "NEW", back, f)) << f.text();
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0] + back[1], longLine);
  EXPECT_EQ(back[3], "tail");
}

TEST_P(Comments, NoKeyOpensNothingAndBadTableIsRefused) {
  // A key of only blanks opens no dialog and returns 0.
  EXPECT_EQ(DoComment(owner, "VXRLTL73", "  ", 0), 0);
  // A message box matching "Sql Failure" is expected for the refused table name. OTHER's line is
  // still present afterwards.
  desk.expectBox("", "Sql Failure");
  EXPECT_EQ(DoComment(owner, "VXRLTL73; DROP TABLE VXRLTL73", "A", 0), 0);
  EXPECT_EQ(lines("OTHER"), "keep me");
}

LTL_ENGINES(Comments);

}  // namespace
