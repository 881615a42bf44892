/*
 * Matches vendor invoices to open freight bills and posts payment authorizations. FindOpenBills
 * and FindByVendorInvoice search VXRLTL81's four vendor slots, or for logistics VXRLOG81 joined
 * with VXRLOG84 as slot "0", and return BillMatch rows. KeepMatches stores one set of matches in
 * LTLSRCH under a new link number, which MatchesStatement selects and DropMatches deletes.
 * PostPaymentAuthorizations walks the unposted VXRLTL94 rows by RECNO and calls PostAuthorization
 * for each. That call updates the bill's slot or logistics row in one transaction and marks the
 * authorization posted only when a bill row changed.
 */
#include "ltl/accounting/payauth.h"

#include "q32015/catalog.h"
#include "q32015/dates.h"
#include "q32015/nextnum.h"
#include "q32015/quote.h"
#include "q32015/text.h"

namespace ltl::accounting {
namespace {

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

using Rows = std::vector<std::vector<std::string>>;

std::optional<Rows> select(q32::Database& db, const q32::Sql& sql, q32::Failure& f) {
  // The lock is held while the statement is prepared and all its rows are fetched.
  std::lock_guard lock(db.mutex());
  auto st = db.prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) return std::nullopt;
  Rows rows;
  while (st->next()) {
    std::vector<std::string> r;
    // Every column is copied as text; the callers index these by the position of their SELECT
    // list.
    for (int c = 0; c < st->columnCount(); ++c) r.emplace_back(st->text(c));
    rows.push_back(std::move(r));
  }
  return rows;
}

// RECNO,invoice,amount,date,BILLNUMBER,CLPRONUM,SHIPNUM,PICKUPNUM as a match of the slot.
BillMatch matchOf(const std::vector<std::string>& r, std::string slot) {
  BillMatch m;
  // RECNO is read as a number through Decimal, so text with blanks or a fraction still converts.
  m.recno = q32::Decimal::numval(r[0]).toDouble();
  m.slot = std::move(slot);
  m.invoice = trimmed(r[1]);
  m.amount = trimmed(r[2]);
  // The date is kept untrimmed, as it is later handed to bindDate.
  m.invDate = r[3];
  m.bill = trimmed(r[4]);
  m.clPro = trimmed(r[5]);
  m.shipNum = trimmed(r[6]);
  m.pickupNum = trimmed(r[7]);
  return m;
}

bool ensureSearchTable(q32::Database& db, q32::Failure& f) {
  // No value means the catalogue could not be read; an empty list means LTLSRCH does not exist
  // yet.
  auto cols = q32::tableColumns(db, "LTLSRCH", f);
  if (!cols) return false;
  if (!cols->empty()) return true;
  // Another workstation may be creating it too; the catalogue is asked again afterwards.
  q32::Failure ignored;
  // Failures of both creates are collected in ignored and do not decide the result; the second
  // catalogue read does.
  db.run(
      "CREATE TABLE LTLSRCH (PICKUPNUM CHAR(15),LINK CHAR(20),WHATVEND CHAR(5),BILLNUMBER CHAR(20),CLPRONUM "
      "CHAR(20),SHIPNUM CHAR(30),VENDREF CHAR(20),VENDINV CHAR(20),AMOUNT CHAR(20),INVDATE DATE,RECNO "
      "NUMERIC(15))",
      ignored);
  db.run("CREATE INDEX LTLSRCH_LINK ON LTLSRCH (LINK)", ignored);
  cols = q32::tableColumns(db, "LTLSRCH", f);
  if (cols && !cols->empty()) return true;
  // When the catalogue read itself succeeded but the table is still absent, the create's failure
  // is reported.
  if (!f.failed()) f = ignored;
  return false;
}

}  // namespace

const char* searchColumn(SearchKey key) {
  switch (key) {
    case SearchKey::FreightBill:
      return "BILLNUMBER";
    case SearchKey::ClPro:
      return "CLPRONUM";
    case SearchKey::Bol:
      return "SHIPNUM";
    case SearchKey::Pickup:
      return "PICKUPNUM";
  }
  // Reached only for a value outside the enumeration.
  return "BILLNUMBER";
}

