// The pickup record's services: pickup numbers, storing a pickup with its lines and PO numbers,
// reading it back, deleting it, moving picked-up pickups to history at the end of the day, the
// dispatch list of "View Pick Ups" and its history twin, and making pickups from repetitive
// templates.
//
// Every service takes the database and plain values and never opens a window. Values reach SQL
// only as bound parameters. A service of more than one statement that changes data runs in one
// transaction (a savepoint inside a caller's), so a failure leaves the data as it was.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/dates.h"
#include "q32015/db.h"

namespace ltl::pickups {

// ---- the record -----------------------------------------------------------------------------

// The columns of VXRLTL1 a pickup carries, in table order (NUMCHANGE and RECNO aside).
const std::vector<std::string>& pickupColumns();
// The date columns among them (PUDATE, ENTDATE, DATE1 to DATE5): bound as dates, read "MM/DD/YYYY".
bool isDateColumn(std::string_view column);

struct Pickup {
  std::map<std::string, std::string> values;  // column -> text; a missing column is ""
  long long RECNO = 0;
  const std::string& get(const std::string& column) const;
  void set(const std::string& column, std::string value) { values[column] = std::move(value); }
};

// One consignee line of a pickup (VXRLTL2), with its PO numbers as the screen shows them.
struct PickupLine {
  std::string NAME, PHONE, CITY, STATE, ZIP, TERMINAL, WEIGHT, PALLETS, PICKUPNUM, INVOICE;
  long long RECNO = 0;
  std::string REFERENCE, CUSTSRCH, LOOSEPCS, UNITWGHT, BOLNUM, GLNUM, CARRIER;
  std::string poNumbers;  // comma-separated
};

// The items of a comma-separated PO list, trimmed, empty items left out.
std::vector<std::string> splitPoNumbers(std::string_view list);

// ---- settings the pickup screens read -------------------------------------------------------

struct PickupSettings {
  bool shipperStops = false;    // SHIPSEARCH 1: shipper references are stops
  bool consigneeStops = false;  // CONSEARCH 1
  bool carrierMode = false;     // CUSTCODE "CRVLTL": lines name carriers
  std::string pickupCounter;    // PICKUPNUM as stored
  bool trackPickups = false;    // TRCKPCKUPS non-zero
  // In carrier mode an empty counter means the clerk types pickup numbers.
  bool numbersTyped() const;
};
bool ReadPickupSettings(q32::Database& db, PickupSettings& settings, q32::Failure& failure);

// ---- pickup numbers -------------------------------------------------------------------------

// Hands out the next pickup number from the counter PICKUPNUM of the configuration row by
// compare-and-set on its text: a workstation that claimed the number first makes this one read
// again, and a number a freight bill already carries is passed over (the counter still moves past
// it). Nullopt with the failure when there is no configuration row or the reads fail.
std::optional<long long> TakePickupNumber(q32::Database& db, q32::Failure& failure);

// ---- storing and reading --------------------------------------------------------------------

struct SaveOptions {
  bool carrierMode = false;   // the first column of a line is its carrier
  bool trackPickups = false;  // copy the pickup into VXRLTL99
};

// Stores a pickup and its lines in one transaction. A pickup not stored yet (`isNew`) takes the
// RECNO it carries (one reserved for its comments) or, without one, the next number of "VXRLTL1".
// The lines are written replace-all, each with its PO numbers in VXRTRPO; a line still stored
// keeps its record number and new lines take fresh ones. A line already marked with its freight
// bill in the database keeps that mark whatever the line carries. COMMENT becomes "Y" when comment
// text exists for the pickup. On success the pickup's RECNO and the lines' record numbers and
// marks are those stored; on failure they are as they came in.
bool SavePickup(q32::Database& db, Pickup& pickup, std::vector<PickupLine>& lines, bool isNew,
                const SaveOptions& options, q32::Failure& failure);

// Reads a pickup with its lines (and their PO lists) from `table` (VXRLTL1, or VXRLTL3 for
// history with lines from VXRLTL4). False without failure when there is no such pickup.
bool LoadPickup(q32::Database& db, long long recno, Pickup& pickup, std::vector<PickupLine>& lines,
                q32::Failure& failure, bool history = false);

// Deletes a pickup, its lines and their PO numbers in one transaction.
bool DeletePickup(q32::Database& db, long long recno, q32::Failure& failure);

// "Y" when comment text exists for the pickup, else "N".
std::optional<std::string> CommentFlag(q32::Database& db, long long recno, q32::Failure& failure);

// The pickup that owns a pickup number (0 when none).
std::optional<long long> PickupOfNumber(q32::Database& db, std::string_view number, q32::Failure& failure);

// ---- end of day -----------------------------------------------------------------------------

// Picked-up pickups (DATE3 filled) with a pickup date up to `through`, in RECNO order.
std::optional<std::vector<long long>> EndOfDayPickups(q32::Database& db, const q32::Date& through,
                                                      q32::Failure& failure);
// Moves one pickup and its lines into history (VXRLTL3, VXRLTL4) with their record numbers, in
// one transaction: it is never left in both places or in neither.
bool MovePickupToHistory(q32::Database& db, long long recno, q32::Failure& failure);
// Makes the tracking copy table when it is missing (a database set up before it existed).
bool EnsureTrackingTable(q32::Database& db, q32::Failure& failure);

// ---- the dispatch lists ---------------------------------------------------------------------

enum class DispatchState { NotAssigned, Assigned, ExpPickup, PickedUp, Delivered, All };
// The SQL condition of a state ("" for All).
const char* StateCondition(DispatchState s);
// The state's name as the pickup report takes it ("Not Assigned ", ... with a trailing blank).
const char* StateName(DispatchState s);

struct ListFilter {
  std::string startDate, endDate;  // "MM/DD/YYYY" or ""
  std::string driver, origin, destination;
  DispatchState state = DispatchState::All;
  // History only.
  std::string shipper, shipperCity;
};

// One row of "View Pick Ups": a pickup line with its pickup's data repeated.
struct ListRow {
  std::string shipperName, origin, route, consignee, city, destination, pallets, weight, expPickup;
  std::string shipHours, readyAt, comment, recno, address, shipperCity, phone, contact, driver;
};
struct PickupList {
  std::vector<ListRow> rows;
  double totalPallets = 0, totalWeight = 0;
};

// The open pickups of the filter (carrier mode shows each line's carrier as its consignee). A
// pickup without lines shows as one row unless a destination is asked for.
bool ListPickups(q32::Database& db, const ListFilter& filter, bool carrierMode, PickupList& list,
                 q32::Failure& failure);
// The same over history (dates, origin, destination, shipper, shipper city).
bool ListHistory(q32::Database& db, const ListFilter& filter, PickupList& list, q32::Failure& failure);

// ---- repetitive pickups ---------------------------------------------------------------------

struct GenerateRequest {
  q32::Date start, end;
  // Asked when a template already made a pickup for a date; true goes on and makes another.
  std::function<bool()> alreadyGenerated;
  // Asked between pickups; true stops the run (the pickups made so far stay).
  std::function<bool()> cancelled;
};

// Makes pickups from every template of VXRLTL1R for each date of the range that falls on one of
// its weekdays (MON..SUN "1") and is no non-service day (VXRLTL97). Each pickup is one
// transaction. What goes where: the requested pickup date (PUDATE) is the generated date, the
// entry date and time are now, the template's other columns are copied; its lines take fresh
// pickup numbers from the counter (when the counter is kept) and their PO numbers. The pickup
// carries LINK "R" + the template's RECNO, by which a second run over the same date is noticed.
// Returns the number of pickups made; nullopt with the failure when one could not be stored.
std::optional<int> GeneratePickups(q32::Database& db, const GenerateRequest& request, q32::Failure& failure);

// ---- small helpers shared by the pickup screens ---------------------------------------------

// Current time as "%02d:%02d".
std::string NowTime();
// Current time as "%02d:%02d" from a clock a test may fix (empty restores the system clock).
void setPickupClock(std::function<std::pair<int, int>()> clock);

}  // namespace ltl::pickups
