/*
 * Runs the pickup entry screen and, when built with the history flag, the same screen read-only
 * over VXRLTL3. A binding table ties VXRLTL1 columns to controls: showPickup copies a Pickup and
 * its lines into the controls and the lines grid, and gather reads them back. Field rules run as
 * the clerk leaves each control, and validate repeats the checks before store hands everything to
 * pickups::SavePickup and reloads the saved record. The screen state lives in data_ (the pickup as
 * read, which keeps unbound columns), stored_, changed_, reservedRecno_ and lastCreditChecked_.
 * setupWindow reads the pickup settings first, because labels, grid columns and pickup-number
 * handling depend on them.
 */
#include "ltl/pickups/pickupscreen.h"

#include <cstdlib>
#include <span>

#include "ltl/framework/lookups.h"
#include "ltl/host/exports.h"
#include "ltl/host/launchers.h"
#include "ltl/host/state.h"
#include "ltl/pickups/edi216.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "ltl/platform/users.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/comment.h"
#include "q32015/dates.h"
#include "q32015/nextnum.h"
#include "q32015/record.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"

namespace ltl {

namespace ids = pickupscreen;
namespace col = pickupscreen::col;
using pickups::Pickup;
using pickups::PickupLine;

namespace {

// How a bound value moves between a control and its column: Text and Date as trimmed control text
// (dates are completed by dateLeft), Check as "1" when checked and "0" when not.
enum class Bound { Text, Date, Check };
struct Binding {
  const char* column;
  int id;
  Bound kind;
};

// The columns of VXRLTL1 that have a control; the others (CUSTSRCH, VENDNAME, CONTACT5, COMMENT,
// LINK, INVOICE) are kept as the pickup was read or set by the rules.
const std::vector<Binding>& bindings() {
  // Built once on first use; showPickup and gather both walk it, so a column added here is shown
  // and stored without further code. Columns left out reach the database only through data_, which
  // store copies before gathering.
  static const std::vector<Binding> b = {
      {"PUDATE", ids::PickupDate, Bound::Date},
      {"TIME", ids::EntryTime, Bound::Text},
      {"ENTDATE", ids::EntryDate, Bound::Date},
      {"TAKENBY", ids::TakenBy, Bound::Text},
      {"SHIPREF", ids::ShipRef, Bound::Text},
      {"NAME", ids::Name, Bound::Text},
      {"ADDRESS", ids::Address, Bound::Text},
      {"ADDRESS2", ids::Address2, Bound::Text},
      {"CITY", ids::City, Bound::Text},
      {"STATE", ids::State, Bound::Text},
      {"ZIP", ids::Zip, Bound::Text},
      {"PHONE", ids::Phone, Bound::Text},
      {"CONTACT", ids::Contact, Bound::Text},
      {"TERMS", ids::Terms, Bound::Text},
      {"READYAT", ids::ReadyAt, Bound::Text},
      {"SHIPHOURS", ids::ShipHours, Bound::Text},
      {"WEIGHT", ids::Weight, Bound::Text},
      {"PALLETS", ids::Pallets, Bound::Text},
      {"LOOSEPCS", ids::LoosePcs, Bound::Text},
      {"UNITWGHT", ids::UnitWght, Bound::Text},
      {"CD", ids::Cd, Bound::Check},
      {"CARRIER", ids::Carrier, Bound::Text},
      {"CARRIERNME", ids::CarrierName, Bound::Text},
      {"VENDREF", ids::VendRef, Bound::Text},
      {"DATE1", ids::Date1, Bound::Date},
      {"TIME1", ids::Time1, Bound::Text},
      {"CONTACT1", ids::Contact1, Bound::Text},
      {"DATE2", ids::Date2, Bound::Date},
      {"TIME2", ids::Time2, Bound::Text},
      {"DRIVER", ids::Driver, Bound::Text},
      {"CONTACT2", ids::Contact2, Bound::Text},
      {"DATE3", ids::Date3, Bound::Date},
      {"TIME3", ids::Time3, Bound::Text},
      {"CONTACT3", ids::Contact3, Bound::Text},
      {"DATE5", ids::Date5, Bound::Date},
      {"TIME5", ids::Time5, Bound::Text},
      {"LOADSTATUS", ids::LoadStatus, Bound::Text},
      {"EXCEPTION", ids::Exception, Bound::Text},
      {"DATE4", ids::Date4, Bound::Date},
      {"TIME4", ids::Time4, Bound::Text},
      {"CONTACT4", ids::Contact4, Bound::Text},
      {"FAILURE", ids::Failure, Bound::Text},
      {"EDI", ids::Edi, Bound::Check},
      {"EDISENT", ids::EdiSent, Bound::Check},
      {"EDIRECVD", ids::EdiRecvd, Bound::Check},
      {"EDIRECVD2", ids::EdiRecvd2, Bound::Check},
  };
  return b;
}

// Copies the trimmed view into a std::string, so the result does not depend on the lifetime of the
// text it came from, such as a temporary returned by controlText or a statement column.
std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

// Rounds half away from zero, so 12.5 gives 13, -12.5 gives -13 and 41.0 gives 41. Record numbers
// arrive as doubles from search windows and browsing and are turned into integers here before they
// are bound.
long long whole(double v) {
  return static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5);
}

// Name of the export MakeFreightBill opens to make a freight bill. It starts as "CreateFreight3",
// and setFreightFromPickupExport can replace it for the whole process.
std::string& freightExport() {
  static std::string name = "CreateFreight3";
  return name;
}

// Controls that take the current time when the clerk presses Enter on them while they are empty.
bool isTimeField(int id) {
  return id == ids::EntryTime || id == ids::Time1 || id == ids::Time2 || id == ids::Time3 ||
         id == ids::Time4 || id == ids::Time5;
}

// Controls that dateLeft completes and checks, even when the clerk is moving backwards.
bool isDateField(int id) {
  return id == ids::PickupDate || id == ids::EntryDate || id == ids::Date1 || id == ids::Date2 ||
         id == ids::Date3 || id == ids::Date4 || id == ids::Date5;
}

}  // namespace

// An empty name restores the default export instead of leaving the freight bill button with
// nothing to open.
void setFreightFromPickupExport(std::string name) {
  freightExport() = name.empty() ? "CreateFreight3" : std::move(name);
}

// One class serves both screens: the flag picks the dialog template and the registered name, and
// setupWindow and applyMode read history_ to choose the table and disable editing.
PVvxrltl1Dlg::PVvxrltl1Dlg(os::Hwnd parent, bool history)
    : SQLViewDlg(parent, pickupscreen::pickupTemplate(history), history ? "PVvxrltl3Dlg" : "PVvxrltl1Dlg"),
      history_(history) {}

PVvxrltl1Dlg::~PVvxrltl1Dlg() = default;

// ---- small helpers ------------------------------------------------------------------------------

std::string PVvxrltl1Dlg::text(int id) const {
  return os::controlText(os::findControl(HWindow(), id));
}
void PVvxrltl1Dlg::setText(int id, const std::string& value) {
  os::setControlText(os::findControl(HWindow(), id), value);
}
void PVvxrltl1Dlg::focus(int id) {
  if (os::Hwnd c = os::findControl(HWindow(), id)) os::setFocus(c);
}

// Shows the message, puts the focus back on the offending control and returns false, so a check
// can end with return refuse(...) as its failed result.
bool PVvxrltl1Dlg::refuse(int id, const std::string& message, const std::string& caption) {
  os::messageBox(HWindow(), message, caption, os::Buttons::Ok, os::Icon::Exclamation);
  focus(id);
  return false;
}

void PVvxrltl1Dlg::showFailure(const q32::Failure& f) {
  os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
}

