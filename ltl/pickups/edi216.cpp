/*
 * Builds and writes the fixed-column EDI 216 block for one pickup. BuildEdi216 reads, in order,
 * the EDI configuration row, the pickup header, the carrier's partner row and message, the
 * pickup's first line as consignee, and that consignee's address from a table chosen by the pickup
 * settings. It then assembles the records with PadTo, taking column positions from the carrier
 * code. WriteEdi216 runs the build and appends the block to the configured file in a single
 * fwrite.
 */
#include "ltl/pickups/edi216.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "os/paths.h"
#include "q32015/text.h"

namespace ltl::pickups {

namespace {

using q32::Failure;
using q32::Sql;

std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

// The first row of a statement, each column trimmed and cut to 36 characters (the widest field of
// the layout); nullopt on failure, an empty row when there is none.
std::optional<std::vector<std::string>> firstRow(q32::Database& db, const Sql& sql, std::string& error) {
  Failure f;
  std::unique_ptr<q32::Statement> st = db.prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) {
    error = f.text();
    return std::nullopt;
  }
  std::vector<std::string> row;
  // Only the first row is taken; any later rows of the statement are ignored.
  if (st->next())
    for (int i = 0; i < st->columnCount(); ++i) row.push_back(trimmed(st->text(i)).substr(0, 36));
  return row;
}

std::string without(std::string s, char c) {
  std::erase(s, c);
  return s;
}

std::string countryOf(q32::Database& db, const std::string& state) {
  std::string ignored;
  // A failed read, a missing state row or an empty COUNTRY all give USA. Only the first letter is
  // tested, in either case, so "Canada" gives CAN and "mexico" gives MEX.
  auto r = firstRow(db, Sql("SELECT COUNTRY FROM VXRTR34 WHERE REFERENCE = ?").bind(state), ignored);
  if (r && !r->empty() && !(*r)[0].empty()) {
    char c = (*r)[0][0];
    if (c == 'C' || c == 'c') return "CAN";
    if (c == 'M' || c == 'm') return "MEX";
  }
  return "USA";
}

}  // namespace

// Example: PadTo("01AB", 6) gives "01AB  ". A record already longer than n is returned whole, so
// an overlong field pushes every later column along.
std::string PadTo(std::string record, size_t n) {
  if (record.size() < n) record.append(n - record.size(), ' ');
  return record;
}

