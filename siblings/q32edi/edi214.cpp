// The EDI component's 214 work (see siblings/README.md, "EDI 214"): incoming X12 214 files read into
// VXRLTL80 rows for "214 Messages Received", and the 214 statuses of bills marked "Ready" sent as
// X12 214 files.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "ltl/platform/siblings.h"
#include "os/paths.h"
#include "q32015/ediflag.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"
#include "siblings/common/calllog.h"
#include "siblings/common/support.h"
#include "siblings/common/x12.h"

namespace fs = std::filesystem;
using sib::CallRecord;

namespace {

// Module name in every call record here.
constexpr const char* kModule = "Q32EDI.DLL";
// The nextNumber counter that gives each sent 214 file its interchange control number.
constexpr const char* kControlCounter = "X12ISA214";

// ---- reading 214s -------------------------------------------------------------------------------

// One VXRLTL80 row, columns in the order of kInsert.
struct Message {
  // Dates are kept as text from mdyDate; insert turns empty ones into NULL.
  std::string number, bol, scac, shipName, shipAdd1, shipAdd2, shipCity, shipState, shipZip, conName, conAdd1,
      conAdd2, conCity, conState, conZip, billName, trailer, clDate, puDate, estDelDate, status, hm, pieces,
      weight, descript, customer;
  // Each L11 reference with qualifier MA, in segment order; these are stored comma-joined in
  // MANIFEST.
  std::vector<std::string> manifests;
};

// 28 columns. MANIFEST sits between CONZIP and BILLNAME, and RECNO comes before CUSTOMER, so the
// binds in insert must follow this list rather than Message's field order.
constexpr const char* kInsert =
    "INSERT INTO VXRLTL80 (BILLNUMBER,BOL,SCAC,SHIPNAME,SHIPADD1,SHIPADD2,SHIPCITY,SHIPSTATE,SHIPZIP,CONNAME,"
    "CONADD1,CONADD2,CONCITY,CONSTATE,CONZIP,MANIFEST,BILLNAME,TRAILER,CLDATE,PUDATE,ESTDELDATE,STATUS,HM,"
    "PIECES,"
    "WEIGHT,DESCRIPT,RECNO,CUSTOMER) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// Status codes of AT7-01 as the module knows them; others are kept as sent.
std::string statusOf(const std::string& code) {
  // Codes without a mapping, AB among them, are stored unchanged.
  if (code == "D1") return "DLVR";
  if (code == "AF") return "PU";
  if (code == "AG") return "ESTD";
  return code;
}

// A 214 transaction set as one message; "" or the reason it cannot be one.
std::string messageOf(const sib::x12::Group& g, const sib::x12::Transaction& t, Message& m) {
  // The group's sender names the customer for every message in that group.
  m.customer = q32::trim(g.sender);
  // Remembers the last N1 qualifier: N3 and N4 after SH go to the shipper, and after CN to the
  // consignee. A BT party keeps only its name, and any other N1 sets 0, so its address lines are
  // skipped.
  char party = 0;
  for (const auto& s : t.segments) {
    if (s.tag == "B10") {
      // A later segment with the same tag overwrites an earlier one, so the last B10, MS2, AT8 or
      // K1 wins.
      m.number = s.at(1);
      m.bol = s.at(2);
      m.scac = s.at(3);
    } else if (s.tag == "L11") {
      if (s.at(2) == "MA" && !s.at(1).empty()) m.manifests.push_back(s.at(1));
      if (s.at(2) == "HM") m.hm = s.at(1);
    } else if (s.tag == "MS2") {
      m.trailer = s.at(2);
    } else if (s.tag == "G62" && s.at(1) == "86") {
      m.clDate = sib::x12::mdyDate(s.at(2));
    } else if (s.tag == "N1") {
      party = s.at(1) == "SH" ? 'S' : s.at(1) == "CN" ? 'C' : s.at(1) == "BT" ? 'B' : 0;
      if (party == 'S') m.shipName = s.at(2);
      if (party == 'C') m.conName = s.at(2);
      if (party == 'B') m.billName = s.at(2);
    } else if (s.tag == "N3" && (party == 'S' || party == 'C')) {
      (party == 'S' ? m.shipAdd1 : m.conAdd1) = s.at(1);
      (party == 'S' ? m.shipAdd2 : m.conAdd2) = s.at(2);
    } else if (s.tag == "N4" && (party == 'S' || party == 'C')) {
      (party == 'S' ? m.shipCity : m.conCity) = s.at(1);
      (party == 'S' ? m.shipState : m.conState) = s.at(2);
      (party == 'S' ? m.shipZip : m.conZip) = s.at(3);
    } else if (s.tag == "AT7") {
      // A status (AT7-01) or an appointment (AT7-03), with its date in AT7-05.
      std::string code = !s.at(1).empty() ? s.at(1) : s.at(3);
      std::string date = sib::x12::mdyDate(s.at(5));
      // An AT7 with neither code refuses the whole set. Each AT7 replaces the status, so the last
      // one wins. For example, AT7-01 empty, AT7-03 AB and a date in AT7-05 give status AB and
      // that ESTDELDATE.
      if (code.empty()) return "transaction set " + t.control + " has an AT7 without a status";
      m.status = statusOf(code);
      if (code == "AF") m.puDate = date;
      if (code == "D1" || code == "AG" || code == "AB") m.estDelDate = date;
    } else if (s.tag == "AT8") {
      m.weight = s.at(3);
      m.pieces = s.at(4);
    } else if (s.tag == "K1") {
      m.descript = s.at(1);
    }
  }
  // A message needs a non-blank pro number and at least one AT7.
  if (q32::trim(m.number).empty()) return "transaction set " + t.control + " has no pro number (B10-01)";
  if (m.status.empty()) return "transaction set " + t.control + " has no status (AT7)";
  return {};
}

// The messages of one file, or the reason it is refused.
std::string readFile(const fs::path& file, std::vector<Message>& out) {
  // Any problem refuses the whole file, so a file's messages go in together or not at all. On
  // refusal, out may hold some of them, and the caller drops it.
  std::error_code ec;
  // The size is checked before the whole file is read into memory.
  if (fs::file_size(file, ec) > 64u * 1024 * 1024) return "too large for a 214 file";
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::string("cannot be read: ") + std::strerror(errno);
  std::string text;
  char buf[65536];
  while (size_t n = std::fread(buf, 1, sizeof buf, f)) text.append(buf, n);
  std::fclose(f);
  std::string why;
  // The parse yields interchanges holding groups holding transaction sets, or nullopt with why
  // set.
  auto interchanges = sib::x12::parse(text, why);
  if (!interchanges) return why;
  for (const auto& ic : *interchanges)
    for (const auto& g : ic.groups)
      for (const auto& t : g.transactions) {
        // The first set that is not a 214 refuses the file.
        if (t.type != "214") return "transaction set " + t.control + " is a " + t.type + ", not a 214";
        Message m;
        if (std::string bad = messageOf(g, t, m); !bad.empty()) return bad;
        out.push_back(std::move(m));
      }
  // A file that parses but holds no transaction sets is refused too.
  if (out.empty()) return "no 214 transaction sets";
  return {};
}

bool insert(q32::Database& db, const Message& m, q32::Failure& f) {
  // Each row takes its RECNO from the VXRLTL80 counter; a non-positive number counts as failure,
  // with the reason in f.
  long long recno = q32::nextNumber(db, "VXRLTL80", 1, 100, f);
  if (recno <= 0) return false;
  std::string manifests;
  // Manifests 1001 and 1002 become "1001,1002".
  for (const auto& x : m.manifests) manifests += (manifests.empty() ? "" : ",") + x;
  auto date = [](const std::string& mdy) { return mdy.empty() ? q32::Value::null() : q32::Value::date(mdy); };
  // Each text is cut to its column width: a 45-character ship name keeps its first 40 characters,
  // and shorter texts pass whole.
  auto cut = [](const std::string& v, size_t n) { return v.substr(0, n); };
  return db.run(q32::Sql(kInsert)
                    .bind(cut(m.number, 20))
                    .bind(cut(m.bol, 30))
                    .bind(cut(m.scac, 10))
                    .bind(cut(m.shipName, 40))
                    .bind(cut(m.shipAdd1, 40))
                    .bind(cut(m.shipAdd2, 40))
                    .bind(cut(m.shipCity, 40))
                    .bind(cut(m.shipState, 5))
                    .bind(cut(m.shipZip, 15))
                    .bind(cut(m.conName, 40))
                    .bind(cut(m.conAdd1, 40))
                    .bind(cut(m.conAdd2, 40))
                    .bind(cut(m.conCity, 40))
                    .bind(cut(m.conState, 5))
                    .bind(cut(m.conZip, 15))
                    .bind(cut(manifests, 254))
                    .bind(cut(m.billName, 40))
                    .bind(cut(m.trailer, 10))
                    .bind(date(m.clDate))
                    .bind(date(m.puDate))
                    .bind(date(m.estDelDate))
                    .bind(cut(m.status, 10))
                    .bind(cut(m.hm, 5))
                    .bind(cut(m.pieces, 15))
                    .bind(cut(m.weight, 15))
                    .bind(cut(m.descript, 80))
                    .bind(recno)
                    .bind(cut(m.customer, 15)),
                f);
}

fs::path inputFolder(const std::string& given, std::string& why) {
  // The argument wins over the InputFolder setting. With neither, settingsDirectory/edi/in is used
  // as it is. A given folder goes through os::resolvePath, and an error there returns an empty
  // path with why set.
  std::string folder = given.empty() ? sib::x12::setting("InputFolder", "") : given;
  if (folder.empty()) return os::settingsDirectory() / "edi" / "in";
  os::PathResult p = os::resolvePath(folder);
  if (!p) why = "The 214 input folder " + folder + " cannot be used: " + p.error;
  return p ? p.path : fs::path();
}

// ---- sending 214s -------------------------------------------------------------------------------

struct Status {
  // One outgoing status from one VXRLTL81 row. A row yields up to three, one per status column at
  // '1', all sharing the recno that the marking UPDATE uses.
  long long recno = 0;
  std::string pro, bol, clPro, shipName, shipCity, shipState, shipZip, conName, conCity, conState, conZip;
  std::string date, time;
  // Kind picks the AT7 layout in statusSet and which column is marked afterwards.
  enum Kind { Pickup, Delivery, Appointment } kind = Pickup;
};

// Keeps the digits and accepts exactly four: "14:30" gives "1430", while "9:30" gives "930" and
// therefore an empty time.
std::string hhmm(const std::string& t) {
  std::string d;
  for (char c : t)
    if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  return d.size() == 4 ? d : "";
}

// One 214 transaction set for one status.
std::string statusSet(const Status& s, const std::string& control, const std::string& scac) {
  using sib::x12::clean;
  // Segments go out as ST, B10, an optional L11, N1 and N4 per party, LX, AT7 and SE.
  sib::x12::SegmentWriter out;
  out.add("ST", {"214", control});
  out.add("B10", {clean(s.pro, 30, true), clean(s.bol, 30, true), clean(scac, 4, true)});
  // The client pro number goes out with qualifier CN only when it still has content after
  // cleaning.
  if (!clean(s.clPro).empty()) out.add("L11", {clean(s.clPro, 30, true), "CN"});
  auto party = [&](const char* code, const std::string& name, const std::string& city,
                   const std::string& state, const std::string& zip) {
    // A party without a name is left out, and its N4 appears only when there is a city.
    if (clean(name).empty()) return;
    out.add("N1", {code, clean(name, 60)});
    if (!clean(city).empty()) out.add("N4", {clean(city, 30), clean(state, 2, true), clean(zip, 15, true)});
  };
  party("SH", s.shipName, s.shipCity, s.shipState, s.shipZip);
  party("CN", s.conName, s.conCity, s.conState, s.conZip);
  out.add("LX", {"1"});
  const std::string date = sib::x12::x12Date(s.date), time = hhmm(s.time);
  // Appointments use AT7-03 and AT7-04, while pickups and deliveries use AT7-01 and AT7-02,
  // matching how messageOf reads AT7. LT follows the time only when hhmm returned one.
  if (s.kind == Status::Appointment)
    out.add("AT7", {"", "", "AB", "NS", date, time, time.empty() ? "" : "LT"});
  else
    out.add("AT7",
            {s.kind == Status::Pickup ? "AF" : "D1", "NS", "", "", date, time, time.empty() ? "" : "LT"});
  // SE counts every segment of the set including itself: ST, B10, N1, N4, LX and AT7 make 6, so SE
  // carries 7.
  out.add("SE", {std::to_string(out.count() + 1), control});
  return out.text();
}

void append(std::string& report, const std::string& line) {
  report += line;
  report += '\n';
}

// The report is copied to the caller's buffer only when one is given with a positive size; it is
// noted in the call record in every case.
int finish(CallRecord& r, char* text, int size, const std::string& report, int result) {
  if (text && size > 0) sib::copyOut(text, static_cast<size_t>(size), report);
  return r.note(report).result(result);
}

}  // namespace

