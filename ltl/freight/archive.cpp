/*
 * Moves old freight bills from the live tables into matching history tables, alongside related
 * maintenance runs and the screen and menu operations that drive them. Each bill spans four table
 * pairs. Mover copies a bill's rows into history and then deletes them from live in one
 * transaction, reusing eight prepared statements across a run. archiveBills lists the bills
 * matched by selectionCondition, moves them in timed groups while reporting progress and remaining
 * time, and tallies moved and failed bills. The screen calls ensureHistoryTables before counting
 * and confirming.
 */
#include "ltl/freight/archive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>

#include "ltl/host/config.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/catalog.h"
#include "q32015/dates.h"
#include "q32015/text.h"

namespace ltl::history {

namespace {

// Pairs a live table with its history twin and the column that ties rows to a bill.
struct Pair {
  const char* live;
  const char* history;
  const char* key;  // the column the bill's rows are found by
};
// The header is found by record number; every other pair is found by pro number.
constexpr Pair kHeader{"VXRLTL81", "VXRLTLH1", "RECNO"};
constexpr Pair kLines{"VXRLTL82", "VXRLTLH2", "BILLNUMBER"};
constexpr Pair kComments{"VXRLTL83", "VXRLTLH3", "LINK"};
constexpr Pair kPoNumbers{"VXRTRPO", "VXRTRHPO", "SOURCEREF"};
// Index 0 must stay the header, because CopyColumns is indexed by position and Mover binds RECNO
// only for index 0.
constexpr const Pair* kPairs[] = {&kHeader, &kLines, &kComments, &kPoNumbers};

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

// Every column of every row is read as trimmed text. nullopt means prepare or execute failed and f
// says why; an empty result is an empty vector.
std::optional<std::vector<std::vector<std::string>>> readRows(q32::Database& db, const q32::Sql& sql,
                                                              q32::Failure& f) {
  auto st = db.prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) return std::nullopt;
  std::vector<std::vector<std::string>> rows;
  while (st->next()) {
    std::vector<std::string> r;
    for (int c = 0; c < st->columnCount(); ++c) r.push_back(trimmed(st->text(c)));
    rows.push_back(std::move(r));
  }
  return rows;
}

// The columns of the live table that its history table has, as one list for both sides of the copy.
std::optional<std::string> copyColumns(q32::Database& db, const Pair& p, q32::Failure& f) {
  auto live = q32::tableColumns(db, p.live, f);
  if (!live) return std::nullopt;
  auto hist = q32::tableColumns(db, p.history, f);
  if (!hist) return std::nullopt;
  std::string list;
  // Columns are listed in the live table's order. A live column missing from history, or a name
  // Ident::check rejects, is left out.
  for (const auto& c : *live) {
    bool there = false;
    for (const auto& h : *hist) there = there || h.name == c.name;
    auto ident = q32::Ident::check(c.name);
    if (!there || !ident) continue;
    list += (list.empty() ? "" : ",") + ident->str();
  }
  // With no shared columns the INSERT would be empty, so f is filled by hand with the statement it
  // would have been.
  if (list.empty()) {
    f.statement = std::string("INSERT INTO ") + p.history;
    f.message = std::string("no columns to copy from ") + p.live;
    return std::nullopt;
  }
  return list;
}

// One comma-separated column list per pair, in kPairs order.
struct CopyColumns {
  std::string lists[4];
};

// Fails at the first pair whose columns cannot be read or have nothing in common.
std::optional<CopyColumns> allCopyColumns(q32::Database& db, q32::Failure& f) {
  CopyColumns c;
  for (int i = 0; i < 4; ++i) {
    auto l = copyColumns(db, *kPairs[i], f);
    if (!l) return std::nullopt;
    c.lists[i] = *l;
  }
  return c;
}

// The rows of one pair that belong to the bill.
std::string where(const Pair& p) {
  // Purchase-order rows must also have SOURCE 'F', so rows of another source with the same
  // reference stay in place.
  if (&p == &kPoNumbers) return " WHERE SOURCEREF = ? AND SOURCE = 'F'";
  return std::string(" WHERE ") + p.key + " = ?";
}

// The eight statements of a bill's move, compiled once for a whole run: a run of many bills then
// spends its time moving rows, not compiling the same statements again for every bill.
class Mover {
 public:
  // Only a reference to cols is kept, so the CopyColumns must outlive the Mover.
  Mover(q32::Database& db, const CopyColumns& cols) : db_(db), cols_(cols) {}

