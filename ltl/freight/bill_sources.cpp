/*
 * Builds a new freight bill from a pickup line and its pickup, or from a recurring template, and
 * writes back to those sources what saving the bill changes. Each loader resets its outputs and
 * reads the source rows through firstRow or allRows. Both helpers trim every column and return
 * false when a statement fails. The loaders then copy the columns by position into the bill, its
 * lines and its PO numbers. MarkPickupLine and WriteTemplateBilling are single-statement writes.
 * MarkPickupLine's conditional update lets only one screen claim a given pickup line.
 */
#include "ltl/freight/bill_sources.h"

#include "q32015/text.h"

namespace ltl::freight {

namespace {

std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

// The first row of a statement, trimmed; empty when there is none. False when it failed.
bool firstRow(q32::Database& db, const q32::Sql& sql, std::vector<std::string>& row, q32::Failure& failure) {
  // Cleared first, so an empty row always means no match, even when the caller reuses the vector
  // as LoadBillFromPickup does for its two carrier reads.
  row.clear();
  auto st = db.prepare(sql.text(), failure);
  // A failed prepare or execute leaves failure filled and row empty, so callers must check the
  // result before reading row.
  if (!st || !st->execute(sql.params(), failure)) return false;
  // Only the first matching row is read; any further matches are ignored.
  if (st->next())
    for (int c = 0; c < st->columnCount(); ++c) row.push_back(trimmed(st->text(c)));
  return true;
}

bool allRows(q32::Database& db, const q32::Sql& sql, std::vector<std::vector<std::string>>& rows,
             q32::Failure& failure) {
  // Emptied before the statement runs, so a failure leaves no rows from an earlier call behind.
  rows.clear();
  auto st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure)) return false;
  while (st->next()) {
    std::vector<std::string> row;
    for (int c = 0; c < st->columnCount(); ++c) row.push_back(trimmed(st->text(c)));
    rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace

bool LoadBillFromPickup(q32::Database& db, long long lineRecno, BillFromPickup& out, q32::Failure& failure) {
  // Reset so no field of an earlier bill survives. A missing line then returns false with failure
  // still empty, which is how callers tell not-found apart from a failed read.
  out = BillFromPickup();
  std::vector<std::string> line;
  if (!firstRow(db,
                q32::Sql("SELECT REFERENCE,NAME,CITY,STATE,ZIP,PHONE,TERMINAL,LINK,CUSTSRCH,WEIGHT,PALLETS,"
                         "PICKUPNUM,BOLNUM,INVOICE FROM VXRLTL2 WHERE RECNO = ?")
                    .bind(lineRecno),
                line, failure))
    return false;
  if (line.empty()) return false;
  FreightBill& b = out.bill;
  b.CONSIGNEE = line[0];
  b.CONNAME = line[1];
  b.CONCITY = line[2];
  b.CONSTATE = line[3];
  b.CONZIP = line[4];
  b.CONPHONE = line[5];
  b.DESTTERM = line[6];
  // Any CUSTSRCH other than "S", including empty, is stored as "C", so the bill only ever holds
  // one of these two letters.
  b.CONSRCH = line[8] == "S" ? "S" : "C";
  b.PICKUPNUM = line[11];
  b.SHIPNUM = line[12];
  out.invoice = line[13];
  // A line is made only when weight or pallets was entered, and the pallets go into PIECES. For
  // example, WEIGHT "1200" with empty PALLETS gives one line with PIECES "" and WEIGHT "1200";
  // both empty gives no line.
  if (!line[9].empty() || !line[10].empty()) {
    BillLine l;
    l.PIECES = line[10];
    l.WEIGHT = line[9];
    out.lines.push_back(l);
  }

  std::vector<std::string> pickup;
  // LINK holds the pickup's record number as text, and recnoOf turns it into the key. When no
  // pickup row matches, the shipper fields stay empty and the call still succeeds.
  if (!firstRow(
          db,
          q32::Sql("SELECT SHIPREF,NAME,ADDRESS,CITY,STATE,ZIP,PHONE,TERMS,CUSTSRCH,PUDATE,CONTACT3,DATE3,"
                   "CARRIER,EXCEPTION,TAKENBY,DATE4,CD,TIME4 FROM VXRLTL1 WHERE RECNO = ?")
              .bind(recnoOf(line[7])),
          pickup, failure))
    return false;
  if (!pickup.empty()) {
    b.SHIPPER = pickup[0];
    b.SHIPNAME = pickup[1];
    b.SHIPADD1 = pickup[2];
    b.SHIPCITY = pickup[3];
    b.SHIPSTATE = pickup[4];
    b.SHIPZIP = pickup[5];
    b.SHIPPHONE = pickup[6];
    b.ORGTERM = pickup[7];
    b.SHIPSRCH = pickup[8] == "S" ? "S" : "C";
    // The day the freight was actually picked up, else the day it was asked for.
    b.PICKUPDATE = !pickup[11].empty() ? pickup[11] : pickup[9];
    b.CLPRONUM = pickup[10];  // the pro number the pickup was made under
    b.DELEXCCODE = pickup[13];
    b.DELDATE = pickup[15];
    b.DELTIME = pickup[17];
    // Only "1" passes through; anything else, empty included, becomes "0".
    b.CD = pickup[16] == "1" ? "1" : "0";
    // The pickup's taker is the default bill rep; the carrier's EDI row replaces it below only
    // with a non-empty BILLREP.
    b.BILLREP = pickup[14];
    const std::string& carrier = pickup[12];
    if (!carrier.empty()) {
      std::vector<std::string> row;
      // Both carrier reads reuse row. Because firstRow clears it, a carrier without an SCAC row
      // cannot leave a stale value behind for the bill-rep read.
      if (!firstRow(db, q32::Sql("SELECT SCACCODE FROM VXRTR65 WHERE REFERENCE = ?").bind(carrier), row,
                    failure))
        return false;
      if (!row.empty()) b.SCACODE1 = row[0];
      if (!firstRow(db, q32::Sql("SELECT BILLREP FROM VXREDI13 WHERE REFERENCE = ?").bind(carrier), row,
                    failure))
        return false;
      if (!row.empty() && !row[0].empty()) b.BILLREP = row[0];
    }
  }

  std::vector<std::vector<std::string>> pos;
  // PO numbers are keyed by pickup number; without one, no statement runs and pos stays empty.
  if (!b.PICKUPNUM.empty()) {
    if (!allRows(db,
                 q32::Sql("SELECT PONUMBER FROM VXRTRPO WHERE SOURCEREF = ? AND SOURCE = 'P' ORDER BY RECNO")
                     .bind(b.PICKUPNUM),
                 pos, failure))
      return false;
  }
  for (const auto& p : pos)
    if (!p[0].empty()) out.poNumbers.push_back(p[0]);
  return true;
}

std::optional<bool> MarkPickupLine(q32::Database& db, long long lineRecno, std::string_view pro,
                                   q32::Failure& failure) {
  // Receives the number of rows the update touched; 1 means this call claimed the line, 0 means it
  // did not.
  long long changed = 0;
  // Only a line without a bill: of two screens opened on one line, the second finds it taken.
  if (!db.run(q32::Sql("UPDATE VXRLTL2 SET INVOICE = ? WHERE RECNO = ? AND (INVOICE IS NULL OR INVOICE = '')")
                  .bind(std::string(pro))
                  .bind(lineRecno),
              failure, &changed))
    return std::nullopt;
  return changed == 1;
}

bool LoadBillFromTemplate(q32::Database& db, std::string_view number, FreightBill& bill,
                          std::vector<BillLine>& lines, q32::Failure& failure) {
  // Both outputs are reset, so a missing template leaves an empty bill and no lines.
  bill = FreightBill();
  lines.clear();
  // Column names in the same order as the SELECT below. Each value is stored by name through
  // FreightBill::set, so this list and the statement must stay equal in order and length.
  static const char* const kColumns[] = {
      "TYPE",     "CONSIGNEE", "CONNAME", "CONCITY",  "CONADD1",  "CONADD2",  "CONZIP",   "CONSTATE",
      "CONPHONE", "CONFAX",    "SHIPPER", "SHIPNAME", "SHIPADD1", "SHIPADD2", "SHIPCITY", "SHIPSTATE",
      "SHIPZIP",  "SHIPPHONE", "SHIPFAX", "ORGTERM",  "DESTTERM", "MILES",    "SHIPSRCH", "CONSRCH"};
  std::vector<std::string> row;
  if (!firstRow(
          db,
          q32::Sql("SELECT TYPE,CONSIGNEE,CONNAME,CONCITY,CONADD1,CONADD2,CONZIP,CONSTATE,CONPHONE,CONFAX,"
                   "SHIPPER,SHIPNAME,SHIPADD1,SHIPADD2,SHIPCITY,SHIPSTATE,SHIPZIP,SHIPPHONE,SHIPFAX,ORGTERM,"
                   "DESTTERM,MILES,SHIPSRCH,CONSRCH FROM VXRLTL91 WHERE BILLNUMBER = ?")
              .bind(std::string(number)),
          row, failure))
    return false;
  // No template row means not found: false with failure empty.
  if (row.empty()) return false;
  for (size_t i = 0; i < std::size(kColumns); ++i) bill.set(kColumns[i], row[i]);
  std::vector<std::string> billing;
  // The billing columns come from a second read of the same template row.
  if (!firstRow(db,
                q32::Sql("SELECT BILLTYPE,BILLTO,BILLNAME FROM VXRLTL91 WHERE BILLNUMBER = ?")
                    .bind(std::string(number)),
                billing, failure))
    return false;
  // Padded to three, so a template deleted between the two reads gives empty billing values rather
  // than an out-of-range index.
  billing.resize(3);
  bill.BILLTYPE = billing[0];
  bill.BILLTO = billing[1];
  bill.BILLNAME = billing[2];

  std::vector<std::vector<std::string>> rows;
  if (!allRows(db,
               q32::Sql("SELECT PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL FROM VXRLTL92 WHERE BILLNUMBER = ? "
                        "ORDER BY RECNO")
                   .bind(std::string(number)),
               rows, failure))
    return false;
  // Each template line is copied column by column, in RECNO order.
  for (const auto& r : rows) {
    BillLine l;
    l.PIECES = r[0];
    l.HM = r[1];
    l.DESCRIPT = r[2];
    l.CLASS = r[3];
    l.WEIGHT = r[4];
    l.CWT = r[5];
    l.TOTAL = r[6];
    lines.push_back(std::move(l));
  }
  return true;
}

bool WriteTemplateBilling(q32::Database& db, std::string_view number, long long recno,
                          q32::Failure& failure) {
  std::vector<std::string> billing;
  if (!firstRow(db,
                q32::Sql("SELECT BILLTYPE,BILLTO,BILLNAME FROM VXRLTL91 WHERE BILLNUMBER = ?")
                    .bind(std::string(number)),
                billing, failure))
    return false;
  if (billing.empty()) return true;  // the template went meanwhile: the bill keeps what the clerk saw
  // Updates only the header row in VXRLTL81, by record number, in one statement.
  return db.run(q32::Sql("UPDATE VXRLTL81 SET BILLTYPE = ?,BILLTO = ?,BILLNAME = ? WHERE RECNO = ?")
                    .bind(billing[0])
                    .bind(billing[1])
                    .bind(billing[2])
                    .bind(recno),
                failure);
}

}  // namespace ltl::freight