// Returns -1 when no database is open or the folder cannot be used. Otherwise it returns the
// number of messages imported across all files, which can be 0. Each file is read, moved and
// inserted on its own.
extern "C" int ImportEDI214Files(os::Hwnd parent, const char* folderArg, char* text, int size) {
  CallRecord r(kModule, "ImportEDI214Files");
  r.window(parent).text(folderArg);
  std::string report, why;
  auto db = sib::database();
  if (!db) return finish(r, text, size, "No database is open.\n", -1);
  fs::path folder = inputFolder(std::string(sib::str(folderArg)), why);
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec))
    return finish(r, text, size, (why.empty() ? "No 214 input folder " + folder.string() : why) + "\n", -1);
  std::vector<fs::path> files;
  // Takes regular files only, skipping names that start with a dot, sorted by path so files go in
  // name order. The done subfolder is not a regular file and is never read.
  for (auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
  std::sort(files.begin(), files.end());
  int imported = 0;
  for (const fs::path& file : files) {
    std::vector<Message> messages;
    // A refused file stays in the input folder and is read again on every later run.
    if (std::string bad = readFile(file, messages); !bad.empty()) {
      append(report, file.filename().string() + ": refused, " + bad + "; nothing imported, the file is kept");
      continue;
    }
    // Moved aside first, so that a file is never imported twice; moved back when the rows fail.
    fs::path done = folder / "done" / file.filename();
    fs::create_directories(done.parent_path(), ec);
    // A name already present in done gets a suffix of a dot followed by the current ccyymmdd and
    // hhmmss.
    if (fs::exists(done, ec)) done += "." + sib::x12::now().ccyymmdd + sib::x12::now().hhmmss;
    // If the move fails, nothing is inserted and the file stays where it is.
    fs::rename(file, done, ec);
    if (ec) {
      append(report,
             file.filename().string() + ": not imported, it cannot be moved to done: " + ec.message());
      continue;
    }
    q32::Failure f;
    // All rows of one file share one transaction. f keeps an insert's reason; otherwise the
    // transaction's own failure is reported.
    q32::Transaction tx(*db);
    bool ok = tx.ok();
    for (const Message& m : messages) ok = ok && insert(*db, m, f);
    ok = ok && tx.commit();
    if (!ok) {
      if (!f.failed()) f = tx.failure();
      tx.rollback();
      // Moving the file back makes it available to the next run.
      fs::rename(done, file, ec);
      append(report, file.filename().string() + ": not imported, " + f.text());
      continue;
    }
    // Counted only after the commit.
    imported += static_cast<int>(messages.size());
    append(report,
           file.filename().string() + ": " + std::to_string(messages.size()) + " message(s) imported");
  }
  return finish(r, text, size, report, imported);
}