  bool move(long long recno, const std::string& pro, q32::Failure& f) {
    q32::Transaction t(db_);
    if (!t.ok()) {
      f = t.failure();
      return false;
    }
    // Any failure below rolls the whole bill back, so statements need no fence of their own.
    struct Unfenced {
      q32::Database& db;
      explicit Unfenced(q32::Database& d) : db(d) { db.setStatementFences(false); }
      // The destructor turns fences back on at every return, including a failure partway through
      // the eight steps.
      ~Unfenced() { db.setStatementFences(true); }
    } unfenced(db_);
    // Steps 0 and 4 (the header) bind the record number; all other steps bind the pro number.
    const q32::Value byRecno[] = {q32::Value(recno)}, byPro[] = {q32::Value(pro)};
    // Copies first, then deletes: the header copied is the one deleted, so another row of the
    // same pro number is not lost.
    for (int step = 0; step < 8; ++step) {
      // Steps 0 to 3 insert into history for pairs 0 to 3, and steps 4 to 7 delete from live for
      // the same pairs. For example, step 6 deletes the comments of pair 2.
      const int i = step % 4;
      std::unique_ptr<q32::Statement>& st = statements_[step];
      // Each statement is prepared on first use and kept for later bills. A prepare failure
      // returns before that step runs, and the transaction takes back the earlier steps.
      if (!st) {
        const Pair& p = *kPairs[i];
        std::string sql = step < 4 ? std::string("INSERT INTO ") + p.history + " (" + cols_.lists[i] +
                                         ") SELECT " + cols_.lists[i] + " FROM " + p.live + where(p)
                                   : std::string("DELETE FROM ") + p.live + where(p);
        st = db_.prepare(sql, f);
        if (!st) return false;
      }
      if (!st->execute(i == 0 ? std::span<const q32::Value>(byRecno) : std::span<const q32::Value>(byPro), f))
        return false;
    }
    if (!t.commit()) {
      f = t.failure();
      return false;
    }
    return true;
  }

 private:
  q32::Database& db_;
  const CopyColumns& cols_;
  std::unique_ptr<q32::Statement> statements_[8];
};

// A group ends after 100 bills or 200 ms, whichever comes first.
constexpr long kGroupBills = 100;
constexpr auto kGroupTime = std::chrono::milliseconds(200);

// Extrapolates linearly from whole seconds elapsed. For example, 30 s for 10 of 40 bills gives
// 30*30/10 = 90 s, shown as 00:01:30. Before any bill is done, or under one second in, it shows
// 00:00:00.
std::string remaining(std::chrono::steady_clock::duration elapsed, long done, long total) {
  long secs = 0;
  if (done > 0)
    secs = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count() *
                             (total - done) / done);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

// Each entry is the column list of one index on the header history table, named VXRLTLH1_X1,
// VXRLTLH1_X2 and so on in this order.
const char* const kHeaderIndexes[] = {"RECNO",
                                      "PICKUPNUM",
                                      "BILLNUMBER",
                                      "CONSIGNEE",
                                      "CONNAME",
                                      "SHIPPER",
                                      "SHIPNAME",
                                      "BILLTO",
                                      "BILLNAME",
                                      "SHIPNUM",
                                      "SCACODE1",
                                      "CLPRONUM",
                                      "DRIVER",
                                      "TRAILER1",
                                      "MANIFEST",
                                      "BILLNUMBER DESC",
                                      "PICKUPDATE, ARREADY, ARPOSTED",
                                      "APREADY, APPOSTED",
                                      "RECNO DESC",
                                      "BILLNUMBER DESC, RECNO DESC",
                                      "APREADY",
                                      "PICKUPDATE"};

}  // namespace

// Returns a WHERE fragment with its bound value, or nullopt with message set; the screen picks its
// caption from that message text. Rep Period gives an empty condition, which selects every bill.
std::optional<q32::Sql> selectionCondition(Selection s, const std::string& value, std::string& message) {
  std::string v = trimmed(value);
  switch (s) {
    case Selection::BillNumber:
      if (v.empty()) {
        message = "Please enter a Bill Number";
        return std::nullopt;
      }
      // Bills up to and including this pro number, compared as stored.
      return std::move(q32::Sql(" WHERE BILLNUMBER <= ?").bind(v));
    case Selection::PickupDate: {
      if (v.empty()) {
        message = "Please enter a PU date";
        return std::nullopt;
      }
      auto d = q32::makeDate(v);
      if (!d) {
        message = "Invalid Date";
        return std::nullopt;
      }
      // Bills picked up on or before the date match; the date is bound in month/day/year form.
      return std::move(q32::Sql(" WHERE PICKUPDATE <= ?").bindDate(d->mdy()));
    }
    case Selection::RepPeriod:
      return q32::Sql("");
  }
  // Reached only for a Selection value outside the three cases, which then behaves like Rep
  // Period.
  return q32::Sql("");
}

