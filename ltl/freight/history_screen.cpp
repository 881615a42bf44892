/*
 * A read-only screen over the archived bill tables. The clerk types or finds a bill number, and
 * its header, lines, comments and PO numbers are read into the form; the shown bill can then be
 * deleted. showBill is the one loading path and records the number shown, which the field exit and
 * deleteBill rely on. read runs each query and returns trimmed text rows, showing any failure.
 * Delete checks the configured user level, the posted and ready flags and the clerk's answer
 * first.
 */
#include "ltl/freight/history_screen.h"

#include "ltl/freight/archive.h"
#include "ltl/host/config.h"
#include "ltl/host/screens.h"
#include "ltl/platform/users.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/window.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"

namespace ltl {

namespace ah = archived;

namespace {
// Header fields and the history columns they show.
struct Shown {
  int id;
  const char* column;
};
// Order matters: showBill selects these columns in this order and reads each row field by the same
// index, with ARPOSTED and APREADY after the last.
constexpr Shown kShown[] = {
    {ah::PickupDate, "PICKUPDATE"}, {ah::DelDate, "DELDATE"},   {ah::BillTo, "BILLTO"},
    {ah::BillName, "BILLNAME"},     {ah::ConName, "CONNAME"},   {ah::ShipName, "SHIPNAME"},
    {ah::ShipNum, "SHIPNUM"},       {ah::Trailer, "TRAILER1"},  {ah::Manifest, "MANIFEST"},
    {ah::OrgTerm, "ORGTERM"},       {ah::DestTerm, "DESTTERM"}, {ah::BillAmt, "BILLAMT"},
    {ah::InvAmt, "INVAMT"}};
}  // namespace

const os::DialogTemplate& archivedBillsTemplate() {
  using namespace ah;
  // Every edit but the bill number is read-only.
  constexpr auto ro = os::ctl::ReadOnly;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Archived Freight Bills")
      .row().edit(BillNumber, "Bill Number", 15).edit(PickupDate, "PU Date", 10, ro).edit(DelDate, "Del Date", 10, ro)
            .edit(Manifest, "Manifest", 15, ro).edit(Trailer, "Trailer", 10, ro)
      .row().edit(ConName, "Consignee", 40, ro).edit(ShipName, "Shipper", 40, ro).edit(ShipNum, "BOL", 30, ro)
      .row().edit(BillTo, "Bill To", 15, ro).edit(BillName, "Bill To Name", 40, ro)
            .edit(OrgTerm, "Origin Terminal", 10, ro).edit(DestTerm, "Destination Terminal", 10, ro)
      .row().edit(BillAmt, "Bill Amt", 15, ro).edit(InvAmt, "Inv Amt", 15, ro)
            .check(ArPosted, "AR Posted", os::ctl::Disabled).check(ApReady, "AP Ready", os::ctl::Disabled)
      .row().grid(Lines, "Lines", {{"Pieces", 60}, {"HM", 40}, {"Description", 220}, {"Class", 60}, {"Weight", 70},
                                   {"CWT", 60}, {"Total", 80}}, ro)
      .row().grid(Comments, "Comments", {{"Comments", 400}}, ro)
            .grid(PoNumbers, "PO Numbers", {{"PO Number", 160}}, ro)
      .row().button(Find, "F&ind").button(Delete, "&Delete").button(os::IdCancel, "&Close");
  // clang-format on
  return t;
}

PVvxrltlh1Dlg::PVvxrltlh1Dlg(os::Hwnd parent) : PVDialog(parent, archivedBillsTemplate()) {}

void PVvxrltlh1Dlg::setupWindow() {
  // Falls back to the default database; with neither, the screen reads nothing and cannot delete.
  db_ = q32::databaseFor(connectionInstance());
  if (!db_) db_ = q32::defaultDatabase();
  if (db_) {
    // The history tables are made on first use, as archiving makes them.
    q32::Failure f;
    if (!history::ensureHistoryTables(*db_, f))
      os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
  }
  os::setFocus(item(ah::BillNumber));
}

// Returns no rows when there is no database or the query fails; every cell is trimmed.
std::vector<std::vector<std::string>> PVvxrltlh1Dlg::read(const q32::Sql& sql) {
  std::vector<std::vector<std::string>> rows;
  if (!db_) return rows;
  q32::Failure f;
  auto st = db_->prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) {
    os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    return rows;
  }
  while (st->next()) {
    std::vector<std::string> r;
    for (int c = 0; c < st->columnCount(); ++c) r.emplace_back(q32::trim(st->text(c)));
    rows.push_back(std::move(r));
  }
  return rows;
}

void PVvxrltlh1Dlg::clear() {
  // Emptying shown_ lets the next field exit load the same number again.
  shown_.clear();
  for (const auto& s : kShown) setItemText(s.id, "");
  os::checkItem(HWindow(), ah::ArPosted, false);
  os::checkItem(HWindow(), ah::ApReady, false);
  for (int g : {ah::Lines, ah::Comments, ah::PoNumbers}) os::gridClearRows(item(g));
}

