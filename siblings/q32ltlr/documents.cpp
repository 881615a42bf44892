/*
 * Builds the printable documents of the LTL module: freight bill invoices, manifests and manifest
 * searches, pickups and pickup lists, posting-run reports, payment authorizations and quotes.
 * Every builder starts a Made through start(), which carries a Document headed with the carrier's
 * name and address from the configuration row. It then reads rows through select() into
 * column-keyed maps and adds sections, fields, boxes, a table and totals in that order. Each
 * builder ends in one of three states: a document with an item count, a notFound message with the
 * document dropped, or an error with the document dropped. Many lookups try the live table first
 * and then its history twin.
 */
#include "siblings/q32ltlr/documents.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "q32015/money.h"

namespace ltlr {

namespace {

using Row = std::map<std::string, std::string>;  // upper-case column -> text

// The rows of a statement; false with the failure filled when it does not run.
bool select(q32::Database& db, const q32::Sql& sql, std::vector<Row>& out, q32::Failure& failure) {
  // The mutex is taken per statement, so each select runs alone on the connection but separate
  // selects in one report can interleave with other work.
  std::lock_guard lock(db.mutex());
  auto st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure)) return false;
  std::vector<std::string> names;
  for (int i = 0; i < st->columnCount(); ++i) names.push_back(st->columnName(i));
  while (st->next()) {
    Row r;
    // Cells are stored under the names the statement reports. With SELECT * these are the table's
    // own column names, which the get() calls spell out.
    for (int i = 0; i < st->columnCount(); ++i) r[names[i]] = std::string(st->text(i));
    out.push_back(std::move(r));
  }
  return true;
}

// A column the row does not have reads as empty. Only trailing spaces are removed, leaving leading
// blanks and tabs.
std::string get(const Row& r, const char* column) {
  auto it = r.find(column);
  if (it == r.end()) return {};
  std::string v = it->second;
  v.erase(v.find_last_not_of(' ') + 1);
  return v;
}

// An all-blank value becomes empty: the first erase then removes everything and the second erases
// nothing.
std::string trim(std::string v) {
  v.erase(0, v.find_first_not_of(" \t"));
  v.erase(v.find_last_not_of(" \t") + 1);
  return v;
}