// Returns -1 when the database, the run flag or the query fails; otherwise the number of statuses
// sent and marked.
extern "C" int SendEDI214Statuses(os::Hwnd parent, char* text, int size) {
  CallRecord r(kModule, "SendEDI214Statuses");
  r.window(parent);
  auto db = sib::database();
  if (!db) return finish(r, text, size, "No database is open.\n", -1);
  const std::string settings = q32::edi::settingsFile();
  // The flag in the EDI settings file keeps two EDI generations from running at once; on Busy the
  // report shows the flag's current contents.
  q32::edi::RunFlag flag(settings, "214 sending");
  switch (flag.claim()) {
    case q32::edi::RunFlag::Claim::Busy:
      return finish(r, text, size,
                    "Other EDI Generation in progress: the flag is " +
                        q32::edi::describeFlag(q32::edi::readFlag(settings)) + "\n",
                    -1);
    case q32::edi::RunFlag::Claim::Failed:
      return finish(r, text, size, "Cannot set the EDI flag in " + settings + ": " + flag.error() + "\n", -1);
    case q32::edi::RunFlag::Claim::Claimed:
      break;
  }
  q32::Failure f;
  // Any row with a status at '1' qualifies. Ordering by BILLTO, then RECNO, keeps each partner's
  // statuses in record order.
  auto st = db->prepare(
      "SELECT "
      "RECNO,BILLNUMBER,BILLTO,SHIPNUM,CLPRONUM,SHIPNAME,SHIPCITY,SHIPSTATE,SHIPZIP,CONNAME,CONCITY,CONSTATE,"
      "CONZIP,PICKUPDATE,DELDATE,DELTIME,ESTDELDATE,ESTDELTIME,PUSTATUS,DELSTATUS,ESTDELSTAT FROM VXRLTL81 "
      "WHERE "
      "PUSTATUS = '1' OR DELSTATUS = '1' OR ESTDELSTAT = '1' ORDER BY BILLTO,RECNO",
      f);
  if (!st || !st->execute({}, f)) return finish(r, text, size, f.text() + "\n", -1);
  std::map<std::string, std::vector<Status>> byPartner;
  while (st->next()) {
    auto t = [&](int i) { return std::string(q32::trim(st->text(i))); };
    Status s;
    // RECNO goes through atof, so a text such as "12.00" still gives 12.
    s.recno = static_cast<long long>(std::atof(t(0).c_str()));
    s.pro = t(1);
    s.bol = t(3);
    s.clPro = t(4);
    s.shipName = t(5), s.shipCity = t(6), s.shipState = t(7), s.shipZip = t(8);
    s.conName = t(9), s.conCity = t(10), s.conState = t(11), s.conZip = t(12);
    // BILLTO is the partner key, and std::map then visits partners in key order.
    auto& list = byPartner[t(2)];
    // One status per column at '1': a row with both pickup and delivery ready yields two sets in
    // the same file.
    if (t(18) == "1") {
      Status p = s;
      p.kind = Status::Pickup, p.date = t(13);
      list.push_back(p);
    }
    if (t(19) == "1") {
      Status d = s;
      d.kind = Status::Delivery, d.date = t(14), d.time = t(15);
      list.push_back(d);
    }
    if (t(20) == "1") {
      Status a = s;
      a.kind = Status::Appointment, a.date = t(16), a.time = t(17);
      list.push_back(a);
    }
  }
  std::string report;
  int sent = 0;
  for (auto& [partner, statuses] : byPartner) {
    // A partner without a usable output folder is skipped, and its statuses stay at '1' for the
    // next run.
    sib::x12::PartnerSettings ps = sib::x12::partnerSettings(*db, partner, "214");
    std::string why;
    fs::path folder = sib::x12::outputFolder(ps, why);
    if (folder.empty()) {
      append(report, "Partner " + partner + ": " + why + "; nothing sent");
      continue;
    }
    // One control number per partner file; a failed reservation skips the partner.
    long long control = q32::nextNumber(*db, kControlCounter, 1, 1, f);
    if (control <= 0) {
      append(report, "Partner " + partner + ": no interchange control number: " + f.message);
      continue;
    }
    // Folds the counter into 1 to 999999999: 999999999 stays as it is, and 1000000000 becomes 1.
    control = (control - 1) % 999999999 + 1;
    sib::x12::Clock c = sib::x12::now();
    // The ISA and GS carry the same control number and the same clock reading.
    std::string out = sib::x12::isaSegment(ps.ids, c.yymmdd, c.hhmm, control);
    sib::x12::SegmentWriter gs;
    gs.add("GS", {"QM", sib::x12::clean(ps.senderCode, 15, true), sib::x12::clean(ps.receiverCode, 15, true),
                  c.ccyymmdd, c.hhmm, std::to_string(control), "X", "004010"});
    out += gs.text();
    int n = 0;
    for (const Status& s : statuses) {
      char set[8];
      // Set control numbers count up per file in four digits: the third status gets 0003.
      std::snprintf(set, sizeof set, "%04d", ++n % 9999);
      out += statusSet(s, set, ps.scac);
    }
    sib::x12::SegmentWriter tail;
    // GE counts the sets written, and IEA counts the single group.
    tail.add("GE", {std::to_string(n), std::to_string(control)});
    tail.add("IEA", {"1", sib::x12::controlText(control)});
    out += tail.text();
    // With the template {partner}_{icn}.edi and partner P1, the name is P1_ followed by the
    // control text and .edi.
    std::string name = ps.fileName;
    name = sib::x12::replaceAll(name, "{partner}", sib::x12::fileSafe(partner));
    name = sib::x12::replaceAll(name, "{icn}", sib::x12::controlText(control));
    name = sib::x12::replaceAll(name, "{date}", c.ccyymmdd);
    name = sib::x12::replaceAll(name, "{time}", c.hhmmss);
    name = sib::x12::replaceAll(name, "{form}", "214");
    // An empty name, or one with a slash, falls back to 214_ plus the control text and .edi, so
    // the file stays inside the output folder.
    if (name.empty() || name.find('/') != std::string::npos)
      name = "214_" + sib::x12::controlText(control) + ".edi";
    // Nothing is marked unless the file was written, so a failed write leaves the statuses ready
    // for the next run.
    if (!sib::x12::writeDurably(folder / name, out, why)) {
      append(report, "Partner " + partner + ": " + why + "; nothing marked");
      continue;
    }
    // On disk: now the statuses are "Transfered" (only those still "Ready").
    q32::Transaction tx(*db);
    bool ok = tx.ok();
    for (const Status& s : statuses) {
      const char* sql = s.kind == Status::Pickup
                            ? "UPDATE VXRLTL81 SET PUSTATUS = '3' WHERE RECNO = ? AND PUSTATUS = '1'"
                        : s.kind == Status::Delivery
                            ? "UPDATE VXRLTL81 SET DELSTATUS = '3' WHERE RECNO = ? AND DELSTATUS = '1'"
                            : "UPDATE VXRLTL81 SET ESTDELSTAT = '2' WHERE RECNO = ? AND ESTDELSTAT = '1'";
      ok = ok && db->run(q32::Sql(sql).bind(s.recno), f);
    }
    ok = ok && tx.commit();
    if (!ok) {
      if (!f.failed()) f = tx.failure();
      tx.rollback();
      append(report, "Partner " + partner + ": " + name + " written, but the statuses were not marked (" +
                         f.message + "); they are sent again next run");
      continue;
    }
    // sent counts only statuses whose file was written and whose marks committed.
    sent += n;
    append(report, "Partner " + partner + ": " + std::to_string(n) + " status(es) sent in " + name);
  }
  // A flag that cannot be cleared is reported but does not change the result.
  if (!flag.release()) append(report, "Cannot clear the EDI flag: " + flag.error());
  return finish(r, text, size, report, sent);
}

// Both exports must match the types the LTL module declares; a mismatch fails the build.
static_assert(std::is_same_v<decltype(ImportEDI214Files), ltl::sib::ImportEDI214FilesFn>);
static_assert(std::is_same_v<decltype(SendEDI214Statuses), ltl::sib::SendEDI214StatusesFn>);
