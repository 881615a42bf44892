// Zip code service lookups for a freight bill: a typed zip resolved to the city, state and serving
// terminal of one side of the bill and to its interline vendor, through the user's own match list
// ZIPTEMP; and the zip-to-terminal lookups of bills made from received EDI records.
//
// These are services: a database and plain values in, results and failures out, never a window.
// The one question, which of several cities under a zip the user means, goes to a chooser the
// screen supplies (zipchooser.h opens the "Matching Zipcodes" window over the match list).
//
//   zip::ZipRequest r{.zip = "44101", .user = VXRGetCurrentUserName(w), .ownVendor = ownVendorCode(db),
//                     .legs = legsOfTheBill};
//   zip::ZipResolution z = zip::resolveZip(db, r, zip::matchingZipcodesChooser(w));
//   switch (z.outcome) {
//     case Matched:   set SHIPCITY, SHIPSTATE, ORGTERM (sideColumns) from z.chosen; take z.legs;
//                     show z.message when there is one; move on
//     case NoMatch:   move on
//     case Cancelled: keep the focus on the zip
//     case Failed:    show z.failure
//   }
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace ltl::zip {

enum class BillSide { Shipper, Consignee };

// The bill's columns a side's zip fills.
struct SideColumns {
  const char* city;
  const char* state;
  const char* terminal;
};
// Shipper: SHIPCITY, SHIPSTATE, ORGTERM; consignee: CONCITY, CONSTATE, DESTTERM.
SideColumns sideColumns(BillSide side);

// One row of the match list: a VXRLTL98 row of the zip.
struct ZipMatch {
  double recno = 0;  // of the VXRLTL98 row
  std::string zipcode, city, state, intcode;
  std::string carrier;  // the row's VENDOR
  long long usage = 0;  // ZIPUSAGE: how often it was chosen
};

// The match list of one user, as the chooser is shown it: most chosen first.
struct MatchList {
  std::string zip;
  std::string user;
  std::vector<ZipMatch> matches;
};

// The "Matching Zipcodes" window over a user's match list.
inline constexpr const char* kMatchTitle = "Matching Zipcodes";
inline constexpr const char* kMatchSpec =
    "ZIPCODE,Zip,20,0,CITY,City,30,0,STATE,St,10,0,INTCODE,Int "
    "Code,20,0,CARRIER,Carrier,20,0,RECNO,Recno,0,0";
// "SELECT ZIPCODE,CITY,STATE,INTCODE,CARRIER,STR(RECNO) FROM ZIPTEMP WHERE USER = '<user>'" most
// chosen first (the user name quoted).
std::string matchStatement(std::string_view user);

// Asked when several rows share the zip: the chosen row's RECNO, 0 when the user gave up.
using ZipChooser = std::function<double(const MatchList& list)>;

// The bill's interline vendor legs VENDREF1/VENDNAME1 ... VENDREF4/VENDNAME4.
struct InterlineLeg {
  std::string ref, name;
};
using InterlineLegs = std::array<InterlineLeg, 4>;

struct InterlineResult {
  enum class Outcome {
    None,           // no vendor on the row, or the carrier's own
    Added,          // put into leg `leg`
    AlreadyOnBill,  // a leg holds it already: nothing changes
    InvalidVendor,  // not in the vendor defaults VXRLTL29: `message`
    NoFreeLeg,      // all four legs are taken: `message`
    Failed,         // the statement failed: `failure`
  };
  Outcome outcome = Outcome::None;
  int leg = -1;         // 0..3 when added (VENDREF1 is 0)
  std::string message;  // for the user, when there is one
  q32::Failure failure;
};

// What a message about the interline vendor is shown under.
inline constexpr const char* kVendorMessageCaption = "Invalid Data";

// Adds `vendor` (the matched row's VENDOR) to the first empty leg, its name from VXRLTL29; the
// carrier's own vendor code and an empty vendor are never added. `legs` changes only on Added.
InterlineResult addInterlineVendor(q32::Database& db, std::string_view vendor, std::string_view ownVendor,
                                   InterlineLegs& legs);

struct ZipRequest {
  std::string zip;
  std::string user;       // whose match list (ZIPTEMP.USER)
  std::string ownVendor;  // the carrier's own vendor code: never an interline vendor
  InterlineLegs legs;     // the bill's legs as they stand
};

struct ZipResolution {
  enum class Outcome {
    NoMatch,    // no row has the zip (or it was blank): nothing changes, focus moves on
    Matched,    // `chosen` fills the side; `legs` and `interline` tell about the vendor
    Cancelled,  // several rows and the user chose none: focus stays on the zip
    Failed,     // `failure`
  };
  Outcome outcome = Outcome::NoMatch;
  int matches = 0;  // rows with the zip
  ZipMatch chosen;
  InterlineLegs legs;  // the request's legs, with the vendor added when it was
  InterlineResult interline;
  q32::Failure failure;
};

// The whole lookup: the match list afresh, the chooser when several rows match (a choice counts one
// use of the row), the interline vendor of the row matched.
ZipResolution resolveZip(q32::Database& db, const ZipRequest& request, const ZipChooser& choose);

// ---- the steps, for callers that need one alone ---------------------------------------------------

// Makes sure ZIPTEMP (with its indexes) and the ZIPUSAGE columns of ZIPTEMP and VXRLTL98 exist.
// A change another workstation made first is no failure.
bool prepareMatchList(q32::Database& db, q32::Failure& failure);

// The user's match list made afresh from the VXRLTL98 rows of the zip, in one transaction; rows never
// chosen count as chosen once. The matches come back most chosen first (nullopt on failure).
std::optional<std::vector<ZipMatch>> fillMatchList(q32::Database& db, std::string_view zip,
                                                   std::string_view user, q32::Failure& failure);

// The row the user chose from the match list; nullopt when it is not in the list or on failure.
std::optional<ZipMatch> chosenMatch(q32::Database& db, std::string_view user, double recno,
                                    q32::Failure& failure);

// Counts a choice of the VXRLTL98 row, in one transaction, so that often chosen cities come first.
bool countChoice(q32::Database& db, double recno, q32::Failure& failure);

// ---- configuration and EDI -----------------------------------------------------------------------

// The carrier's own vendor code (OWNVENDOR of the configuration row); "" when not set.
std::string ownVendorCode(q32::Database& db);

// The serving terminal (INTCODE) and the interline vendor (VENDOR) of the first row of a zip, for
// bills made from EDI records. nullopt when no row has the zip, or on failure (failure filled).
std::optional<std::string> terminalForZip(q32::Database& db, std::string_view zip, q32::Failure& failure);
std::optional<std::string> vendorForZip(q32::Database& db, std::string_view zip, q32::Failure& failure);

}  // namespace ltl::zip