// Empty parts are skipped along with their separator. For example, joined({"", "12:00"}) gives
// "12:00" rather than " 12:00".
std::string joined(std::initializer_list<std::string> parts, const char* sep = " ") {
  std::string out;
  for (auto& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

// "City, ST 12345".
std::string cityLine(const std::string& city, const std::string& state, const std::string& zip) {
  std::string cs = city;
  if (!state.empty()) cs += (cs.empty() ? "" : ", ") + state;
  return joined({cs, zip}, "  ");
}

// The text is taken as a zero-based index into `names`. For example, billingType("2") gives
// "Collect". Anything not wholly a number in range, such as "12" or "A", is returned trimmed as it
// is.
std::string listName(const std::string& index, std::initializer_list<const char*> names) {
  std::string t = trim(index);
  if (t.empty()) return {};
  char* end = nullptr;
  long i = std::strtol(t.c_str(), &end, 10);
  if (*end || i < 0 || i >= static_cast<long>(names.size())) return t;
  return *(names.begin() + i);
}

std::string billingType(const std::string& index) {
  return listName(index,
                  {"PrePaid", "PrePaid Non Disclosure", "Collect", "3rd Party Billing", "COD Cert. Check",
                   "COD Cust Check", "COD Cash", "Driver Collect", "PrePaid Interline"});
}

// Charge lines with these descriptions are totals and adjustments; the invoice and quote show them
// in the totals block instead of the charge table.
bool isSummary(const std::string& description) {
  static const std::set<std::string> kSummary = {"Sub Total",
                                                 "Discount",
                                                 "Fuel Surcharge",
                                                 "Minimum Charge Adjustment",
                                                 "Maximum Charge Adjustment",
                                                 "Deficit Weight",
                                                 "Invoice Total"};
  return kSummary.count(trim(description)) > 0;
}

q32::Decimal num(const std::string& text) {
  return q32::Decimal::numval(text);
}

std::string whole(const q32::Decimal& d) {
  return d.format(0);
}

// The message is preferred, then the code, then a fixed text. The document is dropped so callers
// never print half a report, and it returns false so a bool builder can `return failed(...)`.
bool failed(Made& m, const q32::Failure& f) {
  m.error = f.message.empty() ? f.code : f.message;
  if (m.error.empty()) m.error = "the statement failed";
  m.doc.reset();
  return false;
}

// The same as failed() for builders that return the Made itself.
Made failure(Made m, const q32::Failure& f) {
  failed(m, f);
  return m;
}

// Every document is built on a fresh Document headed with the carrier. This reads the
// configuration row, so even a report that ends up empty costs one statement.
Made start(q32::Database& db, std::string kind, std::string key) {
  Made m;
  m.kind = std::move(kind);
  m.key = std::move(key);
  m.doc = std::make_unique<Document>(carrierOf(db));
  return m;
}

// A Made with no document and a notFound text means there was nothing to print, not a failure;
// `error` stays empty.
Made nothing(Made m, std::string message) {
  m.doc.reset();
  m.notFound = std::move(message);
  return m;
}

// For example, " a ; ;b" split on ';' gives {"a", "b"}: items are trimmed and blank ones are
// dropped.
std::vector<std::string> splitList(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, sep)) {
    item = trim(item);
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

// ---- freight bill invoice -------------------------------------------------------------------

// Adds one bill as a section; false when the bill is not there (nothing added) or on failure.
bool addInvoice(q32::Database& db, Document& doc, const std::string& key, bool byRecno, Made& m,
                bool& found) {
  // `found` tells a missing bill from a failure. Both "not there" and success return true, and
  // only a failed statement returns false, with `m` already holding the error.
  found = false;
  q32::Failure f;
  std::vector<Row> head;
  const char* tables[][2] = {{"VXRLTL81", "VXRLTL82"}, {"VXRLTLH1", "VXRLTLH2"}};  // live, then history
  const char* lineTable = nullptr;
  // A record key that is empty or not all digits can name no record, so it is treated as not found
  // without querying.
  if (byRecno && (key.empty() || key.find_first_not_of("0123456789") != std::string::npos)) return true;
  // The live table is tried before history. The line table chosen always pairs with the header
  // table that matched, so lines are never read from the wrong one.
  for (auto& t : tables) {
    q32::Sql sql =
        byRecno ? q32::Sql::format("SELECT * FROM %s WHERE RECNO = ?", q32::Ident(t[0]))
                      .bind(std::strtod(key.c_str(), nullptr))
                : q32::Sql::format("SELECT * FROM %s WHERE BILLNUMBER = ?", q32::Ident(t[0])).bind(key);
    if (!select(db, sql, head, f)) return failed(m, f);
    if (!head.empty()) {
      lineTable = t[1];
      break;
    }
  }
  if (head.empty()) return true;
  found = true;
  const Row& b = head.front();
  std::string pro = get(b, "BILLNUMBER");
  std::vector<Row> lines;
  if (!select(db,
              q32::Sql::format("SELECT * FROM %s WHERE BILLNUMBER = ? ORDER BY RECNO", q32::Ident(lineTable))
                  .bind(pro),
              lines, f))
    return failed(m, f);

  // The bill's lines are read by its BILLNUMBER even when the bill was found by RECNO.
  doc.section("Freight Bill Invoice", "Pro # " + pro);
  doc.fields({{"Pro #", pro},
              {"Pickup Date", get(b, "PICKUPDATE")},
              {"Delivered", joined({get(b, "DELDATE"), get(b, "DELTIME")})},
              {"Billing", billingType(get(b, "BILLTYPE"))},
              {"B/L #", get(b, "SHIPNUM")},
              {"PO #", get(b, "PONUMBER")},
              {"Origin", get(b, "ORGTERM")},
              {"Destination", get(b, "DESTTERM")},
              {"Service", get(b, "SERVTYPE")},
              {"Manifest", get(b, "MANIFEST")},
              {"Trailer", get(b, "TRAILER1")},
              {"Quote #", get(b, "QUOTENUM")}});
  doc.boxes({{"Shipper",
              {get(b, "SHIPNAME"), get(b, "SHIPADD1"), get(b, "SHIPADD2"),
               cityLine(get(b, "SHIPCITY"), get(b, "SHIPSTATE"), get(b, "SHIPZIP")), get(b, "SHIPPHONE")}},
             {"Consignee",
              {get(b, "CONNAME"), get(b, "CONADD1"), get(b, "CONADD2"),
               cityLine(get(b, "CONCITY"), get(b, "CONSTATE"), get(b, "CONZIP")), get(b, "CONPHONE")}},
             {"Bill To", {get(b, "BILLNAME"), joined({"Account", get(b, "BILLTO")})}}});
  std::string interline;
  // Up to four interline carriers, each given by its name or, failing that, its reference. For
  // example, names in slots 1 and 3 give "A; C".
  for (int n = 1; n <= 4; ++n) {
    std::string v = get(b, ("VENDNAME" + std::to_string(n)).c_str());
    if (v.empty()) v = get(b, ("VENDREF" + std::to_string(n)).c_str());
    if (!v.empty()) interline += (interline.empty() ? "" : "; ") + v;
  }
  // The interline fields appear only when there is an interline carrier or a connecting pro.
  if (!interline.empty() || !get(b, "CLPRONUM").empty())
    doc.fields({{"Interline", interline}, {"Connecting Pro #", get(b, "CLPRONUM")}}, 2);

  doc.table({{"Pieces", 48, Align::Right, 1},
             {"HM", 24, Align::Center, 1},
             {"Description", 0, Align::Left, 3},
             {"Class", 40, Align::Right, 1},
             {"Weight", 58, Align::Right, 1},
             {"Rate", 58, Align::Right, 1},
             {"Charge", 72, Align::Right, 1}});
  q32::Decimal pieces, weight;
  std::vector<std::pair<std::string, std::string>> sums;
  std::string invoiceTotal;
  for (const Row& l : lines) {
    std::string d = get(l, "DESCRIPT");
    if (isSummary(d)) {
      std::string label = trim(d);
      // When the CWT column is set, the fuel line shows it as a percentage, for example "Fuel
      // Surcharge (12.5%)".
      if (label == "Fuel Surcharge" && !get(l, "CWT").empty()) label += " (" + get(l, "CWT") + "%)";
      // The Invoice Total line is held back so it can go after the other summary lines and before
      // COD.
      if (trim(d) == "Invoice Total")
        invoiceTotal = get(l, "TOTAL");
      else
        sums.push_back({label, money(get(l, "TOTAL"))});
      continue;
    }
    std::string p = get(l, "PIECES");
    // Pieces are added only when the text parses; weight goes through numval, which takes whatever
    // number the text yields.
    if (auto v = q32::Decimal::parse(p)) pieces += *v;
    weight += num(get(l, "WEIGHT"));
    doc.row({p, get(l, "HM"), d, get(l, "CLASS"), get(l, "WEIGHT"), get(l, "CWT"), money(get(l, "TOTAL"))});
    // Counts charge lines. invoices() resets this afterwards so that the Made counts bills
    // instead.
    ++m.items;
  }
  doc.row({whole(pieces), "", "Total pieces and weight", "", whole(weight), "", ""}, true);
  doc.endTable();

  // Without an Invoice Total line, the header's INVAMT is printed instead.
  if (invoiceTotal.empty()) invoiceTotal = get(b, "INVAMT");
  sums.push_back({"Invoice Total", money(invoiceTotal)});
  std::string cod = trim(get(b, "CODTYPE"));
  // A COD type of "0" or blank means no COD. "1" and "2" read as Consignee and Bill To through
  // listName.
  if (!cod.empty() && cod != "0") {
    sums.push_back(
        {"COD (" + listName(cod, {"None", "Consignee", "Bill To"}) + ")", money(get(b, "CODAMT"))});
    if (!get(b, "CODFEE").empty()) sums.push_back({"COD Fee", money(get(b, "CODFEE"))});
  }
  std::string due = get(b, "BILLAMT");
  // The amount due is BILLAMT when set, and the invoice total otherwise.
  if (due.empty()) due = invoiceTotal;
  sums.push_back({"Amount Due", money(due)});
  doc.totals(sums);
  if (!get(b, "ROUTING").empty()) doc.paragraph("Routing: " + get(b, "ROUTING"));
  return true;
}

}  // namespace

// When the configuration row is missing or cannot be read, the carrier is left empty and the
// documents print without a letterhead; the failure is not reported.
Carrier carrierOf(q32::Database& db) {
  Carrier c;
  std::vector<Row> rows;
  q32::Failure f;
  if (select(db, q32::Sql("SELECT * FROM VXRLTL20 WHERE RECNO = 1"), rows, f) && !rows.empty()) {
    const Row& r = rows.front();
    c.name = get(r, "COMPNAME");
    c.address = {get(r, "COMPADD1"), get(r, "COMPADD2"),
                 cityLine(get(r, "COMPCITY"), get(r, "COMPSTATE"), get(r, "COMPZIP")),
                 get(r, "COMPPHONE").empty() ? "" : "Phone " + get(r, "COMPPHONE")};
  }
  return c;
}

// Blank keys are dropped and the rest are trimmed. Each key, duplicates included, is looked up in
// turn, and each bill found becomes its own section of one document.
Made invoices(q32::Database& db, const std::vector<std::string>& given, bool byRecno) {
  std::vector<std::string> keys;
  for (auto& k : given)
    if (!trim(k).empty()) keys.push_back(trim(k));
  // The kind is "invoice" for exactly one key, and the key is the first one, which names the file
  // or title.
  Made m = start(db, keys.size() == 1 ? "invoice" : "invoices", keys.empty() ? "" : keys.front());
  std::vector<std::string> missing;
  int bills = 0;
  for (const std::string& k : keys) {
    bool found = false;
    int before = m.items;
    // A failed statement ends the whole document; the error is already in `m` and its document has
    // been reset.
    if (!addInvoice(db, *m.doc, k, byRecno, m, found)) return m;
    // Undoes addInvoice's per-line count, so items ends up as the number of bills.
    m.items = before;
    if (found)
      ++bills;
    else
      missing.push_back(k);
  }
  m.items = bills;
  if (bills == 0) {
    std::string list;
    for (auto& k : keys) list += (list.empty() ? "" : ", ") + k;
    // Example: keys "100" and "200" both missing, not by record, give "None of the freight bills
    // 100, 200 was found."
    std::string what = keys.empty()       ? "No freight bill was named."
                       : keys.size() == 1 ? "Freight bill " + std::string(byRecno ? "record " : "") + list +
                                                " was not found."
                                          : "None of the freight bills " + list + " was found.";
    return nothing(std::move(m), what);
  }
  // When only some keys were found, the others are listed in a closing section instead of failing
  // the document.
  if (!missing.empty()) {
    std::string list;
    for (auto& k : missing) list += (list.empty() ? "" : ", ") + k;
    m.doc->section("Bills Not Printed", "");
    m.doc->paragraph("These pro numbers name no freight bill: " + list);
  }
  return m;
}

// ---- manifests --------------------------------------------------------------------------------

namespace {

// The manifest header and its lines, live or in history; false on failure.
bool loadManifest(q32::Database& db, const std::string& ref, Row& head, std::vector<Row>& lines,
                  bool& history, Made& m) {
  q32::Failure f;
  // Live header and lines first, then the history pair. A manifest present in both is read from
  // live only.
  const char* tables[][2] = {{"VXRLTL50", "VXRLTL51"}, {"VXRLTL52", "VXRLTL53"}};
  for (int i = 0; i < 2; ++i) {
    std::vector<Row> rows;
    if (!select(db,
                q32::Sql::format("SELECT * FROM %s WHERE REFERENCE = ?", q32::Ident(tables[i][0])).bind(ref),
                rows, f))
      return failed(m, f);
    // When neither table has the manifest, `head` stays empty and true is returned; callers test
    // `head` for not found.
    if (rows.empty()) continue;
    head = rows.front();
    // Lines are appended to `lines`, which the callers pass in empty.
    history = i == 1;
    if (!select(db,
                q32::Sql::format("SELECT * FROM %s WHERE LINK = ? ORDER BY RECNO", q32::Ident(tables[i][1]))
                    .bind(ref),
                lines, f))
      return failed(m, f);
    return true;
  }
  return true;
}

// Unknown type codes are shown as stored.
std::string manifestType(const std::string& t) {
  std::string v = trim(t);
  if (v == "D") return "Delivery";
  if (v == "L") return "Line Haul";
  if (v == "C") return "Dock Check";
  return v;
}

std::string mark(const std::string& flag) {
  return trim(flag) == "1" ? "X" : "";
}

}  // namespace

// The document title says History when the manifest came from the history tables. Stops are
// counted as the manifest's lines.
Made manifestReport(q32::Database& db, const std::string& manifest) {
  std::string ref = trim(manifest);
  Made m = start(db, "manifest", ref);
  Row h;
  std::vector<Row> lines;
  bool history = false;
  if (!loadManifest(db, ref, h, lines, history, m)) return m;
  if (h.empty()) return nothing(std::move(m), "Manifest " + ref + " was not found.");
  Document& doc = *m.doc;
  doc.section(history ? "Manifest (History)" : "Manifest", "Manifest # " + ref);
  doc.fields({{"Manifest #", ref},
              {"Date", get(h, "ENTDATE")},
              {"Type", manifestType(get(h, "MNFSTTYPE"))},
              {"By", get(h, "BILLREP")},
              {"Tractor", get(h, "TRACTOR")},
              {"Driver", get(h, "DRIVER")},
              {"Trailers", joined({get(h, "TRAILER1"), get(h, "TRAILER2"), get(h, "TRAILER3")}, ", ")},
              {"Converters", joined({get(h, "CONVERTER"), get(h, "CONVERTER2")}, ", ")},
              {"Driver Route", get(h, "DRVROUTE")},
              {"Orig Term", joined({get(h, "ORIGTERM"), get(h, "ORIGTIME")})},
              {"Dest Term", joined({get(h, "DESTTERM"), get(h, "DESTTIME")})},
              {"Book Miles", get(h, "MILES")},
              {"Driver Hrs", get(h, "HOURS")},
              {"Hub", joined({get(h, "BEGHUB"), get(h, "ENDHUB")}, " to ")},
              {"Trip Sheet", get(h, "PRONUM")}});
  doc.table({{"Pro #", 62, Align::Left, 1},
             {"HM", 22, Align::Center, 1},
             {"Pieces", 42, Align::Right, 1},
             {"Weight", 52, Align::Right, 1},
             {"Consignee", 0, Align::Left, 2},
             {"City", 0, Align::Left, 2},
             {"Coll", 26, Align::Center, 1},
             {"PU", 24, Align::Center, 1},
             {"Exc", 24, Align::Center, 1},
             {"Failure", 44, Align::Left, 1}});
  q32::Decimal pieces, weight;
  for (const Row& l : lines) {
    pieces += num(get(l, "PIECES"));
    weight += num(get(l, "WEIGHT"));
    doc.row({get(l, "PRONUM"), get(l, "HM"), get(l, "PIECES"), get(l, "WEIGHT"), get(l, "CONSIGNEE"),
             get(l, "CITY"), mark(get(l, "COLLECT")), mark(get(l, "PICKUP")), mark(get(l, "EXCEPTION")),
             get(l, "FAILURE")});
  }
  doc.endTable();
  m.items = static_cast<int>(lines.size());
  doc.totals({{"Stops", std::to_string(lines.size())}, {"Pieces", whole(pieces)}, {"Weight", whole(weight)}});
  std::vector<Row> comments;
  q32::Failure f;
  // A comment-read failure drops the whole manifest document, even though the table is already
  // built.
  if (!select(db, q32::Sql("SELECT COMMENTS FROM VXRLTL54 WHERE LINK = ? ORDER BY RECNO").bind(ref), comments,
              f))
    return failure(std::move(m), f);
  if (!comments.empty()) {
    doc.heading("Comments");
    for (auto& c : comments) doc.paragraph(get(c, "COMMENTS"));
  }
  return m;
}

// The manifest is loaded only to check that it exists and to pick its pro numbers. The document
// made by invoices() replaces the probe document, and its kind and key are set to this manifest's.
Made manifestBills(q32::Database& db, const std::string& manifest) {
  std::string ref = trim(manifest);
  Made probe = start(db, "manifest-bills", ref);
  Row h;
  std::vector<Row> lines;
  bool history = false;
  if (!loadManifest(db, ref, h, lines, history, probe)) return probe;
  if (h.empty()) return nothing(std::move(probe), "Manifest " + ref + " was not found.");
  // The lines marked to print; a manifest with none marked prints all its bills.
  bool anyMarked =
      std::any_of(lines.begin(), lines.end(), [](const Row& l) { return trim(get(l, "PRINT")) == "1"; });
  std::vector<std::string> pros;
  for (const Row& l : lines)
    if (!anyMarked || trim(get(l, "PRINT")) == "1")
      if (std::string p = get(l, "PRONUM"); !p.empty()) pros.push_back(p);
  if (pros.empty()) return nothing(std::move(probe), "Manifest " + ref + " carries no freight bills.");
  Made m = invoices(db, pros);
  m.kind = "manifest-bills";
  m.key = ref;
  // When none of the pros were found, invoices()' own not-found message is replaced with one that
  // names the manifest. A statement error is kept as it is.
  if (m.doc == nullptr && m.error.empty()) m.notFound = "No freight bill of manifest " + ref + " was found.";
  return m;
}

Made manifestSearch(q32::Database& db, const std::string& criteria) {
  Made m = start(db, "manifest-search", "");
  std::map<std::string, std::string> c;
  // Criteria are "KEY=value" pairs separated by ';'. Keys are upper-cased and both sides trimmed,
  // for example "pro = 123; Types=DL". Parts without '=' are ignored.
  for (const std::string& part : splitList(criteria, ';')) {
    auto eq = part.find('=');
    if (eq == std::string::npos) continue;
    std::string k = trim(part.substr(0, eq));
    std::transform(k.begin(), k.end(), k.begin(), ::toupper);
    c[k] = trim(part.substr(eq + 1));
  }
  // `c[...]` inserts an empty entry for every key it reads. This is harmless, because the subtitle
  // below skips empty values.
  bool history = c["HISTORY"] == "1";
  // TYPES lists the manifest type letters to keep; without it all three are kept.
  std::string types = c.count("TYPES") ? c["TYPES"] : "DLC";
  const char* head = history ? "VXRLTL52" : "VXRLTL50";
  const char* line = history ? "VXRLTL53" : "VXRLTL51";
  // The %s markers are filled with the live or history tables only after all clauses are appended.
  // The ? markers are bound afterwards in the order their clauses were added.
  std::string sql =
      "SELECT H.REFERENCE,H.ENTDATE,H.MNFSTTYPE,H.ORIGTERM,H.DESTTERM,H.TRACTOR,H.DRIVER,H.DRVROUTE,"
      "H.RECNO FROM %s H,%s L WHERE H.REFERENCE = L.LINK";
  std::vector<q32::Value> values;
  // A blank date adds nothing. A date that Value::date marks invalid makes the whole search return
  // notFound.
  auto dateClause = [&](const char* key, const char* op) {
    if (c[key].empty()) return true;
    q32::Value v = q32::Value::date(c[key]);
    if (v.kind() == q32::Value::Kind::Invalid) return false;
    sql += std::string(" AND H.ENTDATE ") + op + " ?";
    values.push_back(v);
    return true;
  };
  if (!dateClause("FROM", ">=") || !dateClause("TO", "<="))
    return nothing(std::move(m), "The manifest search dates are not dates: " + criteria);
  const std::pair<const char*, const char*> textClauses[] = {{"PRO", "L.PRONUM"},    {"ORIG", "H.ORIGTERM"},
                                                             {"DEST", "H.DESTTERM"}, {"TRACTOR", "H.TRACTOR"},
                                                             {"DRIVER", "H.DRIVER"}, {"ROUTE", "H.DRVROUTE"}};
  for (auto& [key, column] : textClauses)
    if (!c[key].empty()) {
      sql += std::string(" AND ") + column + " = ?";
      values.push_back(c[key]);
    }
  // Each of D, L and C missing from TYPES excludes that type. For example, TYPES "DL" adds
  // MNFSTTYPE <> 'C'.
  for (const char* t : {"D", "L", "C"})
    if (types.find(t) == std::string::npos) {
      sql += " AND H.MNFSTTYPE <> ?";
      values.push_back(t);
    }
  sql += " ORDER BY H.ENTDATE, H.REFERENCE";
  q32::Sql q = q32::Sql::format(sql, q32::Ident(head), q32::Ident(line));
  for (auto& v : values) q.bind(v);
  std::vector<Row> rows;
  q32::Failure f;
  if (!select(db, q, rows, f)) return failure(std::move(m), f);
  Document& doc = *m.doc;
  std::string shown;
  for (auto& [k, v] : c)
    if (!v.empty()) shown += (shown.empty() ? "" : ", ") + k + " " + v;
  doc.section(history ? "Manifest Search (History)" : "Manifest Search", shown);
  doc.table({{"Manifest #", 70, Align::Left, 1},
             {"Date", 64, Align::Left, 1},
             {"Type", 64, Align::Left, 1},
             {"Orig", 44, Align::Left, 1},
             {"Dest", 44, Align::Left, 1},
             {"Tractor", 0, Align::Left, 1},
             {"Driver", 0, Align::Left, 1},
             {"Route", 0, Align::Left, 1}});
  // The join gives one row per matching line. Rows of one manifest are adjacent because the ORDER
  // BY ends in REFERENCE, which is what the skip relies on.
  std::string previous;
  for (const Row& r : rows) {
    std::string ref = get(r, "REFERENCE");
    if (ref == previous) continue;  // one row per manifest, whatever number of lines matched
    previous = ref;
    doc.row({ref, get(r, "ENTDATE"), manifestType(get(r, "MNFSTTYPE")), get(r, "ORIGTERM"),
             get(r, "DESTTERM"), get(r, "TRACTOR"), get(r, "DRIVER"), get(r, "DRVROUTE")});
    ++m.items;
  }
  doc.endTable();
  // The empty table has been started, but the document is dropped here.
  if (m.items == 0) return nothing(std::move(m), "No manifest matches the search.");
  doc.totals({{"Manifests", std::to_string(m.items)}}, false);
  return m;
}

// ---- pickups ----------------------------------------------------------------------------------

namespace {

// Prints the record number without decimals, for example 1234.0 as "1234". This text is the LINK
// value of the pickup's lines and comments.
std::string recnoText(double recno) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.0f", recno);
  return buf;
}

}  // namespace