// Three results: nullopt when there is no database, when the table name is not a valid identifier
// (it is pasted into the SQL) or when the query fails, and in that last case the failure is
// already shown. Otherwise it is true when at least one row has REFERENCE equal to the value.
// Callers treat nullopt as a failed check without showing another message.
std::optional<bool> PVvxrltl1Dlg::exists(const std::string& table, const std::string& value) {
  if (!db_ || !q32::Ident::valid(table)) return std::nullopt;
  q32::Failure f;
  std::unique_ptr<q32::Statement> st = db_->prepare("SELECT RECNO FROM " + table + " WHERE REFERENCE = ?", f);
  q32::Value v(value);
  if (!st || !st->execute(std::span<const q32::Value>(&v, 1), f)) {
    showFailure(f);
    return std::nullopt;
  }
  return st->next();
}

// Returns the first row's columns, trimmed. The result is empty when there is no database, when
// the query fails (the failure is shown) or when no row matches, so callers test its size before
// they index it.
std::vector<std::string> PVvxrltl1Dlg::readRow(const q32::Sql& sql) {
  std::vector<std::string> row;
  if (!db_) return row;
  q32::Failure f;
  std::unique_ptr<q32::Statement> st = db_->prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) {
    showFailure(f);
    return row;
  }
  if (st->next())
    for (int i = 0; i < st->columnCount(); ++i) row.push_back(trimmed(st->text(i)));
  return row;
}

// ---- start-up -----------------------------------------------------------------------------------

void PVvxrltl1Dlg::setupWindow() {
  // The settings must be read before applyMode and clearToNew, because the labels, the read-only
  // pickup-number column and numbersTyped all depend on them. browse_ walks table_ in RECNO order
  // and serves Next, Previous and the choice of a neighbour after a delete.
  connectView("ltl", history_ ? "VXRLTL3" : "VXRLTL1");
  table_ = history_ ? "VXRLTL3" : "VXRLTL1";
  if (db_) {
    q32::Failure f;
    if (!pickups::ReadPickupSettings(*db_, settings_, f)) showFailure(f);
    browse_ = std::make_unique<q32::VXRBase>(db_, table_, "RECNO", "RECNO", 50);
  }
  applyMode();
  q32::CenterDialog(HWindow());
  clearToNew();
  focus(ids::PickupDate);
  // Opened for one pickup (DisplayPickUp): its record number, else a pickup number of its lines.
  const std::string key = trimmed(state().keyPreset.view());
  if (!key.empty() && db_ && !history_) {
    char* end = nullptr;
    // The key is taken as a record number only when the whole text parses and is positive and that
    // pickup exists. For example, "1234" shows record 1234 if it is stored, while "PU77" or "0"
    // falls through and is looked up as a pickup number on a line.
    double recno = std::strtod(key.c_str(), &end);
    if (!(end && *end == '\0' && recno > 0 && showRecord(recno))) {
      q32::Failure f;
      if (auto owner = pickups::PickupOfNumber(*db_, key, f); owner && *owner > 0)
        showRecord(static_cast<double>(*owner));
    }
  }
}

// In carrier mode the consignee entry and the grid's first columns name carriers, and the
// customer/stop file button is hidden. History disables every button that changes data and makes
// the grid read-only.
void PVvxrltl1Dlg::applyMode() {
  setText(ids::ShipFile, settings_.shipperStops ? "Stop Fi&le" : "Cust Fi&le");
  setText(ids::ConsFile, settings_.consigneeStops ? "S&top File" : "Cus&t File");
  os::Hwnd grid = os::findControl(HWindow(), ids::Lines);
  if (settings_.carrierMode) {
    os::setControlLabel(os::findControl(HWindow(), ids::Consignee), "Carrier");
    os::showWindow(os::findControl(HWindow(), ids::ConsFile), false);
    os::gridSetHeading(grid, col::Name, "Carrier SCAC");
    os::gridSetHeading(grid, col::Phone, "PU Num");
  }
  // Pickup numbers come from the counter unless the clerk types them.
  os::gridSetColumnReadOnly(grid, col::PickupNum, !settings_.numbersTyped());
  if (history_) {
    for (int id : {int(os::btn::Accept), int(os::btn::New), int(os::btn::Delete), ids::FreightBill,
                   ids::Comments, ids::ViewPickups})
      os::enableWindow(os::findControl(HWindow(), id), false);
    os::setReadOnly(grid, true);
  }
}

// Browsing and deleting start from the record on screen, so these buttons are enabled only while a
// stored pickup is shown.
void PVvxrltl1Dlg::updateButtons() {
  for (int id : {int(os::btn::Next), int(os::btn::Previous)})
    os::enableWindow(os::findControl(HWindow(), id), stored_);
  if (!history_) os::enableWindow(os::findControl(HWindow(), os::btn::Delete), stored_);
}

// Resets the screen to an empty, unsaved pickup and forgets any record number that Comments
// reserved. The unit weight is set after showPickup, which blanks every bound control, so the
// weight of the last saved pickup becomes the default for the next one.
void PVvxrltl1Dlg::clearToNew() {
  data_ = Pickup{};
  stored_ = false;
  reservedRecno_ = 0;
  lastCreditChecked_.clear();
  showPickup(data_, {});
  setText(ids::UnitWght, lastUnitWeight_);
  if (browse_) browse_->ClearPosition();
  changed_ = false;
  updateButtons();
}

// Writes every bound column into its control; a missing column shows as "". The record number box
// stays blank for an unsaved pickup, and the consignee entry is always cleared. Each line becomes
// an 18-cell row, and in carrier mode the line's CARRIER goes in the Name column. The blank entry
// row is added only when the grid can be edited.
void PVvxrltl1Dlg::showPickup(const Pickup& p, const std::vector<PickupLine>& lines) {
  for (const auto& b : bindings()) {
    os::Hwnd c = os::findControl(HWindow(), b.id);
    if (b.kind == Bound::Check)
      os::setChecked(c, trimmed(p.get(b.column)) == "1");
    else
      os::setControlText(c, p.get(b.column));
  }
  setText(q32::kRecnoId, p.RECNO > 0 ? std::to_string(p.RECNO) : "");
  setText(ids::Consignee, "");
  os::Hwnd grid = os::findControl(HWindow(), ids::Lines);
  os::gridClearRows(grid);
  for (const auto& l : lines) {
    std::vector<std::string> cells(18);
    cells[col::Name] = settings_.carrierMode ? l.CARRIER : l.NAME;
    cells[col::Phone] = l.PHONE, cells[col::City] = l.CITY, cells[col::State] = l.STATE,
    cells[col::Zip] = l.ZIP;
    cells[col::Terminal] = l.TERMINAL, cells[col::Weight] = l.WEIGHT, cells[col::Pallets] = l.PALLETS;
    cells[col::PickupNum] = l.PICKUPNUM, cells[col::Invoice] = l.INVOICE;
    cells[col::Recno] = l.RECNO > 0 ? std::to_string(l.RECNO) : "";
    cells[col::Reference] = l.REFERENCE, cells[col::CustSrch] = l.CUSTSRCH, cells[col::LoosePcs] = l.LOOSEPCS;
    cells[col::UnitWght] = l.UNITWGHT, cells[col::BolNum] = l.BOLNUM, cells[col::GlNum] = l.GLNUM;
    cells[col::PoNumbers] = l.poNumbers;
    os::gridAppendRow(grid, std::move(cells));
  }
  if (!history_) os::gridEnsureEntryRow(grid);
}

