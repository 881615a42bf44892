/*
 * Resolves a typed zip code against the service zip table VXRLTL98. prepareMatchList makes sure
 * ZIPTEMP exists and that both tables carry ZIPUSAGE. fillMatchList then replaces the user's rows
 * in ZIPTEMP with that zip's rows. resolveZip takes a single match directly, or asks the chooser
 * for a RECNO, reads that row back with chosenMatch and counts it with countChoice. The chosen
 * carrier is then offered to addInterlineVendor, which puts it on the first blank leg.
 * terminalForZip and vendorForZip read one column of the zip's lowest-RECNO row.
 */
#include "ltl/rating/zipresolve.h"

#include <cmath>
#include <cstdlib>

#include "q32015/catalog.h"
#include "q32015/text.h"

namespace ltl::zip {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Returns every row as trimmed text, with columns in select order. It returns nullopt only when
// prepare or execute fails, leaving their failure set; a query with no rows gives an empty vector.
std::optional<Rows> rows(q32::Database& db, const q32::Sql& sql, q32::Failure& failure) {
  std::unique_ptr<q32::Statement> st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure)) return std::nullopt;
  Rows out;
  while (st->next()) {
    std::vector<std::string> row;
    for (int c = 0; c < st->columnCount(); ++c) row.emplace_back(q32::trim(st->text(c)));
    out.push_back(std::move(row));
  }
  return out;
}

// Parses with strtod and rounds to the nearest whole number: "12.6" gives 13, while blank text or
// "abc" gives 0. An infinite or NaN value also gives 0, rather than passing it to llround.
long long wholeNumber(std::string_view text) {
  std::string t(q32::trim(text));
  if (t.empty()) return 0;
  double v = std::strtod(t.c_str(), nullptr);
  return std::isfinite(v) ? std::llround(v) : 0;
}

// Rounds a RECNO carried as a double, so that 41.9999 binds as the whole number 42.
long long recnoValue(double recno) {
  return std::llround(recno);
}

bool hasColumn(const std::vector<q32::ColumnDef>& columns, std::string_view name) {
  for (const auto& c : columns)
    if (c.name == name) return true;
  return false;
}

// Runs a change that may already have been made by another workstation: when it fails, it counts as
// done if `done` now says so.
template <class Done>
bool changeOnce(q32::Database& db, const std::vector<std::string>& statements, Done done,
                q32::Failure& failure) {
  q32::Failure f;
  {
    q32::Transaction tx(db);
    bool ok = tx.ok();
    if (!ok) f = tx.failure();
    for (size_t i = 0; ok && i < statements.size(); ++i) ok = db.run(std::string_view(statements[i]), f);
    if (ok && tx.commit()) return true;
    // Every statement ran but the commit failed: the commit's failure is the one reported.
    if (!f.failed()) f = tx.failure();
  }
  // The check's own failure is kept apart, so a check that cannot read still reports the change's
  // first failure.
  q32::Failure again;
  std::optional<bool> now = done(again);
  if (now && *now) return true;
  failure = f;
  return false;
}

// Expects the seven columns in the order noted below. RECNO and ZIPUSAGE arrive as text and go
// through wholeNumber, so a blank usage reads as 0.
ZipMatch matchOf(const std::vector<std::string>& r) {
  // ZIPCODE, CITY, STATE, INTCODE, CARRIER, RECNO, ZIPUSAGE
  ZipMatch m;
  m.zipcode = r[0];
  m.city = r[1];
  m.state = r[2];
  m.intcode = r[3];
  m.carrier = r[4];
  m.recno = static_cast<double>(wholeNumber(r[5]));
  m.usage = wholeNumber(r[6]);
  return m;
}

// `column` is pasted into the statement text; only the zip is bound. A blank zip and a zip with no
// rows both return nullopt with failure clear, while a failed read returns nullopt with failure
// set.
std::optional<std::string> firstOfZip(q32::Database& db, const char* column, std::string_view zip,
                                      q32::Failure& failure) {
  failure.clear();
  std::string z(q32::trim(zip));
  if (z.empty()) return std::nullopt;
  auto r = rows(
      db,
      q32::Sql(std::string("SELECT ") + column + " FROM VXRLTL98 WHERE ZIPCODE = ? ORDER BY RECNO").bind(z),
      failure);
  if (!r || r->empty()) return std::nullopt;
  return r->front()[0];
}

}  // namespace

SideColumns sideColumns(BillSide side) {
  // Shipper gets the SHIP columns and ORGTERM; every other side gets the CON columns and DESTTERM.
  if (side == BillSide::Shipper) return {"SHIPCITY", "SHIPSTATE", "ORGTERM"};
  return {"CONCITY", "CONSTATE", "DESTTERM"};
}

// Uses the same user filter and order as fillMatchList's listing, with RECNO turned to text by
// STR.
std::string matchStatement(std::string_view user) {
  // The lookup window takes a statement text only: the user name goes in quoted.
  return "SELECT ZIPCODE,CITY,STATE,INTCODE,CARRIER,STR(RECNO) FROM ZIPTEMP WHERE USER = " +
         q32::quote(q32::trim(user)) + " ORDER BY ZIPUSAGE DESC,RECNO";
}