Made pickup(q32::Database& db, double recno) {
  std::string key = recnoText(recno);
  Made m = start(db, "pickup", key);
  q32::Failure f;
  std::vector<Row> head;
  const char* tables[][2] = {{"VXRLTL1", "VXRLTL2"}, {"VXRLTL3", "VXRLTL4"}};
  const char* lineTable = nullptr;
  // The live pickup tables are tried first, then history; the lines come from the table paired
  // with the header that matched.
  for (auto& t : tables) {
    if (!select(db, q32::Sql::format("SELECT * FROM %s WHERE RECNO = ?", q32::Ident(t[0])).bind(recno), head,
                f))
      return failure(std::move(m), f);
    if (!head.empty()) {
      lineTable = t[1];
      break;
    }
  }
  if (head.empty()) return nothing(std::move(m), "Pickup record " + key + " was not found.");
  const Row& p = head.front();
  std::vector<Row> lines, comments;
  if (!select(
          db,
          q32::Sql::format("SELECT * FROM %s WHERE LINK = ? ORDER BY RECNO", q32::Ident(lineTable)).bind(key),
          lines, f) ||
      !select(db, q32::Sql("SELECT COMMENTS FROM VXRLTL1C WHERE LINK = ? ORDER BY RECNO").bind(key), comments,
              f))
    return failure(std::move(m), f);
  std::string numbers;
  for (auto& l : lines)
    if (!get(l, "PICKUPNUM").empty()) numbers += (numbers.empty() ? "" : ", ") + get(l, "PICKUPNUM");
  Document& doc = *m.doc;
  // The subtitle lists the pickup numbers of the lines, for example "Pickup # 55, 56", or falls
  // back to the record number.
  doc.section("Pickup Request", numbers.empty() ? "Pickup " + key : "Pickup # " + numbers);
  doc.fields({{"Pickup Date", get(p, "PUDATE")},
              {"Entered", joined({get(p, "ENTDATE"), get(p, "TIME")})},
              {"Taken By", get(p, "TAKENBY")},
              {"Origin Term", get(p, "TERMS")},
              {"Ready At", get(p, "READYAT")},
              {"Shipping Hours", get(p, "SHIPHOURS")},
              {"Weight", get(p, "WEIGHT")},
              {"Pallets", get(p, "PALLETS")},
              {"Loose Pieces", get(p, "LOOSEPCS")},
              {"Driver", get(p, "DRIVER")},
              {"Carrier", joined({get(p, "CARRIER"), get(p, "CARRIERNME")})},
              {"Vendor", joined({get(p, "VENDREF"), get(p, "VENDNAME")})}});
  doc.boxes({{"Shipper",
              {joined({get(p, "NAME"), get(p, "SHIPREF").empty() ? "" : "(" + get(p, "SHIPREF") + ")"}),
               get(p, "ADDRESS"), get(p, "ADDRESS2"),
               cityLine(get(p, "CITY"), get(p, "STATE"), get(p, "ZIP")), joined({"Phone", get(p, "PHONE")}),
               get(p, "CONTACT").empty() ? "" : "Contact " + get(p, "CONTACT")}},
             {"Dispatch",
              {joined({"Assigned", get(p, "DATE1"), get(p, "TIME1"), get(p, "CONTACT1")}),
               joined({"Requested", get(p, "DATE2"), get(p, "TIME2"), get(p, "CONTACT2")}),
               joined({"Picked up", get(p, "DATE3"), get(p, "TIME3"), get(p, "CONTACT3")}),
               joined({"Delivered", get(p, "DATE4"), get(p, "TIME4"), get(p, "CONTACT4")}),
               joined({"Est. delivery", get(p, "DATE5"), get(p, "TIME5"), get(p, "CONTACT5")})}}});
  doc.table({{"Pickup #", 60, Align::Left, 1},
             {"Consignee", 0, Align::Left, 2},
             {"City", 0, Align::Left, 2},
             {"St", 24, Align::Left, 1},
             {"Zip", 44, Align::Left, 1},
             {"Term", 34, Align::Left, 1},
             {"Weight", 48, Align::Right, 1},
             {"Pallets", 40, Align::Right, 1},
             {"BOL #", 56, Align::Left, 1},
             {"Pro #", 56, Align::Left, 1}});
  q32::Decimal weight, pallets;
  for (const Row& l : lines) {
    // A line without a consignee name shows its carrier instead.
    std::string name = get(l, "NAME").empty() ? get(l, "CARRIER") : get(l, "NAME");
    weight += num(get(l, "WEIGHT"));
    pallets += num(get(l, "PALLETS"));
    doc.row({get(l, "PICKUPNUM"), name, get(l, "CITY"), get(l, "STATE"), get(l, "ZIP"), get(l, "TERMINAL"),
             get(l, "WEIGHT"), get(l, "PALLETS"), get(l, "BOLNUM"), get(l, "INVOICE")});
  }
  doc.endTable();
  m.items = static_cast<int>(lines.size());
  doc.totals({{"Total Pallets", whole(pallets)}, {"Total Weight", whole(weight)}}, false);
  if (!comments.empty()) {
    doc.heading("Comments");
    for (auto& c : comments) doc.paragraph(get(c, "COMMENTS"));
  }
  return m;
}

