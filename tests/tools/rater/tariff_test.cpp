/*
 * Exercises the tariff reader end to end: parsing of zip ranges, lane lookup that picks the
 * narrowest covering lane, refusal of damaged edition files with file, line and reason, and the
 * binary index that Tariff::open writes beside the text and maps on later opens. Each test writes
 * a fresh edition into its own temporary folder with writeEdition, so no test sees another's
 * edits. The index tests depend on call order: an open without an index parses the text and writes
 * the index, and only the next open maps it.
 */
#include "tools/rater/tariff.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"

namespace rater {
namespace {

using namespace ratertest;

// Per the table, a prefix of n digits covers every five-digit zip starting with it, so "441" gives
// 44100 to 44199 and "4" gives 40000 to 49999, while "*" covers everything. Both ends of a range
// must have the same length and must not descend, so "44-441" and "458-430" are refused.
TEST(Tariff, ZipRangesOfALane) {
  struct Case {
    const char* text;
    uint32_t lo, hi;  // lo > hi: refused
  } cases[] = {
      {"*", 0, 99999},
      {"441", 44100, 44199},
      {"4", 40000, 49999},
      {"44101", 44101, 44101},
      {"430-458", 43000, 45899},
      {"44100-44199", 44100, 44199},
      {"000", 0, 99},
      {"44-441", 1, 0},
      {"458-430", 1, 0},
      {"441x", 1, 0},
      {"", 1, 0},
      {"123456", 1, 0},
      {"430-", 1, 0},
  };
  for (const auto& c : cases) {
    auto r = parseZipRange(c.text);
    // Any lo above hi marks a case that must be refused; the table uses 1 and 0 for these.
    if (c.lo > c.hi) {
      EXPECT_FALSE(r) << c.text;
    } else {
      ASSERT_TRUE(r) << c.text;
      EXPECT_EQ(r->lo, c.lo) << c.text;
      EXPECT_EQ(r->hi, c.hi) << c.text;
    }
  }
}

// Line numbers are lines of the fixture's lanes.txt. Per the cases, a narrower origin range beats
// a wider one even when its destination is wider, a narrower destination breaks a tie on the
// origin, and a full tie goes to the earlier line.
TEST(Tariff, TheNarrowestCoveringLaneRates) {
  TempDir dir;
  Tariff t = Tariff::open(writeEdition(dir.path()));
  // These fields come from the fixture's edition.txt.
  EXPECT_EQ(t.edition().name, "MARS 500");
  EXPECT_EQ(t.edition().year, 2006);
  EXPECT_EQ(t.edition().month, 4);
  EXPECT_EQ(t.edition().release, 3);
  struct Case {
    uint32_t origin, dest;
    uint32_t line;  // 0: no lane
  } cases[] = {
      {44102, 45000, 4},                     // 441 -> 430-458
      {44101, 45000, 5},                     // the single origin zip is narrower than its prefix
      {44101, 60601, 5}, {44102, 44150, 6},  // same origin range: the narrower destination wins
      {44199, 43000, 4},                     // range ends are inside
      {44199, 45899, 4}, {44102, 45900, 0},  // just past the range
      {44102, 60601, 0}, {45001, 46010, 7},  // two equally narrow lanes: the first in the file
      {45001, 46120, 8},                     // only the later one covers it
      {45001, 44101, 0}, {0, 0, 0},         {99999, 99999, 0},
  };
  for (const auto& c : cases) {
    auto lane = t.findLane(c.origin, c.dest);
    if (c.line == 0) {
      EXPECT_FALSE(lane) << c.origin << " -> " << c.dest;
    } else {
      ASSERT_TRUE(lane) << c.origin << " -> " << c.dest;
      EXPECT_EQ(lane->line, c.line) << c.origin << " -> " << c.dest;
    }
  }
  // Lane 4 (441 to 430-458) again: minimumCents is its minimum charge in cents, so 95.00 in
  // lanes.txt reads as 9500.
  auto lane = t.findLane(44102, 45000);
  EXPECT_EQ(lane->minimumCents, 9500);
  EXPECT_EQ(t.rateCents(lane->scale, classOf("100"), 1), 4000);
  EXPECT_EQ(t.rateCents(lane->scale, classOf("100"), 8), 900);
  EXPECT_EQ(t.rateCents(lane->scale, classOf("50"), 0), 555);  // 50.00 x 1/9
}

TEST(Tariff, BadFilesAreRefusedWithFileAndLine) {
  using Edit = std::function<void(const fs::path&)>;
  // Edits only the first occurrence. If the text is missing, the assertion records a failure and
  // the lambda returns without writing, so the open then reports the case as accepted.
  auto replaceIn = [](const char* file, std::string from, std::string to) -> Edit {
    return [=](const fs::path& folder) {
      std::string text = readText(folder / file);
      size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      writeText(folder / file, text.replace(at, from.size(), to));
    };
  };
  auto append = [](const char* file, std::string more) -> Edit {
    return [=](const fs::path& folder) { writeText(folder / file, readText(folder / file) + more); };
  };
  // line is the 1-based line of the fault, or 0 when the fault concerns the file as a whole, as
  // with a missing key, a missing file or no lanes; reason only has to occur somewhere in the
  // message.
  struct Case {
    const char* what;
    Edit edit;
    const char* file;
    int line;
    const char* reason;
  } cases[] = {
      {"lane without minimum", replaceIn("lanes.txt", "C      0\n", "C\n"), "lanes.txt", 6, "found 3 fields"},
      {"unknown scale", replaceIn("lanes.txt", "460          A", "460          Q"), "lanes.txt", 7,
       "scale \"Q\""},
      {"uneven range", replaceIn("lanes.txt", "430-458", "43-458"), "lanes.txt", 4, "destination \"43-458\""},
      {"backward range", replaceIn("lanes.txt", "441       430-458", "441-440   430-458"), "lanes.txt", 4,
       "origin \"441-440\""},
      {"minimum not an amount", replaceIn("lanes.txt", "95.00", "95,00"), "lanes.txt", 4, "minimum charge"},
      {"negative minimum", replaceIn("lanes.txt", "95.00", "-95.00"), "lanes.txt", 4, "minimum charge"},
      {"minimum with 3 places", replaceIn("lanes.txt", "95.00", "95.001"), "lanes.txt", 4, "minimum charge"},
      {"same lane twice", append("lanes.txt", "441 44100-44199 A 1\n"), "lanes.txt", 9, "as line 6"},
      {"bad class", replaceIn("rates.txt", "A 92.5", "A 92"), "rates.txt", 9, "class \"92\""},
      {"zero rate", replaceIn("rates.txt", "A 100 50.00", "A 100 0.00"), "rates.txt", 10, "L5C rate"},
      {"rate too large", replaceIn("rates.txt", "A 100 50.00", "A 100 10000.00"), "rates.txt", 10,
       "too large"},
      {"missing rate", replaceIn("rates.txt", "A 100 50.00 ", "A 100 "), "rates.txt", 10, "found 10 fields"},
      {"class given twice", append("rates.txt", "B 85 1 1 1 1 1 1 1 1 1\n"), "rates.txt", 56,
       "first on line 26"},
      {"scale missing a class", replaceIn("rates.txt", "C 500", "D 500"), "rates.txt", 38,
       "no rates for class 500"},
      {"unknown key", append("edition.txt", "effective 2006-04-01\n"), "edition.txt", 7, "unknown key"},
      {"two-digit year", replaceIn("edition.txt", "2006", "06"), "edition.txt", 3, "year must be 4 digits"},
      {"month 13", replaceIn("edition.txt", "month    04", "month    13"), "edition.txt", 4, "out of range"},
      {"no release", replaceIn("edition.txt", "release  03\n", ""), "edition.txt", 0, "no release"},
      {"year given twice", append("edition.txt", "year 2006\n"), "edition.txt", 7, "twice"},
      {"name with a slash", replaceIn("edition.txt", "MARS 500", "MARS/500"), "edition.txt", 2,
       "name must be"},
      {"edition of another folder", replaceIn("edition.txt", "2006", "2007"), "edition.txt", 0,
       "names edition MARS500-200704-R03"},
      {"lanes file missing", [](const fs::path& f) { fs::remove(f / "lanes.txt"); }, "lanes.txt", 0,
       "cannot be read"},
      {"no lanes", [](const fs::path& f) { writeText(f / "lanes.txt", "# none yet\n"); }, "lanes.txt", 0,
       "no lanes"},
  };
  for (const auto& c : cases) {
    // A fresh folder per case keeps one case's edit out of the next.
    TempDir dir;
    fs::path folder = writeEdition(dir.path());
    c.edit(folder);
    try {
      Tariff::open(folder);
      // Reached only when open did not throw.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const TariffError& e) {
      EXPECT_EQ(e.file(), c.file) << c.what << ": " << e.what();
      EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
      // A refused edition must leave no index behind.
      EXPECT_FALSE(fs::exists(folder / kIndexFile)) << c.what << ": an index was written for a bad edition";
    }
  }
}

// Lanes and rates of a tariff, sampled over a grid of zips, as text for comparison.
std::string sample(const Tariff& t) {
  // Samples 6 origins and 129 destinations (43000 to 46200 in steps of 25). Each entry is
  // "line:minimum:rate", or "-" when no lane covers the pair. The rate uses class index 8 and
  // column 2 directly, not classOf.
  std::string out;
  for (uint32_t o : {44100u, 44101u, 44150u, 45000u, 45050u, 60601u})
    for (uint32_t d = 43000; d <= 46200; d += 25) {
      auto lane = t.findLane(o, d);
      out += lane ? std::to_string(lane->line) + ":" + std::to_string(lane->minimumCents) + ":" +
                        std::to_string(t.rateCents(lane->scale, 8, 2)) + " "
                  : "- ";
    }
  return out;
}

// ReadOnly parses without writing. The default first open also parses, then writes the index, so
// only the second open is mapped. Its samples must equal the parsed ones.
TEST(Tariff, TheIndexAnswersAsTheTextAndFollowsEdits) {
  TempDir dir;
  fs::path folder = writeEdition(dir.path());
  Tariff parsed = Tariff::open(folder, Tariff::IndexUse::ReadOnly);
  EXPECT_FALSE(parsed.mapped());
  EXPECT_FALSE(fs::exists(folder / kIndexFile)) << "read-only use wrote an index";

  Tariff first = Tariff::open(folder);
  EXPECT_FALSE(first.mapped());
  ASSERT_TRUE(fs::exists(folder / kIndexFile));
  Tariff second = Tariff::open(folder);
  EXPECT_TRUE(second.mapped());
  EXPECT_EQ(sample(second), sample(parsed));
  EXPECT_EQ(second.laneCount(), 5u);
  EXPECT_EQ(second.scaleCount(), 3u);

  // An edited lanes file outdates the index, even at the same size.
  std::string lanes = readText(folder / "lanes.txt");
  // "97.00" has the same length as "95.00", so the file size does not change.
  lanes.replace(lanes.find("95.00"), 5, "97.00");
  writeText(folder / "lanes.txt", lanes);
  Tariff edited = Tariff::open(folder);
  // The changed text makes open parse again rather than map, and that open rewrites the index. The
  // next open is therefore mapped again and gives the new minimum.
  EXPECT_FALSE(edited.mapped());
  EXPECT_EQ(edited.findLane(44102, 45000)->minimumCents, 9700);
  EXPECT_EQ(Tariff::open(folder).findLane(44102, 45000)->minimumCents, 9700);
  EXPECT_TRUE(Tariff::open(folder).mapped());
}

// The in-place rewrite keeps the inode and size, and the restored time hides the write. Only the
// content hashes recorded in the index can still tell the files apart.
TEST(Tariff, AnEditInTheSecondOfTheBuildIsSeenEvenWithSameSizeTimeAndFile) {
  TempDir dir;
  fs::path folder = writeEdition(dir.path());
  fs::path lanes = folder / "lanes.txt";
  auto time = fs::last_write_time(lanes);
  ASSERT_EQ(Tariff::open(folder).findLane(44102, 45000)->minimumCents, 9500);
  // Rewritten in place (same inode), same size, and the time set back: only the content differs.
  std::string text = readText(lanes);
  text.replace(text.find("95.00"), 5, "97.00");
  {
    // Opening with in and out together does not truncate. The new text has the same length, so it
    // overwrites every byte in place.
    std::fstream out(lanes, std::ios::in | std::ios::out | std::ios::binary);
    out << text;
  }
  fs::last_write_time(lanes, time);
  EXPECT_EQ(Tariff::open(folder).findLane(44102, 45000)->minimumCents, 9700);
}

// An index with its build time blanked: the time is the wall clock of the build (eight bytes after
// the magic, version, byte order, three source stamps and three hashes), which a rebuild in the next
// second changes; everything else must come out the same.
std::string withoutBuildTime(std::string index) {
  // 8 + 4 + 4 + 96 + 24 = 136: the offset of the build time.
  constexpr size_t kBuiltAt = 8 + 4 + 4 + 3 * 32 + 3 * 8;
  // An index too short to hold the time is returned unchanged.
  if (index.size() >= kBuiltAt + 8) index.replace(kBuiltAt, 8, 8, '\0');
  return index;
}

// Three kinds of damage: the file cut to half, its first byte changed, and the file emptied. Each
// time open must fall back to the text, answer as before, and write an index equal to the original
// apart from its build time.
TEST(Tariff, ADamagedIndexIsRebuiltFromTheText) {
  TempDir dir;
  fs::path folder = writeEdition(dir.path());
  // Taken with IndexUse::None, so the expected answers come from the text.
  std::string expected = sample(Tariff::open(folder, Tariff::IndexUse::None));
  writeIndex(folder);
  std::string index = readText(folder / kIndexFile);
  for (auto damage : {std::function<void(std::string&)>([](std::string& s) { s.resize(s.size() / 2); }),
                      std::function<void(std::string&)>([](std::string& s) { s[0] = 'X'; }),
                      std::function<void(std::string&)>([](std::string& s) { s.clear(); })}) {
    std::string bad = index;
    damage(bad);
    writeText(folder / kIndexFile, bad);
    Tariff t = Tariff::open(folder);
    EXPECT_FALSE(t.mapped());
    EXPECT_EQ(sample(t), expected);
    EXPECT_EQ(withoutBuildTime(readText(folder / kIndexFile)), withoutBuildTime(index))
        << "the index was not rewritten";
  }
}

// The folder name claims another edition than edition.txt names. Open must refuse it even though
// the index still matches the files' stamps and hashes.
TEST(Tariff, ACopiedEditionFolderMustBeRenamedInside) {
  TempDir dir;
  fs::path folder = writeEdition(dir.path());
  writeIndex(folder);
  fs::path copy = dir.path() / "MARS500-200605-R01";
  fs::rename(folder, copy);  // same files, same stamps, index and all
  EXPECT_THROW(Tariff::open(copy), TariffError);
}

}  // namespace
}  // namespace rater