// ---- the match list --------------------------------------------------------------------------------

bool prepareMatchList(q32::Database& db, q32::Failure& failure) {
  failure.clear();
  // Whether a table has a column now (any column: whether it exists); nullopt when unreadable.
  auto has = [&db](const char* table, const char* column) {
    return [&db, table, column](q32::Failure& f) -> std::optional<bool> {
      auto cols = q32::tableColumns(db, table, f);
      if (!cols) return std::nullopt;
      // With no column named, an empty column list counts as no table.
      return column ? hasColumn(*cols, column) : !cols->empty();
    };
  };
  auto temp = has("ZIPTEMP", nullptr)(failure);
  if (!temp) return false;
  // After creating ZIPTEMP and its indexes, the function calls itself once more so the ZIPUSAGE
  // checks below still run.
  if (!*temp)
    return changeOnce(
               db,
               {"CREATE TABLE ZIPTEMP (CITY CHAR(40), STATE CHAR(5), INTCODE CHAR(10), ZIPCODE CHAR(15), "
                "USER CHAR(15), CARRIER CHAR(10), RECNO NUMERIC(15), ZIPUSAGE NUMERIC(10))",
                "CREATE INDEX ZIPTEMP1 ON ZIPTEMP(RECNO)", "CREATE INDEX ZIPTEMP2 ON ZIPTEMP(USER)"},
               has("ZIPTEMP", nullptr), failure) &&
           prepareMatchList(db, failure);
  for (const char* table : {"ZIPTEMP", "VXRLTL98"}) {
    auto usage = has(table, "ZIPUSAGE")(failure);
    if (!usage) return false;
    // If another workstation added the column first, the failed ALTER still counts as done.
    if (!*usage && !changeOnce(db, {std::string("ALTER TABLE ") + table + " ADD ZIPUSAGE NUMERIC(10)"},
                               has(table, "ZIPUSAGE"), failure))
      return false;
  }
  return true;
}

std::optional<std::vector<ZipMatch>> fillMatchList(q32::Database& db, std::string_view zip,
                                                   std::string_view user, q32::Failure& failure) {
  failure.clear();
  std::string z(q32::trim(zip)), u(q32::trim(user));
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return std::nullopt;
  }
  // NULL usages become 1 first, because ZIPUSAGE+1 in countChoice leaves a NULL as NULL. Deleting
  // the user's old rows keeps a single list per user.
  if (!db.run("UPDATE VXRLTL98 SET ZIPUSAGE = 1 WHERE ZIPUSAGE IS NULL", failure) ||
      !db.run(q32::Sql("DELETE FROM ZIPTEMP WHERE USER = ?").bind(u), failure))
    return std::nullopt;
  auto found =
      rows(db,
           q32::Sql("SELECT CITY,STATE,INTCODE,VENDOR,ZIPUSAGE,RECNO FROM VXRLTL98 WHERE ZIPCODE = ? "
                    "ORDER BY RECNO")
               .bind(z),
           failure);
  if (!found) return std::nullopt;
  for (const auto& r : *found) {
    q32::Sql insert(
        "INSERT INTO ZIPTEMP (CITY,STATE,INTCODE,ZIPCODE,CARRIER,USER,RECNO,ZIPUSAGE) VALUES "
        "(?,?,?,?,?,?,?,?)");
    // Binds in the insert's column order: VENDOR goes to CARRIER, and index 5 (RECNO) comes before
    // index 4 (ZIPUSAGE), since the select lists ZIPUSAGE first.
    insert.bind(r[0])
        .bind(r[1])
        .bind(r[2])
        .bind(z)
        .bind(r[3])
        .bind(u)
        .bind(wholeNumber(r[5]))
        .bind(wholeNumber(r[4]));
    if (!db.run(insert, failure)) return std::nullopt;
  }
  // Read back inside the same transaction, most used first, then by RECNO. Usages 3, 1, 3 on
  // RECNOs 10, 11, 12 list as 10, 12, 11.
  auto listed =
      rows(db,
           q32::Sql("SELECT ZIPCODE,CITY,STATE,INTCODE,CARRIER,RECNO,ZIPUSAGE FROM ZIPTEMP WHERE USER = ? "
                    "ORDER BY ZIPUSAGE DESC,RECNO")
               .bind(u),
           failure);
  if (!listed) return std::nullopt;
  if (!tx.commit()) {
    failure = tx.failure();
    return std::nullopt;
  }
  std::vector<ZipMatch> out;
  for (const auto& r : *listed) out.push_back(matchOf(r));
  return out;
}

std::optional<ZipMatch> chosenMatch(q32::Database& db, std::string_view user, double recno,
                                    q32::Failure& failure) {
  failure.clear();
  // Matching on USER as well as RECNO finds only a row of this user's list. An unknown RECNO gives
  // nullopt with failure clear.
  auto r =
      rows(db,
           q32::Sql("SELECT ZIPCODE,CITY,STATE,INTCODE,CARRIER,RECNO,ZIPUSAGE FROM ZIPTEMP WHERE RECNO = ? "
                    "AND USER = ?")
               .bind(recnoValue(recno))
               .bind(std::string(q32::trim(user))),
           failure);
  if (!r || r->empty()) return std::nullopt;
  return matchOf(r->front());
}

