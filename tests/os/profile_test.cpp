/*
 * Tests the settings-file layer. Reads find sections and keys whatever their case and fall back to
 * defaults, and writes edit the file in place, keeping every other line. Keys and sections can be
 * deleted. The C-style calls copy values and name lists into caller buffers, cutting them to fit.
 * Names resolve into the settings folder or through the drive map. The last tests fork processes
 * with inChildren: writers at once must lose no key, readers must never see half a file, a crashed
 * writer's temporary files must not block writes, and compareAndSet must let exactly one process
 * change a value.
 */
#include "os/profile.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <random>

#include "tests/os/fixtures/scratch.h"

namespace {

namespace fs = std::filesystem;

// Each test works on vxrlocal.ini in a fresh folder. write returns the path, and text() reads the
// raw bytes back.
class Profile : public ::testing::Test {
 protected:
  scratch::Folder dir;
  std::string file = (dir / "vxrlocal.ini").string();
  std::string write(const std::string& content) {
    scratch::write(file, content);
    return file;
  }
  std::string text() const { return scratch::read(file); }
};

// An existing key keeps its " = " spacing, and only its value changes. Sections match whatever
// their case. A new key goes after the last key of its section, before the blank line, and a junk
// line counts as part of it. A new section is added at the end after a blank line.
TEST_F(Profile, EditingKeepsEveryOtherLineAsItWas) {
  write(
      "; workstation settings\n"
      "[MENUSYSTEM]\n"
      "DialogXPos = 120\n"
      "DialogYPos=  80\n"
      "\n"
      "  ; grids\n"
      "[DataTableSorts]\n"
      "CustStops=2\n"
      "this line is junk\n"
      "Appointments =1\n"
      "\n"
      "[CustStop]\n"
      "Col0=40\n");
  std::string error;
  ASSERT_TRUE(os::writeProfileString("menusystem", "dialogxpos", "300", file, &error)) << error;
  ASSERT_TRUE(os::writeProfileString("DATATABLESORTS", "FBQuotes", "0", file, &error)) << error;
  ASSERT_TRUE(os::writeProfileString("Trips2", "WindowPos", "1030,563", file, &error)) << error;
  EXPECT_EQ(text(),
            "; workstation settings\n"
            "[MENUSYSTEM]\n"
            "DialogXPos = 300\n"
            "DialogYPos=  80\n"
            "\n"
            "  ; grids\n"
            "[DataTableSorts]\n"
            "CustStops=2\n"
            "this line is junk\n"
            "Appointments =1\n"
            "FBQuotes=0\n"
            "\n"
            "[CustStop]\n"
            "Col0=40\n"
            "\n"
            "[Trips2]\n"
            "WindowPos=1030,563\n");
}

// The cases trace reading. Within [Grid], the first Col0 (40) wins over [grid]'s 99, yet Col5,
// found only in the second spelling, is still read. Surrounding double or single quotes are
// removed, "=" may appear inside a value, and a key given before any section cannot be found.
// Section and key names are trimmed, and the default loses only its trailing blanks.
TEST_F(Profile, ReadsWithoutRegardToCaseAndFallsBackToTheDefault) {
  write(
      "stray=before any section\n"
      "[Grid]\n"
      "Col0 = 40\n"
      "COL1=\" spaced \"\n"
      "Col2='q'\n"
      "Col3=a=b\n"
      "Col4=\n"
      "[grid]\n"
      "Col0=99\n"
      "Col5=second section\n"
      "junk without equals\n"
      "\x01\xff binary junk\n"
      "[broken\n"
      "=novalue\n"
      "[Other]\n"
      "Col0=7\n");
  struct Case {
    const char *section, *key, *def, *want;
  } cases[] = {
      {"GRID", "col0", "d", "40"},  // the first match wins
      {"grid", "COL1", "d", " spaced "},
      {"Grid", "Col2", "d", "q"},
      {"Grid", "Col3", "d", "a=b"},
      {"Grid", "Col4", "d", ""},  // present and empty is not missing
      {"Grid", "Col5", "d", "second section"},
      {"Grid", "Col9", "  def  ", "  def"},  // trailing blanks of the default go
      {" Other ", " col0 ", "d", "7"},
      {"Nope", "Col0", "x", "x"},
      {"", "stray", "x", "x"},
      {"Grid", "junk without equals", "x", "x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(os::getProfileString(c.section, c.key, c.def, file), c.want) << c.section << "/" << c.key;
  // Names are listed once whatever their case, in the first spelling seen. "[broken" is not a
  // section, and junk lines and "=novalue" give no key.
  EXPECT_EQ(os::profileSectionNames(file), (std::vector<std::string>{"Grid", "Other"}));
  EXPECT_EQ(os::profileKeyNames("GRID", file),
            (std::vector<std::string>{"Col0", "COL1", "Col2", "Col3", "Col4", "Col5"}));
}

TEST_F(Profile, MissingFileReadsAsDefaultsAndIsNotCreatedByReading) {
  std::string missing = (dir / "nowhere.ini").string();
  EXPECT_EQ(os::getProfileString("CustStopSrch", "Value", "B", missing), "B");
  EXPECT_EQ(os::getProfileInt("MENUSYSTEM", "DialogXPos", -1, missing), -1);
  EXPECT_TRUE(os::profileSectionNames(missing).empty());
  // With a null default the buffer receives an empty string and the call returns 0.
  char buf[8] = "xxxxxxx";
  EXPECT_EQ(os_GetPrivateProfileString("MENUSYSTEM", "DialogYPos", nullptr, buf, sizeof buf, missing.c_str()),
            0u);
  EXPECT_STREQ(buf, "");
  // Deleting from a missing file succeeds and does not create it.
  EXPECT_TRUE(os::deleteProfileKey("A", "b", missing));
  EXPECT_FALSE(fs::exists(missing));
}

// The count leaves out the terminator. A buffer of size n gets at most n-1 characters plus a NUL:
// size 8 gives "1030,56" and 7, and size 1 gives only the terminator and 0. buf[size] staying 'Z'
// proves nothing was written past the end.
TEST_F(Profile, ValuesAreCutToTheBufferAndNeverWrittenPastIt) {
  write("[Trips2]\nWindowPos=1030,563\n[A]\n[BB]\n[CCC]\n");
  struct Case {
    unsigned size;
    const char* want;
    unsigned count;
  } cases[] = {{1, "", 0},        {2, "1", 1},        {5, "1030", 4},
               {8, "1030,56", 7}, {9, "1030,563", 8}, {20, "1030,563", 8}};
  for (const Case& c : cases) {
    char buf[32];
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(os::getProfileString("trips2", "windowpos", "", buf, c.size, file), c.count) << c.size;
    EXPECT_STREQ(buf, c.want) << c.size;
    EXPECT_EQ(buf[c.size], 'Z') << "written past a buffer of " << c.size;
    std::memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(os_GetPrivateProfileString("trips2", "windowpos", "", buf, c.size, file.c_str()), c.count);
    EXPECT_EQ(buf[c.size], 'Z') << "written past a buffer of " << c.size;
  }
  char none[4] = "abc";
  // A size of 0 or a null buffer copies nothing and returns 0.
  EXPECT_EQ(os::getProfileString("Trips2", "WindowPos", "", none, 0, file), 0u);
  EXPECT_STREQ(none, "abc");
  EXPECT_EQ(os::getProfileString("Trips2", "WindowPos", "", nullptr, 10, file), 0u);

  // A null section lists the sections, each terminated, with a second terminator at the end.
  char list[24];
  std::memset(list, 'Z', sizeof list);
  // The full list is "Trips2\0A\0BB\0CCC\0" (16 bytes) plus a final NUL, 17 in all, so it fits
  // exactly and the call returns 16.
  EXPECT_EQ(os_GetPrivateProfileString(nullptr, nullptr, nullptr, list, 17, file.c_str()), 16u);
  EXPECT_EQ(std::string(list, 18), std::string("Trips2\0A\0BB\0CCC\0\0Z", 18));
  std::memset(list, 'Z', sizeof list);
  // With 16 bytes, 14 characters fit ("Trips2\0A\0BB\0CC"), and two NULs take the last two places.
  EXPECT_EQ(os_GetPrivateProfileString(nullptr, nullptr, nullptr, list, 16, file.c_str()),
            14u);  // cut: size - 2
  EXPECT_EQ(std::string(list, 17), std::string("Trips2\0A\0BB\0CC\0\0Z", 17));
  std::memset(list, 'Z', sizeof list);
  // With 11 bytes, size - 2 = 9 characters is exactly "Trips2\0A\0", and the two NULs fill bytes 9
  // and 10.
  EXPECT_EQ(os_GetPrivateProfileString(nullptr, nullptr, nullptr, list, 11, file.c_str()),
            9u);  // cut: size - 2
  EXPECT_EQ(std::string(list, 11), std::string("Trips2\0A\0\0\0", 11));
  EXPECT_EQ(list[11], 'Z');
  std::memset(list, 'Z', sizeof list);
  // A section with a null key lists that section's keys: "WindowPos\0" is 10 bytes, then the
  // closing NUL.
  EXPECT_EQ(os_GetPrivateProfileString("Trips2", nullptr, nullptr, list, sizeof list, file.c_str()), 10u);
  EXPECT_EQ(std::string(list, 11), std::string("WindowPos\0\0", 11));
}

// Only the leading number is read. "12abc" gives 12, "abc" gives 0 rather than the default, an
// empty value gives the default, blanks and "+" are allowed, and values past int's range are
// clamped to INT_MAX or INT_MIN.
TEST_F(Profile, IntegersTakeTheLeadingNumber) {
  write("[N]\na=42\nb=-7\nc=12abc\nd=abc\ne=\nf=99999999999\ng=  +5 \nh=-99999999999\n");
  struct Case {
    const char* key;
    int want;
  } cases[] = {{"a", 42},      {"b", -7}, {"c", 12},      {"d", 0},         {"e", 1234},
               {"f", INT_MAX}, {"g", 5},  {"h", INT_MIN}, {"missing", 1234}};
  for (const Case& c : cases) {
    EXPECT_EQ(os::getProfileInt("n", c.key, 1234, file), c.want) << c.key;
    EXPECT_EQ(os_GetPrivateProfileInt("n", c.key, 1234, file.c_str()), c.want) << c.key;
  }
}

TEST_F(Profile, DeletesKeysAndSectionsKeepingTheRest) {
  write("; head\n[A]\nx=1\ny=2\n\n; about B\n[B]\nx=3\n[a]\nx=4\n");
  // Deleting key x hits both [A] and [a], which shows every spelling of the section is searched.
  ASSERT_TRUE(os::deleteProfileKey("a", "X", file));
  EXPECT_EQ(text(), "; head\n[A]\ny=2\n\n; about B\n[B]\nx=3\n[a]\n");
  // Both spellings of the section go, with their lines and the blank line after y=2, while the
  // comment above [B] stays.
  ASSERT_TRUE(os::deleteProfileSection("A", file));
  EXPECT_EQ(text(), "; head\n; about B\n[B]\nx=3\n");
  // In the C-style call a null value deletes the key, a null key deletes the section, and success
  // returns 1.
  EXPECT_EQ(os_WritePrivateProfileString("B", "x", nullptr, file.c_str()), 1);
  EXPECT_EQ(text(), "; head\n; about B\n[B]\n");
  EXPECT_EQ(os_WritePrivateProfileString("b", nullptr, nullptr, file.c_str()), 1);
  EXPECT_EQ(text(), "; head\n; about B\n");

  // Removing what is not there leaves the file alone (not even rewritten).
  struct stat before {
  }, after{};
  ::stat(file.c_str(), &before);
  EXPECT_TRUE(os::deleteProfileSection("Nope", file));
  EXPECT_TRUE(os::deleteProfileKey("Nope", "x", file));
  ::stat(file.c_str(), &after);
  // The inode is unchanged, so the file was not replaced for a change that had nothing to remove.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// Each case would break the file's line structure or its parsing. These are line breaks or a NUL
// in a name or value, a key with "=" or starting with "[" or ";", a section with "]", and empty
// names. Each write must fail, give an error text and leave the file as it was.
TEST_F(Profile, RefusesTextThatWouldBreakTheFile) {
  write("[A]\nk=1\n");
  struct Case {
    std::string section, key, value;
  } cases[] = {
      {"A", "k", "two\nlines"},
      {"A", "k", "cr\r"},
      {"A", "k=v", "x"},
      {"A", "", "x"},
      {"A", "[k", "x"},
      {"A", ";k", "x"},
      {"A]", "k", "x"},
      {"", "k", "x"},
      {"A\nB", "k", "x"},
      {"A", "k\n[B]", "x"},
      {"A", "k", std::string("nul\0", 4)},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(os::writeProfileString(c.section, c.key, c.value, file, &error))
        << c.section << "/" << c.key;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(text(), "[A]\nk=1\n");
  // A null file name makes the C-style write return 0.
  EXPECT_EQ(os_WritePrivateProfileString("A", "k", "2", nullptr), 0);
  // The current value matches "1", but the new value holds a line break, so the swap reports
  // Failed and writes nothing.
  EXPECT_EQ(os::compareAndSetProfileString("A", "k", "1", "a\nb", file), os::ProfileSwap::Failed);
  EXPECT_EQ(text(), "[A]\nk=1\n");
}

// Reading removes surrounding quotes and blanks, as shown above. These values come back unchanged
// only if writing keeps them from being read that way.
TEST_F(Profile, ValuesReadBackAsWritten) {
  for (const std::string v : {" lead", "trail ", "\"quoted\"", "'q'", "", "a = b", "\"half", "  "}) {
    ASSERT_TRUE(os::writeProfileString("V", "k", v, file));
    EXPECT_EQ(os::getProfileString("V", "k", "default", file), v) << "[" << v << "] stored as " << text();
  }
}

TEST_F(Profile, KeepsTheFileLineEndingsAndByteOrderMark) {
  // The file starts with a byte order mark and uses CRLF. New lines and the new section take CRLF
  // too, the leading bytes stay first, and [A] is still found behind them.
  write("\xEF\xBB\xBF[A]\r\nx=1\r\n");
  ASSERT_TRUE(os::writeProfileString("A", "y", "2", file));
  ASSERT_TRUE(os::writeProfileString("B", "z", "3", file));
  EXPECT_EQ(text(), "\xEF\xBB\xBF[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
  EXPECT_EQ(os::getProfileString("a", "X", "", file), "1");

  write("[A]\nx=1");  // no line ending at the end
  // The last line lacks a line ending, so one is added before the new key.
  ASSERT_TRUE(os::writeProfileString("A", "y", "2", file));
  EXPECT_EQ(text(), "[A]\nx=1\ny=2\n");
}

TEST_F(Profile, NamesLeadToTheSettingsFolderOrThroughTheDriveMap) {
  scratch::Env settings("LTL_SETTINGS_DIR", (dir / "settings").string());
  // A plain name resolves into LTL_SETTINGS_DIR, set for this test by scratch::Env, and the folder
  // is created on demand. Reading with "VXRLOCAL.INI" finds the same file.
  ASSERT_TRUE(os::writeProfileString("CustStopSrch", "Value", "C", "vxrlocal.ini"));  // folder made on demand
  EXPECT_EQ(scratch::read(dir / "settings/vxrlocal.ini"), "[CustStopSrch]\nValue=C\n");
  EXPECT_EQ(os::getProfileString("custstopsrch", "value", "B", "VXRLOCAL.INI"), "C");
  // A relative name that climbs out of the settings folder is refused and creates nothing.
  EXPECT_FALSE(os::writeProfileString("A", "k", "v", "..\\outside.ini"));
  EXPECT_FALSE(fs::exists(dir / "outside.ini"));

  fs::create_directories(dir / "f/VXR/RUN32");
  ASSERT_TRUE(os::mapDrive('F', dir / "f"));
  std::string error;
  // The lower-case drive path reaches the upper-case folders VXR/RUN32 under the mapped root.
  EXPECT_TRUE(os::writeProfileString("EDI", "214InProgress", "1", "f:\\vxr\\run32\\vxredi.ini", &error))
      << error;
  EXPECT_EQ(scratch::read(dir / "f/VXR/RUN32/vxredi.ini"), "[EDI]\n214InProgress=1\n");
  os::unmapDrive('F');
  // Once F: is unmapped, writes fail with that reason and reads return the default.
  EXPECT_FALSE(os::writeProfileString("EDI", "214InProgress", "0", "f:\\vxr\\run32\\vxredi.ini", &error));
  EXPECT_NE(error.find("F: is not mapped"), std::string::npos) << error;
  EXPECT_EQ(os::getProfileString("EDI", "214InProgress", "", "f:\\vxr\\run32\\vxredi.ini"), "");
}

// Random junk of up to 79 characters from the format's special characters, NUL and 0xff included,
// is placed before and after a [T] section. Writing S/K must succeed and read back, and must leave
// T's keys and values as they were. Deleting S must then leave the default showing.
TEST_F(Profile, AnyFileTakesAWriteAndKeepsItsOtherSections) {
  // Files made of the characters that matter to the format, in random order.
  const std::string alphabet = std::string("[]=;#\n\r \t\"'SKTxy\0\xff", 19);
  std::mt19937 random(2024);
  for (int round = 0; round < 100; ++round) {
    std::string junk;
    for (int n = random() % 80; n > 0; --n) junk += alphabet[random() % alphabet.size()];
    write(junk + "\n[T]\nkeep=this\n" + junk);
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& key : os::profileKeyNames("T", file))
      before.emplace_back(key, os::getProfileString("T", key, "", file));
    std::string error;
    ASSERT_TRUE(os::writeProfileString("S", "K", "value " + std::to_string(round), file, &error)) << error;
    EXPECT_EQ(os::getProfileString("s", "k", "", file), "value " + std::to_string(round)) << junk;
    std::vector<std::pair<std::string, std::string>> after;
    for (const std::string& key : os::profileKeyNames("T", file))
      after.emplace_back(key, os::getProfileString("T", key, "", file));
    EXPECT_EQ(before, after) << junk;
    ASSERT_TRUE(os::deleteProfileSection("S", file, &error)) << error;
    EXPECT_EQ(os::getProfileString("S", "K", "gone", file), "gone") << junk;
  }
}

// Runs body in n child processes at once and returns their exit codes.
template <class F>
std::vector<int> inChildren(int n, F body) {
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    pid_t pid = ::fork();
    // The child leaves through _exit with body's result. It never returns into the test runner and
    // runs no exit handlers.
    if (pid == 0) ::_exit(body(i));
    pids.push_back(pid);
  }
  std::vector<int> codes;
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that did not exit normally, for example one killed by a signal, is reported as -1.
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return codes;
}

// Three processes each write 30 keys of their own and, between them, rewrite the shared key Last.
// If any write worked from a stale copy of the file, a key would be lost. Afterwards all 90 keys
// plus Last (91) must be there, the header must still lead, and no .tmp file may remain.
TEST_F(Profile, ProcessesWritingAtOnceLoseNoKey) {
  write("; shared\n[S]\n");
  const int kProcs = 3, kKeys = 30;
  auto codes = inChildren(kProcs, [&](int p) {
    for (int k = 0; k < kKeys; ++k) {
      std::string key = "k" + std::to_string(p) + "_" + std::to_string(k);
      if (!os::writeProfileString("S", key, std::to_string(k), file)) return 1;
      if (!os::writeProfileString("S", "Last", std::to_string(p), file)) return 1;
    }
    return 0;
  });
  for (int c : codes) EXPECT_EQ(c, 0);
  EXPECT_EQ(os::profileKeyNames("S", file).size(), size_t(kProcs * kKeys + 1));
  for (int p = 0; p < kProcs; ++p)
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(os::getProfileString("S", "k" + std::to_string(p) + "_" + std::to_string(k), "lost", file),
                std::to_string(k));
  EXPECT_EQ(text().rfind("; shared\n[S]\n", 0), 0u);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(Profile, ReadersNeverSeeAHalfWrittenFileEvenWhenTheWriterIsKilled) {
  std::string big = "[Big]\n";
  // Builds 1000 long lines so that each rewrite of the file takes time, which widens the window
  // for a partial read.
  for (int i = 0; i < 1000; ++i) big += "Col" + std::to_string(i) + "=" + std::string(20, 'w') + "\n";
  write(big + "[End]\nmark=yes\n");
  pid_t writer = ::fork();
  if (writer == 0) {
    // The child loops forever and ends only by the SIGKILL below.
    for (int n = 0;; ++n) os::writeProfileString("Big", "Col0", std::to_string(n), file);
  }
  int whole = 0;
  // If any read saw a cut-off file, [End] would be missing and the default "cut" would be counted
  // out.
  for (int i = 0; i < 150; ++i) whole += os::getProfileString("End", "mark", "cut", file) == "yes";
  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_EQ(whole, 150);
  EXPECT_EQ(os::getProfileString("End", "mark", "cut", file), "yes");
  EXPECT_EQ(os::profileKeyNames("Big", file).size(), 1000u);
  // Col0 no longer holds its first value, which proves the writer completed at least one write.
  EXPECT_NE(os::getProfileString("Big", "Col0", "", file), std::string(20, 'w'));  // the writer did write
}

// A writer that crashed leaves its temporary file behind; a later process may get the same process
// id. Its writes still go through, and leftovers older than a minute are cleared away, while a
// fresh one (another writer at work) and other files are left alone.
TEST_F(Profile, LeftoversOfACrashedWriterNeitherBlockWritesNorStay) {
  write("[S]\nk=old\n");
  const std::string mine = ".vxrlocal.ini.tmp." + std::to_string(::getpid()) + ".";
  for (int n = 0; n < 3000; ++n) scratch::write(dir / (mine + std::to_string(n)), "half");
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  for (const char* name : {".vxrlocal.ini.tmp.99999999.0", ".vxrlocal.ini.tmp.4.7.x", ".other.ini.tmp.5.0"}) {
    scratch::write(dir / name, "half");
    fs::last_write_time(dir / name, old);
  }
  scratch::write(dir / ".vxrlocal.ini.tmp.77777777.1", "at work");

  std::string error;
  ASSERT_TRUE(os::writeProfileString("S", "k", "new", file, &error)) << error;
  EXPECT_EQ(os::getProfileString("S", "k", "", file), "new");
  EXPECT_FALSE(fs::exists(dir / ".vxrlocal.ini.tmp.99999999.0"));
  EXPECT_FALSE(fs::exists(dir / ".vxrlocal.ini.tmp.4.7.x"));
  EXPECT_TRUE(fs::exists(dir / ".other.ini.tmp.5.0"));
  EXPECT_TRUE(fs::exists(dir / ".vxrlocal.ini.tmp.77777777.1"));
  EXPECT_TRUE(fs::exists(dir / (mine + "0")));
  size_t temporaries = 0;
  for (const auto& e : fs::directory_iterator(dir.path()))
    temporaries += e.path().filename().string().rfind(".vxrlocal.ini.tmp.", 0) == 0;
  // There are 3000 of this process's leftovers plus the fresh one, 3001, so the write left no
  // temporary file of its own.
  EXPECT_EQ(temporaries, 3001u) << "the write left none of its own";
}

TEST_F(Profile, CompareAndSetLetsExactlyOneWorkstationTakeTheFlag) {
  write("[EDI]\n214InProgress=0\n");
  // Six processes race to swap 0 for 1. Set maps to 10, Differs to 20, and anything else to 30.
  // Exactly one may succeed, and the other five must see a value that differs.
  auto codes = inChildren(6, [&](int) {
    switch (os::compareAndSetProfileString("EDI", "214InProgress", "0", "1", file)) {
      case os::ProfileSwap::Set:
        return 10;
      case os::ProfileSwap::Differs:
        return 20;
      default:
        return 30;
    }
  });
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 10), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 20), 5);
  EXPECT_EQ(os::getProfileString("EDI", "214InProgress", "", file), "1");
  // A missing key reads as empty: the flag of a file that never had it can be taken with "".
  EXPECT_EQ(os::compareAndSetProfileString("EDI", "Other", "", "1", file), os::ProfileSwap::Set);
}

}  // namespace