// A history table counts as absent when tableColumns reports no columns for it. An existing table
// is left untouched, even if its columns differ from live.
bool ensureHistoryTables(q32::Database& db, q32::Failure& f) {
  for (const Pair* p : kPairs) {
    auto hist = q32::tableColumns(db, p->history, f);
    if (!hist) return false;
    if (!hist->empty()) continue;
    auto live = q32::tableColumns(db, p->live, f);
    if (!live) return false;
    std::string ddl = std::string("CREATE TABLE ") + p->history + " (";
    for (size_t i = 0; i < live->size(); ++i) {
      auto ident = q32::Ident::check((*live)[i].name);
      if (!ident) continue;
      // Column types are copied from the live table; a name Ident::check rejects is skipped.
      ddl += (i ? ", " : "") + ident->str() + " " + (*live)[i].type;
    }
    ddl += ")";
    std::vector<std::string> indexes;
    // The header history gets the fixed list of indexes. Any other table gets one single-column
    // index for each of RECNO, PRONUM, SUBPRONUM, LINK and the pair's key that its live table has,
    // each at most once. For comments, LINK is both in the list and the key, so it is indexed
    // once.
    if (p == &kHeader) {
      indexes.assign(std::begin(kHeaderIndexes), std::end(kHeaderIndexes));
    } else {
      for (const char* c : {"RECNO", "PRONUM", "SUBPRONUM", "LINK", p->key})
        for (const auto& col : *live)
          if (col.name == c && std::find(indexes.begin(), indexes.end(), c) == indexes.end())
            indexes.push_back(c);
    }
    // A pair's table and its indexes share one transaction. Pairs before it are already committed
    // if a later pair fails.
    q32::Transaction t(db);
    if (!t.ok()) {
      f = t.failure();
      return false;
    }
    if (!db.run(ddl, f)) return false;
    int n = 0;
    for (const auto& cols : indexes) {
      // Index names are the history table name plus _X1, _X2 and so on, in list order.
      std::string name = std::string(p->history) + "_X" + std::to_string(++n);
      if (!db.run("CREATE INDEX " + name + " ON " + p->history + " (" + cols + ")", f)) return false;
    }
    if (!t.commit()) {
      f = t.failure();
      return false;
    }
  }
  return true;
}

// Reads the column lists afresh for this one bill; archiveBills reads them once for a whole run.
bool archiveBill(q32::Database& db, long long recno, const std::string& pro, q32::Failure& f) {
  auto cols = allCopyColumns(db, f);
  return cols && Mover(db, *cols).move(recno, pro, f);
}

