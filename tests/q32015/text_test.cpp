/*
 * Tests the text helpers: trimming of trailing blanks and of both ends, bounded formatting that
 * returns the full length it needed, and copying into a fixed buffer that reports whether the text
 * was cut.
 */
#include "q32015/text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Text, TrimRemovesTrailingBlanksOnly) {
  char fixed[] = "CLE       ";
  EXPECT_STREQ(TRIM(fixed), "CLE");
  char inner[] = "  A B \t\r\n";
  EXPECT_STREQ(TRIM(inner), "  A B");
  // A null pointer comes back unchanged rather than being read.
  EXPECT_EQ(TRIM(static_cast<char*>(nullptr)), nullptr);
  std::string s = "VOV  ";
  EXPECT_EQ(TRIM(s), "VOV");
  EXPECT_EQ(q32::trim("  x  "), "x");
}

TEST(Text, FormattingNeverWritesPastTheBuffer) {
  char buf[8];
  std::memset(buf, 'Z', sizeof buf);
  // With size 6 only five characters fit before the terminator, so "RECNO = 1234", which needs 12,
  // is left as "RECNO".
  int needed = _VXRsprintf(buf, 6, "RECNO = %.0f", 1234.0);
  EXPECT_EQ(needed, 12);        // the caller can tell the text was cut
  EXPECT_STREQ(buf, "RECNO");   // cut and terminated inside the 6 bytes
  EXPECT_EQ(buf[6], 'Z');       // nothing written beyond them
  char arr[32];
  EXPECT_EQ(_VXRsprintf(arr, "%s-%03d", "TMP", 7), 7);
  EXPECT_STREQ(arr, "TMP-007");
  EXPECT_EQ(_Fmt("%s", std::string(5000, 'x').c_str()).size(), 5000u);
}

TEST(Text, CopyToBufferCutsAndReports) {
  char buf[4];
  // Four bytes hold three characters and the terminator, so "ABCDE" is cut to "ABC" and the call
  // returns false.
  EXPECT_FALSE(q32::copyToBuffer(buf, sizeof buf, "ABCDE"));
  EXPECT_STREQ(buf, "ABC");
  EXPECT_TRUE(q32::copyToBuffer(buf, sizeof buf, "AB"));
  EXPECT_STREQ(buf, "AB");
  EXPECT_FALSE(q32::copyToBuffer(nullptr, 10, "A"));
  EXPECT_FALSE(q32::copyToBuffer(buf, 0, "A"));
  EXPECT_TRUE(q32::equalsNoCase("vxrltl20", "VXRLTL20"));
  EXPECT_FALSE(q32::equalsNoCase("VOV", "VOVX"));
}

}  // namespace