bool PVvxrltlh1Dlg::showBill(const std::string& typed) {
  std::string pro(q32::trim(typed));
  std::string cols;
  // Builds "PICKUPDATE,DELDATE,...,INVAMT,", so the trailing comma joins on to ARPOSTED.
  for (const auto& s : kShown) cols += std::string(s.column) + ",";
  auto h =
      read(q32::Sql("SELECT " + cols + "ARPOSTED,APREADY FROM VXRLTLH1 WHERE BILLNUMBER = ? ORDER BY ROWID")
               .bind(pro));
  // Cleared before the empty check, so a number not found leaves an empty form with nothing shown.
  clear();
  if (h.empty()) return false;
  shown_ = pro;
  setItemText(ah::BillNumber, pro);
  // Only the first header row, by ROWID, is shown.
  const auto& r = h.front();
  for (size_t i = 0; i < std::size(kShown); ++i) setItemText(kShown[i].id, r[i]);
  // kShown has 13 entries, so the flags are cells 13 and 14; a box is checked only when its text
  // is exactly "1".
  os::checkItem(HWindow(), ah::ArPosted, r[std::size(kShown)] == "1");
  os::checkItem(HWindow(), ah::ApReady, r[std::size(kShown) + 1] == "1");
  for (auto& l :
       read(q32::Sql("SELECT PIECES,HM,DESCRIPT,CLASS,WEIGHT,CWT,TOTAL FROM VXRLTLH2 WHERE BILLNUMBER = ? "
                     "ORDER BY RECNO")
                .bind(pro)))
    os::gridAppendRow(item(ah::Lines), l);
  for (auto& c : read(q32::Sql("SELECT COMMENTS FROM VXRLTLH3 WHERE LINK = ? ORDER BY RECNO").bind(pro)))
    os::gridAppendRow(item(ah::Comments), c);
  for (auto& p :
       read(q32::Sql("SELECT PONUMBER FROM VXRTRHPO WHERE SOURCEREF = ? AND SOURCE = 'F' ORDER BY RECNO")
                .bind(pro)))
    os::gridAppendRow(item(ah::PoNumbers), p);
  return true;
}

void PVvxrltlh1Dlg::find() {
  // The bill shown afterwards is whatever value holds once the search window closes.
  std::string value = itemText(ah::BillNumber).substr(0, 50);
  double recno = q32::SearchWin(
      HWindow(), 0, value,
      "BILLNUMBER,Bill "
      "Num,20,0,PICKUPDATE,Date,10,0,CONNAME,Consignee,30,0,SHIPNAME,Shipper,30,0,BILLTO,Cust,10,0,"
      "BILLNAME,Name,25,0,SHIPNUM,Ship Num,10,0,TRAILER1,Trailer,10,0,MANIFEST,Manifest,10,0,ORGTERM,Org,5,0,"
      "DESTTERM,Dest,5,0,SCACODE1,SCAC,5,0,CLPRONUM,C/L Pro,10,0,PICKUPNUM,Pickup,10,0",
      "SELECT "
      "BILLNUMBER,PICKUPDATE,CONNAME,SHIPNAME,BILLTO,BILLNAME,SHIPNUM,TRAILER1,MANIFEST,ORGTERM,DESTTERM,"
      "SCACODE1,CLPRONUM,PICKUPNUM, STR(RECNO) FROM VXRLTLH1",
      "", "", "Archived Freight Bills");
  if (recno > 0) showBill(value);
  os::setFocus(item(ah::BillNumber));
}

void PVvxrltlh1Dlg::deleteBill() {
  if (shown_.empty()) {
    os::beep();
    return;
  }
  // A missing settings row, or a level of 0, means no level is needed.
  auto pass = read(q32::Sql("SELECT PASSLEV1 FROM VXRLTL20 WHERE RECNO = 1"));
  const int needed = pass.empty() ? 0 : std::atoi(pass[0][0].c_str());
  if (needed > 0 && VXRGetCurrentUserLevel(HWindow()) < needed) {
    os::messageBox(HWindow(), "Insufficient User Level\nCan not Delete", "Denied", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return;
  }
  // The flags are read from the checkboxes as shown, and either one refuses.
  if (os::isItemChecked(HWindow(), ah::ApReady) || os::isItemChecked(HWindow(), ah::ArPosted)) {
    os::messageBox(HWindow(), "AR Posted or AP Ready\nFreight Bill has been posted to AR,\nCan not Delete",
                   "Denied", os::Buttons::Ok, os::Icon::Exclamation);
    return;
  }
  if (os::messageBox(HWindow(), "Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?",
                     os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return;
  q32::Failure f;
  // On failure the bill stays shown.
  if (!db_ || !history::deleteArchivedBill(*db_, shown_, f)) {
    os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    return;
  }
  clear();
  setItemText(ah::BillNumber, "");
  os::setFocus(item(ah::BillNumber));
}

std::intptr_t PVvxrltlh1Dlg::evCommand(int id, unsigned code, os::Hwnd) {
  // Only clicks are handled; anything else returns 0.
  if (code != os::notify::Clicked) return 0;
  if (id == ah::Find) {
    find();
    return 1;
  }
  if (id == ah::Delete) {
    deleteBill();
    return 1;
  }
  return 0;
}

std::intptr_t PVvxrltlh1Dlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  // Leaving the bill number field loads the typed bill. An empty number or the one already shown
  // does nothing. A number not found gets a beep.
  if (msg == os::msg::FieldExit && wParam == ah::BillNumber) {
    std::string pro(q32::trim(itemText(ah::BillNumber)));
    if (pro.empty() || pro == shown_) return 0;
    if (!showBill(pro)) {
      // Writes the trimmed number back, since clear left the field as typed.
      setItemText(ah::BillNumber, pro);
      os::beep();
    }
    return 0;
  }
  return PVDialog::dialogFunction(msg, wParam, lParam);
}

LTL_REGISTER_SCREEN(PVvxrltlh1Dlg);

}  // namespace ltl