ArchiveResult archiveBills(q32::Database& db, const q32::Sql& condition,
                           accounting::BatchProgress& progress) {
  ArchiveResult r;
  // firstFailure keeps only the first error; later ones are only counted in failed.
  q32::Failure& f = r.firstFailure;
  auto cols = allCopyColumns(db, f);
  if (!cols) {
    r.failed = 1;
    return r;
  }
  // The bills are fixed up front, ordered by pro then record number. The condition's values are
  // bound in the same order as its placeholders.
  q32::Sql list("SELECT RECNO,BILLNUMBER FROM VXRLTL81" + condition.text() + " ORDER BY BILLNUMBER,RECNO");
  for (const auto& v : condition.params()) list.bind(v);
  auto rows = readRows(db, list, f);
  if (!rows) {
    r.failed = 1;
    return r;
  }
  Mover mover(db, *cols);
  const long total = static_cast<long>(rows->size());
  progress.range(total);
  auto start = std::chrono::steady_clock::now();
  // Bills are committed a group at a time, each bill inside the group in a savepoint of its own:
  // a bill still moves whole or not at all, and a bill that fails is rolled back alone, but a
  // durable server writes its log to disk once per group instead of once per bill. Groups are
  // small and short so that other users wait on no lock for long.
  std::optional<q32::Transaction> group;
  long inGroup = 0;
  auto groupStart = start;
  auto endGroup = [&] {
    if (!group) return;
    if (!group->commit()) {
      // The server kept none of the group: those bills are still live and whole.
      if (!r.failed) f = group->failure();
      // Bills in the group were counted as archived when they moved, so a failed commit turns that
      // count into failures.
      r.archived -= inGroup;
      r.failed += inGroup;
    }
    group.reset();
    inGroup = 0;
  };
  long done = 0;
  for (const auto& row : *rows) {
    if (progress.stop()) {
      r.cancelled = true;
      break;
    }
    char text[160];
    std::snprintf(text, sizeof text, "%ld of %ld  : Time Remaining : %s", done + 1, total,
                  remaining(std::chrono::steady_clock::now() - start, done, total).c_str());
    progress.text(text);
    // A new group opens for the next bill once the previous group has closed.
    if (!group) {
      group.emplace(db);
      if (!group->ok()) group.reset();  // the bill then takes a transaction of its own
      groupStart = std::chrono::steady_clock::now();
    }
    q32::Failure one;
    // row[0] is RECNO and row[1] the pro number, as selected above.
    if (mover.move(std::atoll(row[0].c_str()), row[1], one)) {
      ++r.archived;
      // Only bills inside a group count towards it; a bill outside a group was committed by
      // Mover's own transaction.
      if (group) ++inGroup;
    } else {
      if (!r.failed) f = one;
      ++r.failed;
    }
    progress.position(++done);
    // Checked after each bill: a group closes after its 100th bill, or after the first bill that
    // finishes 200 ms past the group's start.
    if (inGroup >= kGroupBills || std::chrono::steady_clock::now() - groupStart >= kGroupTime) endGroup();
  }
  // Commits the last, partial group, including after a cancel.
  endGroup();
  // Runs after the final commit, even when the run was cancelled or bills failed; a PACK error is
  // dropped.
  for (const Pair* p : kPairs) {
    progress.text(std::string("PACKING ") + p->live);
    q32::Failure ignored;  // reclaiming room is the engine's business where PACK means nothing
    db.run(std::string("PACK ") + p->live, ignored);
  }
  return r;
}

// Keeps the lowest-ROWID header of a pro number and deletes the rest, highest first, each with an
// equal share of line rows. With 3 headers and 6 lines, perCopy is 2, so the two highest headers
// go along with the four highest lines.
bool removeDuplicateCopies(q32::Database& db, const std::string& pro, q32::Failure& f) {
  q32::Transaction t(db);
  if (!t.ok()) {
    f = t.failure();
    return false;
  }
  auto headers = readRows(
      db, q32::Sql("SELECT ROWID FROM VXRLTLH1 WHERE BILLNUMBER = ? ORDER BY ROWID DESC").bind(pro), f);
  if (!headers) return false;
  auto lines = readRows(
      db, q32::Sql("SELECT ROWID FROM VXRLTLH2 WHERE BILLNUMBER = ? ORDER BY ROWID DESC").bind(pro), f);
  if (!lines) return false;
  const size_t copies = headers->size();
  // One copy or none leaves the tables as they are and counts as success.
  if (copies < 2) return true;
  // Integer division: 7 lines over 3 copies gives 2 per copy, so 4 are deleted and 3 stay with the
  // kept header.
  const size_t perCopy = lines->size() / copies;
  size_t line = 0;
  for (size_t i = 0; i + 1 < copies; ++i) {
    if (!db.run(q32::Sql("DELETE FROM VXRLTLH1 WHERE ROWID = ?").bind((*headers)[i][0]), f)) return false;
    for (size_t k = 0; k < perCopy; ++k, ++line)
      if (!db.run(q32::Sql("DELETE FROM VXRLTLH2 WHERE ROWID = ?").bind((*lines)[line][0]), f)) return false;
  }
  if (!t.commit()) {
    f = t.failure();
    return false;
  }
  return true;
}

// Returns how many pro numbers were cleaned, or -1 when the duplicate list cannot be read. A
// failed pro number does not stop the run; f keeps only the first failure.
long removeAllDuplicates(q32::Database& db, accounting::BatchProgress& progress, q32::Failure& f) {
  auto dups = readRows(
      db, q32::Sql("select billnumber,count(*) from vxrltlh1 group by billnumber having (count(*) >1)"), f);
  if (!dups) return -1;
  progress.range(static_cast<long>(dups->size()));
  long cleaned = 0, done = 0;
  for (const auto& d : *dups) {
    if (progress.stop()) break;
    progress.text("Checking Billnumber " + d[0]);
    q32::Failure one;
    if (removeDuplicateCopies(db, d[0], one))
      ++cleaned;
    else if (!f.failed())
      f = one;
    progress.position(++done);
  }
  return cleaned;
}

