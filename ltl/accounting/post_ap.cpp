/*
 * Builds A/P invoices for carrier charges and posts them. Gather reads open vendor slots of
 * A/P-ready LTL and small-package bills, unposted logistics legs and unpaid trip sheets. It checks
 * each charge for duplicates, accounts, terms, age and A/R clearance, then writes one VXRLTLT2 row
 * per due charge under a new run number in LINK, with ERRORMSG holding its problem. List reports a
 * run and deletes it. Post gathers, asks whether to go on past errors, then sends each error-free
 * charge, or each small-package vendor-invoice group, to the payables module through PostInvoice.
 */
#include "ltl/accounting/post_ap.h"

#include <map>

#include "ltl/platform/siblings.h"
#include "os/desktop.h"
#include "os/modules.h"
#include "q32015/catalog.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"

namespace ltl::accounting {
namespace {

constexpr const char* kCaption = "Tallowmere";
constexpr const char* kPayablesName = "Accounts Payable";
constexpr int kModuleMissing = -2;
// Error number that PostInvoice's message shows for database and account failures, as opposed to
// the codes the payables module returns.
constexpr int kDatabaseError = -1;

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

// A vendor invoice number is kept to its last 10 characters.
std::string invoiceKey(std::string_view invoice) {
  // Example: "ABCDE1234567890" (15 characters) keeps "1234567890"; keys of 10 characters or fewer
  // are kept whole after trimming.
  std::string t = trimmed(invoice);
  return t.size() > 10 ? t.substr(t.size() - 10) : t;
}

// Whole days from an invoice date (MM/DD/YYYY) to today; nullopt when it is not a date.
std::optional<long> daysSince(const std::string& mdy) {
  // Example: an invoice dated five days ago gives 5. A future date gives a negative count, which
  // the callers treat as not yet due.
  auto d = q32::Date::fromMdy(mdy);
  if (!d) return std::nullopt;
  return d->daysUntil(q32::Date::today());
}

using Rows = std::vector<std::vector<std::string>>;

// A statement's rows as text; nullopt (failure filled) when it failed.
std::optional<Rows> select(q32::Database& db, const q32::Sql& sql, q32::Failure& f) {
  // The mutex is held through prepare, execute and every row read. Rows come back as untrimmed
  // strings in column order.
  std::lock_guard lock(db.mutex());
  auto st = db.prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) return std::nullopt;
  Rows rows;
  while (st->next()) {
    std::vector<std::string> r;
    for (int c = 0; c < st->columnCount(); ++c) r.emplace_back(st->text(c));
    rows.push_back(std::move(r));
  }
  return rows;
}

// The kinds of source a charge comes from.
struct Source {
  // type is the ENTRYTYPE letter written to the work row; PostableRows and PostInvoice use it to
  // pick the source table and the grouping.
  char type;
  const char* table;         // bill table
  const char* postingSetup;  // where its posting account is set up
  const char* checking;      // progress text
  const char* notCleared;    // the customer has not paid
};
const Source kLtl{'F', "VXRLTL81", "VXRLTL20", "Checking Freight Bill : %s",
                  "This Freight Bill Has Not Cleared AR"};
const Source kSmall{'S', "Q3SP81", "Q3SP20", "Checking Small Package : %s",
                    "This Small Package Bill Has Not Cleared AR"};
const Source kLogistics{'L', "VXRLOG81", "Q3LOG20", "Checking Logistic Freight Bill : %s",
                        "This Logistics Freight Bill Has Not Cleared AR"};

// Trip sheets pay the carrier (or the owner-operator driver) of a trucking trip.
const Source kTrip{'T', "VXRTR01", "VXRLTL20", "Adding Trip Sheet %s %s", ""};

// One vendor charge as read from its source.
struct Candidate {
  // Arguments follow member order. slot is "1" to "4" for bill slots and "0" for logistics legs
  // and trip sheets. sourceRecno is the RECNO that PostInvoice claims for legs and trips; bill
  // slots are claimed by bill number instead.
  Candidate(const Source* src, std::string b, std::string v, std::string vn, std::string a, std::string i,
            std::string id, std::string pd, std::string sn, std::string sl, std::string sr)
      : source(src),
        bill(std::move(b)),
        vendor(std::move(v)),
        vendorName(std::move(vn)),
        amount(std::move(a)),
        invoice(std::move(i)),
        invDate(std::move(id)),
        pickupDate(std::move(pd)),
        statnum(std::move(sn)),
        slot(std::move(sl)),
        sourceRecno(std::move(sr)) {}
  const Source* source;
  std::string bill, vendor, vendorName, amount, invoice, invDate, pickupDate, statnum, slot, sourceRecno;
  // Trip sheets: sub number, the trip's own expense account, vendor confirmation, A/R state.
  std::string sub, glAcc, glDept, glLoc, confirmed, arStatus;
  bool carrier = false;
};

// b defaults to empty, for formats with a single %s.
std::string fmt(const char* format, const std::string& a, const std::string& b = {}) {
  return _Fmt(format, a.c_str(), b.c_str());
}

}  // namespace

// Setup is read once per gather. Optional links are nullopt when the account is not set up or has
// no ACCLINK. posting and postingError are keyed by a Source's postingSetup table.
struct ApPosting::Setup {
  std::optional<std::string> payables;  // the A/P payables account's link
  bool skipAr = false;
  std::optional<std::string> fallbackExpense;
  std::map<std::string, std::optional<std::string>> posting;  // by setup table; nullopt: none set up
  std::map<std::string, std::string> postingError;            // by setup table
};

bool BoxApQuestions::postDespiteErrors() {
  return os::messageBox(
             owner_,
             "There were errors\nContinue with Posting records with no Errors?!\nSee report for details",
             kCaption, os::Buttons::OkCancel, os::Icon::Question) == os::Answer::Ok;
}

