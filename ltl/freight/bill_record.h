// The freight bill record's services: pro numbers, the replace-all saving of a bill's lines, PO
// numbers and manifests, the edit log, copies for negative bills and rebills, and the single-
// statement updates the entry screen makes after storing a header.
//
// Every service takes the database and plain values and never opens a window: what the user must
// be told goes to a Messages object (messages.h) with its text and caption. Each returns whether it
// did its work; on false the failure says why (statement and the database's texts, or a plain
// message when the input was refused). Values reach SQL only as bound parameters.
//
// Services of more than one statement are all or nothing: one transaction each (they nest inside a
// caller's transaction as savepoints). A lost connection or a failed delete leaves the bill's
// children as they were.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ltl/freight/bill.h"
#include "ltl/freight/messages.h"
#include "q32015/db.h"
#include "q32015/money.h"

namespace ltl::freight {

// ---- pro numbers ------------------------------------------------------------------------------

// Hands out the next pro number from NEXTNUM of the configuration row: reads it, claims it with a
// compare-and-set update (another workstation that claimed it first makes this one read again),
// and skips numbers a bill already has. A failing read is told (statement text, empty caption) and
// tried again, a few times; then the allocation gives up with the failure.
//
// A NEXTNUM that is empty, not a whole number or below 1 is repaired, not trusted: numbering goes
// on above the largest all-digit pro number in use (1 when there is none), claimed against the
// text that was there so that two workstations repairing at once still get different numbers.
// Nullopt with the failure when there is no configuration row or the numbers are exhausted.
std::optional<std::string> AllocateProNumber(q32::Database& db, Messages& messages, q32::Failure& failure);

// A series of numbers handed out from a column of the configuration row the way pro numbers are:
// the column that holds the next number, the table and column where numbers handed out end up
// (a number found there, typed by hand, is skipped and is where a repair goes on from), and what
// the numbers are called in messages.
struct NumberSeries {
  const char* counter;  // "NEXTNUM"
  const char* table;    // "VXRLTL81"
  const char* column;   // "BILLNUMBER"
  const char* noun;     // "pro number"
};
inline constexpr NumberSeries kProNumbers{"NEXTNUM", "VXRLTL81", "BILLNUMBER", "pro number"};

// The allocation of AllocateProNumber for any series (numbers of up to ten digits).
std::optional<std::string> AllocateNumber(q32::Database& db, const NumberSeries& series, Messages& messages,
                                          q32::Failure& failure);

// Whether a bill other than the one with record number ownRecno (0 for a bill not stored yet) has
// this pro number. Nullopt with the failure when the read failed.
std::optional<bool> ProNumberInUse(q32::Database& db, std::string_view pro, long long ownRecno,
                                   q32::Failure& failure);

// ---- children of a bill -----------------------------------------------------------------------

// The bill's lines in RECNO order.
bool LoadLines(q32::Database& db, std::string_view pro, std::vector<BillLine>& lines, q32::Failure& failure,
               const BillTables& tables = kLiveTables);
// The bill's PO numbers in RECNO order.
bool LoadPoNumbers(q32::Database& db, std::string_view pro, std::vector<PoNumberRow>& rows,
                   q32::Failure& failure, const BillTables& tables = kLiveTables);
// The bill's manifests (VXRLTLMN, in RECNO order), then every manifest whose linehaul lines carry
// the bill and that is not in the list yet (with RECNO 0).
bool LoadManifests(q32::Database& db, std::string_view pro, std::vector<ManifestRow>& rows,
                   q32::Failure& failure);

// Replace-all saves, run after the header is stored (in the header table of `tables`): the bill's rows are
// deleted one record at a time and each grid row is inserted, in grid order, with fresh ascending record
// numbers. Rows whose first cell is "NEW", "d" or "D" are not stored; a row's own RECNO is not used.
//
// The bill must be stored (its pro number found in VXRLTL81). Lines are written whole or not at
// all. A PO number or manifest row whose insert fails is told ("Sql Failure", the statement and
// the database's texts), the other rows are still written and false is returned. Any other failure
// (the lookup of the bill, the delete, a line, the commit) is told and leaves every row as it was.
bool SaveLines(q32::Database& db, const FreightBill& bill, const std::vector<BillLine>& rows,
               Messages& messages, q32::Failure& failure, const BillTables& tables = kLiveTables);
bool SavePoNumbers(q32::Database& db, const FreightBill& bill, const std::vector<PoNumberRow>& rows,
                   Messages& messages, q32::Failure& failure, const BillTables& tables = kLiveTables);
bool SaveManifests(q32::Database& db, const FreightBill& bill, const std::vector<ManifestRow>& rows,
                   Messages& messages, q32::Failure& failure);

// ---- edit log ---------------------------------------------------------------------------------

// The table the edit log lives in: VXRLTL81a, or VXRLT81a when the key "Translate" of section
// "VXRSQL Connection One" in the settings file ".\VXRSQL.INI" is empty or missing.
std::string EditLogTable();

struct EditLogEntry {
  std::string EDITUSER, EDITDATE, EDITTIME, EDITTYPE;  // EDITTYPE "N" entered, "E" edited
  bool operator==(const EditLogEntry&) const = default;
};

// One edit-log row: the user's name, today's date (the database's), the time "%02d:%02d" and "N"
// when the save created the bill, "E" when it changed it.
bool LogEdit(q32::Database& db, std::string_view pro, bool created, std::string_view user,
             q32::Failure& failure,
             std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
// The bill's edit log, newest first.
bool LoadEditLog(q32::Database& db, std::string_view pro, std::vector<EditLogEntry>& entries,
                 q32::Failure& failure);

// ---- negative bills and rebills ---------------------------------------------------------------

// The first digit 1..9 for which neither pro+"Z"+digit nor pro+"R"+digit is a bill. After nine
// pairs it tells "BILLNUMBER %s\r\nCannot Rebill Freight Bill More than 9 times\r\n(R9 or Z9 has
// been reached)" with caption "Duplicate" and returns nullopt (the failure holds the same text).
std::optional<int> ChooseCopySuffix(q32::Database& db, std::string_view pro, Messages& messages,
                                    q32::Failure& failure);
std::string NegativeBillNumber(std::string_view pro, int suffix);  // pro + "Z" + digit
std::string RebillNumber(std::string_view pro, int suffix);        // pro + "R" + digit

// Copies bill `source` as bill `target` with its lines and PO numbers, for a negative bill
// (negative: INVAMT, BILLAMT and every line amount negated) or a rebill (a target whose last or
// second-to-last character is "R": pickup and entry dates today, the given bill rep; with
// anotherCustomer the bill-to, its name and discount emptied). The copy has no vendor legs, is
// ready for A/R and not posted. The whole copy is one transaction: on any failure nothing of the
// target stays, "Negative FB Creation Failed" / "Error" is told and nullopt returned. A target that
// exists already or a source that does not is refused with a message and caption "Tallowmere".
// Returns the record number of the new header.
std::optional<long long> CopyBill(q32::Database& db, std::string_view source, std::string_view target,
                                  std::string_view billRep, bool negative, bool anotherCustomer,
                                  Messages& messages, q32::Failure& failure);

// ---- header updates by record number ----------------------------------------------------------

struct BillAmounts {
  q32::Money ORGAMT, DESTAMT, AMOUNT1, AMOUNT2, AMOUNT3, AMOUNT4, CODAMT, CODFEE, INVAMT, BILLAMT;
};
// Writes the ten amount columns in one statement, each "%.2f" (rounded half away from zero). A
// failure tells the statement text with caption "vxrstr82".
bool StoreAmounts(q32::Database& db, long long recno, const BillAmounts& amounts, Messages& messages,
                  q32::Failure& failure, const BillTables& tables = kLiveTables);

struct BillListIndexes {
  int BILLTYPE = 0;    // 0..8, kBillTypes
  int BTYPE = 0;       // 0..4, kInterlineRoles
  int PUSTATUS = 0;    // 0..3, kStatus214
  int DELSTATUS = 0;   // 0..3, kStatus214
  int ESTDELSTAT = 0;  // 0..2, kAppointmentStatus214
};
// Writes the five list indexes "%i"; an index outside its list is refused, nothing written.
bool StoreListIndexes(q32::Database& db, long long recno, const BillListIndexes& indexes,
                      q32::Failure& failure);

// The entry time as stored: "%02d:%02d" without its colon, at least four characters ("0905").
std::string EntryTimeText(int hours, int minutes);
// Stamps ENTRYTIME with the local time of `now`.
bool StampEntryTime(q32::Database& db, long long recno, q32::Failure& failure,
                    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace ltl::freight
