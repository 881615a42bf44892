/*
 * Turns received 214 messages stored in VXRLTL80 into freight-bill actions. PVvxrltl80Dlg lists
 * the messages in a grid and reloads it on open, on a timer, on Refresh and after each change,
 * keeping Bill To and Trailer in a local profile file. Accepting a DLVR message writes its
 * estimated delivery date into the existing VXRLTL81 bill and deletes the message in one
 * transaction. Any other status goes to OpenBillFromMessage, which builds a bill with
 * BuildBillFromMessage, launches the new-bill screen and fills it. The callback given to
 * markFromEdiMessage records that screen's bill rep, for prefilling the next screen, and reloads
 * the list.
 */
#include "ltl/edi/rnl214.h"

#include <cstdlib>

#include "ltl/freight/billscreen.h"
#include "ltl/freight/billscreen_ids.h"
#include "ltl/host/config.h"
#include "ltl/host/launchers.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/rating/zipresolve.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/profile.h"
#include "q32015/settings.h"
#include "q32015/text.h"
#include "q32015/views.h"

namespace ltl {

namespace r = rnl214;

namespace rnl214 {
namespace {

// The bill rep of the last bill saved from a message, for the next one (module-wide: each bill
// from a message opens an entry screen of its own).
std::string& lastBillRep() {
  // A function-local static: created at first use and shared by every screen in the module.
  static std::string rep;
  return rep;
}

// Trims every column. ok reports whether prepare and execute worked, so callers can tell a failed
// query from one with no rows; on failure the result is empty and f holds the reason.
std::vector<std::vector<std::string>> rows(q32::Database& db, const q32::Sql& sql, q32::Failure& f,
                                           bool& ok) {
  std::vector<std::vector<std::string>> out;
  auto st = db.prepare(sql.text(), f);
  ok = st && st->execute(sql.params(), f);
  if (!ok) return out;
  while (st->next()) {
    std::vector<std::string> row;
    for (int i = 0; i < st->columnCount(); ++i) row.emplace_back(q32::trim(st->text(i)));
    out.push_back(std::move(row));
  }
  return out;
}

// Gives the first column of the first row, or "" when the query failed, found nothing or has no
// columns. Only f tells a failure apart from a blank value.
std::string first(q32::Database& db, const q32::Sql& sql, q32::Failure& f) {
  bool ok = false;
  auto r = rows(db, sql, f, ok);
  return ok && !r.empty() && !r[0].empty() ? r[0][0] : std::string();
}

}  // namespace

// ODFL gives "" and HMES keeps the message number. Any other partner has its first character
// replaced by "I", so "X12345" becomes "I12345"; an empty number stays empty.
std::string proNumberFor(const std::string& partner, const std::string& messageNumber) {
  if (partner == "ODFL") return {};
  if (partner == "HMES" || messageNumber.empty()) return messageNumber;
  return "I" + messageNumber.substr(1);
}

// found is false, with failure holding any reason, when the message query fails or finds no row.
// Later lookups (bill-to, names, terminal, vendors) that fail just leave fields blank, because
// failure is cleared before returning.
BillFromMessage BuildBillFromMessage(q32::Database& db, double recno, const std::string& settingBillTo,
                                     const std::string& settingTrailer, freight::Messages& messages,
                                     q32::Failure& failure) {
  BillFromMessage out;
  bool ok = false;
  auto found =
      rows(db,
           q32::Sql("SELECT BILLNUMBER,BOL,SCAC,SHIPNAME,SHIPADD1,SHIPADD2,SHIPCITY,SHIPSTATE,SHIPZIP,"
                    "CONNAME,CONADD1,CONADD2,CONCITY,CONSTATE,CONZIP,MANIFEST,BILLNAME,TRAILER,CLDATE,"
                    "PUDATE,ESTDELDATE,STATUS,HM,PIECES,WEIGHT,DESCRIPT,RECNO,CUSTOMER FROM VXRLTL80 WHERE "
                    "RECNO = ?")
               .bind(recno),
           failure, ok);
  if (!ok || found.empty()) return out;
  out.found = true;
  const auto& m = found[0];
  // These indexes must follow the SELECT's column order exactly; a column added to the query needs
  // its name at the same position here.
  enum {
    Number,
    Bol,
    Scac,
    ShipName,
    ShipAdd1,
    ShipAdd2,
    ShipCity,
    ShipState,
    ShipZip,
    ConName,
    ConAdd1,
    ConAdd2,
    ConCity,
    ConState,
    ConZip,
    Manifest,
    BillName,
    Trailer,
    ClDate,
    PuDate,
    EstDel,
    Status,
    Hm,
    Pieces,
    Weight,
    Descript,
    Recno,
    Customer
  };
  freight::FreightBill& b = out.bill;
  // CLPRONUM keeps the message's own number, while BILLNUMBER gets the partner's rule from
  // proNumberFor.
  b.CLPRONUM = m[Number];
  std::string partner = m[Customer];
  b.BILLNUMBER = proNumberFor(partner, m[Number]);
  b.SHIPNUM = m[Bol];
  b.SCACODE1 = m[Scac];
  b.SHIPNAME = m[ShipName];
  b.SHIPADD1 = m[ShipAdd1];
  b.SHIPADD2 = m[ShipAdd2];
  b.SHIPCITY = m[ShipCity];
  b.SHIPSTATE = m[ShipState];
  b.SHIPZIP = m[ShipZip];
  b.CONNAME = m[ConName];
  b.CONADD1 = m[ConAdd1];
  b.CONADD2 = m[ConAdd2];
  b.CONCITY = m[ConCity];
  b.CONSTATE = m[ConState];
  b.CONZIP = m[ConZip];
  b.BILLNAME = m[BillName];
  b.TRAILER1 = m[Trailer];
  b.CLDATE = m[ClDate];
  b.PICKUPDATE = m[PuDate];
  // A pickup date sets ORGTERM; HMES sets it below whether or not there is a date.
  if (!b.PICKUPDATE.empty()) b.ORGTERM = "STP";
  // The loop runs to at == size so the last segment is read, and blank segments are dropped. For
  // "A1, ,B2," it yields A1 and B2, then stops once at passes the end.
  for (size_t at = 0; at <= m[Manifest].size();) {
    size_t comma = m[Manifest].find(',', at);
    if (comma == std::string::npos) comma = m[Manifest].size();
    if (std::string v(q32::trim(std::string_view(m[Manifest]).substr(at, comma - at))); !v.empty())
      out.manifests.push_back(v);
    at = comma + 1;
  }
  // At most one bill line is made, and only when any of the four fields has text.
  if (!m[Hm].empty() || !m[Pieces].empty() || !m[Weight].empty() || !m[Descript].empty()) {
    freight::BillLine line;
    line.HM = m[Hm];
    line.PIECES = m[Pieces];
    line.WEIGHT = m[Weight];
    line.DESCRIPT = m[Descript];
    out.lines.push_back(line);
  }

  // Partner rules, then the bill-to.
  bool billToFixed = false;
  // ODFL bills whose trailer equals the screen's Trailer setting go to the Bill To setting. HMES
  // is looked up under partner code "12380" instead of its own.
  if (partner == "ODFL" && m[Trailer] == settingTrailer) {
    b.BILLTO = settingBillTo;
    billToFixed = true;
  } else if (partner == "HMES") {
    b.ORGTERM = "STP";
    partner = "12380";
  }
  // Otherwise bill-to is the REFERENCE of the VXREDI03 row whose CODE matches the partner.
  if (!billToFixed)
    b.BILLTO = first(db, q32::Sql("SELECT REFERENCE FROM VXREDI03 WHERE CODE = ?").bind(partner), failure);
  // BILLNAME is replaced only when the A/R account has a name; otherwise the message's own name
  // stays.
  if (!b.BILLTO.empty())
    if (std::string name =
            first(db, q32::Sql("SELECT NAME FROM VXRAR50 WHERE REFERENCE = ?").bind(b.BILLTO), failure);
        !name.empty())
      b.BILLNAME = name;

  // The consignee's zip: destination terminal and its A/R account; then the interline vendors of
  // the consignee and the shipper zip.
  if (!b.CONZIP.empty()) {
    b.DESTTERM =
        first(db, q32::Sql("SELECT INTCODE FROM VXRLTL98 WHERE ZIPCODE = ?").bind(b.CONZIP), failure);
    if (!b.DESTTERM.empty())
      b.ARACCOUNT =
          first(db, q32::Sql("SELECT ARACCOUNT FROM VXRLTL87 WHERE REFERENCE = ?").bind(b.DESTTERM), failure);
  }
  zip::InterlineLegs legs;
  // Consignee zip first, then shipper zip. Only InvalidVendor and NoFreeLeg outcomes are told; any
  // other result of addInterlineVendor stays silent.
  for (const std::string& zip : {b.CONZIP, b.SHIPZIP}) {
    if (zip.empty()) continue;
    std::string vendor =
        first(db, q32::Sql("SELECT VENDOR FROM VXRLTL98 WHERE ZIPCODE = ?").bind(zip), failure);
    auto added = zip::addInterlineVendor(db, vendor, "KWRL", legs);
    if (added.outcome == zip::InterlineResult::Outcome::InvalidVendor ||
        added.outcome == zip::InterlineResult::Outcome::NoFreeLeg)
      messages.tell(added.message, "Tallowmere");
  }
  std::string* refs[] = {&b.VENDREF1, &b.VENDREF2, &b.VENDREF3, &b.VENDREF4};
  std::string* names[] = {&b.VENDNAME1, &b.VENDNAME2, &b.VENDNAME3, &b.VENDNAME4};
  // Leg i fills vendor slot i, in the order the legs were added.
  for (size_t i = 0; i < legs.size(); ++i) {
    *refs[i] = legs[i].ref;
    *names[i] = legs[i].name;
  }
  failure.clear();
  return out;
}

// Returns 1 only when the bill screen was found and filled. It returns 0 on a query failure
// (boxed), a missing message or a failed launch, or when the active MDI child's BillNumber control
// does not lead to a PVvxrltl85Dlg.
int OpenBillFromMessage(os::Hwnd parent, q32::Database& db, double recno, const std::string& settingBillTo,
                        const std::string& settingTrailer, std::function<void()> used) {
  freight::BoxMessages messages(parent);
  q32::Failure f;
  BillFromMessage made = BuildBillFromMessage(db, recno, settingBillTo, settingTrailer, messages, f);
  if (f.failed()) {
    os::messageBox(parent, f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    return 0;
  }
  if (!made.found) return 0;
  os::Hwnd client = os::mdiClient(hostFrameFor(parent));
  if (!launch("__CreateNewFreightBills", parent) || !client) return 0;
  os::Hwnd frame = os::mdiActive(client);
  os::Hwnd dlg = os::ownerDialog(os::findControl(frame, billscreen::BillNumber));
  auto* screen = dynamic_cast<PVvxrltl85Dlg*>(q32::WindowObject::fromWindow(dlg));
  if (!screen) return 0;
  screen->fillNewBill(made.bill, made.lines, {});
  os::Hwnd manifests = os::findControl(dlg, billscreen::ManifestGrid);
  // The message's manifests replace the grid's rows, each with a blank second cell, followed by an
  // empty entry row.
  os::gridClearRows(manifests);
  for (const auto& mf : made.manifests) os::gridAppendRow(manifests, {mf, ""});
  os::gridEnsureEntryRow(manifests);
  // A blank pro number is allocated at the first save.
  if (made.bill.BILLNUMBER.empty()) os::setControlText(os::findControl(dlg, billscreen::BillNumber), "");
  // RECNO is passed as integer text, so 1234.0 becomes "1234". The callback keeps the dialog
  // handle, stores its trimmed bill rep, then calls used when one was given.
  screen->markFromEdiMessage(std::to_string(static_cast<long long>(recno)), [dlg, used = std::move(used)] {
    lastBillRep() = std::string(q32::trim(os::controlText(os::findControl(dlg, billscreen::BillRep))));
    if (used) used();
  });
  // The saved bill rep is filled in only when the new screen's own bill rep is blank.
  if (!lastBillRep().empty() && q32::trim(os::controlText(os::findControl(dlg, billscreen::BillRep))).empty())
    os::setControlText(os::findControl(dlg, billscreen::BillRep), lastBillRep());
  return 1;
}

}  // namespace rnl214

const os::DialogTemplate& rnl214Template() {
  // The column order must match r::col. The last column, of width 0, carries RECNO for reload and
  // accept; cols is only read when the static template is first built.
  std::vector<os::GridColumn> cols = {{"Customer", 70}, {"Bill Number", 90}, {"BOL", 90},
                                      {"Shipper", 160}, {"City", 100},       {"Consignee", 160},
                                      {"City", 100},    {"PU Date", 80},     {"Est Del", 80},
                                      {"Status", 60},   {"recno", 0, true}};
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("214 Messages Received")
      .row().edit(r::BillTo, "Bill To", 15).edit(r::Trailer, "Trailer", 10)
      .row().grid(r::List, "Messages", cols, os::ctl::ReadOnly)
      .row().button(r::Accept, "&Accept").button(r::Delete, "&Delete").button(r::Refresh, "&Refresh")
            .button(os::IdCancel, "&Close");
  // clang-format on
  return t;
}

PVvxrltl80Dlg::PVvxrltl80Dlg(os::Hwnd parent) : PVDialog(parent, rnl214Template(), "PVvxrltl80Dlg") {}
PVvxrltl80Dlg::~PVvxrltl80Dlg() = default;

// The database comes from the view module's instance, then the connection instance, then the
// default. If the timer cannot be set the user is told, and the list then reloads only on demand.
void PVvxrltl80Dlg::setupWindow() {
  if (q32::InstanceHandle instance = q32::viewInstance(kViewModuleName)) db_ = q32::databaseFor(instance);
  if (!db_) db_ = q32::databaseFor(connectionInstance());
  if (!db_) db_ = q32::defaultDatabase();
  os::setItemText(HWindow(), r::BillTo,
                  os::getProfileString(r::kSection, "Bill To", r::kDefaultBillTo, "vxrlocal.ini"));
  os::setItemText(HWindow(), r::Trailer,
                  os::getProfileString(r::kSection, "Trailer", r::kDefaultTrailer, "vxrlocal.ini"));
  q32::settings::applyGridWidths(item(r::List), r::kGridSection);
  reload();
  timer_ = os::setTimer(HWindow(), r::kTimerId, r::kReloadMs) != 0;
  if (!timer_)
    os::messageBox(HWindow(), "Out Of Timers \nPlease Close Some Windows And Try Again", "Tallowmere",
                   os::Buttons::Ok, os::Icon::Exclamation);
}

void PVvxrltl80Dlg::cleanupWindow() {
  // The timer is killed only when it was set, matching setupWindow.
  if (timer_) os::killTimer(HWindow(), r::kTimerId);
  q32::settings::storeGridWidths(item(r::List), r::kGridSection);
}

void PVvxrltl80Dlg::keepSettings() {
  os::writeProfileString(r::kSection, "Bill To", q32::trim(itemText(r::BillTo)), "vxrlocal.ini");
  os::writeProfileString(r::kSection, "Trailer", q32::trim(itemText(r::Trailer)), "vxrlocal.ini");
}

// Returns -1 when there is no current cell or it lies outside the grid's rows.
int PVvxrltl80Dlg::selectedRow() const {
  os::Hwnd grid = item(r::List);
  int row = os::gridCurrent(grid).row;
  return row >= 0 && row < os::gridRowCount(grid) ? row : -1;
}

// Remembers the selected RECNO, then refills the grid from VXRLTL80 and sorts it by the saved
// order. Each reload, including timed ones, ends by writing Bill To and Trailer to the profile.
void PVvxrltl80Dlg::reload() {
  if (!db_) return;
  os::Hwnd grid = item(r::List);
  // The selection stays on the same message when it is still there.
  std::string selected;
  if (int row = selectedRow(); row >= 0) selected = os::gridCell(grid, row, r::col::Recno);
  q32::Failure f;
  if (!db_->run("PACK VXRLTL80", f)) f.clear();  // nothing to pack on a database that needs none
  auto st = db_->prepare(
      "SELECT BILLNUMBER,BOL,SHIPNAME,SHIPCITY,CONNAME,CONCITY,PUDATE,ESTDELDATE,STATUS,RECNO,CUSTOMER FROM "
      "VXRLTL80 ORDER BY RECNO",
      f);
  // On a query failure the grid keeps its old rows.
  if (!st || !st->execute({}, f)) {
    os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    return;
  }
  os::gridClearRows(grid);
  int keep = -1;
  while (st->next()) {
    auto t = [&](int i) { return std::string(q32::trim(st->text(i))); };
    std::string recno = t(9);
    // keep only records that the message is still there. Its row is found again after sorting,
    // because the sort can move it.
    if (recno == selected) keep = os::gridRowCount(grid);
    os::gridAppendRow(
        grid, {t(10), r::proNumberFor(t(10), t(0)), t(1), t(2), t(3), t(4), t(5), t(6), t(7), t(8), recno});
  }
  q32::settings::applyGridSort(grid, r::kGridSection);
  // When the selected message is gone, the first row becomes current instead.
  if (keep >= 0) {
    for (int row = 0; row < os::gridRowCount(grid); ++row)
      if (os::gridCell(grid, row, r::col::Recno) == selected) os::gridSetCurrent(grid, row, 0);
  } else if (os::gridRowCount(grid) > 0) {
    os::gridSetCurrent(grid, 0, 0);
  }
  keepSettings();
}

bool PVvxrltl80Dlg::acceptSelected() {
  keepSettings();
  int row = selectedRow();
  if (row < 0 || !db_) return false;
  os::Hwnd grid = item(r::List);
  const std::string number = os::gridCell(grid, row, r::col::BillNumber);
  const std::string status = os::gridCell(grid, row, r::col::Status);
  const std::string estDel = os::gridCell(grid, row, r::col::EstDel);
  // RECNO is parsed as a double to match BuildBillFromMessage's parameter.
  const double recno = std::atof(os::gridCell(grid, row, r::col::Recno).c_str());
  q32::Failure f;
  // nullopt on a query failure (f holds the reason); otherwise whether any VXRLTL81 row has this
  // bill number.
  auto billExists = [&]() -> std::optional<bool> {
    auto st = db_->prepare("SELECT RECNO FROM VXRLTL81 WHERE BILLNUMBER = ?", f);
    if (!st || !st->execute({{q32::Value(number)}}, f)) return std::nullopt;
    return st->next();
  };
  if (status == "DLVR") {
    // An empty bill number counts as not found, which leads to the Not Found box.
    auto exists = number.empty() ? std::optional<bool>(false) : billExists();
    if (!exists) {
      os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
      return false;
    }
    if (!*exists) {
      os::messageBox(HWindow(),
                     _Fmt("Billnumber %s not found\nCannot accept this 214 DLVR Status", number.c_str()),
                     "Not Found", os::Buttons::Ok, os::Icon::Exclamation);
      return false;
    }
    // A delivery without its date would empty the bill's delivery date.
    if (estDel.empty()) {
      os::messageBox(
          HWindow(),
          _Fmt("The message for Billnumber %s has no delivery date\nCannot accept this 214 DLVR Status",
               number.c_str()),
          "Missing Data", os::Buttons::Ok, os::Icon::Exclamation);
      return false;
    }
    if (os::messageBox(
            HWindow(),
            _Fmt("Update Bill Number %s with Delivery Date of %s ?", number.c_str(), estDel.c_str()),
            "Confirm", os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
      return false;
    // The update and the delete run in one transaction. If either fails everything is rolled back,
    // so the bill stays unchanged and the message stays listed.
    q32::Transaction tx(*db_);
    bool done = tx.ok() &&
                db_->run(q32::Sql("UPDATE VXRLTL81 SET DELDATE = ?,DELSTATUS = '2' WHERE BILLNUMBER = ?")
                             .bindDate(estDel)
                             .bind(number),
                         f) &&
                db_->run(q32::Sql("DELETE FROM VXRLTL80 WHERE RECNO = ?").bind(recno), f) && tx.commit();
    if (!done) {
      // When both statements worked but begin or commit failed, f holds nothing, so the
      // transaction's own failure is shown.
      if (!f.failed()) f = tx.failure();
      tx.rollback();
      os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
      return false;
    }
    reload();
    return true;
  }
  // For other statuses an already-used bill number only asks whether to go on; an empty number
  // skips the check.
  if (!number.empty()) {
    auto exists = billExists();
    if (!exists) {
      os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
      return false;
    }
    if (*exists &&
        os::messageBox(HWindow(), _Fmt("Billnumber %s has already been used\nContinue?", number.c_str()),
                       "Duplicate", os::Buttons::OkCancel, os::Icon::Question) != os::Answer::Ok)
      return false;
  }
  os::Hwnd self = HWindow();
  // The callback keeps the window handle, not the object, and fromWindow finds the list only while
  // it is still open.
  return r::OpenBillFromMessage(
             HWindow(), *db_, recno, std::string(q32::trim(itemText(r::BillTo))),
             std::string(q32::trim(itemText(r::Trailer))), [self] {
               // This list may have been closed while the bill was entered.
               if (auto* list = dynamic_cast<PVvxrltl80Dlg*>(q32::WindowObject::fromWindow(self)))
                 list->reload();
             }) == 1;
}

bool PVvxrltl80Dlg::deleteSelected() {
  int row = selectedRow();
  if (row < 0 || !db_) return false;
  if (os::messageBox(HWindow(), "Delete This Record", "Confirm", os::Buttons::YesNo, os::Icon::Question) !=
      os::Answer::Yes)
    return false;
  q32::Failure f;
  // The row's RECNO is read only after the confirm, from the same row checked above.
  const double recno = std::atof(os::gridCell(item(r::List), row, r::col::Recno).c_str());
  if (!db_->run(q32::Sql("DELETE FROM VXRLTL80 WHERE RECNO = ?").bind(recno), f)) {
    os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    return false;
  }
  reload();
  return true;
}

// Only clicks are handled. Other ids, including Close, return 0 and get the default handling.
std::intptr_t PVvxrltl80Dlg::evCommand(int id, unsigned code, os::Hwnd) {
  if (code != os::notify::Clicked) return 0;
  switch (id) {
    case r::Accept:
      acceptSelected();
      return 1;
    case r::Delete:
      deleteSelected();
      return 1;
    case r::Refresh:
      reload();
      return 1;
    default:
      return 0;
  }
}

std::intptr_t PVvxrltl80Dlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (msg) {
    case os::msg::Timer:
      // Any timer message is answered as handled; only this screen's timer id reloads.
      if (wParam == r::kTimerId) reload();
      return 1;
    case os::msg::GridHeaderClick: {
      auto* e = reinterpret_cast<os::GridEvent*>(lParam);
      q32::settings::headerClicked(e->grid, r::kGridSection, e->column);
      return 1;
    }
    case os::msg::GridDoubleClick:
      // row >= 0 keeps double-clicks that are not on a message from accepting anything.
      if (reinterpret_cast<os::GridEvent*>(lParam)->row >= 0) acceptSelected();
      return 1;
    default:
      break;
  }
  return PVDialog::dialogFunction(msg, wParam, lParam);
}

LTL_REGISTER_SCREEN(PVvxrltl80Dlg);

}  // namespace ltl