bool BoxApQuestions::runReport() {
  return os::messageBox(owner_, "Posting Finished\nRun Report ?", kCaption, os::Buttons::OkCancel,
                        os::Icon::Question) == os::Answer::Ok;
}

ApPosting::ApPosting(q32::Database& db, os::Hwnd owner, freight::Messages& messages)
    : db_(db), owner_(owner), messages_(messages) {}

void ApPosting::sqlFailure(const q32::Failure& f) {
  messages_.tell(f.text(), "Sql Failure");
}

// An empty column list from the catalogue means VXRLTLT2 does not exist yet, so it is created here
// on first use.
bool ApPosting::EnsureWorkTable() {
  q32::Failure f;
  auto cols = q32::tableColumns(db_, "VXRLTLT2", f);
  if (!cols) {
    sqlFailure(f);
    return false;
  }
  if (!cols->empty()) return true;
  // Another workstation may create it at the same moment: failures here are looked at only
  // through the second look at the catalogue.
  q32::Failure ignored;
  db_.run(
      "CREATE TABLE VXRLTLT2 (BILLNUM CHAR(15),VENDAMT CHAR(15),POSTACC CHAR(20),ENTRYACC CHAR(20),VENDREF "
      "CHAR(15),VENDNAME CHAR(40),LINK CHAR(15),ERRORMSG CHAR(150),PICKUPDATE DATE,INVDATE DATE,VENDNUM "
      "CHAR(1),INVNUM CHAR(12),VENDTERMS CHAR(10),ENTRYTYPE CHAR(1),LTLRECNO CHAR(15),RECNO NUMERIC(14))",
      ignored);
  db_.run("CREATE INDEX VXRLTLT2_RECNO ON VXRLTLT2 (RECNO)", ignored);
  db_.run("CREATE INDEX VXRLTLT2_LINK ON VXRLTLT2 (LINK)", ignored);
  db_.run("CREATE INDEX VXRLTLT2_LINK_ERRORMSG ON VXRLTLT2 (LINK, ERRORMSG)", ignored);
  // Success depends only on the table existing afterwards. The failure shown is the catalogue's if
  // that failed, else whatever the create statements last recorded.
  cols = q32::tableColumns(db_, "VXRLTLT2", f);
  if (!cols || cols->empty()) {
    sqlFailure(f.failed() ? f : ignored);
    return false;
  }
  return true;
}

// Looks up the ACCLINK of a VXRGEN1 account, taking only LEVEL 1 or M rows. Returns nullopt for a
// failed query (shown), no row or a blank link.
std::optional<std::string> ApPosting::accountLink(const std::string& acc, const std::string& dept,
                                                  const std::string& loc) {
  q32::Failure f;
  auto r = select(db_,
                  q32::Sql("SELECT ACCLINK FROM VXRGEN1 WHERE ACCOUNT = ? AND DEPT = ? AND LOCATION = ? AND "
                           "(LEVEL = '1' OR LEVEL = 'M')")
                      .bind(acc)
                      .bind(dept)
                      .bind(loc),
                  f);
  if (!r) sqlFailure(f);
  if (!r || r->empty() || trimmed((*r)[0][0]).empty()) return std::nullopt;
  return trimmed((*r)[0][0]);
}

// Reverse of accountLink, without the level filter; returns false on a failed query or no row,
// leaving the outputs untouched.
bool ApPosting::accountOfLink(const std::string& link, std::string& acc, std::string& dept,
                              std::string& loc) {
  q32::Failure f;
  auto r = select(db_, q32::Sql("SELECT ACCOUNT,DEPT,LOCATION FROM VXRGEN1 WHERE ACCLINK = ?").bind(link), f);
  if (!r || r->empty()) return false;
  acc = trimmed((*r)[0][0]);
  dept = trimmed((*r)[0][1]);
  loc = trimmed((*r)[0][2]);
  return true;
}

bool ApPosting::readSetup(Setup& s) {
  q32::Failure f;
  // Only the first VXRAP21 row by RECNO counts. A blank payables account leaves payables unset,
  // which Gather counts as one error.
  auto ap = select(db_, q32::Sql("SELECT PAYACC,PAYDEPT,PAYLOC FROM VXRAP21 ORDER BY RECNO"), f);
  if (!ap) {
    sqlFailure(f);
    return false;
  }
  if (!ap->empty() && !trimmed((*ap)[0][0]).empty())
    s.payables = accountLink(trimmed((*ap)[0][0]), trimmed((*ap)[0][1]), trimmed((*ap)[0][2]));
  auto ltl = select(db_, q32::Sql("SELECT SKIPAR FROM VXRLTL20 ORDER BY RECNO"), f);
  if (!ltl) {
    sqlFailure(f);
    return false;
  }
  // SKIPAR "1" in the first VXRLTL20 row exempts every charge from the A/R clearance check.
  s.skipAr = !ltl->empty() && trimmed((*ltl)[0][0]) == "1";
  // The fallback expense account is used when a vendor's own account is blank or has no link; a
  // failed or empty read just leaves it unset.
  auto fb = select(db_, q32::Sql("SELECT ACCOUNT1,DEPT1,LOC1 FROM VXRTR39 WHERE RECNO = 1"), f);
  if (fb && !fb->empty() && !trimmed((*fb)[0][0]).empty())
    s.fallbackExpense = accountLink(trimmed((*fb)[0][0]), trimmed((*fb)[0][1]), trimmed((*fb)[0][2]));
  // A missing setup row, a blank account and an account without a link all store nullopt with a
  // message template that takes vendor and bill. Logistics uses one wording for every case.
  for (const Source* src : {&kLtl, &kSmall, &kLogistics}) {
    auto p = select(db_,
                    q32::Sql::format("SELECT POSTACC,POSTDEPT,POSTLOC FROM %s ORDER BY RECNO",
                                     q32::Ident(src->postingSetup)),
                    f);
    std::string table = src->postingSetup;
    if (!p || p->empty() || trimmed((*p)[0][0]).empty()) {
      s.posting[table] = std::nullopt;
      s.postingError[table] =
          src->type == 'L' ? "Vendor Ref : %s on Bill Number : %s Has No/Invalid Post Account Set Up"
                           : "Vendor Ref : %s on Bill Number : %s Has No Posting Account Setup, Cannot Post";
      continue;
    }
    s.posting[table] = accountLink(trimmed((*p)[0][0]), trimmed((*p)[0][1]), trimmed((*p)[0][2]));
    if (!s.posting[table])
      s.postingError[table] =
          src->type == 'L' ? "Vendor Ref : %s on Bill Number : %s Has No/Invalid Post Account Set Up"
                           : "Vendor Ref : %s on Bill Number : %s Invalid Posting Account Setup, Cannot Post";
  }
  return true;
}

