// Freight bill history: moving old bills out of the live tables into VXRLTLH1 (headers),
// VXRLTLH2 (lines), VXRLTLH3 (comments) and VXRTRHPO (PO numbers); removing duplicate history
// copies; filling empty entry dates from the A/R invoice. The screens and batch runs call these
// services; none of them opens a window.
//
// Each bill moves in one transaction: it ends up either wholly in history or wholly live. Its edit
// log (VXRLTL81a) and manifest links (VXRLTLMN) stay where they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ltl/accounting/credit_limits.h"
#include "q32015/db.h"
#include "q32015/screen.h"

namespace ltl::history {

// Which bills an archive run takes: up to a pro number, up to a pickup date, or all.
enum class Selection { BillNumber = 0, PickupDate = 1, RepPeriod = 2 };

// The condition of a selection (" WHERE BILLNUMBER <= ?" ...). nullopt with the message to show
// ("Please enter a Bill Number", "Please enter a PU date", "Invalid Date") when the value is missing
// or no date.
std::optional<q32::Sql> selectionCondition(Selection s, const std::string& value, std::string& message);

// Makes any history table that is missing, with its live table's columns, and its indexes.
bool ensureHistoryTables(q32::Database& db, q32::Failure& f);

// Moves one bill (header by record number, with the lines, comments and PO numbers of its pro
// number) to history in one transaction. False, with nothing changed, when any step failed.
bool archiveBill(q32::Database& db, long long recno, const std::string& pro, q32::Failure& f);

struct ArchiveResult {
  long archived = 0;
  long failed = 0;
  bool cancelled = false;
  q32::Failure firstFailure;
};
// Archives the bills a condition selects, in pro-number order, telling the progress as it goes.
// A bill that cannot be moved stays live and whole and the run goes on. Bills are committed in
// short groups, each bill in a savepoint of its own; a failed group commit leaves the group's bills
// live and counts them failed. A cancelled run keeps what it moved.
ArchiveResult archiveBills(q32::Database& db, const q32::Sql& condition, accounting::BatchProgress& progress);

// Removes the newer copies of one pro number in VXRLTLH1 and, for each, the newest lines of one
// copy from VXRLTLH2, in one transaction: the oldest header and its oldest lines stay.
bool removeDuplicateCopies(q32::Database& db, const std::string& pro, q32::Failure& f);
// Every duplicated pro number of VXRLTLH1; returns how many were cleaned, -1 on a failure to read.
long removeAllDuplicates(q32::Database& db, accounting::BatchProgress& progress, q32::Failure& f);

// Deletes an archived bill: every history header of the pro number with its lines, comments and
// PO numbers, in one transaction.
bool deleteArchivedBill(q32::Database& db, const std::string& pro, q32::Failure& f);

// Sets every empty entry date of VXRLTL81 to the invoice date of the A/R invoice with the bill's
// pro number, where there is one. Returns how many bills got a date; -1 on a failure to read.
long setEmptyEntryDates(q32::Database& db, accounting::BatchProgress& progress, q32::Failure& f);

}  // namespace ltl::history

namespace ltl {

namespace archive {
inline constexpr int ByBillNumber = 101, ByPickupDate = 102, ByRepPeriod = 103;
inline constexpr int BillNumber = 401, PickupDate = 402;
inline constexpr int Archive = 379;
}  // namespace archive

const os::DialogTemplate& archiveTemplate();

// "Archive Freight Bills" (launcher CreateArchive).
class PVvxrtr94Dlg : public q32::PVDialog {
 public:
  explicit PVvxrtr94Dlg(os::Hwnd parent);

 protected:
  void setupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;

 private:
  void run();
};

}  // namespace ltl
