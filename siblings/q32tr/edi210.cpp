// The trucking module's EDI 210 writer: ANSI X12 004010 210 (Motor Carrier Freight Details and
// Invoice) interchanges, one per trading partner and run (see siblings/README.md, "EDI 210").
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ltl/platform/siblings.h"
#include "os/paths.h"
#include "os/profile.h"
#include "q32015/ediflag.h"
#include "q32015/money.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"
#include "siblings/common/calllog.h"
#include "siblings/common/support.h"
#include "siblings/common/x12.h"

namespace fs = std::filesystem;
using sib::CallRecord;

namespace {

constexpr const char* kModule = "Q32TR.DLL";
// The counter of interchange control numbers: unique across runs, processes and workstations.
constexpr const char* kControlCounter = "X12ISA210";

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

using sib::x12::Clock;
using sib::x12::fileSafe;
using sib::x12::now;
using sib::x12::replaceAll;
using sib::x12::x12Date;
using Settings = sib::x12::PartnerSettings;
// The partner's X12 settings for transaction set 210.
Settings readSettings(q32::Database& db, const std::string& partner) {
  return sib::x12::partnerSettings(db, partner, "210");
}

// An amount as X12 N2: cents without a decimal point.
std::string cents(std::string_view amount) {
  // Example: "123.45" becomes 12345.
  return std::to_string((q32::Decimal::numval(amount) * q32::Decimal(100)).rounded(0).toLong());
}
std::string whole(std::string_view number) {
  return std::to_string(q32::Decimal::numval(number).rounded(0).toLong());
}

// Billing type index to the shipment method of payment.
std::string paymentMethod(std::string_view billType) {
  // 3 gives TP, 2 and 4 through 7 give CC, and anything else gives PP, including text that is not
  // a number, which atoi reads as 0.
  int t = std::atoi(trimmed(billType).c_str());
  if (t == 3) return "TP";
  if (t == 2 || (t >= 4 && t <= 7)) return "CC";
  return "PP";
}

struct SummaryCode {
  const char* description;
  const char* code;  // "" = not sent: it only repeats other lines
};
// A line whose trimmed description matches one of these, ignoring case, is a charge sent with its
// L1 code. The two with an empty code are skipped.
constexpr SummaryCode kSummary[] = {
    {"Sub Total", ""},
    {"Invoice Total", ""},
    {"Discount", "DSC"},
    {"Fuel Surcharge", "FUE"},
    {"Minimum Charge Adjustment", "MIN"},
    {"Maximum Charge Adjustment", "MAX"},
    {"Deficit Weight", "DEF"},
};
const SummaryCode* summaryOf(std::string_view description) {
  std::string d = trimmed(description);
  for (const auto& s : kSummary)
    if (q32::equalsNoCase(d, s.description)) return &s;
  return nullptr;
}

bool knownForm(std::string_view form) {
  // Exact, case-sensitive match; the caller trims first.
  return form == "RNL" || form == "PELLA" || form == "PELLA2";
}

struct Row {
  std::vector<std::string> v;
  const std::string& operator[](size_t i) const { return v[i]; }
};
// nullopt when prepare or execute fails, with the reason in f. Otherwise every row comes back with
// each column trimmed, and no match gives an empty vector.
std::optional<std::vector<Row>> rows(q32::Database& db, const q32::Sql& sql, q32::Failure& f) {
  auto st = db.prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) return std::nullopt;
  std::vector<Row> out;
  while (st->next()) {
    Row r;
    for (int i = 0; i < st->columnCount(); ++i) r.v.emplace_back(q32::trim(st->text(i)));
    out.push_back(std::move(r));
  }
  return out;
}

// The column order must match the enum in transaction. start appends RECNO to this list to key its
// prefetch.
constexpr const char* kBillColumns =
    "SELECT BILLNUMBER,BILLTO,BILLNAME,BILLTYPE,SHIPNUM,PICKUPDATE,DELDATE,CONNAME,CONADD1,CONADD2,CONCITY,"
    "CONSTATE,CONZIP,SHIPNAME,SHIPADD1,SHIPADD2,SHIPCITY,SHIPSTATE,SHIPZIP,BILLAMT,PONUMBER";
