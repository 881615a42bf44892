/*
 * Generates an edition from a small ZIP list with generateEdition and checks that the folder opens
 * as a tariff, that every pair of served three-digit prefixes rates, and that rates rise with
 * distance and class and fall with weight break. The tariffgen program is also run through
 * runProgram to pin its exit codes: 0 on success, 2 for bad or missing arguments, 1 for an
 * unreadable ZIP file whose name appears in the error text. readZipCodes is checked against the
 * reference file and against bad lines, whose errors give the file line number.
 */
#include "tools/rater/generator.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "tools/rater/rating.h"

namespace rater {
namespace {

using namespace ratertest;

// A few real places: Cleveland and Akron (two 443/441 prefixes 40 miles apart), Columbus,
// Chicago, Los Angeles, and Anchorage (outside the contiguous states).
constexpr const char* kZips =
    "zip,state,city,longitude,latitude\n"
    "44101,OH,Cleveland,-81.5996,41.5234\n"
    "44102,OH,Cleveland,-81.7360,41.4732\n"
    "44301,OH,Akron,-81.5201,41.0448\n"
    "43215,OH,Columbus,-83.0046,39.9671\n"
    "60601,IL,Chicago,-87.6181,41.8858\n"
    "90001,CA,Los Angeles,-118.2479,33.9731\n"
    "99501,AK,Anchorage,-149.8761,61.2116\n";

// Each test gets a fresh temporary folder, a zips.csv and an edition generated into its rates
// subfolder; rate reopens the tariff from g_.folder on every call.
class Generated : public ::testing::Test {
 protected:
  void SetUp() override {
    writeText(dir_.path() / "zips.csv", kZips);
    options_.edition = Edition{"MARS 500", 2006, 4, 3};
    g_ = generateEdition(readZipCodes(dir_.path() / "zips.csv"), options_, dir_.path() / "rates");
  }
  Rating rate(const char* origin, const char* dest, const char* cls, const char* weight) {
    Tariff t = Tariff::open(g_.folder);
    return rateShipment(t, origin, dest, classOf(cls), *Decimal::parse(weight));
  }
  TempDir dir_;
  GeneratorOptions options_;
  GeneratedEdition g_;
};

TEST_F(Generated, WritesALoadableEditionWithItsIndex) {
  // The folder name joins the name without its space, the year, the two-digit month and R with the
  // two-digit release.
  EXPECT_EQ(g_.folder, dir_.path() / "rates" / "MARS500-200604-R03");
  EXPECT_EQ(g_.prefixes, 5u) << "441 (two zips), 443, 432, 606, 900; Anchorage is left out";
  Tariff t = Tariff::open(g_.folder);
  EXPECT_TRUE(t.mapped());
  EXPECT_EQ(t.edition().name, "MARS 500");
  EXPECT_EQ(t.laneCount(), g_.lanes);
  // Every pair of served prefixes has a lane; the other zips of a prefix share it.
  for (const char* o : {"44101", "44199", "44301", "43215", "60601", "90001"})
    for (const char* d : {"44101", "44150", "44301", "43215", "60601", "90001"})
      EXPECT_NO_THROW(rate(o, d, "100", "1000")) << o << " -> " << d;
  // A ZIP whose prefix has no lane is an error thrown by rateShipment, not a rating status.
  EXPECT_THROW(rate("44101", "99501", "100", "1000"), InvalidZipError);
  EXPECT_THROW(rate("44101", "44201", "100", "1000"), InvalidZipError) << "a prefix with no zips";
}

TEST_F(Generated, RatesBehaveLikeATariff) {
  auto charge = [&](const char* o, const char* d, const char* cls, const char* w) {
    return rate(o, d, cls, w).charge;
  };
  // The lane is held fixed so that only class and weight change the rate per hundredweight.
  auto perCwt = [&](const char* cls, const char* w) { return rate("44101", "60601", cls, w).rate; };
  // Farther costs more, both ways alike.
  EXPECT_LT(charge("44101", "43215", "100", "1000"), charge("44101", "60601", "100", "1000"));
  EXPECT_LT(charge("44101", "60601", "100", "1000"), charge("44101", "90001", "100", "1000"));
  // The same lane rated in both directions must give the same charge.
  EXPECT_EQ(charge("44101", "90001", "100", "1000"), charge("90001", "44101", "100", "1000"));
  // Higher classes cost more; heavier breaks cost less per hundredweight.
  std::string previous;
  // Classes are listed in rising order; each must rate strictly above the one before it.
  for (const char* cls : {"50", "77.5", "100", "150", "500"}) {
    if (!previous.empty()) {
      EXPECT_LT(perCwt(previous.c_str(), "1000"), perCwt(cls, "1000")) << cls;
    }
    previous = cls;
  }
  // Starting at 100 lb, each heavier break must rate strictly below the previous weight, whose
  // rate is kept in last.
  Decimal last = perCwt("100", "100");
  for (const char* w : {"500", "1000", "2000", "5000", "10000", "20000", "30000", "40000"}) {
    EXPECT_LT(perCwt("100", w), last) << w;
    last = perCwt("100", w);
  }
  // Small shipments pay the lane minimum; just under a break they ride as deficit weight.
  EXPECT_EQ(rate("44101", "60601", "50", "10").status, Rating::Status::Minimum);
  EXPECT_EQ(rate("44101", "60601", "100", "490").status, Rating::Status::Deficit);
}

TEST(Tariffgen, WritesAnEditionFromTheCommandLine) {
  TempDir dir;
  writeText(dir.path() / "zips.csv", kZips);
  // The relative paths zips.csv and rates resolve inside dir because runProgram changes to that
  // folder before exec; month 7 becomes 07 in the folder name.
  Result r = runProgram({TARIFFGEN_PATH, "--zipcodes", "zips.csv", "--rates", "rates", "--name", "DEMO 1",
                         "--year", "2025", "--month", "7", "--release", "2"},
                        dir.path(), dir.path() / "err");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Tariff t = Tariff::open(dir.path() / "rates" / "DEMO1-202507-R02");
  EXPECT_EQ(t.edition().name, "DEMO 1");
  EXPECT_TRUE(t.findLane(44101, 90001));

  // Without --rates the program exits 2.
  EXPECT_EQ(runProgram({TARIFFGEN_PATH, "--zipcodes", "zips.csv"}, dir.path(), dir.path() / "err").exitCode,
            2);
  EXPECT_EQ(runProgram({TARIFFGEN_PATH, "--zipcodes", "zips.csv", "--rates", "r", "--month", "13"},
                       dir.path(), dir.path() / "err")
                .exitCode,
            2);
  // A ZIP file that does not exist exits 1, and standard error must name the file.
  r = runProgram({TARIFFGEN_PATH, "--zipcodes", "missing.csv", "--rates", "r"}, dir.path(),
                 dir.path() / "err");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("missing.csv"), std::string::npos) << r.err;
}

TEST(ZipCodes, TheReferenceFileLoads) {
  auto zips = readZipCodes(ZIPCODES_CSV);
  // The count pins the reference file's contents; any change to it fails here.
  EXPECT_EQ(zips.size(), 42555u);
  auto cleveland = std::find_if(zips.begin(), zips.end(), [](const ZipCode& z) { return z.zip == 44101; });
  ASSERT_NE(cleveland, zips.end());
  EXPECT_EQ(cleveland->city, "Cleveland");
  EXPECT_EQ(cleveland->state, "OH");
  EXPECT_NEAR(cleveland->latitude, 41.52, 0.01);
  EXPECT_NEAR(cleveland->longitude, -81.60, 0.01);
}

TEST(ZipCodes, ABadLineIsNamed) {
  TempDir dir;
  for (auto [text, where] : {std::pair{"zip,city\n", ":1:"},
                             {"zip,state,city,longitude,latitude\n44101,OH,Cleveland,-81.6\n", ":2:"},
                             {"zip,state,city,longitude,latitude\n4410,OH,Cleveland,-81.6,41.5\n", ":2:"},
                             {"zip,state,city,longitude,latitude\n44101,OH,Cleveland,west,41.5\n", ":2:"}}) {
    writeText(dir.path() / "z.csv", text);
    try {
      readZipCodes(dir.path() / "z.csv");
      // Reached only if readZipCodes accepted the bad file.
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace rater