// Deletes every history row of the pro number from all four history tables in one transaction;
// nothing is copied back to live.
bool deleteArchivedBill(q32::Database& db, const std::string& pro, q32::Failure& f) {
  q32::Transaction t(db);
  if (!t.ok()) {
    f = t.failure();
    return false;
  }
  for (const char* sql :
       {"DELETE FROM VXRLTLH1 WHERE BILLNUMBER = ?", "DELETE FROM VXRLTLH2 WHERE BILLNUMBER = ?",
        "DELETE FROM VXRLTLH3 WHERE LINK = ?", "DELETE FROM VXRTRHPO WHERE SOURCEREF = ? AND SOURCE = 'F'"})
    if (!db.run(q32::Sql(sql).bind(pro), f)) return false;
  if (!t.commit()) {
    f = t.failure();
    return false;
  }
  return true;
}

// Fills a missing ENTRYDATE from the date of the AR invoice numbered like the bill's pro number. A
// bill with no such invoice, or a blank invoice date, is left alone. Returns how many were set, or
// -1 when the list cannot be read.
long setEmptyEntryDates(q32::Database& db, accounting::BatchProgress& progress, q32::Failure& f) {
  auto bills =
      readRows(db, q32::Sql("SELECT BILLNUMBER,STATNUM,RECNO FROM VXRLTL81 WHERE ENTRYDATE IS NULL"), f);
  if (!bills) return -1;
  progress.range(static_cast<long>(bills->size()));
  long set = 0, done = 0;
  for (const auto& b : *bills) {
    if (progress.stop()) break;
    progress.text("Checking Invoice : " + b[0]);
    q32::Failure one;
    auto inv = readRows(db, q32::Sql("SELECT INVDATE FROM VXRAR1 WHERE INVOICENUM = ?").bind(b[0]), one);
    // Only the first matching invoice row is used.
    if (inv && !inv->empty() && !(*inv)[0][0].empty()) {
      if (db.run(
              q32::Sql("UPDATE VXRLTL81 SET ENTRYDATE = ? WHERE RECNO = ?").bindDate((*inv)[0][0]).bind(b[2]),
              one))
        ++set;
    }
    // A bill's lookup or update error is kept only if it is the first, and the run goes on.
    if (one.failed() && !f.failed()) f = one;
    progress.position(++done);
  }
  return set;
}

}  // namespace ltl::history

// ---- the screen and the batch runs ----------------------------------------------------------------