// Used as a subquery whose single placeholder takes the partner, so the IN queries in start bind
// one value.
constexpr const char* kWaiting =
    "SELECT BILLNUMBER FROM VXRLTL81 WHERE BILLTO = ? AND ARPOSTED = '1' AND EDI210SENT <> '1'";

// One interchange being written: ISA, GS, then one ST..SE per bill; GE and IEA at the finish.
struct Interchange {
  std::string partner, form, scac;
  // The bill-to as the partner is named in every set: name, address, id qualifier and id.
  std::vector<std::string> billTo;
  // False when the customer row was not found; BT then carries only the bill's own name.
  bool billToKnown = false;
  // Read only for PELLA2.
  std::string partnerCode;
  // Used in ISA, GS, GE and IEA alike.
  long long control = 0;
  // Number of ST..SE sets written; 0 at finish means no file is kept.
  int sets = 0;
  // temp is a hidden ".name.part" file in the output folder, renamed to target only at finish.
  fs::path temp, target;
  std::FILE* file = nullptr;
  // The partner's bills waiting for a 210, read at once when the interchange starts: a run asks
  // for them one after another, and three statements per bill cost more than all the rest.
  std::map<long long, Row> bills;
  // Keyed by pro number. Every prefetched bill has an entry, even one with no rows, so transaction
  // takes an empty vector as found and does not query again.
  std::map<std::string, std::vector<Row>> lines, pos;
};

// A single process-wide instance, locked by each exported function. header says a known form was
// set, open is the interchange in progress, and lastError is what GenerateLTL210LastError reports.
struct Writer {
  std::mutex mutex;
  std::string form;
  bool header = false;
  std::optional<Interchange> open;
  std::string lastError;
};
Writer& writer() {
  static Writer w;
  return w;
}

// Returns false so a caller can end with return fail(...).
bool fail(Writer& w, std::string why) {
  w.lastError = std::move(why);
  return false;
}

