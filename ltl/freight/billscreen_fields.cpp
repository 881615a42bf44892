// The field rules of the freight bill entry screen: what happens when the clerk leaves a field,
// the lookup windows behind the references, and the 214 statuses that follow the dates.
#include <cstdlib>

#include "ltl/framework/custstop.h"
#include "ltl/framework/lookups.h"
#include "ltl/freight/billscreen.h"
#include "ltl/freight/delivery_rules.h"
#include "ltl/freight/vendor_legs.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"

namespace ltl {

namespace ids = billscreen;

namespace {

// Copies the trimmed view into an owned string, so the result can be kept after the control text
// it came from changes.
std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

// Turns a stored list index into a selection. Blank, non-numeric, negative or out-of-range text
// gives 0: with count 5, " 3 " gives 3 and "7" gives 0.
int indexOf(std::string_view stored, int count) {
  std::string s(q32::trim(stored));
  int i = s.empty() ? 0 : std::atoi(s.c_str());
  return i >= 0 && i < count ? i : 0;
}

}  // namespace

// ---- lookups ------------------------------------------------------------------------------------

bool PVvxrltl85Dlg::lookup(int id, bool fromExit) {
  // Only the first 50 characters of the trimmed field are searched for and remembered as given up.
  std::string value = trimmed(text(id)).substr(0, 50);
  // On a field exit, a value the clerk already dismissed in the search window for this field is
  // let through. Leaving the field again therefore does not reopen the same search.
  if (fromExit) {
    auto it = givenUp_.find(id);
    if (it != givenUp_.end() && it->second == value) return true;
  }
  // SearchWin may replace `value` with the pick, so the typed text is kept here for the given-up
  // memory.
  const std::string asked = value;
  // Separate customer and stop files: the shipper or consignee toggle picks the table to search.
  if ((id == ids::Consignee || id == ids::Shipper) && !generation_.combinedPartyLookup) {
    // The file the toggle names: by reference when one was typed, else by name.
    const bool consignee = id == ids::Consignee;
    const bool stop = consignee ? consStop_ : shipStop_;
    // A blank field, or a lookup not started by a field exit, searches by name. A typed reference
    // on exit searches by reference, and the column order and search mode follow from that.
    const bool byName = value.empty() || !fromExit;
    const std::string table = stop ? "VXRTR59" : "VXRAR50";
    const std::string spec = byName ? "NAME,Name,60,0,REFERENCE,Reference,20,0,CITY,City,60,0"
                                    : "REFERENCE,Reference,20,0,NAME,Name,60,0,CITY,City,60,0";
    const std::string statement = byName ? "SELECT NAME,REFERENCE,CITY,STR(RECNO) FROM " + table
                                         : "SELECT REFERENCE,NAME,CITY,STR(RECNO) FROM " + table;
    double r = ::SearchWin(HWindow(), byName ? 1 : 0, value, spec, statement, "", "",
                           stop ? "Stop File" : "Customer File");
    // No pick: the typed value is remembered as given up, the focus goes back to the field, and
    // the exit fails.
    if (r <= 0) {
      givenUp_[id] = asked;
      focusField(id);
      return false;
    }
    // After a pick, partyLeft reads the chosen reference again to fill the name, address and phone
    // block.
    setText(id, value);
    changed_ = true;
    return partyLeft(consignee);
  }
  if (id == ids::Consignee || id == ids::Shipper) {
    // Combined search over customers and stops. A pick whose source is 'S' switches the side to
    // the stop file, and the file buttons are redrawn to match.
    auto pick = searchCustomersAndStops(HWindow(), value);
    if (!pick) {
      givenUp_[id] = asked;
      focusField(id);
      return false;
    }
    const bool consignee = id == ids::Consignee;
    setText(id, pick->reference);
    (consignee ? consStop_ : shipStop_) = pick->source == 'S';
    setFileButtons();
    changed_ = true;
    return partyLeft(consignee);
  }
  // Every other field takes its search window from this chain, keyed on the control id.
  q32::FieldLookup l;
  if (id == ids::OrgTerm || id == ids::DestTerm)
    l = lookups::terminalFile(id);
  else if (id == ids::BillTo)
    l = lookups::customerByReference(id);
  else if (id == ids::ArAccount)
    l = {id, "Catagory File", "REFERENCE,Reference,20,0,DESCRIPT,Description,60,0",
         "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRAR59", 0};
  else if (id == ids::Route)
    l = {id, "Route File", "REFERENCE,Reference,30,0,DESCRIPT,Name,100,0",
         "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRLTL24", 0};
  else if (id == ids::FailCode) {
    // Partner failure codes are offered only when the generation allows them and the bill-to has a
    // row in VXREDI04. Otherwise the general failure file is searched.
    const std::string billTo = trimmed(text(ids::BillTo));
    auto partner = billTo.empty() || !generation_.partnerFailureCodes
                       ? std::nullopt
                       : readOne(q32::Sql("SELECT RECNO FROM VXREDI04 WHERE PARTNER = ?").bind(billTo));
    if (partner)
      l = {id, "Partner Acceptable Failure Codes", "REFERENCE,Reference,20,0,DESCRIPT,Description,60,0",
           "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXREDI04 WHERE PARTNER = " + q32::quote(billTo), 0};
    else
      l = {id, "Failure File", "REFERENCE,Reference,20,0,DESCRIPT,Description,60,0",
           "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRTR37", 0};
  } else if (generation_.zipVendorLookup && !trimmed(text(ids::ConZip)).empty()) {
    // The interline carriers that serve the consignee's zip.
    l = {id, "Vendors",
         "VENDOR,Vendor,15,0,VENDNAME,Name,30,0,CARRIER,Carrier,15,0,CITY,City,30,0,STATE,State,10,0,"
         "ZIPCODE,Zipcode,20,0,INTCODE,Int Code,30,0",
         "SELECT VENDOR,VENDNAME,CARRIER,CITY,STATE,ZIPCODE,INTCODE,STR(RECNO) FROM VXRLTL98 WHERE ZIPCODE "
         "= " +
             q32::quote(trimmed(text(ids::ConZip))),
         0};
  } else {
    // Any field not named above, legs included, searches the vendor file by name.
    l = {id, "Vendors", "NAME,Name,60,0,REFERENCE,Reference,20,0,REVENUE,Revenue,20,0,CDRATE,CD Rate,20,0",
         "SELECT NAME,REFERENCE,REVENUE,CDRATE,STR(RECNO) FROM VXRLTL29", 1};
  }
  // The same pick and given-up handling as above, with the chosen lookup's mode, columns and
  // title.
  double r = ::SearchWin(HWindow(), l.byName, value, l.spec, l.statement, "", "", l.title);
  if (r <= 0) {
    givenUp_[id] = asked;
    focusField(id);
    return false;
  }
  // A pick runs the field's own exit rule again for the bill-to, the destination terminal and the
  // leg vendors. Every other field just takes the chosen value.
  setText(id, value);
  changed_ = true;
  if (id == ids::BillTo) return billToLeft();
  if (id == ids::DestTerm) return terminalLeft(id);
  for (int n = 1; n <= 4; ++n)
    if (id == ids::legControl(n, ids::LegVendor)) return vendorLeft(n);
  return true;
}

// ---- field exits --------------------------------------------------------------------------------

std::intptr_t PVvxrltl85Dlg::onFieldExit(const os::FieldExit& e) {
  // Records the focus generation before the rules run, so that a rule that moves the focus can be
  // detected afterwards.
  const std::uint64_t before = os::focusGeneration();
  bool ok = true;
  const int id = e.id;
  switch (id) {
    case ids::BillNumber:
      ok = proNumberLeft();
      break;
    case ids::BillRep:
      ok = billRepLeft();
      break;
    case ids::PickupDate:
      ok = dateLeft(id);
      // The 214 pickup status follows only a pickup date that parsed, or a blank one.
      if (ok) pickup214Rule(id);
      break;
    case ids::DelDate:
      ok = dateLeft(id);
      if (ok) delivery214Rule();
      break;
    case ids::ClDate:
    case ids::EstDelDate:
    case ids::EntryDate:
      ok = dateLeft(id);
      break;
    case ids::Consignee:
      ok = partyLeft(true);
      break;
    case ids::Shipper:
      ok = partyLeft(false);
      break;
    case ids::ConZip:
      ok = zipLeft(true);
      break;
    case ids::ShipZip:
      ok = zipLeft(false);
      break;
    case ids::OrgTerm:
    case ids::DestTerm:
      ok = terminalLeft(id);
      break;
    case ids::BillTo:
      ok = billToLeft();
      // The bill-to decides the EDI 214 settings, so a new bill-to runs the pickup rule again.
      if (ok) pickup214Rule(id);
      break;
    case ids::ArAccount:
      ok = arAccountLeft();
      break;
    case ids::FailCode:
      ok = failCodeLeft();
      break;
    case ids::Route:
      ok = routeLeft();
      break;
    case ids::EstDelTime:
      ok = appointmentTimeLeft();
      break;
    case ids::OrgAmt:
    case ids::DestAmt:
    case ids::BillAmt:
    case ids::InvAmt:
    case ids::CodAmt:
    case ids::CodFee:
    case ids::InvoiceAmt:
      ok = amountLeft(id);
      break;
    default:
      // The four vendor legs share this path. An invoice date that is valid and not blank ticks AP
      // Ready; it is never unticked here.
      for (int n = 1; n <= 4; ++n) {
        if (id == ids::legControl(n, ids::LegVendor)) ok = vendorLeft(n);
        if (id == ids::legControl(n, ids::LegCode) || id == ids::legControl(n, ids::LegRate)) ok = legLeft(n);
        if (id == ids::legControl(n, ids::LegAmount)) ok = legAmountLeft(n);
        if (id == ids::legControl(n, ids::LegInvDate)) {
          ok = dateLeft(id);
          if (ok && !trimmed(text(id)).empty()) check(ids::ApReady, true);
        }
      }
      break;
  }
  // A nonzero result keeps the default focus move from running, both after a failed rule and after
  // a rule that placed the focus itself.
  if (!ok) return 1;
  // A rule that put the focus somewhere has decided where the clerk goes next.
  return os::focusGeneration() != before ? 1 : 0;
}

// A blank rep warns but lets the clerk leave the field. An unknown rep is cleared and refused.
// When exists gives no answer, the rep is kept as typed.
bool PVvxrltl85Dlg::billRepLeft() {
  std::string rep = trimmed(text(ids::BillRep));
  setText(ids::BillRep, rep);
  if (rep.empty()) {
    os::messageBox(HWindow(), "Bill Rep is Required", "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
    return true;
  }
  auto found = exists("VXRAR58", "REFERENCE", rep);
  if (found && !*found) {
    os::messageBox(HWindow(), "Invalid Bill Rep", "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
    setText(ids::BillRep, "");
    return false;
  }
  return true;
}

// A blank field is cleared and accepted. A date that parses is rewritten in month/day/year form,
// and anything else is refused.
bool PVvxrltl85Dlg::dateLeft(int id) {
  std::string typed = trimmed(text(id));
  if (typed.empty()) {
    setText(id, "");
    return true;
  }
  auto d = q32::makeDate(typed);
  if (!d) return refuse(id, "Invalid Date", "Invalid Data");
  setText(id, d->mdy());
  return true;
}

// A blank amount is accepted. Otherwise the value is shown rounded to two places, so 12.5 becomes
// 12.50. A refused value is named by the control's label, or by a fixed label for the COD and Inv
// fields.
bool PVvxrltl85Dlg::amountLeft(int id) {
  std::string typed = trimmed(text(id));
  if (typed.empty()) return true;
  auto v = q32::Decimal::parse(typed, true);
  if (!v) {
    const os::ControlTemplate* t = os::controlTemplate(item(id));
    std::string label = t && !t->label.empty() ? t->label : std::string("Amount");
    if (id == ids::CodAmt) label = "COD Amt";
    if (id == ids::CodFee) label = "COD Fee";
    if (id == ids::InvAmt) label = "Inv Amt";
    return refuse(id, label + " Must Be a Number", "Invalid Data");
  }
  setText(id, v->rounded(2).format(2));
  return true;
}

// Fills the party block from the customer or stop file. A reference with no row opens the search
// window instead.
bool PVvxrltl85Dlg::partyLeft(bool consignee) {
  const int field = consignee ? ids::Consignee : ids::Shipper;
  std::string ref = trimmed(text(field));
  setText(field, ref);
  if (ref.empty()) return true;
  const bool stop = consignee ? consStop_ : shipStop_;
  const char* table = stop ? "VXRTR59" : "VXRAR50";
  auto row = readRow(q32::Sql::format("SELECT RECNO,NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE FROM %s WHERE "
                                      "REFERENCE = ?",
                                      q32::Ident(table))
                         .bind(ref));
  if (row.empty()) return lookup(field, true);
  const int base = consignee ? ids::ConName : ids::ShipName;
  // The six controls from the name control onward must be consecutive ids in the order of the
  // SELECT: name, two address lines, city, state and zip.
  for (int i = 0; i < 6; ++i) setText(base + i, row[1 + i]);
  const long long recno = freight::recnoOf(row[0]);
  std::vector<std::string> phone =
      stop
          ? readRow(q32::Sql("SELECT PHONE,FAX FROM VXRTR59A WHERE LINK = ?").bind(std::to_string(recno)))
          : readRow(
                q32::Sql("SELECT TELEPHONE,FAX FROM VXRAR57 WHERE CUSTLINK = ?").bind(std::to_string(recno)));
  // A missing phone row leaves both phone and fax blank instead of reading past the row.
  phone.resize(2);
  setText(consignee ? ids::ConPhone : ids::ShipPhone, phone[0]);
  setText(consignee ? ids::ConFax : ids::ShipFax, phone[1]);
  // Only customers carry the appointment flag. A flag of "1" ticks Appointment Needed, and nothing
  // here unticks it.
  if (!stop) {
    auto app = readOne(q32::Sql("SELECT APPNEEDED FROM VXRAR50 WHERE REFERENCE = ?").bind(ref));
    if (app && *app == "1") check(ids::AppNeeded, true);
  }
  return true;
}

// With "Use Zipcode" off, the focus moves straight to the city and the zip service is skipped.
bool PVvxrltl85Dlg::zipLeft(bool consignee) {
  const int zip = consignee ? ids::ConZip : ids::ShipZip;
  const int city = consignee ? ids::ConCity : ids::ShipCity;
  setText(zip, trimmed(text(zip)));
  if (!checked(ids::UseZipcode)) {
    focusField(city);
    return true;
  }
  // The zip service runs only for a typed zip with a blank city, so a city the clerk already
  // entered is never overwritten.
  if (trimmed(text(zip)).empty() || !trimmed(text(city)).empty()) return true;
  return resolveZip(consignee);
}

// A blank terminal warns but is accepted. When exists gives no answer, the terminal is kept and
// the A/R account stays as it is.
bool PVvxrltl85Dlg::terminalLeft(int id) {
  std::string term = trimmed(text(id));
  setText(id, term);
  if (term.empty()) {
    os::messageBox(
        HWindow(),
        std::string(id == ids::OrgTerm ? "Origin Terminal" : "Destination Terminal") + " is Required",
        "Missing Data", os::Buttons::Ok, os::Icon::Exclamation);
    return true;
  }
  auto found = exists("VXRLTL87", "REFERENCE", term);
  if (!found) return true;
  // An unknown terminal goes to the search window, and the exit fails only if the clerk gives up.
  if (!*found && !lookup(id, true)) return false;
  // Only the destination terminal carries an A/R account to the bill, and only when the terminal
  // has one.
  if (id == ids::DestTerm) {
    auto ar = readOne(q32::Sql("SELECT ARACCOUNT FROM VXRLTL87 WHERE REFERENCE = ?").bind(trimmed(text(id))));
    if (ar && !ar->empty()) setText(ids::ArAccount, *ar);
  }
  return true;
}

// A known bill-to runs, in order, the credit check, the customer defaults and the rating settings.
// The last of these may tick "Auto Rated" and lock the class column.
bool PVvxrltl85Dlg::billToLeft() {
  std::string billTo = trimmed(text(ids::BillTo));
  setText(ids::BillTo, billTo);
  if (billTo.empty()) return true;
  auto name = readRow(q32::Sql("SELECT NAME FROM VXRAR50 WHERE REFERENCE = ?").bind(billTo));
  if (name.empty()) return lookup(ids::BillTo, true);
  setText(ids::BillName, name[0]);
  creditCheck();
  applyBillToDefaults();
  loadBillToRating(true);
  return true;
}

// Customer defaults from VXRLTL23. Each one is applied only when it has a value.
void PVvxrltl85Dlg::applyBillToDefaults() {
  const std::string billTo = trimmed(text(ids::BillTo));
  if (billTo.empty()) return;
  auto d = readRow(q32::Sql("SELECT BILLTYPE,CODAMOUNT,DISCOUNT,MESSAGE,ARACCOUNT,BILLTYPE2 FROM VXRLTL23 "
                            "WHERE REFERENCE = ?")
                       .bind(billTo));
  if (!d.empty()) {
    // The stored billing type becomes a list selection through indexOf, so a bad value selects the
    // first type.
    if (!d[0].empty()) select(ids::BillingType, indexOf(d[0], static_cast<int>(freight::kBillTypes.size())));
    // The COD amount is taken only when the selection, after any default, is type 4 or 5.
    int type = selection(ids::BillingType);
    if (type == 4 || type == 5) setText(ids::CodAmt, d[1]);
    // A discount the clerk typed is kept over the customer's default.
    if (!discountTyped_) setText(ids::Discount, d[2]);
    if (d[3] == "1") check(ids::PalletMessage, true);
    if (!d[4].empty()) setText(ids::ArAccount, d[4]);
  }
  auto m = readRow(q32::Sql("SELECT RATEAUDIT,REQAUDIT,CUSTCLASS,FBILLRATE,FBRATETYPE FROM VXRAR50 WHERE "
                            "REFERENCE = ?")
                       .bind(billTo));
  if (!m.empty()) {
    // The audit boxes follow the customer file both ways, ticked on "1" and unticked otherwise.
    check(ids::RateAudit, m[0] == "1");
    check(ids::AuditRequested, m[1] == "1");
  }
}

// A blank account warns but is accepted. An unknown one opens the category search.
bool PVvxrltl85Dlg::arAccountLeft() {
  std::string ar = trimmed(text(ids::ArAccount));
  setText(ids::ArAccount, ar);
  if (ar.empty()) {
    os::messageBox(HWindow(), "A/R Account is Required", "Missing Data", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return true;
  }
  auto found = exists("VXRAR59", "REFERENCE", ar);
  if (found && !*found) return lookup(ids::ArAccount, true);
  return true;
}

// A known vendor shows its name on the leg. An unknown one goes to the vendor search, whose pick
// runs this rule again.
bool PVvxrltl85Dlg::vendorLeft(int n) {
  const int field = ids::legControl(n, ids::LegVendor);
  std::string v = trimmed(text(field));
  setText(field, v);
  if (v.empty()) return true;
  auto name = readRow(q32::Sql("SELECT NAME FROM VXRLTL29 WHERE REFERENCE = ?").bind(v));
  if (name.empty()) return lookup(field, true);
  setText(ids::legControl(n, ids::LegName), name[0]);
  return true;
}

// Puts the leg's code on screen in upper case, then recomputes its rate and amount from the bill's
// origin, destination and bill amounts. On failure the leg keeps its old rate and amount and the
// exit still passes.
bool PVvxrltl85Dlg::legLeft(int n) {
  freight::VendorLeg leg{
      trimmed(text(ids::legControl(n, ids::LegVendor))), trimmed(text(ids::legControl(n, ids::LegCode))),
      trimmed(text(ids::legControl(n, ids::LegRate))), trimmed(text(ids::legControl(n, ids::LegAmount)))};
  setText(ids::legControl(n, ids::LegCode), q32::upper(leg.code));
  q32::Failure f;
  if (!freight::recomputeLeg(*db_, leg, {text(ids::OrgAmt), text(ids::DestAmt), text(ids::BillAmt)}, f)) {
    showFailure(f);
    return true;
  }
  setText(ids::legControl(n, ids::LegRate), leg.rate);
  setText(ids::legControl(n, ids::LegAmount), leg.amount);
  return true;
}

// The amount must first pass the number check. clampLeg may then change it for the leg's vendor,
// and the screen shows the result.
bool PVvxrltl85Dlg::legAmountLeft(int n) {
  const int field = ids::legControl(n, ids::LegAmount);
  if (!amountLeft(field)) return false;
  freight::VendorLeg leg{trimmed(text(ids::legControl(n, ids::LegVendor))), "", "", trimmed(text(field))};
  q32::Failure f;
  if (!freight::clampLeg(*db_, leg, f)) {
    showFailure(f);
    return true;
  }
  setText(field, leg.amount);
  return true;
}

// With partner codes in force, the code must exist for this bill-to in VXREDI04. Otherwise it is
// checked against VXRTR37, and a code not found opens the matching search.
bool PVvxrltl85Dlg::failCodeLeft() {
  std::string code = trimmed(text(ids::FailCode));
  setText(ids::FailCode, code);
  if (code.empty()) return true;
  const std::string billTo = trimmed(text(ids::BillTo));
  auto partner = billTo.empty() || !generation_.partnerFailureCodes
                     ? std::nullopt
                     : readOne(q32::Sql("SELECT RECNO FROM VXREDI04 WHERE PARTNER = ?").bind(billTo));
  std::optional<std::string> found =
      partner ? readOne(q32::Sql("SELECT RECNO FROM VXREDI04 WHERE PARTNER = ? AND REFERENCE = ?")
                            .bind(billTo)
                            .bind(code))
              : readOne(q32::Sql("SELECT RECNO FROM VXRTR37 WHERE REFERENCE = ?").bind(code));
  if (!found) return lookup(ids::FailCode, true);
  return true;
}

// An unknown route opens the route search. When exists gives no answer, the route is kept as
// typed.
bool PVvxrltl85Dlg::routeLeft() {
  std::string route = trimmed(text(ids::Route));
  setText(ids::Route, route);
  if (route.empty()) return true;
  auto found = exists("VXRLTL24", "REFERENCE", route);
  if (found && !*found) return lookup(ids::Route, true);
  return true;
}

// The time is checked only while an appointment is needed and a time was typed. It needs the
// appointment time format and an estimated delivery date.
bool PVvxrltl85Dlg::appointmentTimeLeft() {
  std::string time = trimmed(text(ids::EstDelTime));
  setText(ids::EstDelTime, time);
  if (!checked(ids::AppNeeded) || time.empty()) return true;
  const bool dateGiven = !trimmed(text(ids::EstDelDate)).empty();
  if (!freight::isAppointmentTime(time) || !dateGiven) {
    os::messageBox(HWindow(), "Invalid Appointment Date or Time\r\nFormat needs to be MM/DD/YYYY : HHMM",
                   "Invalid EDI Data", os::Buttons::Ok, os::Icon::Exclamation);
    // The focus goes to the missing date first, or to the time when the date is there.
    focusField(dateGiven ? ids::EstDelTime : ids::EstDelDate);
    return false;
  }
  // A valid appointment moves an unset delivery status to the first status and leaves any other
  // status alone.
  if (selection(ids::EstDelStatus) == 0) select(ids::EstDelStatus, 1);
  return true;
}

// Any billing type other than index 2 ticks the Ppf box, which is never unticked here. The focus
// then moves to the bill-to.
bool PVvxrltl85Dlg::billingTypeLeft() {
  if (selection(ids::BillingType) != 2) check(ids::Ppf, true);
  focusField(ids::BillTo);
  return true;
}

// ---- EDI 214 statuses on date entry -------------------------------------------------------------

void PVvxrltl85Dlg::pickup214Rule(int leftId) {
  // Runs only for a bill-to whose EDI214 flag starts with "1", and then only when its 214 form is
  // UPS or the interline role is 2 or 4.
  const std::string billTo = trimmed(text(ids::BillTo));
  if (billTo.empty()) return;
  auto edi = readRow(q32::Sql("SELECT EDI214,FORM214 FROM VXREDI03 WHERE REFERENCE = ?").bind(billTo));
  if (edi.empty() || edi[0].empty() || edi[0][0] != '1') return;
  const int role = selection(ids::InterlineRole);
  if (!(edi[1] == "UPS" || role == 2 || role == 4)) return;
  const int status = selection(ids::PuStatus);
  // Statuses 2 and 3 are left as they are. A blank pickup date resets the status to 0.
  if (status == 2 || status == 3) return;
  if (trimmed(text(ids::PickupDate)).empty()) {
    select(ids::PuStatus, 0);
    return;
  }
  // For bill-to 17270 a CL date is required. Without one, the field just left is cleared and the
  // pickup status goes back to 0.
  if (billTo == "17270" && trimmed(text(ids::ClDate)).empty()) {
    os::messageBox(HWindow(), "Pickup Date and CL Date are required\nPrior to Sending EDI214 Pickup Message",
                   "Missing Data for EDI 214 Customer", os::Buttons::Ok, os::Icon::Exclamation);
    setText(leftId, "");
    select(ids::PuStatus, 0);  // the pickup message is the one that cannot go
    focusField(leftId);
    return;
  }
  // A USF form keeps its current status. Any other form sets the pickup status to 1.
  if (edi[1] != "USF") select(ids::PuStatus, 1);
}

// For an EDI 214 bill-to with interline role 1 or 4, the delivery status follows the delivery
// date: 0 when blank, 1 when given. Statuses 2 and 3 are kept.
void PVvxrltl85Dlg::delivery214Rule() {
  const std::string billTo = trimmed(text(ids::BillTo));
  if (billTo.empty()) return;
  auto edi = readRow(q32::Sql("SELECT EDI214,FORM214 FROM VXREDI03 WHERE REFERENCE = ?").bind(billTo));
  if (edi.empty() || edi[0].empty() || edi[0][0] != '1') return;
  const int role = selection(ids::InterlineRole);
  if (!(role == 1 || role == 4)) return;
  const int status = selection(ids::DelStatus);
  if (status == 2 || status == 3) return;
  select(ids::DelStatus, trimmed(text(ids::DelDate)).empty() ? 0 : 1);
}

}  // namespace ltl
