// The manifests' services: number counters, the pros of a manifest's lines, its totals, writing its
// lines with the bill-to-manifest index, the delivery update of one bill, the trip sheet, the move to
// history and the search.
//
// Every service takes the database and plain values and never opens a window; a screen, a batch
// host and a test run the same code. Values reach SQL only as bound parameters. A service of more
// than one statement that must not be left half done runs in one transaction (nested in a caller's
// as a savepoint).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace ltl::manifests {

// ---- number counters ----------------------------------------------------------------------------

// A counter kept as text in row 1 of a settings table, and the table whose rows use its numbers.
struct Counter {
  const char* table;
  const char* column;
  const char* usedTable;
  const char* usedColumn;
};
inline constexpr Counter kManifestCounter{"VXRLTL20", "MANIFEST", "VXRLTL50", "REFERENCE"};
inline constexpr Counter kTripCounter{"VXRTR39", "NEXTPRONUM", "VXRTR01", "PRONUMBER"};

// Claims the counter's number by compare-and-set (another workstation that moved the counter first
// makes this one read again) and skips numbers already used. Each claim is committed at once, so a
// number is never handed out twice even when the work it was for fails. Nullopt with the failure
// when the counter row is missing or a statement failed.
std::optional<std::string> claimNumber(q32::Database& db, const Counter& counter, q32::Failure& failure);

// ---- lines ----------------------------------------------------------------------------------------

// One pro number on a manifest (a VXRLTL51 row without its LINK and RECNO).
struct Line {
  std::string PRONUM, HM, PIECES, WEIGHT, CONSIGNEE, CITY;
  std::string COLLECT = "0", FB, FAILURE, EXCEPTION = "0", PRINT = "0", PICKUP = "0";
  bool operator==(const Line&) const = default;
};

// The pro looked up in the LTL bills, then in the logistics bills. Found: consignee, city, the
// collect flag (billing type 7), FB "1", HM "X" when a line carries a hazardous mark, pieces and
// weight summed over the lines that are not "Invoice Total" or "RATED AS". Not found: the line
// keeps what it had and FB is empty. False only when a statement failed.
bool lookUpPro(q32::Database& db, Line& line, q32::Failure& failure);

struct Totals {
  std::string stops, cwt, perStop, perCwt;  // "# Stops", "CWT", "$/Stop", "$/CWT"
  std::string weight, pieces;               // "Total Weight / Pieces"
};
// The totals of the lines; the invoice amounts come from the LTL bills. "$/Stop" and "$/CWT" are
// empty without lines.
bool computeTotals(q32::Database& db, const std::vector<Line>& lines, Totals& totals, q32::Failure& failure);

// The lines of a manifest (VXRLTL51, or VXRLTL53 for history) in RECNO order.
bool loadLines(q32::Database& db, std::string_view reference, bool history, std::vector<Line>& lines,
               q32::Failure& failure);
// Replaces the manifest's lines and adds the bill-to-manifest index rows missing (one transaction).
bool writeLines(q32::Database& db, std::string_view reference, const std::vector<Line>& lines,
                q32::Failure& failure);

// ---- header ---------------------------------------------------------------------------------------

// What the delivery update and the trip sheet need of a manifest header.
struct Header {
  double RECNO = 0;
  std::string REFERENCE, ENTDATE, BILLREP, TRACTOR, DRIVER, TRAILER1, TRAILER2, TRAILER3;
  std::string ORIGTERM, ORIGTIME, DESTTERM, DESTTIME, HOURS, MILES, BEGHUB, ENDHUB, TOTHUB, MNFSTTYPE;
};
bool loadHeader(q32::Database& db, double recno, Header& header, q32::Failure& failure);

// ---- delivery update ------------------------------------------------------------------------------

struct Delivery {
  enum class Outcome { Updated, NotABill, Failed };
  Outcome outcome = Outcome::NotABill;
  bool ltl = false;  // an LTL bill (else a logistics bill)
  long long billRecno = 0;
  std::string billTo;
};