namespace ltl {

namespace {

// Uses this module's connection, or else the default database. Callers return quietly on null.
std::shared_ptr<q32::Database> database() {
  auto db = q32::databaseFor(connectionInstance());
  if (!db) db = q32::defaultDatabase();
  return db;
}

void showFailure(os::Hwnd owner, const q32::Failure& f) {
  os::messageBox(owner, f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
}

}  // namespace

const os::DialogTemplate& archiveTemplate() {
  namespace a = archive;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Archive Freight Bills")
      .heading("Archive Freight Bills Up To")
      .row().radio(a::ByBillNumber, "Freight Bill #").radio(a::ByPickupDate, "PU Date")
            .radio(a::ByRepPeriod, "Rep Period")
      .row().edit(a::BillNumber, "Freight Bill #", 15).date(a::PickupDate, "PU Date")
      .row().button(a::Archive, "&Archive", os::ctl::DefaultButton).button(os::IdCancel, "&Close");
  // clang-format on
  return t;
}

PVvxrtr94Dlg::PVvxrtr94Dlg(os::Hwnd parent) : PVDialog(parent, archiveTemplate()) {}

// Bill number is the preselected choice, so its field gets the focus.
void PVvxrtr94Dlg::setupWindow() {
  os::checkItem(HWindow(), archive::ByBillNumber, true);
  os::setFocus(item(archive::BillNumber));
}

std::intptr_t PVvxrtr94Dlg::evCommand(int id, unsigned code, os::Hwnd) {
  if (code == os::notify::Clicked && id == archive::Archive) {
    run();
    return 1;
  }
  return 0;
}

void PVvxrtr94Dlg::run() {
  using history::Selection;
  // Pickup date wins over rep period, and bill number applies when neither is checked.
  Selection s = os::isItemChecked(HWindow(), archive::ByPickupDate)  ? Selection::PickupDate
                : os::isItemChecked(HWindow(), archive::ByRepPeriod) ? Selection::RepPeriod
                                                                     : Selection::BillNumber;
  // Rep Period reads the bill number field, but selectionCondition does not look at the value in
  // that case.
  int field = s == Selection::PickupDate ? archive::PickupDate : archive::BillNumber;
  std::string message;
  auto condition = history::selectionCondition(s, itemText(field), message);
  if (!condition) {
    // The caption depends on selectionCondition's exact message text.
    os::messageBox(HWindow(), message, message == "Invalid Date" ? "Invalid Data" : "Missing Data",
                   os::Buttons::Ok, os::Icon::Exclamation);
    os::setFocus(item(field));
    return;
  }
  auto db = database();
  if (!db) return;
  accounting::WindowProgress progress("Archiving Freight Bills", HWindow());
  q32::Failure f;
  // The history tables are created before counting, so they exist even if the clerk then cancels.
  if (!history::ensureHistoryTables(*db, f)) {
    showFailure(HWindow(), f);
    return;
  }
  progress.text("Counting...");
  // Stays "0" when the count query returns no row.
  std::string count = "0";
  {
    // Uses the same condition and bound values that archiveBills uses for its list.
    q32::Sql sql("SELECT COUNT(*) FROM VXRLTL81" + condition->text());
    for (const auto& v : condition->params()) sql.bind(v);
    auto st = db->prepare(sql.text(), f);
    if (!st || !st->execute(sql.params(), f)) {
      showFailure(HWindow(), f);
      return;
    }
    if (st->next()) count = std::string(q32::trim(st->text(0)));
  }
  if (os::messageBox(HWindow(), count + " Freight Bills will be Archived", "Confirm", os::Buttons::OkCancel,
                     os::Icon::Question) == os::Answer::Cancel)
    return;
  history::ArchiveResult r = history::archiveBills(*db, *condition, progress);
  // A bill that could not be moved is still live and whole; the clerk is told why once.
  if (r.failed) showFailure(HWindow(), r.firstFailure);
  // This message also shows after a cancel or after failures.
  os::messageBox(HWindow(), "Freight Bill Archiving Finished", "Tallowmere");
}

LTL_REGISTER_SCREEN(PVvxrtr94Dlg);

namespace {

// Returns 0 when the clerk declines or no database is found, and 1 once the run has gone. The
// block closes the progress window before any failure is shown.
int deleteDuplicatesOperation(os::Hwnd parent) {
  if (os::messageBox(parent, "Delete Duplicate Freight Bill History Records?", "Confirm", os::Buttons::YesNo,
                     os::Icon::Question) != os::Answer::Yes)
    return 0;
  auto db = database();
  if (!db) return 0;
  q32::Failure f;
  {
    accounting::WindowProgress progress("Deleting LTL Freight Bill History Duplicates", parent);
    if (!history::ensureHistoryTables(*db, f)) {
      showFailure(parent, f);
      return 0;
    }
    history::removeAllDuplicates(*db, progress, f);
  }
  if (f.failed()) showFailure(parent, f);
  os::messageBox(parent, "Finished", "Tallowmere");
  return 1;
}

// No history tables are needed here; only live bills and AR invoices are touched.
int setEntryDatesOperation(os::Hwnd parent) {
  if (os::messageBox(parent,
                     "This will set all empty freight bill entry dates \nto the AR invoice date (if found)?",
                     "Confirm", os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return 0;
  auto db = database();
  if (!db) return 0;
  q32::Failure f;
  {
    accounting::WindowProgress progress("Set FB Entry Date", parent);
    history::setEmptyEntryDates(*db, progress, f);
  }
  if (f.failed()) showFailure(parent, f);
  os::messageBox(parent, "Operation Completed", "Tallowmere");
  return 1;
}

}  // namespace

// The int argument the framework passes is ignored by both operations.
LTL_REGISTER_OPERATION(DD, [](os::Hwnd parent, int) { return deleteDuplicatesOperation(parent); });
LTL_REGISTER_OPERATION(SetEDate, [](os::Hwnd parent, int) { return setEntryDatesOperation(parent); });

}  // namespace ltl