bool countChoice(q32::Database& db, double recno, q32::Failure& failure) {
  failure.clear();
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  if (!db.run("UPDATE VXRLTL98 SET ZIPUSAGE = 1 WHERE ZIPUSAGE IS NULL", failure) ||
      !db.run(q32::Sql("UPDATE VXRLTL98 SET ZIPUSAGE = ZIPUSAGE+1 WHERE RECNO = ?").bind(recnoValue(recno)),
              failure))
    return false;
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  return true;
}

// ---- the interline vendor --------------------------------------------------------------------------

InterlineResult addInterlineVendor(q32::Database& db, std::string_view vendor, std::string_view ownVendor,
                                   InterlineLegs& legs) {
  InterlineResult result;
  std::string v(q32::trim(vendor));
  // A blank vendor, or the own vendor after trimming, returns the result untouched.
  if (v.empty() || v == q32::trim(ownVendor)) return result;
  // Checked before the name read, so a vendor already on a leg costs no query.
  for (const auto& leg : legs) {
    if (q32::trim(leg.ref) == v) {
      result.outcome = InterlineResult::Outcome::AlreadyOnBill;
      return result;
    }
  }
  auto name = rows(db, q32::Sql("SELECT NAME FROM VXRLTL29 WHERE REFERENCE = ?").bind(v), result.failure);
  if (!name) {
    result.outcome = InterlineResult::Outcome::Failed;
    return result;
  }
  if (name->empty()) {
    result.outcome = InterlineResult::Outcome::InvalidVendor;
    result.message = "Invalid Vendor : " + v + "\nCannot add vendor";
    return result;
  }
  // The first leg with a blank reference takes the vendor and the first NAME row.
  for (size_t i = 0; i < legs.size(); ++i) {
    if (!q32::trim(legs[i].ref).empty()) continue;
    legs[i].ref = v;
    legs[i].name = name->front()[0];
    result.outcome = InterlineResult::Outcome::Added;
    result.leg = static_cast<int>(i);
    return result;
  }
  result.outcome = InterlineResult::Outcome::NoFreeLeg;
  result.message = "All four vendor legs are taken\nCannot add vendor " + v;
  return result;
}

// ---- the whole lookup ------------------------------------------------------------------------------

ZipResolution resolveZip(q32::Database& db, const ZipRequest& request, const ZipChooser& choose) {
  ZipResolution z;
  // Works on a copy of the legs, so request.legs stays unchanged. A blank zip returns the default
  // resolution.
  z.legs = request.legs;
  auto fail = [&z](const q32::Failure& f) {
    z.outcome = ZipResolution::Outcome::Failed;
    z.failure = f;
    return z;
  };
  std::string zip(q32::trim(request.zip));
  if (zip.empty()) return z;
  q32::Failure f;
  if (!prepareMatchList(db, f)) return fail(f);
  auto list = fillMatchList(db, zip, request.user, f);
  if (!list) return fail(f);
  z.matches = static_cast<int>(list->size());
  if (list->empty()) return z;
  // A single match is taken without asking the chooser, and its usage is not counted.
  if (list->size() == 1) {
    z.chosen = list->front();
  } else {
    // No chooser, or a return of 0 or below, means the person cancelled.
    double recno = choose ? choose(MatchList{zip, std::string(q32::trim(request.user)), *list}) : 0;
    if (recno <= 0) {
      z.outcome = ZipResolution::Outcome::Cancelled;
      return z;
    }
    auto chosen = chosenMatch(db, request.user, recno, f);
    if (!chosen) {
      if (f.failed()) return fail(f);
      z.outcome = ZipResolution::Outcome::Cancelled;  // not a row of the list: nothing was chosen
      return z;
    }
    if (!countChoice(db, chosen->recno, f)) return fail(f);
    z.chosen = *chosen;
  }
  z.outcome = ZipResolution::Outcome::Matched;
  // Runs only after a match, on the carrier column, which holds the VXRLTL98 vendor.
  z.interline = addInterlineVendor(db, z.chosen.carrier, request.ownVendor, z.legs);
  return z;
}

// ---- configuration and EDI -----------------------------------------------------------------------

std::string ownVendorCode(q32::Database& db) {
  // Any failure or missing row gives an empty string; the failure is dropped.
  q32::Failure f;
  auto r = rows(db, q32::Sql("SELECT OWNVENDOR FROM VXRLTL20 WHERE RECNO = 1"), f);
  return r && !r->empty() ? r->front()[0] : std::string();
}

std::optional<std::string> terminalForZip(q32::Database& db, std::string_view zip, q32::Failure& failure) {
  return firstOfZip(db, "INTCODE", zip, failure);
}

std::optional<std::string> vendorForZip(q32::Database& db, std::string_view zip, q32::Failure& failure) {
  return firstOfZip(db, "VENDOR", zip, failure);
}

}  // namespace ltl::zip