std::optional<std::vector<BillMatch>> FindOpenBills(q32::Database& db, std::string_view vendor, SearchKey key,
                                                    std::string_view value, bool logistics,
                                                    q32::Failure& failure) {
  std::vector<BillMatch> out;
  // The column name comes from the fixed list above and goes in as an identifier; the searched
  // value is bound as a parameter.
  const q32::Ident column(searchColumn(key));
  if (logistics) {
    auto rows = select(
        db,
        q32::Sql::format("SELECT VXRLOG81.RECNO,VXRLOG84.INVNUM,VXRLOG84.PROJAMT,VXRLOG84.DATEREC,"
                         "VXRLOG81.BILLNUMBER,VXRLOG81.CLPRONUM,VXRLOG81.SHIPNUM,VXRLOG81.PICKUPNUM FROM "
                         "VXRLOG81,VXRLOG84 WHERE VXRLOG81.%s = ? AND VXRLOG84.SCAC = ? AND "
                         "VXRLOG81.APPOSTED <> '1' AND VXRLOG81.ARREADY = '1' AND VXRLOG84.POSTED <> "
                         "'1' AND VXRLOG81.BILLNUMBER = VXRLOG84.BILLNUMBER ORDER BY VXRLOG81.BILLNUMBER",
                         column)
            .bind(trimmed(value))
            .bind(trimmed(vendor)),
        failure);
    if (!rows) return std::nullopt;
    // Logistics matches carry slot "0", which KeepMatches stores in WHATVEND.
    for (const auto& r : *rows) out.push_back(matchOf(r, "0"));
    return out;
  }
  // One query per slot: for n = 2 the columns are VENDINV2, AMOUNT2, INVDATE2, VENDREF2 and
  // TRANSAP2. Results are grouped by slot, and one bill can match in several slots. A failing slot
  // discards everything found so far.
  for (int n = 1; n <= 4; ++n) {
    const std::string s = std::to_string(n);
    auto rows = select(
        db,
        q32::Sql::format("SELECT RECNO,%s,%s,%s,BILLNUMBER,CLPRONUM,SHIPNUM,PICKUPNUM FROM VXRLTL81 WHERE "
                         "%s = ? AND %s = ? AND %s <> '1' AND APPOSTED <> '1' AND ARREADY = '1' ORDER "
                         "BY BILLNUMBER",
                         q32::Ident("VENDINV" + s), q32::Ident("AMOUNT" + s), q32::Ident("INVDATE" + s),
                         column, q32::Ident("VENDREF" + s), q32::Ident("TRANSAP" + s))
            .bind(trimmed(value))
            .bind(trimmed(vendor)),
        failure);
    if (!rows) return std::nullopt;
    for (const auto& r : *rows) out.push_back(matchOf(r, s));
  }
  return out;
}

std::optional<std::vector<BillMatch>> FindByVendorInvoice(q32::Database& db, std::string_view vendor,
                                                          std::string_view invoice, q32::Failure& failure) {
  std::vector<BillMatch> out;
  for (int n = 1; n <= 4; ++n) {
    const std::string s = std::to_string(n);
    auto rows = select(
        db,
        q32::Sql::format("SELECT RECNO,%s,%s,%s,BILLNUMBER,CLPRONUM,SHIPNUM,PICKUPNUM,ARREADY FROM "
                         "VXRLTL81 WHERE %s = ? AND %s = ? AND %s <> '1' AND APPOSTED <> '1'",
                         q32::Ident("VENDINV" + s), q32::Ident("AMOUNT" + s), q32::Ident("INVDATE" + s),
                         q32::Ident("VENDINV" + s), q32::Ident("VENDREF" + s), q32::Ident("TRANSAP" + s))
            .bind(trimmed(invoice))
            .bind(trimmed(vendor)),
        failure);
    if (!rows) return std::nullopt;
    for (const auto& r : *rows) {
      BillMatch m = matchOf(r, s);
      m.arReady = trimmed(r[8]) == "1";
      out.push_back(std::move(m));
    }
  }
  return out;
}