// Writes the manifest's date and driver, the line's failure code and exception flag into the bill
// of `line` (an LTL bill, else the delivery leg of a logistics bill with its pickup marked
// delivered), the delivery 214 status for EDI customers, and FB "1" into the manifest line
// `lineRecno` (0: none stored). One transaction: on Failed nothing of it stays.
Delivery deliverBill(q32::Database& db, const Header& manifest, const Line& line, double lineRecno,
                     q32::Failure& failure);

// What the delivery update of a whole manifest asks of its caller (a screen answers with boxes).
struct DeliveryQuestions {
  // The delivery date is more than six months after the pickup date: go on with this bill?
  std::function<bool(const std::string& text)> goOn;
  // The delivery date is before the pickup date: the bill is skipped.
  std::function<void(const std::string& text)> refused;
  // The pickup date could not be read: the line is marked not updated.
  std::function<void(const q32::Failure& failure)> failed;
  // A bill was written (after its transaction committed).
  std::function<void(const Line& line, const Delivery& delivery)> delivered;
};
// The delivery update of every line that is not a pickup: the delivery-date check of the bill
// screen for each (all questions first), then deliverBill for each, every bill a savepoint of one
// transaction. Each line's FB becomes "1" when its bill was updated and "0" when it is no bill or
// its update failed (a refused or declined line keeps its FB); the lines are not written back
// here. False when the transaction could not be committed: then no bill was updated and every
// line tried is marked "0".
bool deliverManifest(q32::Database& db, const Header& manifest, std::vector<Line>& lines,
                     const DeliveryQuestions& questions);

// ---- trip sheet -----------------------------------------------------------------------------------

// Why a manifest cannot become a trip sheet ("" when it can).
std::string tripSheetProblem(const Header& manifest);
inline constexpr const char* kTripSheetRequired =
    "Tractor,Driver,Depart Time and at least one Trailer\nare Required to Make a Trip Sheet.\nCannot make "
    "Trip "
    "Sheet";

// The first pay line: by driver hours at the driver's rate, else by book miles at the driver's rate
// with the linehaul adders. Empty type when neither hours nor miles are given.
struct PayLine {
  std::string type, quantity, rate, amount;
};
bool payLine(q32::Database& db, const Header& manifest, PayLine& pay, q32::Failure& failure);

// Makes the trip sheet of a manifest: the trip number is claimed first (it is never handed out
// again, even when the rest fails), then the trip header, its stops (delivery manifests) and the
// manifest's transferred mark are written in one transaction. The trip number, or nullopt with the
// failure when nothing was written.
std::optional<std::string> makeTripSheet(q32::Database& db, const Header& manifest,
                                         const std::vector<Line>& lines, q32::Failure& failure);

// ---- history --------------------------------------------------------------------------------------

// References of the manifests dated through `date` ("MM/DD/YYYY").
bool manifestsThrough(q32::Database& db, std::string_view date, std::vector<std::string>& references,
                      q32::Failure& failure);
// Moves one manifest (header and lines) into the history tables: one transaction.
bool moveToHistory(q32::Database& db, std::string_view reference, q32::Failure& failure);

// ---- search ---------------------------------------------------------------------------------------

struct SearchCriteria {
  std::string dateFrom, dateTo, pro, origTerm, destTerm, tractor, driver, route;
  bool delivery = true, lineHaul = true, dockCheck = true;
  bool history = false;
};
struct SearchRow {
  std::string REFERENCE, ENTDATE, MNFSTTYPE, ORIGTERM, DESTTERM, TRACTOR, DRIVER, DRVROUTE, RECNO;
  bool history = false;
};
// The statement of a search on the current (or history) tables with its bound values.
q32::Sql searchStatement(const SearchCriteria& criteria, bool history);
// Runs the search on the current tables, then on history when asked; a manifest is listed once.
// `stop` is asked between rows: true ends the search with what was found so far.
bool searchManifests(q32::Database& db, const SearchCriteria& criteria, std::vector<SearchRow>& rows,
                     q32::Failure& failure, const std::function<bool()>& stop = {});

// "%.0f" of a number typed or stored as text (blank and non-numbers count 0).
double numberOf(std::string_view text);

}  // namespace ltl::manifests