ApGathered ApPosting::Gather(BatchProgress& progress) {
  ApGathered g;
  if (!EnsureWorkTable()) return g;
  Setup setup;
  if (!readSetup(setup)) return g;
  q32::Failure f;
  // The run number from nextNumber goes into LINK on every row this gather writes; List, Post and
  // DeleteRun find the rows by it.
  long long run = q32::nextNumber(db_, "VXRLTLT2", 1, 1, f);
  if (run < 0) {
    sqlFailure(f);
    return g;
  }
  g.run = std::to_string(run);
  if (!setup.payables) {
    messages_.tell("Invalid Payables Account in A/P Set up", kCaption);
    ++g.errors;
  }

  // Every candidate, read first, then checked one by one.
  std::vector<Candidate> candidates;
  // Each bill row carries four vendor slots of six columns starting at column 4: VENDREF,
  // VENDNAME, AMOUNT, VENDINV, INVDATE, TRANSAP.
  for (const Source* src : {&kLtl, &kSmall}) {
    auto rows = select(
        db_,
        q32::Sql::format(
            "SELECT BILLNUMBER,PICKUPDATE,RECNO,STATNUM,VENDREF1,VENDNAME1,AMOUNT1,VENDINV1,INVDATE1,"
            "TRANSAP1,VENDREF2,VENDNAME2,AMOUNT2,VENDINV2,INVDATE2,TRANSAP2,VENDREF3,VENDNAME3,AMOUNT3,"
            "VENDINV3,INVDATE3,TRANSAP3,VENDREF4,VENDNAME4,AMOUNT4,VENDINV4,INVDATE4,TRANSAP4 FROM %s "
            "WHERE APREADY = '1' AND APPOSTED <> '1' ORDER BY BILLNUMBER",
            q32::Ident(src->table)),
        f);
    if (!rows) {
      sqlFailure(f);
      return g;
    }
    for (const auto& r : *rows)
      for (int n = 0; n < 4; ++n) {
        // Example: n = 2 (the third slot) gives c = 16, so VENDREF3 is at 16 and TRANSAP3 at 21.
        // Slots without a vendor or already transferred (TRANSAP "1") are skipped.
        const int c = 4 + n * 6;
        if (trimmed(r[c]).empty() || trimmed(r[c + 5]) == "1") continue;
        // Invoice and pickup dates are kept untrimmed, as read.
        candidates.emplace_back(src, trimmed(r[0]), trimmed(r[c]), trimmed(r[c + 1]), trimmed(r[c + 2]),
                                trimmed(r[c + 3]), r[c + 4], r[1], trimmed(r[3]), std::to_string(n + 1),
                                trimmed(r[2]));
      }
  }
  {
    // The authorized amount when there is one; the projected cost otherwise.
    auto rows = select(
        db_,
        q32::Sql("SELECT VXRLOG81.BILLNUMBER,VXRLOG84.SCAC,VXRLOG84.PROJAMT,VXRLOG84.ACTAMT,"
                 "VXRLOG84.INVNUM,VXRLOG84.DATEREC,VXRLOG81.PICKUPDATE,VXRLOG81.STATNUM,VXRLOG84.RECNO "
                 "FROM VXRLOG81,VXRLOG84 WHERE VXRLOG81.APREADY = '1' AND VXRLOG81.APPOSTED <> '1' AND "
                 "VXRLOG81.BILLNUMBER = VXRLOG84.BILLNUMBER AND VXRLOG84.POSTED <> '1' ORDER BY "
                 "VXRLOG81.BILLNUMBER,VXRLOG84.RECNO"),
        f);
    if (!rows) {
      sqlFailure(f);
      return g;
    }
    for (const auto& r : *rows) {
      // A leg without a SCAC is skipped; the SCAC serves as the vendor reference. Example: ACTAMT
      // blank and PROJAMT "300" give amount "300".
      if (trimmed(r[1]).empty()) continue;
      std::string amount = trimmed(r[3]).empty() ? trimmed(r[2]) : trimmed(r[3]);
      candidates.emplace_back(&kLogistics, trimmed(r[0]), trimmed(r[1]), "", amount, trimmed(r[4]), r[5],
                              r[6], trimmed(r[7]), "0", trimmed(r[8]));
    }
  }

  {
    progress.text("Counting Trip Sheets");
    auto rows = select(
        db_,
        q32::Sql("SELECT RECNO,INVNUM,DRIVER1,DRIVER2,CARRIER,TOTAL1,TOTAL2,TOTAL3,PRONUMBER,SUBPRONUM,"
                 "ADDATE,PAYDATE,ACCOUNT,DEPT,LOC,TOTALPAY,BOL,CONFIRMED,ARSTATUS FROM VXRTR01 WHERE "
                 "PAYSTATUS = '0' AND INVNUM <> '' AND PAYDATE IS NOT NULL ORDER BY PRONUMBER,SUBPRONUM"),
        f);
    if (!rows) {
      sqlFailure(f);
      return g;
    }
    for (const auto& r : *rows) {
      // A carrier's trip pays the carrier's vendor; a driver's trip the owner-operator's vendor.
      const bool carrier = !trimmed(r[4]).empty();
      // Vendor lookup runs once per trip sheet. A failed query ends the gather; a trip whose
      // carrier or driver has no vendor reference is skipped.
      auto vendor =
          carrier
              ? select(db_, q32::Sql("SELECT VENDORREF FROM VXRTR65 WHERE REFERENCE = ?").bind(trimmed(r[4])),
                       f)
              : select(db_, q32::Sql("SELECT VENDREF FROM VXRTR32 WHERE REFERENCE = ?").bind(trimmed(r[2])),
                       f);
      if (!vendor) {
        sqlFailure(f);
        return g;
      }
      if (vendor->empty() || trimmed((*vendor)[0][0]).empty()) continue;
      // For a trip, PRONUMBER is the bill, TOTALPAY the amount, INVNUM the invoice, PAYDATE the
      // invoice date and ADDATE the pickup date, with no status number, slot "0" and the trip's
      // RECNO as source.
      Candidate c{&kTrip, trimmed(r[8]),  trimmed((*vendor)[0][0]),
                  "",     trimmed(r[15]), trimmed(r[1]),
                  r[11],  r[10],          "",
                  "0",    trimmed(r[0])};
      c.sub = trimmed(r[9]);
      c.glAcc = trimmed(r[12]);
      c.glDept = trimmed(r[13]);
      c.glLoc = trimmed(r[14]);
      c.confirmed = trimmed(r[17]);
      c.arStatus = trimmed(r[18]);
      c.carrier = carrier;
      candidates.push_back(std::move(c));
    }
  }

  // The range counts every candidate, including those skipped later for lacking invoice data or
  // not being due.
  progress.range(static_cast<long>(candidates.size()));
  long done = 0, rowNumber = 0;
  for (const Candidate& c : candidates) {
    // Stopping deletes the rows already written for this run, so a cancelled gather leaves none
    // behind.
    if (progress.stop()) {
      g.cancelled = true;
      DeleteRun(g.run);
      return g;
    }
    // The trip text takes bill and sub number; the other sources' texts have one %s.
    progress.text(fmt(c.source->checking, c.bill, c.sub));
    progress.position(++done);
    // Without its invoice number or date a charge waits for its authorization.
    if (c.invoice.empty() || c.invDate.empty()) continue;
    ApRow row;
    row.bill = c.bill;
    row.vendor = c.vendor;
    row.vendorName = c.vendorName;
    // The 10-character key serves the duplicate check, small-package grouping and the posted
    // invoice.
    row.invoice = invoiceKey(c.invoice);
    row.invDate = c.invDate;
    row.pickupDate = c.pickupDate;
    row.slot = c.slot;
    row.type = std::string(1, c.source->type);
    row.sourceRecno = c.sourceRecno;
    auto amount = q32::Decimal::parse(c.amount, true);
    // Amounts that parse are written with 2 decimals; an unparsable amount is kept as text and
    // reported by the checks.
    row.amount = amount ? amount->format(2) : c.amount;

    // A trip sheet is paid from its own expense account once its vendor has confirmed, its
    // delivery is cleared with A/R (ARSTATUS 1; 2: exceptions with A/R outstanding) and its pay
    // date has come.
    auto checkTrip = [&](const Candidate& t, ApRow& r) -> std::optional<std::string> {
      // The trip's own account must have a link. The payables account takes precedence over the
      // source's posting account, as in the main check.
      auto link = t.glAcc.empty() ? std::nullopt : accountLink(t.glAcc, t.glDept, t.glLoc);
      if (!link) return fmt("No Gl Account for Trip Sheet : %s %s  -  Cannot Post", t.bill, t.sub);
      r.entryAcc = *link;
      if (setup.payables) {
        r.postAcc = *setup.payables;
      } else if (auto& p = setup.posting[t.source->postingSetup]) {
        r.postAcc = *p;
      } else {
        return fmt(setup.postingError[t.source->postingSetup].c_str(), t.vendor, t.bill);
      }
      // Confirmation is required only for carrier trips, not driver trips.
      if (t.carrier && t.confirmed != "1")
        return std::string("Cannot pay vendor - Vendor Confirmation has not been received");
      if (t.arStatus == "2")
        return std::string("Cannot pay vendor - Delivery contained Exceptions and AR is outstanding");
      if (t.arStatus != "1") return std::string("Cannot pay vendor - AR Status Not Ready!");
      auto age = daysSince(t.invDate);
      // A missing or future invoice date makes the trip wait ("") rather than fail.
      if (!age || *age < 0) return std::string();
      if (!amount)
        return fmt("Vendor Ref : %s on Bill Number : %s Has an Amount That Is Not a Number, Cannot Post",
                   t.vendor, t.bill);
      return std::nullopt;
    };
    auto check = [&]() -> std::optional<std::string> {  // the first failure, or nullopt; "" not due
      // The duplicate check comes first: any VXRAP1 entry for this vendor with the same invoice
      // key, other than TYPE 4, stops the charge.
      auto dup =
          select(db_,
                 q32::Sql("SELECT RECNO FROM VXRAP1 WHERE REFERENCE = ? AND INVREF = ? AND TYPE != '4'")
                     .bind(c.vendor)
                     .bind(row.invoice),
                 f);
      // A failed query becomes the error text, so it lands in the work row like any other problem.
      if (!dup) return f.text();
      if (!dup->empty())
        return fmt("Duplicate Invoice Number : %s For Vendor : %s, Cannot Post", row.invoice, c.vendor);
      auto vend = select(
          db_,
          q32::Sql("SELECT ACC1,DEPT1,LOC1,TERMSREF,NAME FROM VXRAP50 WHERE REFERENCE = ?").bind(c.vendor),
          f);
      if (!vend) return f.text();
      if (vend->empty())
        return fmt("Vendor Ref : %s on Bill Number : %s Is Invalid  Cannot Post", c.vendor, c.bill);
      const auto& v = (*vend)[0];
      // The name from VXRAP50 fills in only when the source gave none, as for logistics legs and
      // trips.
      if (row.vendorName.empty()) row.vendorName = trimmed(v[4]);
      row.terms = trimmed(v[3]);
      // Trip sheets leave here after the vendor checks; the terms, A/R and small-package rules
      // below do not apply to them.
      if (c.source->type == 'T') return checkTrip(c, row);
      // Expense account: the link of the vendor's ACC1, else the fallback. Without a fallback, a
      // blank ACC1 and an ACC1 without a link give different messages.
      if (trimmed(v[0]).empty()) {
        if (!setup.fallbackExpense)
          return fmt("Vendor Ref : %s on Bill Number : %s Has No G/L Account Set Up, Cannot Post", c.vendor,
                     c.bill);
        row.entryAcc = *setup.fallbackExpense;
      } else if (auto link = accountLink(trimmed(v[0]), trimmed(v[1]), trimmed(v[2]))) {
        row.entryAcc = *link;
      } else if (setup.fallbackExpense) {
        row.entryAcc = *setup.fallbackExpense;
      } else {
        return fmt("Vendor Ref : %s on Bill Number : %s Has Invalid G/L Account Set Up, Cannot Post",
                   c.vendor, c.bill);
      }
      if (setup.payables) {
        row.postAcc = *setup.payables;
      } else if (auto& p = setup.posting[c.source->postingSetup]) {
        row.postAcc = *p;
      } else {
        return fmt(setup.postingError[c.source->postingSetup].c_str(), c.vendor, c.bill);
      }
      // Due for payment: 31 days after the invoice without terms, DAYSDUE1 + 1 with day terms.
      auto age = daysSince(c.invDate);
      // An unreadable invoice date makes the charge wait instead of failing.
      if (!age) return std::string();
      long needed = 31;
      // Example: terms of TYPE 1 with DAYSDUE1 30 need 31 days. Any other type needs 0, so the
      // charge is due at once. Terms not found in VXRAP20 keep 31.
      if (!row.terms.empty()) {
        auto t =
            select(db_, q32::Sql("SELECT TYPE,DAYSDUE1 FROM VXRAP20 WHERE REFERENCE = ?").bind(row.terms), f);
        if (!t) return f.text();
        if (!t->empty()) {
          if (trimmed((*t)[0][0]) == "1")
            needed = q32::Decimal::numval((*t)[0][1]).toLong() + 1;
          else
            needed = 0;
        }
      }
      if (*age < needed) return std::string();
      // The customer must have paid, unless the vendor is one of our own companies.
      bool exempt = setup.skipAr;
      if (!exempt) {
        auto iv =
            select(db_, q32::Sql("SELECT INTVENDOR FROM VXRLTL29 WHERE REFERENCE = ?").bind(c.vendor), f);
        if (!iv) return f.text();
        exempt = !iv->empty() && trimmed((*iv)[0][0]) == "1";
      }
      // Cleared means the status number names a VXRAR1 invoice whose OPENCLOSED is "C". An empty
      // status number counts as not cleared; nullopt means the query failed.
      auto cleared = [&](const std::string& statnum) -> std::optional<bool> {
        if (statnum.empty()) return false;
        auto oc =
            select(db_, q32::Sql("SELECT OPENCLOSED FROM VXRAR1 WHERE INVOICENUM = ?").bind(statnum), f);
        if (!oc) return std::nullopt;
        return !oc->empty() && trimmed((*oc)[0][0]) == "C";
      };
      if (!exempt) {
        auto ok = cleared(c.statnum);
        if (!ok) return f.text();
        if (!*ok) return std::string(c.source->notCleared);
      }
      if (c.source->type == 'S') {
        // The whole vendor invoice is paid at once: every bill on it must be paid and old enough.
        q32::Sql members(
            row.invoice.size() == 10
                ? "SELECT BILLNUMBER,INVDATE1,STATNUM FROM Q3SP81 WHERE RIGHT(TRIM(VENDINV1),10) = ?"
                : "SELECT BILLNUMBER,INVDATE1,STATNUM FROM Q3SP81 WHERE VENDINV1 = ?");
        auto m = select(db_, members.bind(row.invoice), f);
        if (!m) return f.text();
        for (const auto& member : *m) {
          if (!exempt) {
            auto ok = cleared(trimmed(member[2]));
            if (!ok) return f.text();
            if (!*ok) return std::string("This Small Package Invoice Number Has Not Fully Cleared AR");
          }
          auto memberAge = daysSince(member[1]);
          // Every member, this bill included, needs at least 31 days since its own invoice date,
          // and an unreadable date fails the group.
          if (!memberAge || *memberAge < 31)
            return std::string("This Small Package Group Contains an Invoice Date < 30 Days");
        }
      }
      if (!amount)
        return fmt("Vendor Ref : %s on Bill Number : %s Has an Amount That Is Not a Number, Cannot Post",
                   c.vendor, c.bill);
      return std::nullopt;
    };
    // nullopt posts cleanly; "" counts the charge as waiting and writes no row; any other text
    // becomes the row's error, cut to 150 characters to fit ERRORMSG.
    auto problem = check();
    if (problem && problem->empty()) {  // not due yet
      ++g.waiting;
      continue;
    }
    if (problem) {
      row.error = problem->substr(0, 150);
      ++g.errors;
    }
    // Clean rows get a NULL ERRORMSG, which is what PostableRows selects on.
    q32::Value err = problem ? q32::Value(row.error) : q32::Value::null();
    // Amount and name are cut to their column widths. RECNO numbers this run's rows from 1 in
    // candidate order.
    if (!db_.run(
            q32::Sql("INSERT INTO VXRLTLT2 (BILLNUM,VENDAMT,VENDREF,VENDNAME,POSTACC,ENTRYACC,LINK,ERRORMSG,"
                     "LTLRECNO,PICKUPDATE,RECNO,INVDATE,VENDNUM,INVNUM,VENDTERMS,ENTRYTYPE) VALUES "
                     "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                .bind(row.bill)
                .bind(row.amount.substr(0, 15))
                .bind(row.vendor)
                .bind(row.vendorName.substr(0, 40))
                .bind(row.postAcc)
                .bind(row.entryAcc)
                .bind(g.run)
                .bind(err)
                .bind(row.sourceRecno)
                .bindDate(row.pickupDate)
                .bind(++rowNumber)
                .bindDate(row.invDate)
                .bind(row.slot)
                .bind(row.invoice)
                .bind(row.terms)
                .bind(row.type),
            f)) {
      // A failed insert deletes the run's rows and returns with ok still false.
      sqlFailure(f);
      DeleteRun(g.run);
      return g;
    }
    ++g.rows;
  }
  g.ok = true;
  return g;
}

// Deletes every work row of one run; rows of other runs stay.
bool ApPosting::DeleteRun(const std::string& run) {
  q32::Failure f;
  if (db_.run(q32::Sql("DELETE FROM VXRLTLT2 WHERE LINK = ?").bind(run), f)) return true;
  sqlFailure(f);
  return false;
}

bool ApPosting::report(const std::string& run, const char* title) {
  // After a failed load the handle is still looked up; only a missing module or export ends
  // without a report.
  if (!os::hostModuleHandle(owner_, sib::kReports))
    messages_.tell("Unable to load DLL Q32LTLR.DLL", "Report Error");
  os::ModuleHandle reports = os::getModuleHandle(sib::kReports);
  if (!reports) {
    messages_.tell("Q32LTLR.DLL is not currently installed. Please install DLL and retry.", "Report Error");
    return false;
  }
  auto* fn = os::getProc<sib::DoApTransferReportFn*>(reports, "DoApTransferReport");
  if (!fn) {
    messages_.tell("Unable to find report in Q32LTLR.DLL", "Report Error");
    return false;
  }
  fn(owner_, run.c_str(), title, "");
  return true;
}

// A listing run gathers, reports the rows by run number, then deletes them; nothing is posted.
bool ApPosting::List(BatchProgress& progress) {
  ApGathered g = Gather(progress);
  if (!g.ok) return false;
  report(g.run, kApReadyTitle);
  return DeleteRun(g.run);
}

// Non-small-package rows come first in RECNO order. Small-package rows follow, sorted by invoice
// then vendor so Post can group consecutive rows. Only rows without an error are read. A failed
// read returns an empty list.
std::vector<ApRow> ApPosting::PostableRows(const std::string& run) {
  std::vector<ApRow> out;
  q32::Failure f;
  for (const char* sql :
       {"SELECT BILLNUM,VENDAMT,POSTACC,ENTRYACC,VENDREF,PICKUPDATE,VENDNUM,ENTRYTYPE,LTLRECNO,"
        "INVNUM,INVDATE,VENDNAME FROM VXRLTLT2 WHERE LINK = ? AND ERRORMSG IS NULL AND ENTRYTYPE "
        "<> 'S' ORDER BY RECNO",
        "SELECT BILLNUM,VENDAMT,POSTACC,ENTRYACC,VENDREF,PICKUPDATE,VENDNUM,ENTRYTYPE,LTLRECNO,"
        "INVNUM,INVDATE,VENDNAME FROM VXRLTLT2 WHERE LINK = ? AND ERRORMSG IS NULL AND ENTRYTYPE "
        "= 'S' ORDER BY INVNUM,VENDREF,RECNO"}) {
    auto rows = select(db_, q32::Sql(sql).bind(run), f);
    if (!rows) {
      sqlFailure(f);
      return {};
    }
    for (const auto& r : *rows) {
      ApRow a;
      a.bill = trimmed(r[0]);
      a.amount = trimmed(r[1]);
      a.postAcc = trimmed(r[2]);
      a.entryAcc = trimmed(r[3]);
      a.vendor = trimmed(r[4]);
      a.pickupDate = r[5];
      a.slot = trimmed(r[6]);
      a.type = trimmed(r[7]);
      a.sourceRecno = trimmed(r[8]);
      a.invoice = trimmed(r[9]);
      a.invDate = r[10];
      a.vendorName = trimmed(r[11]);
      out.push_back(std::move(a));
    }
  }
  return out;
}

namespace {

// Each field is followed by \x01; for example {"a","b"} gives "a\x01b\x01". This is the record
// format sent to the payables module.
std::string record(std::initializer_list<std::string> fields) {
  std::string out;
  for (const auto& f : fields) out += f + '\x01';
  return out;
}

// Marks a bill A/P posted once every slot with a vendor has been transferred.
bool markBillWhenDone(q32::Database& db, const char* table, const std::string& bill, q32::Failure& f) {
  auto r = select(
      db,
      q32::Sql::format("SELECT VENDREF1,VENDREF2,VENDREF3,VENDREF4,TRANSAP1,TRANSAP2,TRANSAP3,TRANSAP4 "
                       "FROM %s WHERE BILLNUMBER = ?",
                       q32::Ident(table))
          .bind(bill),
      f);
  if (!r) return false;
  // Any slot with a vendor whose TRANSAP is not "1" leaves the bill open and returns true without
  // an update. A bill number with no row goes straight to the update, which then changes nothing.
  for (const auto& row : *r)
    for (int n = 0; n < 4; ++n)
      if (!trimmed(row[n]).empty() && trimmed(row[n + 4]) != "1") return true;
  return db.run(
      q32::Sql::format("UPDATE %s SET APPOSTED = '1' WHERE BILLNUMBER = ?", q32::Ident(table)).bind(bill), f);
}

}  // namespace

sib::SendDLLMessageFn* ApPosting::payables() {
  // The host is asked to load the payables module; its result is not checked, only whether the
  // module is present afterwards.
  os::hostModuleHandle(owner_, sib::kPayables);
  os::ModuleHandle module = os::getModuleHandle(sib::kPayables);
  const std::string caption = _Fmt("%s Connection Error", kPayablesName);
  if (!module) {
    messages_.tell(_Fmt("%s is not currently installed!", kPayablesName), caption);
    return nullptr;
  }
  auto* send = os::getProc<sib::SendDLLMessageFn*>(module, "SendDLLMessage");
  if (!send)
    messages_.tell(_Fmt("Function %s not found in current version of %s.", "SendDLLMessage", kPayablesName),
                   caption);
  return send;
}

// rows is one invoice: a single charge, or a small-package group sharing vendor and invoice key.
// The header's accounts, vendor and bill come from the first row; the distribution total sums all
// rows.
ApPosting::Outcome ApPosting::PostInvoice(const std::vector<ApRow>& rows, const std::string& dueDate) {
  if (rows.empty()) return Outcome::Failed;
  const ApRow& first = rows.front();
  auto tell = [&](int code, const std::string& text) {
    messages_.tell(_Fmt("Post Error - Record Not Posted - Error # %i \n%s", code, text.c_str()),
                   "Post Invoices");
  };
  auto* send = payables();
  if (!send) return Outcome::Failed;
  std::string payAcc, payDept, payLoc, expAcc, expDept, expLoc;
  // Both links must map back to a VXRGEN1 account before anything is changed.
  if (!accountOfLink(first.postAcc, payAcc, payDept, payLoc) ||
      !accountOfLink(first.entryAcc, expAcc, expDept, expLoc)) {
    tell(kDatabaseError,
         "The G/L account of link " + first.postAcc + " or " + first.entryAcc + " is not on file");
    return Outcome::Failed;
  }
  q32::Money total;
  for (const ApRow& r : rows) total += q32::Decimal::numval(r.amount);

  // The mutex is held for the whole transaction, including the payables call.
  std::lock_guard lock(db_.mutex());
  q32::Transaction tx(db_);
  if (!tx.ok()) {
    tell(kDatabaseError, tx.failure().text());
    return Outcome::Failed;
  }
  q32::Failure f;
  auto failed = [&](const q32::Failure& why) {
    tx.rollback();
    tell(kDatabaseError, why.text());
    return Outcome::Failed;
  };
  // Claim every source row first: a row another run has posted meanwhile is not changed here
  // (the update finds nothing) and this invoice is not made.
  for (const ApRow& r : rows) {
    long long changed = 0;
    bool ok;
    // Trip sheets move from PAYSTATUS 0 to 2; logistics legs get POSTED "1" and bill slots get
    // TRANSAPn "1".
    if (r.type == "T") {
      ok = db_.run(q32::Sql("UPDATE VXRTR01 SET PAYSTATUS = '2' WHERE RECNO = ? AND PAYSTATUS = '0'")
                       .bind(static_cast<long long>(q32::Decimal::numval(r.sourceRecno).toLong())),
                   f, &changed);
    } else if (r.type == "L") {
      ok = db_.run(q32::Sql("UPDATE VXRLOG84 SET POSTED = '1' WHERE RECNO = ? AND POSTED <> '1'")
                       .bind(static_cast<long long>(q32::Decimal::numval(r.sourceRecno).toLong())),
                   f, &changed);
    } else {
      const char* table = r.type == "S" ? "Q3SP81" : "VXRLTL81";
      // The slot's TRANSAPn column; anything other than "1" to "4" falls back to TRANSAP1.
      // Example: slot "3" sets TRANSAP3 only while it is not already "1".
      const std::string col =
          "TRANSAP" + (r.slot.size() == 1 && r.slot[0] >= '1' && r.slot[0] <= '4' ? r.slot : "1");
      ok = db_.run(q32::Sql::format("UPDATE %s SET %s = '1' WHERE BILLNUMBER = ? AND %s <> '1'",
                                    q32::Ident(table), q32::Ident(col), q32::Ident(col))
                       .bind(r.bill),
                   f, &changed);
    }
    if (!ok) return failed(f);
    // changed counts the rows the update touched. Zero means another run claimed the row first, so
    // the whole invoice is rolled back as Taken.
    if (changed == 0) {
      tx.rollback();
      return Outcome::Taken;
    }
  }
  // The header holds a "1", vendor, pickup date, invoice key, bill, the payables account's parts,
  // two empty fields and the due date.
  const std::string header = record({"1", first.vendor, first.pickupDate, first.invoice, first.bill, payAcc,
                                     payDept, payLoc, "", "", dueDate});
  // One distribution line goes to the expense account for the group total. Example: rows of 10.00
  // and 5.50 send 15.50.
  const std::string distribution = record({expAcc, expDept, expLoc, first.invoice, total.format(2)});
  char error[sib::kSendDLLMessageErrorSize] = "";
  // A nonzero code rolls back the claims and shows the module's error text with that code.
  int code = send(owner_, "MAKEINVOICE", header.c_str(), error, distribution.c_str());
  if (code != 0) {
    tx.rollback();
    tell(code, error);
    return Outcome::Failed;
  }
  // Once the invoice is made, each bill is closed when nothing remains open: a logistics bill when
  // none of its legs is unposted, an LTL or small-package bill when every vendor slot is
  // transferred. Trip sheets need no bill update.
  for (const ApRow& r : rows) {
    bool ok = true;
    if (r.type == "T") continue;
    if (r.type == "L") {
      auto open = select(
          db_, q32::Sql("SELECT RECNO FROM VXRLOG84 WHERE BILLNUMBER = ? AND POSTED <> '1'").bind(r.bill), f);
      ok = open &&
           (!open->empty() ||
            db_.run(q32::Sql("UPDATE VXRLOG81 SET APPOSTED = '1' WHERE BILLNUMBER = ?").bind(r.bill), f));
    } else {
      ok = markBillWhenDone(db_, r.type == "S" ? "Q3SP81" : "VXRLTL81", r.bill, f);
    }
    if (!ok) return failed(f);
  }
  if (!tx.commit()) {
    tell(kDatabaseError, tx.failure().text());
    return Outcome::Failed;
  }
  return Outcome::Posted;
}

ApPostResult ApPosting::Post(std::string_view dueDate, ApQuestions& questions,
                             const ProgressFactory& progress) {
  ApPostResult r;
  // A blank or unparsable due date stops before anything is gathered.
  auto due = q32::trim(dueDate).empty() ? std::nullopt : q32::makeDate(q32::trim(dueDate));
  if (!due) {
    messages_.tell("Please Enter a Due Date", kCaption);
    return r;
  }
  {
    // The gathering progress exists only inside this block and is destroyed at its end.
    auto gathering = progress("Sorting Freight Bills");
    r.gathered = Gather(*gathering);
  }
  if (!r.gathered.ok) return r;
  const std::string run = r.gathered.run;
  // When there are errors the user chooses: Cancel deletes the run, OK posts only the error-free
  // rows.
  if (r.gathered.errors > 0 && !questions.postDespiteErrors()) {
    DeleteRun(run);
    return r;
  }
  r.started = true;
  std::vector<ApRow> rows = PostableRows(run);
  // A missing payables module is told once; every row then waits for the next run.
  if (!rows.empty() && !payables()) {
    r.failed = static_cast<long>(rows.size());
    DeleteRun(run);
    return r;
  }
  // Tallies one invoice's outcome. A posted invoice also adds a summary line of type, bill, slot,
  // vendor, invoice and group total.
  auto count = [&](Outcome o, const std::vector<ApRow>& group) {
    if (o == Outcome::Posted) {
      ++r.invoices;
      q32::Money total;
      for (const auto& g : group) total += q32::Decimal::numval(g.amount);
      r.posted.push_back(group.front().type + " " + group.front().bill + " slot " + group.front().slot + " " +
                         group.front().vendor + " " + group.front().invoice + " " + total.format(2));
    } else if (o == Outcome::Taken) {
      ++r.taken;
    } else {
      ++r.failed;
    }
  };
  long done = 0;
  auto postingProgress = progress("Posting Freight Bills");
  BatchProgress& posting = *postingProgress;
  posting.range(static_cast<long>(rows.size()));
  size_t i = 0;
  // Each row before the first small-package row is posted as its own invoice; PostableRows put
  // every small-package row last.
  for (; i < rows.size() && rows[i].type != "S"; ++i) {
    if (posting.stop()) {
      r.cancelled = true;
      break;
    }
    posting.text(_Fmt("Posting Freight Bill : %s", rows[i].bill.c_str()));
    posting.position(++done);
    count(PostInvoice({rows[i]}, due->mdy()), {rows[i]});
  }
  // Each progress is released before the next one is made.
  postingProgress.reset();
  // Small-package charges: one invoice per vendor and vendor invoice number.
  auto smallProgress = progress("Small Package Bills");
  BatchProgress& smallPackages = *smallProgress;
  // The small-package range counts the rows left after the first loop.
  smallPackages.range(static_cast<long>(rows.size() - i));
  done = 0;
  // A cancel during the first loop skips this loop too.
  while (!r.cancelled && i < rows.size()) {
    if (smallPackages.stop()) {
      r.cancelled = true;
      break;
    }
    std::vector<ApRow> group{rows[i]};
    // Consecutive rows with the same invoice key and vendor form one group. Example: rows (A, v1),
    // (A, v1), (B, v1) make groups of 2 and 1.
    for (++i; i < rows.size() && rows[i].invoice == group.front().invoice &&
              rows[i].vendor == group.front().vendor;
         ++i)
      group.push_back(rows[i]);
    for (const auto& g : group)
      smallPackages.text(
          _Fmt("Adding Small Package : %s to Invoice : %s", g.bill.c_str(), g.invoice.c_str()));
    smallPackages.position(done += static_cast<long>(group.size()));
    count(PostInvoice(group, due->mdy()), group);
  }
  smallProgress.reset();
  // The report is offered after posting, and the run's rows are deleted whether or not it is run.
  if (questions.runReport()) report(run, kApPostedTitle);
  DeleteRun(run);
  return r;
}

}  // namespace ltl::accounting