// Reads the screen back into p, leaving any column without a control as it came in. Only one of
// NAME and CARRIER is filled per line, depending on the mode. An empty record number cell gives
// RECNO 0, which SavePickup treats as a new line.
void PVvxrltl1Dlg::gather(Pickup& p, std::vector<PickupLine>& lines) const {
  for (const auto& b : bindings()) {
    os::Hwnd c = os::findControl(HWindow(), b.id);
    if (b.kind == Bound::Check)
      p.set(b.column, os::isChecked(c) ? "1" : "0");
    else
      p.set(b.column, trimmed(os::controlText(c)));
  }
  lines.clear();
  os::Hwnd grid = os::findControl(HWindow(), ids::Lines);
  for (int r = 0; r < os::gridRowCount(grid); ++r) {
    if (os::gridIsEntryRow(grid, r)) continue;
    auto cell = [&](int c) { return trimmed(os::gridCell(grid, r, c)); };
    PickupLine l;
    if (settings_.carrierMode)
      l.CARRIER = cell(col::Name);
    else
      l.NAME = cell(col::Name);
    // Rows without a name or carrier, reference or pickup number are dropped: a row with only a
    // weight typed is not stored.
    if (l.NAME.empty() && l.CARRIER.empty() && cell(col::Reference).empty() && cell(col::PickupNum).empty())
      continue;
    l.PHONE = cell(col::Phone), l.CITY = cell(col::City), l.STATE = cell(col::State), l.ZIP = cell(col::Zip);
    l.TERMINAL = cell(col::Terminal), l.WEIGHT = cell(col::Weight), l.PALLETS = cell(col::Pallets);
    l.PICKUPNUM = cell(col::PickupNum), l.INVOICE = cell(col::Invoice);
    l.RECNO = std::atoll(cell(col::Recno).c_str());
    l.REFERENCE = cell(col::Reference), l.CUSTSRCH = cell(col::CustSrch), l.LOOSEPCS = cell(col::LoosePcs);
    l.UNITWGHT = cell(col::UnitWght), l.BOLNUM = cell(col::BolNum), l.GLNUM = cell(col::GlNum);
    l.poNumbers = cell(col::PoNumbers);
    lines.push_back(std::move(l));
  }
}

// ---- records ------------------------------------------------------------------------------------

bool PVvxrltl1Dlg::showRecord(double recno) {
  // Returns false without a message when the pickup does not exist, and false after showing the
  // failure when the read fails. data_ keeps the pickup as read, so unbound columns survive the
  // next save. The shipper counts as credit-checked, so saving a stored pickup opens the credit
  // screen only after its shipper is changed. The browser is positioned on the record so that Next
  // and Previous move from it.
  if (!db_) return false;
  Pickup p;
  std::vector<PickupLine> lines;
  q32::Failure f;
  if (!pickups::LoadPickup(*db_, whole(recno), p, lines, f, history_)) {
    if (f.failed()) showFailure(f);
    return false;
  }
  data_ = p;
  stored_ = true;
  reservedRecno_ = 0;
  lastCreditChecked_ = trimmed(p.get("SHIPREF"));
  showPickup(p, lines);
  if (browse_) browse_->PositionOn(q32::Sql("RECNO = ?").bind(whole(recno)));
  changed_ = false;
  updateButtons();
  return true;
}

void PVvxrltl1Dlg::reloadRecord() {
  if (stored_) showRecord(static_cast<double>(data_.RECNO));
}

// Yes saves first, and a failed save keeps the current pickup on screen; Cancel also keeps it.
bool PVvxrltl1Dlg::displayPickup(double recno) {
  if (changed_) {
    os::Answer a =
        os::messageBox(HWindow(), "Current Record Changed.\n Save Changes Before Displaying New Pickup ?",
                       "Changes", os::Buttons::YesNoCancel, os::Icon::Question);
    if (a == os::Answer::Cancel) return false;
    if (a == os::Answer::Yes && !Accept()) return false;
  }
  return showRecord(recno);
}

// Loops while the screen has unsaved changes. No drops them; Cancel aborts the caller. Yes runs
// Accept: when its checks refuse, the question comes back, and when it succeeds the reload or
// clear resets changed_ and the loop ends.
bool PVvxrltl1Dlg::offerSave() {
  while (changed_) {
    os::Answer a = os::messageBox(HWindow(), "Information has changed, Save Changes?", "Changes",
                                  os::Buttons::YesNoCancel);
    if (a == os::Answer::Cancel) return false;
    if (a == os::Answer::No) {
      changed_ = false;
      break;
    }
    if (!Accept()) continue;
  }
  return true;
}

// History has nothing to save, so it always closes.
bool PVvxrltl1Dlg::canClose() {
  return history_ || offerSave();
}

bool PVvxrltl1Dlg::NewPickup() {
  if (!offerSave()) return false;
  clearToNew();
  focus(ids::PickupDate);
  return true;
}

// History searches VXRLTL3 with more columns, and the open screen searches VXRLTL1. Both
// statements end with STR(RECNO), and a positive result is shown as a record number.
bool PVvxrltl1Dlg::Find() {
  if (!history_ && !offerSave()) return false;
  std::string start;
  double r = 0;
  if (history_)
    r = SearchWin(
        HWindow(), 0, start,
        "PUDATE,Pickup Date,20,0,SHIPREF,Shipper,20,0,NAME,Name,60,0,CITY,City,40,0,VENDREF,Vendor,20,0,"
        "VENDNAME,Vendor Name,40,0,INVOICE,Invoice,20,0,ENTDATE,Entry Date,20,0,DATE1,Assigned,20,0,"
        "DATE2,Req. Pickup,20,0,DATE3,Actual Pickup,20,0",
        "SELECT PUDATE,SHIPREF,NAME,CITY,VENDREF,VENDNAME,INVOICE,ENTDATE,DATE1,DATE2,DATE3,STR(RECNO) "
        "FROM VXRLTL3",
        "", "", "Pick Ups");
  else
    r = SearchWin(
        HWindow(), 0, start,
        "SHIPREF,Shipper,20,0,NAME,Name,60,0,CITY,City,40,0,PUDATE,Pickup Date,20,0,TERMS,Origin,10,0",
        "SELECT SHIPREF,NAME,CITY,PUDATE,TERMS,STR(RECNO) FROM VXRLTL1", "", "", "Pick Ups");
  return r > 0 && showRecord(r);
}

// At the end of the table InternalGetNext gives nothing and the screen beeps, keeping the current
// pickup.
bool PVvxrltl1Dlg::Next() {
  if (!stored_ || !browse_ || (!history_ && !offerSave())) return false;
  auto n = browse_->InternalGetNext();
  if (!n || !showRecord(*n)) {
    os::beep();
    return false;
  }
  return true;
}

bool PVvxrltl1Dlg::Previous() {
  if (!stored_ || !browse_ || (!history_ && !offerSave())) return false;
  auto n = browse_->InternalGetPrev();
  if (!n || !showRecord(*n)) {
    os::beep();
    return false;
  }
  return true;
}