bool syncFolder(const fs::path& folder) {
  // fsync of the directory makes the rename in finish durable, not just the file's contents.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Ends the open interchange and puts it on disk under its name; the file is complete or absent.
bool finish(Writer& w) {
  if (!w.open) return true;
  // Moved out first, so w.open is empty whatever happens below and a failed finish leaves nothing
  // half closed for the next call.
  Interchange ic = std::move(*w.open);
  w.open.reset();
  std::error_code ec;
  if (ic.sets == 0) {  // every bill of it failed: no file at all
    std::fclose(ic.file);
    fs::remove(ic.temp, ec);
    return true;
  }
  sib::x12::SegmentWriter tail;
  tail.add("GE", {std::to_string(ic.sets), std::to_string(ic.control)});
  tail.add("IEA", {"1", sib::x12::controlText(ic.control)});
  // Writes GE and IEA, flushes the stdio buffer, fsyncs the descriptor and checks the error flag.
  // fclose is checked on its own, since closing can also fail to write.
  bool ok = std::fputs(tail.text().c_str(), ic.file) >= 0 && std::fflush(ic.file) == 0 &&
            ::fsync(::fileno(ic.file)) == 0 && !std::ferror(ic.file);
  int closeFailed = std::fclose(ic.file);
  if (!ok || closeFailed != 0) {
    fs::remove(ic.temp, ec);
    return fail(w, "Cannot write " + ic.temp.string() + ": " + std::strerror(errno));
  }
  // The file appears under its real name only once it is complete.
  fs::rename(ic.temp, ic.target, ec);
  if (ec) {
    fs::remove(ic.temp, ec);
    return fail(w, "Cannot name " + ic.target.string() + ": " + ec.message());
  }
  // The file is already under its name here, yet the call still reports failure.
  if (!syncFolder(ic.target.parent_path()))
    return fail(w,
                "Cannot save the folder " + ic.target.parent_path().string() + ": " + std::strerror(errno));
  return true;
}

bool start(Writer& w, q32::Database& db, const std::string& partner, const Settings& s) {
  std::string why;
  fs::path folder = sib::x12::outputFolder(s, why);
  if (folder.empty()) return fail(w, "The 210 output folder cannot be used: " + why);
  std::error_code ec;
  q32::Failure f;
  long long control = q32::nextNumber(db, kControlCounter, 1, 1, f);
  if (control <= 0) return fail(w, "No interchange control number: " + f.message);
  // Keeps the number in nine digits and never 0: 999999999 stays as it is, and 1000000000 wraps to
  // 1.
  control = (control - 1) % 999999999 + 1;
  Clock c = now();
  std::string name = s.fileName;
  name = replaceAll(name, "{partner}", fileSafe(partner));
  name = replaceAll(name, "{form}", fileSafe(w.form));
  name = replaceAll(name, "{icn}", sib::x12::controlText(control));
  name = replaceAll(name, "{date}", c.ccyymmdd);
  name = replaceAll(name, "{time}", c.hhmmss);
  // Each placeholder in the settings' file name is replaced. A result that is empty or contains a
  // slash gives way to "210_" plus the control text plus ".edi".
  if (name.find('/') != std::string::npos || name.empty())
    name = "210_" + sib::x12::controlText(control) + ".edi";
  Interchange ic;
  ic.partner = partner;
  ic.form = w.form;
  ic.scac = s.scac;
  auto billTo =
      rows(db,
           q32::Sql("SELECT NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE FROM VXRAR50 WHERE REFERENCE = ?")
               .bind(partner),
           f);
  // A failed query or a missing customer row leaves billToKnown false.
  if (billTo && !billTo->empty()) {
    ic.billTo = billTo->front().v;
    ic.billToKnown = true;
  }
  if (w.form == "PELLA2") {
    auto code = sib::scalar(db, q32::Sql("SELECT CODE FROM VXREDI03 WHERE REFERENCE = ?").bind(partner), f);
    ic.partnerCode = code ? trimmed(*code) : "";
  }
  // Without the prefetch each bill is simply read on its own.
  auto waiting =
      rows(db,
           q32::Sql(std::string(kBillColumns) +
                    ",RECNO FROM VXRLTL81 WHERE BILLTO = ? AND ARPOSTED = '1' AND EDI210SENT <> '1'")
               .bind(partner),
           f);
  auto lines =
      rows(db,
           q32::Sql(std::string("SELECT BILLNUMBER,PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL FROM VXRLTL82 "
                                "WHERE BILLNUMBER IN (") +
                    kWaiting + ") ORDER BY RECNO")
               .bind(partner),
           f);
  auto pos = rows(
      db,
      q32::Sql(std::string("SELECT SOURCEREF,PONUMBER FROM VXRTRPO WHERE SOURCE = 'F' AND SOURCEREF IN (") +
               kWaiting + ") ORDER BY RECNO")
          .bind(partner),
      f);
  // The prefetch is used only when all three queries succeed; otherwise the maps stay empty and
  // transaction reads each bill itself.
  if (waiting && lines && pos) {
    for (auto& row : *waiting) {
      // RECNO is the column appended last; it is taken off so the row has the layout of
      // kBillColumns.
      long long recno = static_cast<long long>(std::atof(row.v.back().c_str()));
      row.v.pop_back();
      ic.lines[row[0]];
      ic.pos[row[0]];
      ic.bills.emplace(recno, std::move(row));
    }
    for (auto& row : *lines) {
      std::string pro = row[0];
      row.v.erase(row.v.begin());
      if (auto at = ic.lines.find(pro); at != ic.lines.end()) at->second.push_back(std::move(row));
    }
    for (auto& row : *pos) {
      std::string pro = row[0];
      row.v.erase(row.v.begin());
      if (auto at = ic.pos.find(pro); at != ic.pos.end()) at->second.push_back(std::move(row));
    }
  }
  ic.control = control;
  ic.target = folder / name;
  ic.temp = folder / ("." + name + ".part");
  // "x" makes fopen fail if the temp file already exists, instead of overwriting it.
  ic.file = std::fopen(ic.temp.c_str(), "wbx");
  if (!ic.file)
    return fail(w, "Cannot write in the 210 output folder " + folder.string() + ": " + std::strerror(errno));
  sib::x12::SegmentWriter head;
  std::string text = sib::x12::isaSegment(s.ids, c.yymmdd, c.hhmm, control);
  // The group control number equals the interchange control number; "X" and "004010" give the X12
  // version.
  head.add("GS", {"IM", sib::x12::clean(s.senderCode, 15, true), sib::x12::clean(s.receiverCode, 15, true),
                  c.ccyymmdd, c.hhmm, std::to_string(control), "X", "004010"});
  text += head.text();
  if (std::fputs(text.c_str(), ic.file) < 0) {
    std::fclose(ic.file);
    fs::remove(ic.temp, ec);
    return fail(w, "Cannot write " + ic.temp.string() + ": " + std::strerror(errno));
  }
  w.open = std::move(ic);
  return true;
}

// Parties: entity code, name, two address lines, city, state, zip, id qualifier and id.
void party(sib::x12::SegmentWriter& out, const char* entity, std::string_view name, std::string_view add1,
           std::string_view add2, std::string_view city, std::string_view state, std::string_view zip,
           const std::string& idQualifier = "", const std::string& id = "") {
  using sib::x12::clean;
  std::string n = clean(name, 60);
  if (n.empty()) return;
  out.add("N1", {entity, n, id.empty() ? "" : idQualifier, clean(id, 80)});
  // When address 1 is empty, address 2 moves up: "" and "PO Box 5" give N3 "PO Box 5" and "".
  if (!clean(add1).empty() || !clean(add2).empty())
    out.add("N3", {clean(add1, 55).empty() ? clean(add2, 55) : clean(add1, 55),
                   clean(add1, 55).empty() ? "" : clean(add2, 55)});
  if (!clean(city).empty()) out.add("N4", {clean(city, 30), clean(state, 2, true), clean(zip, 15, true)});
}

// The transaction set of one bill; false with the reason.
bool transaction(Writer& w, q32::Database& db, const Row& b, const std::string& control, std::string& text) {
  using sib::x12::clean;
  enum {
    Pro,
    BillTo,
    BillName,
    BillType,
    Bol,
    PuDate,
    DelDate,
    ConName,
    ConAdd1,
    ConAdd2,
    ConCity,
    ConState,
    ConZip,
    ShipName,
    ShipAdd1,
    ShipAdd2,
    ShipCity,
    ShipState,
    ShipZip,
    BillAmt,
    PoHeader
  };
  q32::Failure f;
  const Interchange& open = *w.open;
  std::optional<std::vector<Row>> lines, pos;
  if (auto at = open.lines.find(b[Pro]); at != open.lines.end()) lines = at->second;
  if (auto at = open.pos.find(b[Pro]); at != open.pos.end()) pos = at->second;
  if (!lines)
    lines =
        rows(db,
             q32::Sql("SELECT PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL FROM VXRLTL82 WHERE BILLNUMBER = ? "
                      "ORDER BY RECNO")
                 .bind(b[Pro]),
             f);
  if (!lines) return fail(w, f.text());
  if (!pos)
    pos = rows(db,
               q32::Sql("SELECT PONUMBER FROM VXRTRPO WHERE SOURCEREF = ? AND SOURCE = 'F' ORDER BY RECNO")
                   .bind(b[Pro]),
               f);
  if (!pos) return fail(w, f.text());
  const std::string delivered = x12Date(b[DelDate]);
  // The delivery date is required; the pickup date is sent only when present.
  if (delivered.empty()) return fail(w, "Freight bill " + b[Pro] + " has no delivery date");
  // True for PELLA and PELLA2; the form was checked by GenerateLTL210SetWriteHeader.
  const bool pella = w.form != "RNL";
  const Interchange& ic = *w.open;

  sib::x12::SegmentWriter out;
  out.add("ST", {"210", control});
  // Holds the pro number, the BOL only for the PELLA forms, the payment method, "L", today's date,
  // the bill total in cents and the SCAC.
  out.add("B3",
          {"", clean(b[Pro], 22, true), pella ? clean(b[Bol], 30, true) : "", paymentMethod(b[BillType]), "L",
           now().ccyymmdd, cents(b[BillAmt]), "", "", "", clean(ic.scac, 4, true)});
  if (w.form == "PELLA2") out.add("C3", {"USD"});
  if (!clean(b[Bol]).empty()) out.add("N9", {"BM", clean(b[Bol], 30, true)});
  std::vector<std::string> poList;
  if (!clean(b[PoHeader]).empty()) poList.push_back(clean(b[PoHeader], 30, true));
  // The header PO comes first and duplicates are dropped: header "A1" with rows "A1" and "B2"
  // gives N9 PO A1, then N9 PO B2.
  for (const auto& p : *pos)
    if (std::string c = clean(p[0], 30, true);
        !c.empty() && std::find(poList.begin(), poList.end(), c) == poList.end())
      poList.push_back(c);
  for (const auto& p : poList) out.add("N9", {"PO", p});
  if (w.form == "PELLA2") out.add("N9", {"CN", clean(b[Pro], 30, true)});
  if (std::string pu = x12Date(b[PuDate]); !pu.empty()) out.add("G62", {"86", pu});
  out.add("G62", {"35", delivered});
  party(out, "SH", b[ShipName], b[ShipAdd1], b[ShipAdd2], b[ShipCity], b[ShipState], b[ShipZip]);
  party(out, "CN", b[ConName], b[ConAdd1], b[ConAdd2], b[ConCity], b[ConState], b[ConZip]);
  // RNL names the bill-to by our customer reference; the PELLA forms by the partner's own code.
  const std::string btQualifier = pella ? "ZZ" : "93";
  const std::string btId = w.form == "PELLA2" && !ic.partnerCode.empty() ? ic.partnerCode : b[BillTo];
  if (!ic.billToKnown)
    party(out, "BT", b[BillName], "", "", "", "", "", btQualifier, btId);
  else {
    const auto& c = ic.billTo;
    // Uses the customer record's name and address, falling back to the bill's name when the
    // record's name is empty.
    party(out, "BT", c[0].empty() ? b[BillName] : c[0], c[1], c[2], c[3], c[4], c[5], btQualifier, btId);
  }

  q32::Decimal weight, pieces;
  int n = 0;
  for (const auto& l : *lines) {
    enum { Pieces, Hm, Descript, Class, Weight, Cwt, Total };
    const SummaryCode* summary = summaryOf(l[Descript]);
    // Skipped before numbering, so LX numbers stay without gaps.
    if (summary && !*summary->code) continue;
    if (!summary && clean(l[Descript]).empty() && q32::Decimal::numval(l[Total]).isZero() &&
        q32::Decimal::numval(l[Weight]).isZero())
      continue;  // an empty grid row
    const std::string no = std::to_string(++n);
    out.add("LX", {no});
    if (summary) {
      out.add("L5", {no, clean(l[Descript], 50)});
      out.add("L1", {no, "", "", cents(l[Total]), "", "", "", summary->code});
      continue;
    }
    // Totals count freight lines only, not summary charges.
    weight += q32::Decimal::numval(l[Weight]);
    pieces += q32::Decimal::numval(l[Pieces]);
    out.add("L5", {no, clean(l[Descript], 50)});
    out.add("L0", {no, "", "", whole(l[Weight]), "G", "", "", whole(l[Pieces]), "PCS"});
    // A nonzero CWT sends the rate with qualifier PH; otherwise both are left empty.
    const bool rated = !q32::Decimal::numval(l[Cwt]).isZero();
    out.add("L1",
            {no, rated ? q32::Decimal::numval(l[Cwt]).format(2) : "", rated ? "PH" : "", cents(l[Total])});
    if (std::string cls = clean(l[Class], 5, true); !cls.empty())
      out.add("L7", {no, "", "", "", "", "", cls});
  }
  out.add("L3", {std::to_string(weight.rounded(0).toLong()), "G", "", "", cents(b[BillAmt]), "", "", "", "",
                 "", std::to_string(pieces.rounded(0).toLong())});
  // The count includes ST and SE itself: ST, B3, G62, N1 and L3 give 6.
  out.add("SE", {std::to_string(out.count() + 1), control});
  text = out.text();
  return true;
}

}  // namespace