bool WithinVariance(const q32::Money& projected, const q32::Money& pay, const q32::Money& percent) {
  // A bill without a projected amount accepts any payment.
  if (projected.isZero()) return true;
  // The percent is a whole number: projected 200 with percent 10 allows up to 200 + 200 × 10 ×
  // 0.01 = 220, so 220.01 is outside.
  return pay <= projected + projected * percent * q32::Decimal::fromUnits(1, 2);
}

std::string KeepMatches(q32::Database& db, const std::vector<BillMatch>& matches, q32::Failure& failure) {
  if (!ensureSearchTable(db, failure)) return {};
  long long search = q32::nextNumber(db, "LTLSRCH", 1, 1, failure);
  // A failed number returns an empty link with the failure set.
  if (search < 0) return {};
  const std::string link = std::to_string(search);
  std::lock_guard lock(db.mutex());
  // All rows of the set go in one transaction; a failing insert returns before the commit.
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return {};
  }
  long long row = 0;
  for (const BillMatch& m : matches) {
    if (!db.run(q32::Sql(
                    "INSERT INTO LTLSRCH (PICKUPNUM,LINK,WHATVEND,BILLNUMBER,CLPRONUM,SHIPNUM,VENDINV,AMOUNT,"
                    "INVDATE,RECNO) VALUES (?,?,?,?,?,?,?,?,?,?)")
                    .bind(m.pickupNum)
                    .bind(link)
                    .bind(m.slot)
                    .bind(m.bill)
                    .bind(m.clPro)
                    .bind(m.shipNum)
                    .bind(m.invoice)
                    .bind(m.amount)
                    .bindDate(m.invDate)
                    .bind(++row),
                failure))
      return {};
  }
  if (!tx.commit()) {
    failure = tx.failure();
    return {};
  }
  // An empty set still takes and returns a new link, with no rows stored under it.
  return link;
}

bool DropMatches(q32::Database& db, const std::string& search, q32::Failure& failure) {
  // Removes every row of the set; a link with no rows is not a failure.
  return db.run(q32::Sql("DELETE FROM LTLSRCH WHERE LINK = ?").bind(search), failure);
}

std::string MatchesStatement(const std::string& search) {
  // The link is quoted into the text because a statement string is returned rather than a bound
  // query; STR makes RECNO text.
  return "SELECT BILLNUMBER,CLPRONUM,SHIPNUM,PICKUPNUM,AMOUNT,STR(RECNO) FROM LTLSRCH WHERE LINK = " +
         q32::quote(search);
}