Made pickupList(q32::Database& db, const std::string& startDate, const std::string& endDate,
                const std::string& driver, const std::string& origin, const std::string& destination,
                const std::string& state) {
  Made m = start(db, "pickup-list", "");
  std::string sql =
      "SELECT "
      "NAME,TERMS,SHIPHOURS,RECNO,PALLETS,WEIGHT,READYAT,COMMENT,TIME2,ADDRESS,CITY,PHONE,CONTACT,DRIVER,"
      "ZIP,PUDATE FROM VXRLTL1 WHERE 1 = 1";
  std::vector<q32::Value> values;
  // Each bound is optional. A non-blank bound that is not a date returns notFound naming the text.
  for (auto [text, op] : {std::pair{trim(startDate), ">="}, std::pair{trim(endDate), "<="}}) {
    if (text.empty()) continue;
    q32::Value v = q32::Value::date(text);
    if (v.kind() == q32::Value::Kind::Invalid)
      return nothing(std::move(m), "\"" + text + "\" is not a date.");
    sql += std::string(" AND PUDATE ") + op + " ?";
    values.push_back(v);
  }
  if (!trim(origin).empty()) {
    sql += " AND TERMS = ?";
    values.push_back(trim(origin));
  }
  if (!trim(driver).empty()) {
    sql += " AND DRIVER = ?";
    values.push_back(trim(driver));
  }
  // A pickup's stage is its first unset dispatch date: DATE1 assigned, DATE2 expected, DATE3
  // picked up, DATE4 delivered. Any other state text, blank included, adds no condition.
  const std::string st = trim(state);
  if (st == "Not Assigned")
    sql += " AND DATE1 IS NULL";
  else if (st == "Assigned")
    sql += " AND DATE1 IS NOT NULL AND DATE2 IS NULL";
  else if (st == "Exp Pickup")
    sql += " AND DATE2 IS NOT NULL AND DATE3 IS NULL";
  else if (st == "Picked Up")
    sql += " AND DATE3 IS NOT NULL AND DATE4 IS NULL";
  else if (st == "Delivered")
    sql += " AND DATE4 IS NOT NULL";
  sql += " ORDER BY PUDATE, RECNO";
  q32::Sql q(sql);
  for (auto& v : values) q.bind(v);
  std::vector<Row> pickups;
  q32::Failure f;
  if (!select(db, q, pickups, f)) return failure(std::move(m), f);

  // The subtitle echoes the choices; an empty state shows "All".
  std::string filters = joined(
      {st.empty() ? "All" : st,
       trim(startDate).empty() && trim(endDate).empty() ? "" : trim(startDate) + " to " + trim(endDate),
       trim(driver).empty() ? "" : "driver " + trim(driver),
       trim(origin).empty() ? "" : "from " + trim(origin),
       trim(destination).empty() ? "" : "to " + trim(destination)},
      ", ");
  Document& doc = *m.doc;
  doc.section("Pick Ups", filters);
  doc.table({{"Date", 64, Align::Left, 1},
             {"Shipper Name", 0, Align::Left, 2},
             {"Orig Term", 34, Align::Left, 1},
             {"Consignee", 0, Align::Left, 2},
             {"City", 0, Align::Left, 2},
             {"Dest Term", 34, Align::Left, 1},
             {"Pallets", 38, Align::Right, 1},
             {"Weight", 46, Align::Right, 1},
             {"Exp PU", 36, Align::Left, 1},
             {"Ready At", 46, Align::Left, 2},
             {"Driver", 40, Align::Left, 1}});
  q32::Decimal pallets, weight;
  for (const Row& p : pickups) {
    std::string link = get(p, "RECNO");
    // The destination filters lines, not pickups. A pickup with no line to that terminal
    // contributes no rows, and each pickup costs one more statement.
    q32::Sql ls =
        trim(destination).empty()
            ? q32::Sql(
                  "SELECT NAME,CITY,TERMINAL,CARRIER,WEIGHT,PALLETS FROM VXRLTL2 WHERE LINK = ? "
                  "ORDER BY RECNO")
                  .bind(link)
            : q32::Sql(
                  "SELECT NAME,CITY,TERMINAL,CARRIER,WEIGHT,PALLETS FROM VXRLTL2 WHERE LINK = ? AND "
                  "TERMINAL = ? ORDER BY RECNO")
                  .bind(link)
                  .bind(trim(destination));
    std::vector<Row> lines;
    if (!select(db, ls, lines, f)) return failure(std::move(m), f);
    for (const Row& l : lines) {
      std::string name = get(l, "NAME").empty() ? get(l, "CARRIER") : get(l, "NAME");
      // Values are rounded before summing, so the totals match the cells shown. For example, two
      // lines of 10.4 show 10 each and total 20.
      q32::Decimal w = num(get(l, "WEIGHT")).rounded(0), pl = num(get(l, "PALLETS")).rounded(0);
      weight += w;
      pallets += pl;
      doc.row({get(p, "PUDATE"), get(p, "NAME"), get(p, "TERMS"), name, get(l, "CITY"), get(l, "TERMINAL"),
               whole(pl), whole(w), get(p, "TIME2"), get(p, "READYAT"), get(p, "DRIVER")});
      ++m.items;
    }
  }
  doc.endTable();
  // The table was started before it was known whether any line matched; with none, the document is
  // dropped.
  if (m.items == 0) return nothing(std::move(m), "No pickups match the list's choices.");
  doc.totals({{"Total Pallets", whole(pallets)}, {"Total Weight", whole(weight)}}, false);
  return m;
}