// Any open interchange is finished first. An unknown form clears header, so GenerateLTL210 refuses
// until a good call; lastError is cleared only on success.
extern "C" int GenerateLTL210SetWriteHeader(os::Hwnd parent, const char* form) {
  CallRecord r(kModule, "GenerateLTL210SetWriteHeader");
  r.window(parent).text(form);
  Writer& w = writer();
  std::lock_guard lock(w.mutex);
  std::string f = trimmed(sib::str(form));
  // The interchange of the partner before is complete before another form starts.
  if (!finish(w)) return r.note(w.lastError).result(0);
  if (!knownForm(f)) {
    w.header = false;
    fail(w, "Unknown 210 form \"" + f + "\": the forms are RNL, PELLA and PELLA2");
    return r.note(w.lastError).result(0);
  }
  w.form = f;
  w.header = true;
  w.lastError.clear();
  return r.result(1);
}

extern "C" int GenerateLTL210(os::Hwnd parent, const char* recno) {
  CallRecord r(kModule, "GenerateLTL210");
  r.window(parent).text(recno);
  Writer& w = writer();
  std::lock_guard lock(w.mutex);
  if (!w.header) {
    fail(w, "No GenerateLTL210SetWriteHeader before");
    return r.note("no GenerateLTL210SetWriteHeader before").result(0);
  }
  r.note("form " + sib::quoted(w.form));
  // The RECNO arrives as text and is parsed as a decimal, then used as a whole number.
  auto number = q32::Decimal::parse(trimmed(sib::str(recno)));
  if (!number) return fail(w, "not a record number"), r.note("not a record number").result(0);
  auto db = sib::database();
  if (!db) return fail(w, "no database"), r.note("no database").result(0);
  q32::Failure f;
  Row b;
  // The iterator is looked up only when an interchange is open, and compared only under the same
  // check.
  if (auto at = w.open ? w.open->bills.find(number->toLong()) : decltype(w.open->bills.end()){};
      w.open && at != w.open->bills.end()) {
    b = at->second;
  } else {
    auto bill = rows(
        *db, q32::Sql(std::string(kBillColumns) + " FROM VXRLTL81 WHERE RECNO = ?").bind(number->toLong()),
        f);
    if (!bill) return fail(w, f.text()), r.note(f.message).result(0);
    if (bill->empty()) return fail(w, "no such bill"), r.note("no such bill").result(0);
    b = bill->front();
  }
  // The bill-to (BILLTO) picks the partner. A change of partner or form finishes the current
  // interchange, and start then opens a new one.
  const std::string partner = b[1];
  if (w.open && (w.open->partner != partner || w.open->form != w.form) && !finish(w))
    return r.note(w.lastError).result(0);
  if (!w.open && !start(w, *db, partner, readSettings(*db, partner))) return r.note(w.lastError).result(0);
  char control[8];
  // Four digits from 0001 to 9999: 0 sets gives "0001", 9998 gives "9999", and 9999 wraps to
  // "0001".
  std::snprintf(control, sizeof control, "%04d", w.open->sets % 9999 + 1);
  std::string text;
  // A failing bill returns 0 but leaves the interchange open for the bills after it, and sets is
  // not raised.
  if (!transaction(w, *db, b, control, text)) return r.note(w.lastError).result(0);
  if (std::fputs(text.c_str(), w.open->file) < 0) {
    fail(w, "Cannot write " + w.open->temp.string() + ": " + std::strerror(errno));
    return r.note(w.lastError).result(0);
  }
  ++w.open->sets;
  return r.note("bill " + sib::quoted(b[0]) + ", interchange " + sib::x12::controlText(w.open->control))
      .result(1);
}