// The neighbour is found before the delete, because the browser can only be positioned on a row
// that still exists. The next record is tried first, then the previous one, and when neither
// exists the screen clears to a new pickup.
bool PVvxrltl1Dlg::DeletePickup() {
  if (!stored_ || history_ || !db_) return false;
  if (os::messageBox(HWindow(), "Item Will Be Deleted! Do You Wish To Continue?", "Delete Item?",
                     os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return false;
  const long long gone = data_.RECNO;
  browse_->PositionOn(q32::Sql("RECNO = ?").bind(gone));
  std::optional<double> neighbour = browse_->InternalGetNext();
  if (!neighbour) neighbour = browse_->InternalGetPrev();
  q32::Failure f;
  if (!pickups::DeletePickup(*db_, gone, f)) {
    showFailure(f);
    return false;
  }
  os::hostStatusText(HWindow(), "Record deleted");
  if (neighbour && showRecord(*neighbour)) return true;
  clearToNew();
  focus(ids::PickupDate);
  return true;
}

// ---- commands -----------------------------------------------------------------------------------

std::intptr_t PVvxrltl1Dlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  // An edit or selection change marks the pickup changed, except in the record number box, the
  // pickup number search box and the consignee entry; that entry only adds a grid line and holds
  // no pickup data. A click that onCommand handles ends here. Otherwise every message falls
  // through to the base dialog.
  switch (msg) {
    case os::msg::Command: {
      int id = os::commandId(wParam);
      unsigned code = os::commandCode(wParam);
      if ((code == os::notify::Changed || code == os::notify::SelChange) && id != q32::kRecnoId &&
          id != ids::SearchPu && id != ids::Consignee)
        changed_ = true;
      if (code == os::notify::Clicked)
        if (std::intptr_t r = onCommand(id)) return r;
      break;
    }
    case os::msg::FieldExit:
      return onFieldExit(*reinterpret_cast<const os::FieldExit*>(lParam));
    case os::msg::Key: {
      auto key = static_cast<os::Key>(wParam);
      int id = os::controlId(static_cast<os::Hwnd>(lParam));
      // F2 opens the lookup of the focused control; lookup ignores controls that have none.
      // History does not offer lookups.
      if (key == os::Key::F2 && !history_) {
        lookup(id);
        return 1;
      }
      return 0;
    }
    case os::msg::GridCellEdited:
      changed_ = true;
      return 0;
    case os::msg::GridCellExit:
      return onGridCellExit(*reinterpret_cast<const os::GridEvent*>(lParam));
    case os::msg::GridKey: {
      const auto& e = *reinterpret_cast<const os::GridEvent*>(lParam);
      if (e.key == os::Key::Delete) {
        onGridDelete(e);
        return 1;
      }
      break;
    }
    default:
      break;
  }
  return SQLViewDlg::dialogFunction(msg, wParam, lParam);
}

// Each button runs its action and reports the message as handled, whatever the action returns.
std::intptr_t PVvxrltl1Dlg::onCommand(int id) {
  switch (id) {
    case os::btn::Accept:
      Accept();
      return 1;
    case os::btn::New:
      NewPickup();
      return 1;
    case os::btn::Find:
      Find();
      return 1;
    case os::btn::Next:
      Next();
      return 1;
    case os::btn::Previous:
      Previous();
      return 1;
    case os::btn::Delete:
      DeletePickup();
      return 1;
    case ids::Print:
      PrintPickup();
      return 1;
    case ids::Comments:
      Comments();
      return 1;
    case ids::CustInfo:
      CustomerInfo();
      return 1;
    case ids::FreightBill:
      MakeFreightBill();
      return 1;
    case ids::ViewPickups:
      CreateViewPickUps(HWindow());
      return 1;
    case ids::ShipFile:
      lookup(ids::ShipRef);
      return 1;
    case ids::ConsFile:
      lookup(ids::Consignee);
      return 1;
    default:
      break;
  }
  // An id above 2000 is taken as the lookup button of the control whose id is 2000 lower: for
  // example, 2105 opens the lookup of control 105.
  if (id > 2000 && !history_) {
    lookup(id - 2000);
    return 1;
  }
  return 0;
}

// Only real lines of an editable grid can be deleted, never the entry row. A stored line is
// removed from VXRLTL2 at once, in its own statement rather than inside a SavePickup transaction;
// a row never stored just leaves the grid. The pickup is then marked changed, because the grid no
// longer matches what was read.
bool PVvxrltl1Dlg::onGridDelete(const os::GridEvent& e) {
  if (history_ || e.row < 0 || e.row >= os::gridRowCount(e.grid) || os::gridIsEntryRow(e.grid, e.row))
    return false;
  if (os::messageBox(HWindow(), "Delete This Row", "Confirm", os::Buttons::YesNo) != os::Answer::Yes)
    return false;
  long long line = std::atoll(trimmed(os::gridCell(e.grid, e.row, col::Recno)).c_str());
  if (line > 0 && db_) {
    q32::Failure f;
    if (!db_->run(q32::Sql("DELETE FROM VXRLTL2 WHERE RECNO = ?").bind(line), f)) {
      showFailure(f);
      return false;
    }
  }
  os::gridDeleteRow(e.grid, e.row);
  os::gridEnsureEntryRow(e.grid);
  changed_ = true;
  return true;
}

// A line's pickup number is taken when the clerk leaves its first column.
std::intptr_t PVvxrltl1Dlg::onGridCellExit(const os::GridEvent& e) {
  // Only the first column of a real row that has a name counts. A number is taken only when the
  // row has none yet and the counter supplies numbers, so leaving the cell again does not use up
  // another number.
  if (e.id != ids::Lines || e.column != col::Name || e.row < 0 || history_) return 0;
  if (os::gridIsEntryRow(e.grid, e.row) || trimmed(os::gridCell(e.grid, e.row, col::Name)).empty()) return 0;
  if (!trimmed(os::gridCell(e.grid, e.row, col::PickupNum)).empty() || settings_.numbersTyped() || !db_)
    return 0;
  q32::Failure f;
  auto n = pickups::TakePickupNumber(*db_, f);
  if (!n) {
    showFailure(f);
    return 0;
  }
  // The number from the counter goes into the cell as decimal text, and the line is stored with it
  // on the next save.
  os::gridSetCell(e.grid, e.row, col::PickupNum, ::_Fmt("%lli", *n));
  changed_ = true;
  return 0;
}

// ---- field rules --------------------------------------------------------------------------------

std::intptr_t PVvxrltl1Dlg::onFieldExit(const os::FieldExit& e) {
  // A nonzero result keeps the framework from moving the focus on: a rule refused the value or has
  // already placed the focus itself. History checks nothing.
  if (history_) return 0;
  // Enter on an empty time field stamps the current time, whichever direction the exit takes.
  if (e.cause == os::Key::Enter && isTimeField(e.id) && trimmed(text(e.id)).empty()) {
    setText(e.id, pickups::NowTime());
    changed_ = true;
  }
  if (!e.forward()) {
    // Going back: dates are still completed, nothing else is checked.
    if (isDateField(e.id) && !dateLeft(e.id)) return 1;
    return 0;
  }
  bool ok = true;
  switch (e.id) {
    // When the date of a stored pickup now differs from its stored date, the focus jumps to the
    // failure code, which failureLeft and validate then require.
    case ids::PickupDate:
      ok = pickupDateLeft();
      if (ok && dateChanged()) {
        focus(ids::Failure);
        return 1;
      }
      break;
    // The required-field notes and the zip service screen come on Enter only: a clerk tabbing
    // through a new pickup is not stopped at every empty field.
    case ids::TakenBy:
      if (e.cause == os::Key::Enter && trimmed(text(ids::TakenBy)).empty())
        ok = refuse(ids::TakenBy, "Bill Rep is Required", "Missing Data");
      break;
    // Checked on Enter, or on any forward exit once something is typed, so a non-empty shipper is
    // always looked up before the clerk moves on.
    case ids::ShipRef:
      if (e.cause == os::Key::Enter || !trimmed(text(ids::ShipRef)).empty()) ok = shipperLeft();
      break;
    case ids::Zip:
      if (e.cause == os::Key::Enter) ok = zipLeft();
      break;
    case ids::Terms:
      ok = terminalLeft();
      break;
    case ids::Consignee:
      if (trimmed(text(ids::Consignee)).empty()) return 0;
      consigneeLeft();
      return 1;  // the rule has placed the focus
    case ids::Carrier:
      ok = carrierLeft();
      break;
    case ids::VendRef:
      ok = vendorLeft();
      break;
    case ids::Driver:
      ok = driverLeft();
      break;
    case ids::Failure:
      ok = failureLeft();
      break;
    case ids::SearchPu:
      SearchPickupNumber();
      return 1;
    case ids::Date1:
      ok = dateLeft(ids::Date1);
      // Enter on the assigned date stamps its time, but only once a vendor is filled in.
      if (ok && e.cause == os::Key::Enter && !trimmed(text(ids::VendRef)).empty()) {
        setText(ids::Time1, pickups::NowTime());
        changed_ = true;
      }
      break;
    default:
      if (isDateField(e.id)) ok = dateLeft(e.id);
      break;
  }
  return ok ? 0 : 1;
}

// An empty date is accepted. A date that makeDate accepts is rewritten in its mdy() form; anything
// else is refused and keeps the focus.
bool PVvxrltl1Dlg::dateLeft(int id) {
  std::string t = trimmed(text(id));
  if (t.empty()) return true;
  auto d = q32::makeDate(t);
  if (!d) return refuse(id, "Invalid Date", "Invalid Data");
  setText(id, d->mdy());
  return true;
}

// Every successful forward exit from the pickup date restamps the entry time, on stored pickups
// too.
bool PVvxrltl1Dlg::pickupDateLeft() {
  if (!dateLeft(ids::PickupDate)) return false;
  setText(ids::EntryTime, pickups::NowTime());
  changed_ = true;
  return true;
}

// An unsaved pickup never counts as having a changed date. The comparison is on trimmed text
// against the date as it was read.
bool PVvxrltl1Dlg::dateChanged() const {
  if (!stored_) return false;
  return trimmed(text(ids::PickupDate)) != trimmed(data_.get("PUDATE"));
}

// Fills the shipper block from the customer file, or from the stop file when shipper references
// are stops; a row with fewer than seven columns fills nothing. CUSTSRCH records which file the
// shipper came from. The terminal and shipping-hours defaults are looked up by the ShipRef text,
// so callers set that control before calling, and empty defaults leave the screen values as they
// are.
void PVvxrltl1Dlg::fillShipper(double recno) {
  const std::string table = settings_.shipperStops ? "VXRTR59" : "VXRAR50";
  auto r = readRow(
      q32::Sql("SELECT NAME,ADDRESS1,CITY,STATE,ZIPCODE,RECNO,ADDRESS2 FROM " + table + " WHERE RECNO = ?")
          .bind(whole(recno)));
  if (r.size() < 7) return;
  setText(ids::Name, r[0]);
  setText(ids::Address, r[1]);
  setText(ids::City, r[2]);
  setText(ids::State, r[3]);
  setText(ids::Zip, r[4]);
  setText(ids::Address2, r[6]);
  data_.set("CUSTSRCH", settings_.shipperStops ? "S" : "C");
  const std::string link = std::to_string(whole(recno));
  std::vector<std::vector<std::string>> contacts;
  q32::Failure f;
  q32::Sql cs = settings_.shipperStops
                    ? q32::Sql("SELECT PHONE,CONTACT FROM VXRTR59A WHERE LINK = ? ORDER BY RECNO")
                    : q32::Sql("SELECT TELEPHONE,CNTCTNAME FROM VXRAR57 WHERE CUSTLINK = ? ORDER BY RECNO");
  cs.bind(link);
  if (auto st = db_->prepare(cs.text(), f); st && st->execute(cs.params(), f)) {
    while (st->next()) contacts.push_back({trimmed(st->text(0)), trimmed(st->text(1))});
  }
  if (!contacts.empty()) {
    // Customers keep their pickup contact second when they have two; stops have one.
    const auto& c = !settings_.shipperStops && contacts.size() >= 2 ? contacts[1] : contacts[0];
    setText(ids::Phone, c[0]);
    setText(ids::Contact, c[1]);
  }
  auto d = readRow(q32::Sql("SELECT TERMINAL,SHIPHOURS FROM VXRLTL23 WHERE REFERENCE = ? AND TYPE = ?")
                       .bind(trimmed(text(ids::ShipRef)))
                       .bind(settings_.shipperStops ? "S" : "C"));
  if (d.size() >= 2) {
    if (!d[0].empty()) setText(ids::Terms, d[0]);
    if (!d[1].empty()) setText(ids::ShipHours, d[1]);
  }
  changed_ = true;
}

// Writes the trimmed reference back and refuses an empty one. A reference that is not in the file
// opens the lookup, and the lookup's result becomes the field's result.
bool PVvxrltl1Dlg::shipperLeft() {
  const std::string ref = trimmed(text(ids::ShipRef));
  setText(ids::ShipRef, ref);
  if (ref.empty()) return refuse(ids::ShipRef, "Shipper Reference Is Required", "Tallowmere");
  const std::string table = settings_.shipperStops ? "VXRTR59" : "VXRAR50";
  auto r = readRow(q32::Sql("SELECT RECNO FROM " + table + " WHERE REFERENCE = ?").bind(ref));
  if (r.empty()) return lookup(ids::ShipRef);
  fillShipper(std::atof(r[0].c_str()));
  return true;
}

// Always returns true: a zip only offers the zip service screen and never blocks the exit. An
// empty city is searched as "NOT ENTERED", and a match on zip alone is tried when zip and city
// find nothing.
bool PVvxrltl1Dlg::zipLeft() {
  std::string zip = trimmed(text(ids::Zip));
  std::string city = trimmed(text(ids::City));
  if (city.empty()) city = "NOT ENTERED";
  if (zip.empty() || !db_) return true;
  // A zip+4 or a longer code is shortened a character at a time, down to five characters.
  for (;;) {
    auto hit = readRow(q32::Sql("SELECT RECNO FROM VXRLTL98 WHERE ZIPCODE = ? AND CITY = ? ORDER BY RECNO")
                           .bind(zip)
                           .bind(city));
    if (hit.empty())
      hit = readRow(q32::Sql("SELECT RECNO FROM VXRLTL98 WHERE ZIPCODE = ? ORDER BY RECNO").bind(zip));
    if (!hit.empty()) {
      withPreset(state().keyPreset, std::to_string(whole(std::atof(hit[0].c_str()))).c_str(),
                 [&] { return launch("CreateZipcodeService2", HWindow()); });
      return true;
    }
    if (zip.size() <= 5) return true;
    zip.pop_back();
  }
}

// A query failure returns false, since exists has already shown it. An unknown terminal opens the
// lookup, and a found one passes.
bool PVvxrltl1Dlg::terminalLeft() {
  const std::string t = trimmed(text(ids::Terms));
  if (t.empty()) return true;
  auto e = exists("VXRLTL87", t);
  if (!e) return false;
  return *e || lookup(ids::Terms);
}

// A known carrier fills its name and vendor reference, and the vendor's name goes into data_
// (blank when the vendor is not found), since VENDNAME has no control.
bool PVvxrltl1Dlg::carrierLeft() {
  const std::string c = trimmed(text(ids::Carrier));
  if (c.empty()) return true;
  auto e = exists("VXRTR65", c);
  if (!e) return false;
  if (!*e) return lookup(ids::Carrier);
  auto r = readRow(q32::Sql("SELECT NAME,VENDORREF FROM VXRTR65 WHERE REFERENCE = ?").bind(c));
  if (r.size() >= 2) {
    setText(ids::CarrierName, r[0]);
    setText(ids::VendRef, r[1]);
    auto v = readRow(q32::Sql("SELECT NAME FROM VXRAP50 WHERE REFERENCE = ?").bind(r[1]));
    data_.set("VENDNAME", v.empty() ? "" : v[0]);
    changed_ = true;
  }
  return true;
}

bool PVvxrltl1Dlg::vendorLeft() {
  const std::string v = trimmed(text(ids::VendRef));
  if (v.empty()) return true;
  auto e = exists("VXRAP50", v);
  if (!e) return false;
  if (!*e) return lookup(ids::VendRef);
  auto r = readRow(q32::Sql("SELECT NAME FROM VXRAP50 WHERE REFERENCE = ?").bind(v));
  data_.set("VENDNAME", r.empty() ? "" : r[0]);
  return true;
}

// A known driver's name is copied into CONTACT2.
bool PVvxrltl1Dlg::driverLeft() {
  const std::string d = trimmed(text(ids::Driver));
  if (d.empty()) return true;
  auto e = exists("VXRTR32", d);
  if (!e) return false;
  if (!*e) return lookup(ids::Driver);
  auto r = readRow(q32::Sql("SELECT NAME FROM VXRTR32 WHERE REFERENCE = ?").bind(d));
  if (!r.empty()) setText(ids::Contact2, r[0]);
  return true;
}

// An empty failure code is accepted unless the pickup date of a stored pickup has changed.
bool PVvxrltl1Dlg::failureLeft() {
  const std::string f = trimmed(text(ids::Failure));
  if (f.empty()) {
    if (dateChanged())
      return refuse(ids::Failure, "Pickup date has changes\nPlease enter a valid failure code!", "Warning");
    return true;
  }
  auto e = exists("VXRTR37", f);
  if (!e) return false;
  return *e || lookup(ids::Failure);
}

// The file searched follows the mode: carriers in carrier mode, then stops or customers. A known
// reference becomes a new grid line, and an unknown one opens the lookup.
bool PVvxrltl1Dlg::consigneeLeft() {
  const std::string ref = trimmed(text(ids::Consignee));
  if (ref.empty()) return true;
  const std::string table = settings_.carrierMode      ? "VXRTR65"
                            : settings_.consigneeStops ? "VXRTR59"
                                                       : "VXRAR50";
  auto e = exists(table, ref);
  if (!e) return false;
  if (!*e) return lookup(ids::Consignee);
  addConsigneeLine(ref);
  return true;
}

// The new line is inserted just above the entry row. For example, with two lines and the entry row
// (count 3), it goes in at row 2 and the entry row moves to 3. Carrier mode fills only the name
// and reference; otherwise it takes name, city, state, zip, the first contact phone and the
// terminal default.
void PVvxrltl1Dlg::addConsigneeLine(const std::string& ref) {
  std::vector<std::string> cells(18);
  if (settings_.carrierMode) {
    auto r = readRow(q32::Sql("SELECT REFERENCE FROM VXRTR65 WHERE REFERENCE = ?").bind(ref));
    cells[col::Name] = r.empty() ? ref : r[0];
    cells[col::Reference] = ref;
  } else {
    const bool stop = settings_.consigneeStops;
    const std::string table = stop ? "VXRTR59" : "VXRAR50";
    auto r = readRow(
        q32::Sql("SELECT NAME,CITY,STATE,ZIPCODE,RECNO FROM " + table + " WHERE REFERENCE = ?").bind(ref));
    if (r.size() >= 5) {
      cells[col::Name] = r[0], cells[col::City] = r[1], cells[col::State] = r[2], cells[col::Zip] = r[3];
      auto c = readRow(stop ? q32::Sql("SELECT PHONE FROM VXRTR59A WHERE LINK = ? ORDER BY RECNO")
                                  .bind(std::to_string(whole(std::atof(r[4].c_str()))))
                            : q32::Sql("SELECT TELEPHONE FROM VXRAR57 WHERE CUSTLINK = ? ORDER BY RECNO")
                                  .bind(std::to_string(whole(std::atof(r[4].c_str())))));
      if (!c.empty()) cells[col::Phone] = c[0];
    }
    auto t = readRow(q32::Sql("SELECT TERMINAL FROM VXRLTL23 WHERE REFERENCE = ? AND TYPE = ?")
                         .bind(ref)
                         .bind(stop ? "S" : "C"));
    if (!t.empty()) cells[col::Terminal] = t[0];
    cells[col::Reference] = ref;
    cells[col::CustSrch] = stop ? "S" : "C";
  }
  os::Hwnd grid = os::findControl(HWindow(), ids::Lines);
  int row = os::gridRowCount(grid);
  if (row > 0 && os::gridIsEntryRow(grid, row - 1)) --row;
  os::gridInsertRow(grid, row, cells);
  os::gridEnsureEntryRow(grid);
  // When the counter supplies pickup numbers, the new line takes one at once; a failure is shown
  // and leaves the cell blank.
  if (!settings_.numbersTyped() && db_) {
    q32::Failure f;
    if (auto n = pickups::TakePickupNumber(*db_, f))
      os::gridSetCell(grid, row, col::PickupNum, ::_Fmt("%lli", *n));
    else
      showFailure(f);
  }
  setText(ids::Consignee, "");
  changed_ = true;
  // The entry field is cleared and the focus moves to the new row's weight, the next thing the
  // clerk types.
  os::setFocus(grid);
  os::gridSetCurrent(grid, row, col::Weight);
}

// Picks the search that belongs to the control; a control without one returns true and nothing
// opens. Shipper and consignee searches follow the same stop, customer or carrier settings as
// their leave rules.
bool PVvxrltl1Dlg::lookup(int id) {
  q32::FieldLookup l;
  if (id == ids::ShipRef)
    l = settings_.shipperStops ? lookups::stopByReference(id) : lookups::customerByReference(id);
  else if (id == ids::Consignee)
    l = settings_.carrierMode      ? lookups::carriers(id)
        : settings_.consigneeStops ? lookups::stopByReference(id)
                                   : lookups::customerByReference(id);
  else if (id == ids::Terms)
    l = lookups::terminalFile(id);
  else if (id == ids::Carrier)
    l = lookups::carriers(id);
  else if (id == ids::VendRef)
    l = lookups::vendors(id);
  else if (id == ids::Driver)
    l = {id, "Driver File", "REFERENCE,Reference,20,0,NAME,Name,60,0",
         "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRTR32", 0};
  else if (id == ids::Failure)
    l = {id, "Failure File", "REFERENCE,Reference,20,0,DESCRIPT,Description,60,0",
         "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRTR37", 0};
  else
    return true;
  // At most 50 characters of the current text go to the search as its starting value, and
  // SearchWin writes the chosen value back into it.
  std::string value = trimmed(text(id)).substr(0, 50);
  double r = SearchWin(HWindow(), l.byName, value, l.spec, l.statement, "", "", l.title);
  // A cancelled search puts the focus back and fails, so the leave rule that opened it keeps the
  // clerk on the field.
  if (r <= 0) {
    focus(id);
    return false;
  }
  setText(id, value);
  changed_ = true;
  if (id == ids::ShipRef) fillShipper(r);
  // The consignee search adds the line and returns false, because the focus is already in the grid
  // and the caller must not move it.
  if (id == ids::Consignee) {
    addConsigneeLine(value);
    return false;  // the focus is in the grid now
  }
  // Runs the leave rule again on the chosen value so that dependent fields (carrier name, vendor
  // name, driver contact) are filled.
  if (id == ids::Carrier) return carrierLeft();
  if (id == ids::Driver) return driverLeft();
  if (id == ids::VendRef) return vendorLeft();
  return true;
}

// ---- save ---------------------------------------------------------------------------------------

bool PVvxrltl1Dlg::validate() {
  for (int id : {ids::PickupDate, ids::EntryDate, ids::Date1, ids::Date2, ids::Date3, ids::Date4, ids::Date5})
    if (!dateLeft(id)) return false;
  const std::string ship = trimmed(text(ids::ShipRef));
  // The credit screen opens only for customer shippers and only when the shipper differs from the
  // last one checked. The buffer starts as "0", and any other answer left in it clears the shipper
  // block and refuses the save.
  if (!settings_.shipperStops && !ship.empty() && ship != lastCreditChecked_) {
    std::string answer = "0";
    char buffer[sib::kCreditAnswerSize + 1] = "0";
    DisplayCreditScreen(HWindow(), ship.c_str(), "LTL", buffer);
    answer = buffer;
    if (answer != "0") {
      for (int id : {ids::ShipRef, ids::Name, ids::Address, ids::City, ids::State, ids::Zip, ids::Address2,
                     ids::Phone, ids::Contact})
        setText(id, "");
      focus(ids::ShipRef);
      return false;
    }
    lastCreditChecked_ = ship;
  }
  if (ship.empty()) return refuse(ids::ShipRef, "Shipper is Required", "Missing Data");
  if (trimmed(text(ids::TakenBy)).empty()) return refuse(ids::TakenBy, "User is Required", "Missing Data");
  const std::string terms = trimmed(text(ids::Terms));
  if (terms.empty()) return refuse(ids::Terms, "Terminal is Required", "Missing Data");
  // True when the field is empty or its value is in the table, false after refusing, and nullopt
  // when the query failed.
  auto checkRef = [&](int id, const char* table, const char* message,
                      const char* caption) -> std::optional<bool> {
    const std::string v = trimmed(text(id));
    if (v.empty()) return true;
    auto e = exists(table, v);
    if (!e) return std::nullopt;
    if (!*e) return refuse(id, message, caption);
    return true;
  };
  for (auto [id, table, message, caption] :
       {std::tuple{ids::Terms, "VXRLTL87", "Invalid Terminal", "Invalid Data"},
        std::tuple{ids::VendRef, "VXRAP50", "Invalid Vendor", "Invalid Data"},
        std::tuple{ids::Driver, "VXRTR32", "Invalid Driver", "Invalid Data"},
        std::tuple{ids::Failure, "VXRTR37", "Invalid Failure Code", "Invalid Data"},
        std::tuple{ids::ShipRef, settings_.shipperStops ? "VXRTR59" : "VXRAR50", "Invalid Shipper",
                   "Tallowmere"}}) {
    auto ok = checkRef(id, table, message, caption);
    if (!ok || !*ok) return false;
  }
  // Every real line needs a terminal that exists in VXRLTL87.
  os::Hwnd grid = os::findControl(HWindow(), ids::Lines);
  for (int r = 0; r < os::gridRowCount(grid); ++r) {
    if (os::gridIsEntryRow(grid, r)) continue;
    const std::string t = trimmed(os::gridCell(grid, r, col::Terminal));
    auto at = [&] {
      os::setFocus(grid);
      os::gridSetCurrent(grid, r, col::Terminal);
    };
    if (t.empty()) {
      os::messageBox(HWindow(), "Terminal Is Required", "Missing Data", os::Buttons::Ok,
                     os::Icon::Exclamation);
      at();
      return false;
    }
    auto e = exists("VXRLTL87", t);
    if (!e) return false;
    if (!*e) {
      os::messageBox(HWindow(), "Invalid Terminal in Table", "Invalid Data", os::Buttons::Ok,
                     os::Icon::Exclamation);
      at();
      return false;
    }
  }
  if (trimmed(text(ids::Failure)).empty() && dateChanged())
    return refuse(ids::Failure, "Pickup date has changes\nPlease enter a valid failure code!", "Warning");
  // A carrier typed over and never left would otherwise be stored unchecked; the 216 goes to it.
  auto carrier = checkRef(ids::Carrier, "VXRTR65", "Invalid Carrier", "Invalid Data");
  return carrier && *carrier;
}

bool PVvxrltl1Dlg::Accept() {
  if (history_) return false;
  if (!db_) return false;
  if (!validate()) return false;
  return store(true);
}

// Stores what the screen shows; with askEdi the 216 is offered afterwards.
bool PVvxrltl1Dlg::store(bool askEdi) {
  Pickup p = data_;
  std::vector<PickupLine> lines;
  gather(p, lines);
  const bool isNew = !stored_;
  p.RECNO = stored_ ? data_.RECNO : reservedRecno_;
  pickups::SaveOptions options;
  options.carrierMode = settings_.carrierMode;
  options.trackPickups = settings_.trackPickups;
  q32::Failure f;
  {
    os::WaitCursor wait;
    if (!pickups::SavePickup(*db_, p, lines, isNew, options, f)) {
      showFailure(f);
      return false;
    }
  }
  lastUnitWeight_ = trimmed(p.get("UNITWGHT"));
  os::hostStatusText(HWindow(), "Record stored");
  // The reload shows the stored record numbers, pickup numbers and invoice marks, and it resets
  // changed_.
  showRecord(static_cast<double>(p.RECNO));
  const bool sent = askEdi && offerEdi216();
  // Only a new pickup saved through Accept clears the screen for the next entry. When the 216 was
  // sent, or the save came from the freight bill or the 216 step, the pickup stays on screen.
  if (isNew && !sent && askEdi) {
    clearToNew();
    focus(ids::PickupDate);
  }
  return true;
}

// Offered only when the pickup is marked EDI, is not marked sent, and its carrier has EDI216 "1"
// in VXREDI13. It reads data_, which the reload after a save has just refreshed. Once the 216 is
// written, the sent box is checked and stored again without asking a second time.
bool PVvxrltl1Dlg::offerEdi216() {
  if (trimmed(data_.get("EDI")) != "1" || trimmed(data_.get("EDISENT")) == "1") return false;
  auto r = readRow(
      q32::Sql("SELECT EDI216 FROM VXREDI13 WHERE REFERENCE = ?").bind(trimmed(data_.get("CARRIER"))));
  if (r.empty() || r[0] != "1") return false;
  if (os::messageBox(HWindow(), "Send Pickup Via EDI?", "Confirm EDI216", os::Buttons::YesNo,
                     os::Icon::Question) != os::Answer::Yes)
    return false;
  if (!check216Prerequisites()) return false;
  pickups::Edi216Result w = pickups::WriteEdi216(*db_, data_.RECNO);
  if (!w.written) {
    if (w.error == "Cannot Find Configuration File")
      os::messageBox(HWindow(), w.error, "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
    os::messageBox(HWindow(), "216 Generation Failed\n" + w.error, "Tallowmere", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return false;
  }
  os::setChecked(os::findControl(HWindow(), ids::EdiSent), true);
  store(false);
  return true;
}

// Checks the stored pickup rather than the controls. Every listed column must be filled, at least
// one stored line must carry a pickup number, and the carrier needs a non-empty partner code in
// VXREDI13.
bool PVvxrltl1Dlg::check216Prerequisites() {
  const std::pair<const char*, const char*> required[] = {{"NAME", "Shipper Name is Required"},
                                                          {"PHONE", "Shipper Phone # is Required"},
                                                          {"CONTACT", "Shipper Contact is Required"},
                                                          {"ADDRESS", "Shipper Address is Required"},
                                                          {"CITY", "Shipper City is Required"},
                                                          {"STATE", "Shipper State is Required"},
                                                          {"ZIP", "Shipper Zip is Required"},
                                                          {"DATE2", "Requested Pickup Date is Required"},
                                                          {"TIME2", "Requested Pickup Time is Required"},
                                                          {"WEIGHT", "Weight is Required"},
                                                          {"PALLETS", "Pallets is Required"},
                                                          {"UNITWGHT", "Unit Weight is Required"},
                                                          {"LOOSEPCS", "Loose Pieces is Required"}};
  for (const auto& [column, message] : required) {
    if (trimmed(data_.get(column)).empty()) {
      os::messageBox(HWindow(), std::string(message) + "\nTo Send 216 Msg", "Tallowmere", os::Buttons::Ok,
                     os::Icon::Exclamation);
      return false;
    }
  }
  q32::Failure f;
  bool anyNumber = false;
  auto st = db_->prepare("SELECT PICKUPNUM FROM VXRLTL2 WHERE LINK = ?", f);
  q32::Value link(std::to_string(data_.RECNO));
  if (st && st->execute(std::span<const q32::Value>(&link, 1), f))
    while (st->next()) anyNumber = anyNumber || !trimmed(st->text(0)).empty();
  if (!anyNumber) {
    os::messageBox(HWindow(), "Pick Up Number is Required\nTo Send 216 Msg", "Tallowmere", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return false;
  }
  auto code =
      readRow(q32::Sql("SELECT CODE FROM VXREDI13 WHERE REFERENCE = ?").bind(trimmed(data_.get("CARRIER"))));
  if (code.empty() || code[0].empty()) {
    os::messageBox(HWindow(), "Cannot send 216\nCarrier has no partner code", "Tallowmere", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return false;
  }
  return true;
}

// ---- other buttons ------------------------------------------------------------------------------

bool PVvxrltl1Dlg::PrintPickup() {
  if (!stored_) return false;
  if (!os::hostModuleHandle(HWindow(), sib::kReports) || !os::getModuleHandle(sib::kReports)) {
    os::messageBox(HWindow(), "Q32LTLR.DLL is not currently installed. Please install DLL and retry.",
                   "Report Error", os::Buttons::Ok, os::Icon::Exclamation);
    return false;
  }
  auto* print = os::getProc<sib::PrintPickupFn*>(os::getModuleHandle(sib::kReports), "PrintPickup");
  if (!print) {
    os::messageBox(HWindow(), "Unable to find report ", "Report Error", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return false;
  }
  print(HWindow(), static_cast<double>(data_.RECNO));
  return true;
}

// Comments on an unsaved pickup need a record number to attach to, so one is reserved from the
// VXRLTL1 counter and kept in reservedRecno_; store then saves the new pickup under it.
bool PVvxrltl1Dlg::Comments() {
  if (!db_ || history_) return false;
  long long recno = stored_ ? data_.RECNO : reservedRecno_;
  if (recno < 1) {
    q32::Failure f;
    recno = q32::nextNumber(*db_, "VXRLTL1", 1, 100, f);
    if (recno < 1) {
      showFailure(f);
      return false;
    }
    reservedRecno_ = recno;
  }
  DoComment(HWindow(), "VXRLTL1C", std::to_string(recno), 0);
  // For a stored pickup the COMMENT flag is recomputed and written at once. An unsaved pickup gets
  // its flag when SavePickup stores it.
  if (!stored_) return true;
  q32::Failure f;
  auto flag = pickups::CommentFlag(*db_, recno, f);
  if (!flag ||
      !db_->run(q32::Sql("UPDATE VXRLTL1 SET COMMENT = ? WHERE RECNO = ?").bind(*flag).bind(recno), f)) {
    showFailure(f);
    return false;
  }
  data_.set("COMMENT", *flag);
  return true;
}

// Opens the customer display for the typed shipper; it is never used when shippers are stops.
bool PVvxrltl1Dlg::CustomerInfo() {
  const std::string ship = trimmed(text(ids::ShipRef));
  if (ship.empty() || settings_.shipperStops) return false;
  auto* show = siblingFunction<sib::CreateCustomersDisplayLevelFn>(HWindow(), sib::kReceivables,
                                                                   "CreateCustomersDisplayLevel");
  return show && show(HWindow(), ship.c_str(), 1);
}

// An owner of 0 means no line carries the number. A found pickup is shown through displayPickup,
// so unsaved changes are offered for saving first.
bool PVvxrltl1Dlg::SearchPickupNumber() {
  const std::string number = trimmed(text(ids::SearchPu));
  if (number.empty() || !db_) return false;
  q32::Failure f;
  auto owner = pickups::PickupOfNumber(*db_, number, f);
  if (!owner) {
    showFailure(f);
    return false;
  }
  if (*owner < 1) {
    os::messageBox(HWindow(), "Pick Up Number Not Found", "Search PU #", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return false;
  }
  setText(ids::SearchPu, "");
  return displayPickup(static_cast<double>(*owner));
}

// The current row must be a real line, and the whole pickup must pass validate before any bill is
// made.
bool PVvxrltl1Dlg::MakeFreightBill() {
  if (history_ || !db_) return false;
  os::Hwnd grid = os::findControl(HWindow(), ids::Lines);
  int row = os::gridCurrent(grid).row;
  if (row < 0 || row >= os::gridRowCount(grid) || os::gridIsEntryRow(grid, row)) {
    os::messageBox(HWindow(), "Please Select A Consignee Line", "Freight Bill", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return false;
  }
  if (!validate()) return false;
  // The bill screen reads the line from the database by its record number: store first.
  if (!stored_ || changed_) {
    // Reloaded in RECNO order, which is grid order: the line keeps its row.
    if (!store(false)) return false;
  }
  // The invoice is read from the grid first, then from the stored line, so a line billed elsewhere
  // is not billed twice.
  std::string invoice = trimmed(os::gridCell(grid, row, col::Invoice));
  if (invoice.empty()) {
    // A bill made since the screen read the line marks it only in the database.
    const std::vector<std::string> stored =
        readRow(q32::Sql("SELECT INVOICE FROM VXRLTL2 WHERE RECNO = ?")
                    .bind(std::atoll(trimmed(os::gridCell(grid, row, col::Recno)).c_str())));
    if (!stored.empty() && !stored[0].empty()) {
      invoice = stored[0];
      os::gridSetCell(grid, row, col::Invoice, invoice);
    }
  }
  if (!invoice.empty()) {
    os::messageBox(HWindow(), "Freight Bill Already Made\nFor This Entry", "Freight Bill", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return false;
  }
  const std::string line = trimmed(os::gridCell(grid, row, col::Recno));
  // The line's record number is handed over for the bill screen. The handover slot is cleared
  // whenever the bill is not opened, so no line number is left set for a later bill.
  SetBillToTransferNumber(line.c_str());
  if (os::messageBox(HWindow(), "Make Freight Bill ?", "Freight Bill", os::Buttons::YesNo,
                     os::Icon::Question) != os::Answer::Yes) {
    state().billTransferSlot.clear();
    return false;
  }
  auto* open = siblingFunction<sib::LauncherFn>(HWindow(), sib::kSelf, freightExport());
  if (!open) {
    state().billTransferSlot.clear();
    return false;
  }
  open(HWindow());
  return true;
}

namespace {
// History version, registered under its own name; its constructor passes true so the shared code
// runs read-only over VXRLTL3.
class PVvxrltl3Dlg : public PVvxrltl1Dlg {
 public:
  explicit PVvxrltl3Dlg(os::Hwnd parent) : PVvxrltl1Dlg(parent, true) {}
};
}  // namespace

// Registers both screens so they can be opened by class name.
LTL_REGISTER_SCREEN(PVvxrltl1Dlg);
LTL_REGISTER_SCREEN(PVvxrltl3Dlg);

}  // namespace ltl