Made repetitivePickups(q32::Database& db, const std::string& filter) {
  Made m = start(db, "repetitive-pickups", "");
  // The filter must be exactly two comma-separated items, both dates; anything else returns
  // notFound quoting the filter.
  auto dates = splitList(filter, ',');
  if (dates.size() != 2 || q32::Value::date(dates[0]).kind() != q32::Value::Kind::Date ||
      q32::Value::date(dates[1]).kind() != q32::Value::Kind::Date)
    return nothing(std::move(m), "The pickup generation report needs a start and an end date (\"" + filter +
                                     "\" names none).");
  // The pickups of the range whose shipper has a repetitive template: those the run made.
  std::vector<Row> rows;
  q32::Failure f;
  if (!select(db,
              q32::Sql(
                  "SELECT P.PUDATE,P.SHIPREF,P.NAME,P.CITY,P.TERMS,P.READYAT,P.WEIGHT,P.PALLETS,P.RECNO FROM "
                  "VXRLTL1 P WHERE P.PUDATE >= ? AND P.PUDATE <= ? AND EXISTS (SELECT 1 FROM VXRLTL1R R "
                  "WHERE R.SHIPREF = P.SHIPREF) ORDER BY P.PUDATE, P.NAME, P.RECNO")
                  .bindDate(dates[0])
                  .bindDate(dates[1]),
              rows, f))
    return failure(std::move(m), f);
  if (rows.empty())
    return nothing(std::move(m),
                   "No repetitive pickups were generated from " + dates[0] + " to " + dates[1] + ".");
  Document& doc = *m.doc;
  doc.section("Repetitive Pickups Generated", dates[0] + " to " + dates[1]);
  doc.table({{"Date", 64, Align::Left, 1},
             {"Shipper", 60, Align::Left, 1},
             {"Name", 0, Align::Left, 2},
             {"City", 0, Align::Left, 2},
             {"Term", 36, Align::Left, 1},
             {"Ready At", 60, Align::Left, 1},
             {"Weight", 50, Align::Right, 1},
             {"Pallets", 44, Align::Right, 1},
             {"Record", 50, Align::Right, 1}});
  q32::Decimal weight, pallets;
  for (const Row& r : rows) {
    weight += num(get(r, "WEIGHT"));
    pallets += num(get(r, "PALLETS"));
    doc.row({get(r, "PUDATE"), get(r, "SHIPREF"), get(r, "NAME"), get(r, "CITY"), get(r, "TERMS"),
             get(r, "READYAT"), get(r, "WEIGHT"), get(r, "PALLETS"), get(r, "RECNO")});
  }
  doc.endTable();
  m.items = static_cast<int>(rows.size());
  doc.totals({{"Pickups", std::to_string(rows.size())},
              {"Total Weight", whole(weight)},
              {"Total Pallets", whole(pallets)}},
             false);
  return m;
}

