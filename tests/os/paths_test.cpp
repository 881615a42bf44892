/*
 * Tests how drive-letter paths turn into POSIX paths. A letter maps to a folder, and each
 * following name is matched to an existing entry whatever its case. Names not yet on disk keep the
 * spelling given. resolvePath returns a PathResult that tests false and carries an error for
 * unmapped drives, paths climbing above the drive's folder and forbidden characters. openFile and
 * removeFile go through the same mapping. The map itself comes from environment variables, read
 * over the [Drives] section of ltl.ini in the settings folder.
 */
#include "os/paths.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/os/fixtures/scratch.h"

namespace {

namespace fs = std::filesystem;

// Drives C:, F: and R: over folders holding names in other cases than the module writes them.
class DrivePaths : public ::testing::Test {
 protected:
  // The scratch folder, with c, f and r below it serving as drive roots.
  scratch::Folder root;
  // Letters are taken in either case: 'f' is mapped here and unmapped as 'F' in TearDown.
  void SetUp() override {
    scratch::write(root / "c/CORVID.csv", "x");
    scratch::write(root / "f/VXR/Run32/vxredi.ini", "[EDI]\n");
    fs::create_directories(root / "r/Rates");
    ASSERT_TRUE(os::mapDrive('C', root / "c"));
    ASSERT_TRUE(os::mapDrive('f', root / "f"));
    ASSERT_TRUE(os::mapDrive('R', root / "r"));
  }
  void TearDown() override {
    for (char d : {'C', 'F', 'R'}) os::unmapDrive(d);
  }
};

TEST_F(DrivePaths, MapThroughTheDriveAndFindNamesWithoutRegardToCase) {
  struct Case {
    const char* in;
    const char* out;  // below the scratch folder
  } cases[] = {
      {"c:\\corvid.csv", "c/CORVID.csv"},
      {"C:/CORVID.CSV", "c/CORVID.csv"},
      {"f:\\vxr\\run32\\vxredi.ini", "f/VXR/Run32/vxredi.ini"},
      {"F:\\VXR\\RUN32\\VXREDI.INI", "f/VXR/Run32/vxredi.ini"},
      {"R:\\RATES\\", "r/Rates"},
      {"r:\\rates\\JOE.TXT", "r/Rates/JOE.TXT"},  // a file about to be written keeps its name
      {"R:\\NEW\\Sub\\x.txt", "r/NEW/Sub/x.txt"},
      {"c:", "c"},
      {"c:\\", "c"},
      {"c:\\rates\\..\\.\\corvid.csv", "c/CORVID.csv"},  // ".." that stays inside the drive is fine
      {"c:\\\\corvid.csv", "c/CORVID.csv"},
  };
  for (const Case& c : cases) {
    os::PathResult r = os::resolvePath(c.in);
    ASSERT_TRUE(r) << c.in << ": " << r.error;
    EXPECT_EQ(r.path, root / c.out) << c.in;
  }
}

TEST_F(DrivePaths, PosixPathsAreTakenAsTheyAre) {
  // Only drive-letter paths get the case lookup, so this path comes back unchanged.
  std::string posix = (root / "c/corvid.csv").string();  // wrong case on purpose: no lookup here
  os::PathResult r = os::resolvePath(posix);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.path, fs::path(posix));
}

// "c:..\\x" climbs because a bare drive stands for its root. The NUL case is built with an
// explicit length of 6 so the string keeps the NUL.
TEST_F(DrivePaths, RefusesUnmappedDrivesEscapesAndBadNames) {
  struct Case {
    std::string in;
    const char* error;
  } cases[] = {
      {"q:\\x.txt", "Drive Q: is not mapped"},
      {"c:\\..\\etc\\passwd", "climbs above its drive"},
      {"C:\\rates\\..\\..\\c\\corvid.csv", "climbs above its drive"},
      {"c:..\\x", "climbs above its drive"},
      {"f:/vxr/../../../x", "climbs above its drive"},
      {"\\corvid.csv", "names no drive"},
      {"", "empty"},
      {"c:\\a:b", "not allowed"},
      {"c:\\rates\\*.txt", "not allowed"},
      {std::string("c:\\x\0y", 6), "not allowed"},
  };
  for (const Case& c : cases) {
    os::PathResult r = os::resolvePath(c.in);
    EXPECT_FALSE(r) << c.in << " gave " << r.path;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.in << ": " << r.error;
  }
}

// Random check: 3000 paths, each "c:" followed by 0 to 23 characters drawn from drive letters,
// separators, dots, a wildcard, NUL and space. Any path that resolves must stay lexically under
// the c folder, while refused paths are skipped. Seed 7 makes every run the same.
TEST_F(DrivePaths, NoPathOnADriveLeadsOutOfItsFolder) {
  const std::string alphabet = std::string("cC:\\/..a*\0 ", 11);
  std::mt19937 random(7);
  fs::path drive = root / "c";
  for (int round = 0; round < 3000; ++round) {
    std::string path = "c:";
    for (int n = random() % 24; n > 0; --n) path += alphabet[random() % alphabet.size()];
    os::PathResult r = os::resolvePath(path);
    if (!r) continue;
    std::string p = r.path.lexically_normal().string();
    // rfind with start 0 returning 0 is a starts-with test.
    EXPECT_EQ(p.rfind(drive.string(), 0), 0u) << path << " led to " << p;
  }
}