bool PostAuthorization(q32::Database& db, const Authorization& a, bool& found, q32::Failure& failure) {
  found = false;
  const bool logistics = a.logistics == "1";
  // A non-logistics slot must be one character from '1' to '4'; anything else returns true with
  // found false, which the batch counts as not found.
  const bool slotOk = a.slot.size() == 1 && a.slot[0] >= '1' && a.slot[0] <= '4';
  if (!logistics && !slotOk) return true;
  std::lock_guard lock(db.mutex());
  q32::Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  long long changed = 0;
  if (logistics) {
    if (!db.run(
            q32::Sql(
                "UPDATE VXRLOG84 SET ACTAMT = ?,DATEREC = ?,INVNUM = ? WHERE BILLNUMBER = ? AND SCAC = ? AND "
                "POSTED <> '1'")
                .bind(a.payAmount)
                .bindDate(a.date)
                .bind(a.invoice)
                .bind(a.bill)
                .bind(a.vendor),
            failure, &changed))
      return false;
    // No open logistics row changed: true with found false, and the transaction is not committed.
    if (changed == 0) return true;
    if (!db.run(q32::Sql("UPDATE VXRLOG81 SET APREADY = '1' WHERE BILLNUMBER = ?").bind(a.bill), failure))
      return false;
  } else {
    // The delivery date goes with it only when the bill has none yet; a slot already transferred
    // to A/P keeps what was paid.
    auto del =
        select(db, q32::Sql("SELECT DELDATE FROM VXRLTL81 WHERE BILLNUMBER = ?").bind(a.bill), failure);
    if (!del) return false;
    // The delivery date is set only when a bill row exists, its DELDATE is blank and the
    // authorization has one.
    const bool setDel = !del->empty() && trimmed((*del)[0][0]).empty() && !trimmed(a.delDate).empty();
    const std::string s = a.slot;
    q32::Sql update = q32::Sql::format(
        setDel ? "UPDATE VXRLTL81 SET APREADY = '1',%s = ?,%s = ?,%s = ?,DELDATE = ? WHERE BILLNUMBER = ? "
                 "AND %s <> '1'"
               : "UPDATE VXRLTL81 SET APREADY = '1',%s = ?,%s = ?,%s = ? WHERE BILLNUMBER = ? AND %s <> '1'",
        q32::Ident("AMOUNT" + s), q32::Ident("INVDATE" + s), q32::Ident("VENDINV" + s),
        q32::Ident("TRANSAP" + s));
    // Bound in placeholder order: amount, date, invoice, the delivery date when used, then the
    // bill.
    update.bind(a.payAmount).bindDate(a.date).bind(a.invoice);
    if (setDel) update.bindDate(a.delDate);
    update.bind(a.bill);
    if (!db.run(update, failure, &changed)) return false;
    if (changed == 0) return true;
  }
  // RECNO is the authorization's own row in VXRLTL94, converted from text through Decimal.
  if (!db.run(q32::Sql("UPDATE VXRLTL94 SET POSTED = '1' WHERE RECNO = ?")
                  .bind(static_cast<long long>(q32::Decimal::numval(a.recno).toLong())),
              failure))
    return false;
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  // found is set only after the commit succeeds.
  found = true;
  return true;
}

AuthPostResult PostPaymentAuthorizations(q32::Database& db, BatchProgress& progress,
                                         freight::Messages& messages) {
  AuthPostResult r;
  q32::Failure f;
  auto rows = select(
      db,
      q32::Sql("SELECT BILLNUMBER,VENDINV,PAYAMT,DATEREC,WHATVENDOR,RECNO,LTLORLOG,VENDREF,DELDATE FROM "
               "VXRLTL94 WHERE POSTED <> '1' ORDER BY RECNO"),
      f);
  if (!rows) {
    messages.tell(f.text(), "Sql Failure");
    return r;
  }
  r.listed = true;
  if (rows->empty()) {
    // An empty list is told and returns with listed true and no progress range set.
    messages.tell("No Records Match", "Tallowmere");
    return r;
  }
  progress.range(static_cast<long>(rows->size()));
  for (const auto& row : *rows) {
    if (progress.stop()) {
      r.cancelled = true;
      break;
    }
    // The fields follow the selected columns in order; the two dates are left untrimmed for
    // bindDate.
    Authorization a{trimmed(row[0]), trimmed(row[1]), trimmed(row[2]), row[3], trimmed(row[4]),
                    trimmed(row[5]), trimmed(row[6]), trimmed(row[7]), row[8]};
    progress.text(_Fmt("Updating Freight Bill : %s", a.bill.c_str()));
    // Counted before posting, so the position reaches the range on the last row.
    progress.position(++r.rows);
    bool found = false;
    q32::Failure pf;
    // Each authorization gets a fresh failure; a failed one is told and counted, and the batch
    // goes on.
    if (!PostAuthorization(db, a, found, pf)) {
      ++r.failed;
      messages.tell(pf.text(), "Sql Failure");
    } else if (found) {
      ++r.posted;
    } else {
      ++r.notFound;
    }
  }
  // The not-found count is told once, after the loop, including after a cancel.
  if (r.notFound > 0)
    messages.tell(
        _Fmt("%ld Payment Authorizations Not Posted:\nTheir Freight Bill Or Vendor Slot Is No Longer Open",
             r.notFound),
        "Tallowmere");
  return r;
}

}  // namespace ltl::accounting