// ---- posting reports --------------------------------------------------------------------------

namespace {

// What differs between the posting runs' reports; the rest (the run's rows in a table with each
// row's validation message, and the counts and sums a clerk checks before posting) is one routine.
struct TransferReport {
  // Each report names its own table, columns and texts; transferReport lays them out the same way
  // for both.
  const char* kind;          // file name: "ar-transfer"
  const char* statement;     // the run's work rows, the run number bound
  const char* defaultTitle;  // when the caller gives none
  const char* items;         // "Bills", "Payments"
  const char* none;          // said when the run has no rows: "... in posting run "
  const char* amount;        // the amount column of the work table
  // True where a missing work table means the run has not happened yet. A failed select is then
  // shown as "no rows" instead of an error.
  bool noTableIsEmpty;       // the run makes its work table: before any run there is none
  std::vector<Column> columns;
  // Builds one row's cells except the last; transferReport appends the row's ERRORMSG as the final
  // cell, so `columns` needs one more entry than this returns.
  std::vector<std::string> (*cells)(const Row&);  // the table's cells but the last, the error
};

Made transferReport(q32::Database& db, const std::string& run, const std::string& title,
                    const TransferReport& spec) {
  std::string key = trim(run);
  Made m = start(db, spec.kind, key);
  std::vector<Row> rows;
  q32::Failure f;
  const bool read = select(db, q32::Sql(spec.statement).bind(key), rows, f);
  // With noTableIsEmpty set, a failed select falls through with no rows and ends in the `none`
  // message.
  if (!read && !spec.noTableIsEmpty) return failure(std::move(m), f);
  if (rows.empty()) return nothing(std::move(m), spec.none + key + ".");
  Document& doc = *m.doc;
  doc.section(trim(title).empty() ? spec.defaultTitle : trim(title), "Run " + key);
  doc.table(spec.columns);
  q32::Decimal total, good;
  int errors = 0;
  for (const Row& r : rows) {
    std::string err = get(r, "ERRORMSG");
    total += num(get(r, spec.amount));
    // A row counts as an error when ERRORMSG is non-blank. Its amount still goes into the total
    // but not into the amount without errors.
    if (err.empty())
      good += num(get(r, spec.amount));
    else
      ++errors;
    std::vector<std::string> cells = spec.cells(r);
    cells.push_back(err);
    doc.row(cells);
  }
  doc.endTable();
  m.items = static_cast<int>(rows.size());
  doc.totals({{spec.items, std::to_string(rows.size())},
              {std::string(spec.items) + " with errors", std::to_string(errors)},
              {"Amount without errors", money(good.format(2))},
              {"Total Amount", money(total.format(2))}});
  return m;
}

}  // namespace