// Two files that differ only in case: the exact spelling resolves, and any other spelling is
// refused with "more than one" instead of choosing one.
TEST_F(DrivePaths, NamesThatDifferOnlyInCaseAreNotGuessed) {
  scratch::write(root / "c/Dup.txt", "1");
  scratch::write(root / "c/DUP.TXT", "2");
  os::PathResult exact = os::resolvePath("c:\\Dup.txt");
  ASSERT_TRUE(exact) << exact.error;
  EXPECT_EQ(exact.path, root / "c/Dup.txt");
  os::PathResult other = os::resolvePath("c:\\dup.txt");
  EXPECT_FALSE(other);
  EXPECT_NE(other.error.find("more than one"), std::string::npos) << other.error;
}

// R:\RATES\joe.txt is written as Rates/joe.txt: the folder takes its on-disk case, and the new
// name stays as typed. removeFile then finds the same file as JOE.TXT. Failures return null or
// false, with the reason in error.
TEST_F(DrivePaths, FilesOpenAndGoAwayThroughTheMap) {
  std::string error;
  std::FILE* f = os::openFile("R:\\RATES\\joe.txt", "w", &error);
  ASSERT_NE(f, nullptr) << error;
  std::fputs("request\n", f);
  std::fclose(f);
  EXPECT_EQ(scratch::read(root / "r/Rates/joe.txt"), "request\n");
  EXPECT_TRUE(os::removeFile("r:\\rates\\JOE.TXT", &error)) << error;
  EXPECT_FALSE(fs::exists(root / "r/Rates/joe.txt"));

  EXPECT_EQ(os::openFile("q:\\x.txt", "w", &error), nullptr);
  EXPECT_NE(error.find("Q: is not mapped"), std::string::npos) << error;
  EXPECT_EQ(os::openFile("c:\\..\\x.txt", "w", &error), nullptr);
  EXPECT_NE(error.find("climbs"), std::string::npos) << error;
  EXPECT_FALSE(os::removeFile("c:\\missing.txt", &error));
}

// LTL_DRIVE_R wins over the file's entry, and the file's "R:" key counts as R. A relative folder
// makes the drive an error mentioning "relative". An unmapped letter's error names its variable,
// LTL_DRIVE_Q, and '1' gives no drive at all. mapDrive refuses relative folders, and its mapping
// lasts only until the next reloadDriveMap.
TEST(DriveMap, ComesFromTheEnvironmentOverTheSettingsFile) {
  struct Forget {
    ~Forget() { os::reloadDriveMap(); }  // after the variables below are put back
  } forget;
  scratch::Folder settings;
  scratch::write(
      settings / "ltl.ini",
      "; drive letters of this workstation\n[Drives]\nC=/srv/ltl/c\nR:=/srv/ltl/rates\nZ=relative/dir\n"
      "Rates=/not/a/letter\n");
  scratch::Env dir("LTL_SETTINGS_DIR", settings.path().string());
  scratch::Env r("LTL_DRIVE_R", "/mnt/rates");
  os::reloadDriveMap();

  EXPECT_EQ(os::driveRoot('c').path, fs::path("/srv/ltl/c"));
  EXPECT_EQ(os::driveRoot('R').path, fs::path("/mnt/rates"));
  os::PathResult z = os::driveRoot('Z');
  EXPECT_FALSE(z);
  EXPECT_NE(z.error.find("relative"), std::string::npos) << z.error;
  os::PathResult q = os::driveRoot('q');
  EXPECT_FALSE(q);
  EXPECT_NE(q.error.find("LTL_DRIVE_Q"), std::string::npos) << q.error;
  EXPECT_FALSE(os::driveRoot('1'));

  EXPECT_FALSE(os::mapDrive('C', "relative"));
  EXPECT_TRUE(os::mapDrive('C', "/elsewhere"));
  EXPECT_EQ(os::driveRoot('C').path, fs::path("/elsewhere"));
  os::reloadDriveMap();
  EXPECT_EQ(os::driveRoot('C').path, fs::path("/srv/ltl/c"));
}

// The order is LTL_SETTINGS_DIR, then XDG_CONFIG_HOME plus "ltl", then HOME plus ".config/ltl",
// with an empty variable skipped. Each Env guard restores its variable when its block ends.
TEST(SettingsFolder, FollowsTheEnvironment) {
  scratch::Env home("HOME", "/home/clerk");
  {
    scratch::Env xdg("XDG_CONFIG_HOME", "/cfg");
    scratch::Env dir("LTL_SETTINGS_DIR", "/srv/ltl/settings");
    EXPECT_EQ(os::settingsDirectory(), fs::path("/srv/ltl/settings"));
  }
  {
    scratch::Env xdg("XDG_CONFIG_HOME", "/cfg");
    scratch::Env dir("LTL_SETTINGS_DIR", "");
    EXPECT_EQ(os::settingsDirectory(), fs::path("/cfg/ltl"));
  }
  scratch::Env xdg("XDG_CONFIG_HOME", "");
  scratch::Env dir("LTL_SETTINGS_DIR", "");
  EXPECT_EQ(os::settingsDirectory(), fs::path("/home/clerk/.config/ltl"));
}

}  // namespace