bool BuildEdi216(q32::Database& db, long long recno, std::string& block, std::string& outputFile,
                 std::string& error) {
  block.clear();
  // Only configuration row 1 is read; an empty result is reported as a missing configuration
  // rather than as a read failure.
  auto config = firstRow(db, Sql("SELECT FILENAME2,EDIFORMAT FROM VXREDI40 WHERE RECNO = 1"), error);
  if (!config) return false;
  if (config->empty()) {
    error = "Cannot Find Configuration File";
    return false;
  }
  Failure f;
  {
    // The file name may be longer than the columns of the layout.
    std::unique_ptr<q32::Statement> st = db.prepare("SELECT FILENAME2 FROM VXREDI40 WHERE RECNO = 1", f);
    // This value is read outside firstRow so that a path is cut at 90 characters rather than 36. A
    // failed read leaves outputFile as passed in; if that is empty, WriteEdi216 stops at its open
    // step.
    if (st && st->execute({}, f) && st->next()) outputFile = trimmed(st->text(0)).substr(0, 90);
  }
  // The format is compared upper-cased, so the two refused names match in any case. Every other
  // value, empty included, gets the layout below.
  const std::string format = q32::upper((*config)[1]);
  if (format == "SLCASE X12") {
    error = "SLCase X12 EDI Format not supported yet";
    return false;
  }
  if (format == "CASS LOGISTICS") {
    error = "Cass Logistics EDI Format not supported yet";
    return false;
  }
  auto p = firstRow(
      db,
      Sql("SELECT SHIPREF,NAME,CONTACT,ADDRESS,ADDRESS2,PALLETS,WEIGHT,CARRIER,PHONE,LOOSEPCS,UNITWGHT,"
          "CITY,STATE,ZIP,DATE2,TIME2,SHIPHOURS,TERMS FROM VXRLTL1 WHERE RECNO = ?")
          .bind(recno),
      error);
  if (!p) return false;
  if (p->empty()) {
    error = "Pickup Not Found";
    return false;
  }
  // The enumerators index v by position and must follow the SELECT's column order.
  enum {
    SHIPREF,
    NAME,
    CONTACT,
    ADDRESS,
    ADDRESS2,
    PALLETS,
    WEIGHT,
    CARRIER,
    PHONE,
    LOOSEPCS,
    UNITWGHT,
    CITY,
    STATE,
    ZIP,
    DATE2,
    TIME2
  };
  const auto& v = *p;
  const std::string carrier = v[CARRIER];
  auto partner = firstRow(
      db, Sql("SELECT CODE,EDI216,REF216,SUBJECT216 FROM VXREDI13 WHERE REFERENCE = ?").bind(carrier), error);
  if (!partner) return false;
  // A partner is accepted only when EDI216 reads exactly "1" after trimming; a missing partner row
  // gets the same message as a disabled one.
  if (partner->empty() || (*partner)[1] != "1") {
    error = "Carrier " + carrier + " is not set up to receive 216 pickups";
    return false;
  }
  std::string message;
  {
    // MESSAGE is read outside firstRow, so it is trimmed but not cut to 36 characters. A failed
    // read leaves it empty, and the first record is then "<>".
    std::unique_ptr<q32::Statement> st = db.prepare("SELECT MESSAGE FROM VXREDI13 WHERE REFERENCE = ?", f);
    q32::Value c(carrier);
    if (st && st->execute(std::span<const q32::Value>(&c, 1), f) && st->next())
      message = trimmed(st->text(0));
  }
  auto line = firstRow(
      db,
      Sql("SELECT CARRIER,REFERENCE,NAME,CITY,STATE,ZIP,PICKUPNUM,CUSTSRCH FROM VXRLTL2 WHERE LINK = ? "
          "ORDER BY RECNO")
          .bind(std::to_string(recno)),
      error);
  if (!line) return false;
  // A pickup without lines still gets consignee records, built from eight empty columns. The
  // consignee's CARRIER, or REFERENCE when CARRIER is empty, keys the address lookup.
  std::vector<std::string> cn = line->empty() ? std::vector<std::string>(8) : *line;
  const std::string cnRef = cn[0].empty() ? cn[1] : cn[0];
  std::string cnAddress1, cnAddress2;
  {
    std::string ignored;
    auto mode = firstRow(db, Sql("SELECT CUSTCODE FROM VXRLTL20 WHERE RECNO = 1"), ignored);
    std::string table = "VXRTR59";
    // A missing settings row, or CUSTCODE "CRVLTL", selects VXRTR65. Otherwise a line whose
    // CUSTSRCH is "C" selects VXRAR50, and any other line selects VXRTR59. When no address row is
    // found, both address fields stay empty.
    if (!mode || mode->empty() || (*mode)[0] == "CRVLTL")
      table = "VXRTR65";
    else if (cn[7] == "C")
      table = "VXRAR50";
    auto a = firstRow(db, Sql("SELECT ADDRESS1,ADDRESS2 FROM " + table + " WHERE REFERENCE = ?").bind(cnRef),
                      ignored);
    if (a && !a->empty()) cnAddress1 = (*a)[0], cnAddress2 = (*a)[1];
  }
  const bool kwrl = q32::upper(carrier) == "KWRL";
  // DATE2 loses its slashes and TIME2 its colon. A short time is zero-filled on the left to four
  // digits, e.g. "9:05" becomes "905" and then "0905"; longer times are kept whole.
  std::string date = without(v[DATE2], '/');
  std::string time = without(v[TIME2], ':');
  if (time.size() < 4) time.insert(0, 4 - time.size(), '0');

  std::vector<std::string> r;
  r.push_back("<" + message + ">");
  r.push_back("\\P:216" + (*partner)[2] + " " + (*partner)[3]);
  if (!kwrl) {
    // Example: partner code "AB" gives "01AB" padded to 6, the date padded to 14 and the time
    // padded to 22, followed by the first line's PICKUPNUM.
    r.push_back(PadTo(PadTo(PadTo("01" + (*partner)[0], 6) + date, 14) + time, 22) + cn[6]);
    r.push_back(PadTo(PadTo("02SH" + v[CONTACT], 64) + "TE", 66) + v[PHONE]);
    r.push_back(PadTo(PadTo(PadTo("03" + v[LOOSEPCS], 17) + v[PALLETS], 32) + v[UNITWGHT], 33) + v[WEIGHT]);
    r.push_back(PadTo("04SH", 5) + v[NAME]);
  } else {
    r.push_back(PadTo(PadTo(PadTo("01KWRL", 8) + date, 16) + time, 24) + cn[6]);
    r.push_back(PadTo(PadTo("02 SH" + v[CONTACT], 65) + "TE", 67) + v[PHONE]);
    r.push_back(PadTo(PadTo(PadTo(PadTo("03KWRL", 8) + v[LOOSEPCS], 23) + v[PALLETS], 38) + v[UNITWGHT], 39) +
                v[WEIGHT]);
    r.push_back(PadTo("04 SH", 6) + v[NAME]);
  }
  r.push_back(PadTo("06" + v[ADDRESS], 57) + v[ADDRESS2]);
  r.push_back(PadTo(PadTo(PadTo("07" + v[CITY], 32) + v[STATE], 34) + v[ZIP], 49) + countryOf(db, v[STATE]));
  // The consignee name record uses the same tag form as the shipper's record above.
  r.push_back(kwrl ? PadTo("04 CN", 6) + cn[2] : PadTo("04CN", 5) + cn[2]);
  r.push_back(PadTo("06" + cnAddress1, 57) + cnAddress2);
  r.push_back(PadTo(PadTo(PadTo("07" + cn[3], 32) + cn[4], 34) + cn[5], 49) + countryOf(db, cn[4]));
  // Each record is ended with "\n" alone.
  for (const auto& rec : r) block += rec + "\n";
  return true;
}

Edi216Result WriteEdi216(q32::Database& db, long long recno) {
  Edi216Result result;
  std::string block, file;
  if (!BuildEdi216(db, recno, block, file, result.error)) return result;
  std::string why;
  // The file is opened for appending in binary mode, so blocks from successive pickups pile up and
  // the "\n" endings are written unchanged.
  std::FILE* out = file.empty() ? nullptr : os::openFile(file, "ab", &why);
  if (!out) {
    result.error = "Unable To Open File : " + file;
    return result;
  }
  // fclose runs even after a short write, and both steps must succeed. A failed write or close is
  // reported with the same text as a failed open.
  bool ok = std::fwrite(block.data(), 1, block.size(), out) == block.size();
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    result.error = "Unable To Open File : " + file;
    return result;
  }
  result.written = true;
  return result;
}

}  // namespace ltl::pickups