Made arTransfer(q32::Database& db, const std::string& run, const std::string& title) {
  static const TransferReport spec{
      "ar-transfer",
      "SELECT BILLNUM,INVAMT,ARACCOUNT,BILLREF,BILLNAME,ERRORMSG,PONUMBER,PUDATE FROM VXRLTLT1 WHERE LINK = "
      "? "
      "ORDER BY BILLNUM",
      "A/R Transfer",
      "Bills",
      "There are no freight bills in posting run ",
      "INVAMT",
      false,
      {{"Bill #", 50, Align::Left, 1},
       {"Date", 62, Align::Left, 1},
       {"Bill To", 50, Align::Left, 1},
       {"Name", 100, Align::Left, 2},
       {"PO #", 50, Align::Left, 1},
       {"A/R Cat", 40, Align::Left, 1},
       {"Amount", 60, Align::Right, 1},
       {"Error", 0, Align::Left, 4}},
      [](const Row& r) -> std::vector<std::string> {
        return {get(r, "BILLNUM"),  get(r, "PUDATE"),    get(r, "BILLREF"),      get(r, "BILLNAME"),
                get(r, "PONUMBER"), get(r, "ARACCOUNT"), money(get(r, "INVAMT"))};
      }};
  return transferReport(db, run, title, spec);
}

Made apTransfer(q32::Database& db, const std::string& run, const std::string& title) {
  static const TransferReport spec{"ap-transfer",
                                   "SELECT * FROM VXRLTLT2 WHERE LINK = ? ORDER BY VENDREF, BILLNUM",
                                   "A/P Transfer",
                                   "Payments",
                                   "There are no vendor payments in posting run ",
                                   "VENDAMT",
                                   true,
                                   {{"Vendor", 46, Align::Left, 1},
                                    {"Name", 90, Align::Left, 2},
                                    {"Bill #", 52, Align::Left, 1},
                                    {"Invoice", 56, Align::Left, 1},
                                    {"Inv Date", 62, Align::Left, 1},
                                    {"Expense Acct", 50, Align::Left, 2},
                                    {"Amount", 56, Align::Right, 1},
                                    {"Error", 0, Align::Left, 4}},
                                   [](const Row& r) -> std::vector<std::string> {
                                     return {get(r, "VENDREF"),       get(r, "VENDNAME"), get(r, "BILLNUM"),
                                             get(r, "INVNUM"),        get(r, "INVDATE"),  get(r, "ENTRYACC"),
                                             money(get(r, "VENDAMT"))};
                                   }};
  return transferReport(db, run, title, spec);
}

// Reports a finished ConsolidatedRun; it reads nothing but the carrier from the database.
Made consolidatedPosting(q32::Database& db, const ConsolidatedRun& run) {
  Made m = start(db, "ar-consolidated", run.throughDate);
  if (run.invoices.empty())
    return nothing(std::move(m),
                   "No freight bills picked up through " + run.throughDate + " are ready for A/R.");
  Document& doc = *m.doc;
  doc.section("Consolidated Posting To A/R", "Picked up through " + run.throughDate);
  doc.table({{"Customer", 56, Align::Left, 1},
             {"Name", 100, Align::Left, 2},
             {"Invoice #", 56, Align::Left, 1},
             {"Bill #", 56, Align::Left, 1},
             {"PU Date", 62, Align::Left, 1},
             {"Amount", 60, Align::Right, 1},
             {"Posted / Error", 0, Align::Left, 4}});
  q32::Decimal posted;
  int billsKept = 0;
  for (const auto& inv : run.invoices) {
    for (const auto& b : inv.bills) {
      // Posted bills show "Posted". A kept-back bill shows its own reason when it has one, and its
      // customer's reason otherwise.
      std::string status = inv.posted ? "Posted" : !b.error.empty() ? b.error : inv.error;
      doc.row({inv.customer, inv.name, inv.invoice, b.bill, b.pickupDate, money(b.amount), status});
      if (!inv.posted) ++billsKept;
      ++m.items;
    }
    // Only posted invoices add to the amount posted, using each invoice's total.
    if (inv.posted) posted += num(inv.total);
    // A closing line per customer shows the invoice number, empty when not posted, and the invoice
    // total.
    doc.row({"", "", inv.invoice, "", inv.posted ? "Invoice" : "Not posted", money(inv.total), ""}, true);
  }
  doc.endTable();
  doc.totals({{"Invoices Posted", std::to_string(run.posted())},
              {"Bills Posted", std::to_string(run.billsPosted())},
              {"Bills Not Posted", std::to_string(billsKept)},
              {"Amount Posted", money(posted.format(2))}});
  if (run.cancelled)
    doc.paragraph("The run was cancelled; the customers not posted are left for the next run.");
  return m;
}