extern "C" int GenerateLTL210Flush(os::Hwnd parent) {
  CallRecord r(kModule, "GenerateLTL210Flush");
  r.window(parent);
  Writer& w = writer();
  std::lock_guard lock(w.mutex);
  // Taken before finish, which moves the interchange out of w.
  std::string target = w.open ? w.open->target.string() : "";
  if (!finish(w)) return r.note(w.lastError).result(0);
  return r.note(target.empty() ? "nothing open" : "saved " + target).result(1);
}

extern "C" int GenerateLTL210LastError(char* text, int size) {
  Writer& w = writer();
  std::lock_guard lock(w.mutex);
  // Copies only when a buffer is given; returns 1 while an error stands.
  if (text && size > 0) sib::copyOut(text, static_cast<size_t>(size), w.lastError);
  return w.lastError.empty() ? 0 : 1;
}

// Each export must keep the exact signature declared for it in ltl/platform/siblings.h.
static_assert(
    std::is_same_v<decltype(GenerateLTL210SetWriteHeader), ltl::sib::GenerateLTL210SetWriteHeaderFn>);
static_assert(std::is_same_v<decltype(GenerateLTL210), ltl::sib::GenerateLTL210Fn>);
static_assert(std::is_same_v<decltype(GenerateLTL210Flush), ltl::sib::GenerateLTL210FlushFn>);
static_assert(std::is_same_v<decltype(GenerateLTL210LastError), ltl::sib::GenerateLTL210LastErrorFn>);