Made payAuthorizations(q32::Database& db, const std::string& vendor) {
  std::string v = trim(vendor);
  Made m = start(db, "payment-authorizations", v);
  // Only authorizations not yet posted are listed, ordered by vendor and bill, or by bill alone
  // for one vendor.
  q32::Sql q =
      v.empty() ? q32::Sql("SELECT * FROM VXRLTL94 WHERE POSTED <> '1' ORDER BY VENDREF, BILLNUMBER")
                : q32::Sql("SELECT * FROM VXRLTL94 WHERE POSTED <> '1' AND VENDREF = ? ORDER BY BILLNUMBER")
                      .bind(v);
  std::vector<Row> rows;
  q32::Failure f;
  if (!select(db, q, rows, f)) return failure(std::move(m), f);
  if (rows.empty())
    return nothing(std::move(m), v.empty() ? "There are no open payment authorizations."
                                           : "Vendor " + v + " has no open payment authorizations.");
  Document& doc = *m.doc;
  doc.section("Payment Authorizations", v.empty() ? "Open, not yet posted" : "Vendor " + v);
  doc.table({{"Vendor", 0, Align::Left, 2},
             {"Freight Bill", 58, Align::Left, 1},
             {"CL Pro#", 56, Align::Left, 1},
             {"BOL #", 52, Align::Left, 1},
             {"Invoice", 58, Align::Left, 1},
             {"Date", 64, Align::Left, 1},
             {"Proj Amt", 56, Align::Right, 1},
             {"Vend Amt", 56, Align::Right, 1},
             {"Pay Amt", 56, Align::Right, 1}});
  q32::Decimal proj, pay;
  for (const Row& r : rows) {
    proj += num(get(r, "PROJAMT"));
    pay += num(get(r, "PAYAMT"));
    doc.row({joined({get(r, "VENDREF"), get(r, "VENDNAME")}), get(r, "BILLNUMBER"), get(r, "CLPRONUM"),
             get(r, "BOLNUM"), get(r, "VENDINV"), get(r, "DATEREC"), money(get(r, "PROJAMT")),
             money(get(r, "VENDAMT")), money(get(r, "PAYAMT"))});
  }
  doc.endTable();
  m.items = static_cast<int>(rows.size());
  doc.totals({{"Authorizations", std::to_string(rows.size())},
              {"Projected", money(proj.format(2))},
              {"Total To Pay", money(pay.format(2))}});
  return m;
}

// ---- quote ------------------------------------------------------------------------------------

Made quote(q32::Database& db, const std::string& reference) {
  // Laid out like the freight bill invoice, with "Quoted Total" in place of the invoice total and
  // amount due. The configuration's quote message, when set, closes the document.
  std::string ref = trim(reference);
  Made m = start(db, "quote", ref);
  std::vector<Row> head, lines, config;
  q32::Failure f;
  if (!select(db, q32::Sql("SELECT * FROM VXRLTLQ1 WHERE REFERENCE = ?").bind(ref), head, f))
    return failure(std::move(m), f);
  if (head.empty()) return nothing(std::move(m), "Quote " + ref + " was not found.");
  if (!select(db, q32::Sql("SELECT * FROM VXRLTLQ2 WHERE REFERENCE = ? ORDER BY RECNO").bind(ref), lines,
              f) ||
      !select(db, q32::Sql("SELECT QUOTEMSG FROM VXRLTL20 WHERE RECNO = 1"), config, f))
    return failure(std::move(m), f);
  const Row& q = head.front();
  Document& doc = *m.doc;
  doc.section("Freight Quote", "Quote # " + ref);
  doc.fields({{"Quote #", ref},
              {"Date", get(q, "QDATE")},
              {"Expires", get(q, "EXPDATE")},
              {"Sales Rep", get(q, "SALESREP")},
              {"Contact", get(q, "CONTACT")},
              {"Billing", billingType(get(q, "BILLTYPE"))},
              {"Quote Type", listName(get(q, "QTYPE"), {"One Time", "30 Day"})},
              {"Origin", get(q, "ORIGTEM")},
              {"Destination", get(q, "DESTTERM")}});
  doc.boxes({{"Shipper",
              {get(q, "SHIPNAME"), get(q, "SHIPADD1"), get(q, "SHIPADD2"),
               cityLine(get(q, "SHIPCITY"), get(q, "SHIPSTATE"), get(q, "SHIPZIP")), get(q, "SHIPPHONE")}},
             {"Consignee",
              {get(q, "CONNAME"), get(q, "CONADD1"), get(q, "CONADD2"),
               cityLine(get(q, "CONCITY"), get(q, "CONSTATE"), get(q, "CONZIP")), get(q, "CONPHONE")}},
             {"Quoted To", {get(q, "BILLNAME"), joined({"Account", get(q, "BILLTO")})}}});
  doc.table({{"Pieces", 48, Align::Right, 1},
             {"HM", 24, Align::Center, 1},
             {"Description", 0, Align::Left, 3},
             {"Class", 40, Align::Right, 1},
             {"Weight", 58, Align::Right, 1},
             {"Rate", 58, Align::Right, 1},
             {"Charge", 72, Align::Right, 1}});
  std::vector<std::pair<std::string, std::string>> sums;
  std::string total;
  for (const Row& l : lines) {
    std::string d = get(l, "DESCRIPT");
    // Summary lines go to the totals block. Invoice Total is held back to become the Quoted Total,
    // with the header's INVAMT used when there is no such line.
    if (isSummary(d)) {
      if (trim(d) == "Invoice Total")
        total = get(l, "TOTAL");
      else
        sums.push_back({trim(d), money(get(l, "TOTAL"))});
      continue;
    }
    doc.row({get(l, "PIECES"), get(l, "HM"), d, get(l, "CLASS"), get(l, "WEIGHT"), get(l, "CWT"),
             money(get(l, "TOTAL"))});
    ++m.items;
  }
  doc.endTable();
  if (total.empty()) total = get(q, "INVAMT");
  sums.push_back({"Quoted Total", money(total)});
  doc.totals(sums);
  if (!config.empty() && !get(config.front(), "QUOTEMSG").empty())
    doc.paragraph(get(config.front(), "QUOTEMSG"));
  return m;
}

}  // namespace ltlr
