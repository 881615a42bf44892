/*
 * Edits the single configuration row of VXRLTL20 (RECNO 1) together with two side grids: fuel
 * prices in VXRLTL40 and tariff editions in VXRLTL25. setupScreen fills the printer list and calls
 * load. load shows the row and remembers the opening code, counters and tracking flag. It also
 * unseals the mail password and reads both grids, keeping each row's RECNO. OK runs Store, which
 * validates, seals the password and turns radios and combos into column values. Store writes the
 * row and rebuilds both grids in one transaction. afterStored then saves the printer locally,
 * reacts to a changed code or newly set tracking, and calls load again.
 */
#include "ltl/framework/configure.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "ltl/framework/lookups.h"
#include "ltl/framework/secret.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "os/profile.h"
#include "q32015/dates.h"
#include "q32015/nextnum.h"
#include "q32015/searchwin.h"
#include "q32015/settings.h"
#include "q32015/text.h"

namespace ltl {

namespace cfg = configure;
using q32::FieldKind;

namespace {

// Columns of the auto-numbering counters. countersAtOpening_ holds their loaded values in this
// same order, and Store leaves a counter out of the update when its value still equals that loaded
// value.
const char* const kCounters[] = {"NEXTNUM",    "NEXTGENNUM", "NEXTSTPNUM", "NEXTRECNUM",
                                 "LTLLINENUM", "PICKUPNUM",  "MANIFEST"};

// Fields marked Derived have control id 0 and are bound to no control. afterShow sets the radios,
// combos and check from them, and Store sets them back from the screen.
const std::vector<q32::Field>& configureFields() {
  static const std::vector<q32::Field> f = {
      {"NEXTNUM", 107, 15, "Next Bill Number"},
      {"NEXTGENNUM", 108, 15, "Next Gen Number"},
      {"NEXTSTPNUM", 109, 15, "Next Stop Number"},
      {"NEXTRECNUM", 110, 15, "Next Rec. Number"},
      {"LTLLINENUM", 111, 15, "Next  Line Haul Num"},
      {"PICKUPNUM", 168, 15, "Next Comp Pickup #"},
      {"MANIFEST", 137, 15, "Next Manifest #"},
      {"CUSTCODE", 112, 10, "Configuration Code"},
      // Zips served by this vendor are the carrier's own: never an interline vendor of a bill.
      {"OWNVENDOR", cfg::OwnVendor, 4, "Own Vendor Code"},
      {"CONSEARCH", 0, 1, "Consignee Search", FieldKind::Derived},
      {"SHIPSEARCH", 0, 1, "Shipper Search", FieldKind::Derived},
      {"ARCATAGORY", 114, 10, "A/R Category"},
      {"CODACC", 121, 10, "COD Account"},
      {"CODCUSTREF", 122, 10, "Customer Ref For COD Fee Invoice"},
      {"POSTACC", 124, 8, "Default A/P Exp Acc"},
      {"POSTDEPT", 126, 3, "Department"},
      {"POSTLOC", 127, 3, "Location"},
      {"SALESACC", 133, 8, "Sales Account"},
      {"SALESDEPT", 131, 3, "Sales Department"},
      {"SALESLOC", 132, 3, "Sales Location"},
      {"DISPTIME", 128, 3, "Pickups Refresh Time <Mins>"},
      {"FUELSRCHG", 129, 5, "LTL FSC %"},
      {"FUELSRCH2", 173, 5, "Truckload FSC %"},
      {"FSCBARRIER", 174, 10, "FSC Barrier"},
      {"RATEPATH", 135, 150, "Path to Master Key"},
      {"PALLETMSG", 118, 60, "Pallet Message"},
      {"HAZARDMSG", 144, 50, "Hazard Message"},
      {"BILLFORMAT", 0, 2, "Freight Bill Format", FieldKind::Derived},
      {"MANIFESTFM", 0, 2, "Manifest Format", FieldKind::Derived},
      {"RATEBILLS", cfg::RateBills, 1, "Rate Freight Bills", FieldKind::Check},
      {"ARTRANDATE", 0, 1, "A/R Invoice Date", FieldKind::Derived},
      {"CREDITTYPE", cfg::CreditChecks, 1, "Corvid LTL Credit Limit Checks", FieldKind::Check},
      {"STRCREDIT", cfg::StoreCredit, 1, "Store Cedit Check History", FieldKind::Check},
      {"PAYVAR", 158, 5, "Freight Bill Payment Variance from Projected Amount"},
      {"PASSLEV1", 159, 2, "User Level for Freight Bill Re-Bill Button", FieldKind::ListText},
      {"LHAULRATE", 163, 5, "Line Haul Pay Rate/Mile"},
      {"TRLR2RATE", 165, 5, "2nd Trailer Rate/Mile"},
      {"TRLR3RATE", 166, 5, "3rd Trailer Rate/Mile"},
      {"TRCKPCKUPS", 167, 1, "Track Pickups (Debug tool for missing pickups)", FieldKind::Check},
      {"DRVCOLMSG", 169, 1000, "Driver Collect Freight Bill Message"},
      {"SKIPAR", 170, 1, "Skip Ar Fully Satisfied on Consolidated AP Posting", FieldKind::Check},
      {"MANCOMMENT", 172, 100, "Driver Collect Manifest Comment"},
      {"QUOTEMSG", 106, 1000, "Quote Comments to print on Report"},
      {"DEFSRVTYPE", 115, 20, "Freight Bill Default Sevice Type"},
      {"BCFSIZE", 123, 5, "Barcode Font Size "},
      {"BCFPITCH", 176, 5, "Barcode Font Pitch"},
      {"CREDEMAIL1", 136, 50, "Credit Check Email Address 1"},
      {"CREDEMAIL2", 179, 50, "Credit Check Email Address 2"},
      // Readers take any non-empty SENDEMAIL as "send": it is "1" or empty, never "0".
      {"SENDEMAIL", 0, 1, "Send Emails for Credit Check Needed", FieldKind::Derived},
      {"MAILDOMAIN", 180, 80, "Domain"},
      {"MAILSERVER", 181, 80, "Server"},
      {"MAILUSER", 182, 80, "User"},
      // Sealed; control 183 shows the clear password and is not bound to the column.
      {"MAILPWORD", 0, 254, "Password", FieldKind::Derived},
  };
  return f;
}

// Check box for SENDEMAIL. It is not bound to the column: afterShow and Store convert between
// them.
constexpr int kSendEmail = 178;
// BILLFORMAT and MANIFESTFM store the position in these lists as text. For example "Pre-Printed 2"
// is stored as "2".
const std::vector<std::string> kBillFormats = {"Plain Paper", "Pre-Printed CRV", "Pre-Printed 2",
                                               "Pre-Printed VS", "CRV Printed Form"};
const std::vector<std::string> kManifestFormats = {"Standard", "Custom P&D"};

// The POSTACC account field is deliberately absent from this lookup list: accountLookup handles it
// by hand.
q32::RecordScreenDef configureDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL20";
  d.module = kViewModuleName;
  d.fields = configureFields();
  d.keyColumn = "RECNO";
  d.orderColumn = "RECNO";
  d.keyId = 107;
  q32::FieldLookup serviceTypes{115, "Service Types", "REFERENCE,Reference,30,0,DESCRIPT,Name,100,0",
                                "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRLTL28", 0};
  // POSTACC's lookup is run by the screen itself: it fills department and location too.
  d.lookups = {lookups::categoryFile(114), lookups::categoryFile(121), serviceTypes,
               lookups::vendors(cfg::OwnVendor)};
  return d;
}

// A value counts as set when its trimmed text is neither blank nor "0". For example "" and " 0 "
// are false, while "1" is true.
bool isFlagSet(const std::string& v) {
  std::string_view t = q32::trim(v);
  return !t.empty() && t != "0";
}

// An out-of-range or non-numeric value falls back to the first entry. For example, with five
// formats "3" gives 3, while "7", "-1" and "abc" (which atoi reads as 0) all give 0.
int listPosition(const std::string& stored, size_t count) {
  int i = std::atoi(std::string(q32::trim(stored)).c_str());
  return i >= 0 && static_cast<size_t>(i) < count ? i : 0;
}

// A grid row whose first cell is one of these marks is passed over by both validateGrid and
// storeGrid, so it is not written back.
bool dropOrDeleteMark(std::string_view first) {
  return first == "d" || first == "D" || first == "NEW" || first == "<NEW>";
}

// A record number as an engine writes it ("11", "11.0"); 0 for none.
long long recnoOf(std::string_view text) {
  // Examples: "11.0" gives 11, while "11x", "0.5" and "" give 0. Any value from 1 up to 1e15 is
  // rounded to the nearest whole number.
  std::string s(q32::trim(text));
  if (s.empty()) return 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (!end || *end != '\0' || !(v >= 1 && v < 1e15)) return 0;
  return std::llround(v);
}

}  // namespace

// Control ids here match configureFields. The Printer combo and the kSendEmail check are not bound
// to columns. Controls 133, 131 and 132 are hidden fields, so the sales account, department and
// location values read with the row are there when it is written.
const os::DialogTemplate& configureTemplate() {
  using os::GridColumn;
  // clang-format off
  // Laid out in columns so that the whole screen fits a workspace of 1280x800.
  static const os::DialogTemplate t = os::DialogTemplate("LTL Configure")
      .columns()
      .group("Auto Numbering")
            .number(107, "Next Bill Number", 15).widthChars(9).number(108, "Next Gen Number", 15).widthChars(9)
            .row().number(109, "Next Stop Number", 15).widthChars(9).number(110, "Next Rec. Number", 15).widthChars(9)
            .row().number(111, "Next  Line Haul Num", 15).widthChars(9).number(168, "Next Comp Pickup #", 15).widthChars(9)
            .row().number(137, "Next Manifest #", 15).widthChars(9)
            .endGroup()
      .group("Configuration Code").edit(112, "", 10).endGroup()
      .edit(cfg::OwnVendor, "Own Vendor Code", 4).button(q32::lookupButtonId(cfg::OwnVendor), "...")
      .group("Default A/P Exp Acc")
            .edit(124, "", 8).button(q32::lookupButtonId(124), "...").edit(126, "", 3).edit(127, "", 3)
            .endGroup()
      .nextColumn()
      .group("Consignee Search")
            .radio(cfg::ConsCustomer, "Customer File").radio(cfg::ConsStop, "Stop File")
            .endGroup()
      .group("Shipper Search")
            .radio(cfg::ShipCustomer, "Customer File", os::ctl::NewGroup).radio(cfg::ShipStop, "Stop File")
            .endGroup()
      .group("A/R Invoice Date")
            .radio(cfg::BillDate, "Freight Bill Date", os::ctl::NewGroup).radio(cfg::TransferDate, "Transfer Date")
            .endGroup()
      .row().edit(114, "A/R Category", 10).button(q32::lookupButtonId(114), "...")
      .row().edit(121, "COD Account", 10).button(q32::lookupButtonId(121), "...")
      .row().edit(122, "Customer Ref For COD Fee Invoice", 10)
      .nextColumn()
      .row().number(128, "Pickups Refresh Time <Mins>", 3)
      .row().edit(129, "LTL FSC %", 5).edit(173, "Truckload FSC %", 5)
      .row().number(174, "FSC Barrier", 10)
      .row().edit(158, "Freight Bill Payment Variance from Projected Amount", 5)
      .row().combo(159, "User Level for Freight Bill Re-Bill Button", {"", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
      .row().edit(115, "Freight Bill Default Sevice Type", 20).widthChars(8).button(q32::lookupButtonId(115), "...")
      .row().number(123, "Barcode Font Size ", 5).number(176, "Barcode Font Pitch", 5)
      .endColumns()
      .row().edit(135, "Path to Master Key", 150).widthChars(24).edit(118, "Pallet Message", 60).widthChars(28)
            .edit(144, "Hazard Message", 50).widthChars(28)
      .row().combo(cfg::BillFormat, "Freight Bill Format", kBillFormats)
            .combo(cfg::ManifestFormat, "Manifest Format", kManifestFormats)
            .combo(cfg::Printer, "Freight Bill Printer (Barcode Mode)")
      .row().check(cfg::RateBills, "Rate Freight Bills")
            .check(cfg::CreditChecks, "Corvid LTL Credit Limit Checks")
            .check(cfg::StoreCredit, "Store Cedit Check History")
            .check(167, "Track Pickups (Debug tool for missing pickups)")
            .check(170, "Skip Ar Fully Satisfied on Consolidated AP Posting")
      .columns()
      .group("Manifest Options")
            .edit(163, "Line Haul Pay Rate/Mile", 5).edit(165, "2nd Trailer Rate/Mile", 5)
            .row().edit(166, "3rd Trailer Rate/Mile", 5)
            .row().edit(172, "Driver Collect Manifest Comment", 100).widthChars(20)
            .endGroup()
      .row().edit(169, "Driver Collect Freight Bill Message", 1000, os::ctl::Multiline).widthChars(18)
      .nextColumn()
      .group("EMail Settings")
            .edit(180, "Domain", 80).widthChars(14).edit(181, "Server", 80).widthChars(14)
            .row().edit(182, "User", 80).widthChars(14)
            .edit(cfg::MailPassword, "Password", 100, os::ctl::Password).widthChars(14)
            .row().edit(136, "Credit Check Email Address 1", 50).widthChars(20)
            .row().edit(179, "Credit Check Email Address 2", 50).widthChars(20)
            .row().check(kSendEmail, "Send Emails for Credit Check Needed")
            .endGroup()
      .row().edit(106, "Quote Comments to print on Report", 1000, os::ctl::Multiline).widthChars(18)
      .nextColumn()
      .grid(cfg::FuelGrid, "Fuel Prices",
                  {GridColumn{"Date", 80, false, false, 10}, GridColumn{"Charge", 56, false, false, 15},
                   GridColumn{"Nat. Average", 82, false, false, 15}, GridColumn{"Reg. Average", 82, false, false, 15},
                   GridColumn{"RECNO", 0, true, true, 0}})
      .grid(cfg::TariffGrid, "Tariff Editions",
                  {GridColumn{"Year", 48, false, false, 10}, GridColumn{"Month", 50, false, false, 10},
                   GridColumn{"RECNO", 0, true, true, 0}})
      .endColumns()
      .hiddenField(133, 8).hiddenField(131, 3).hiddenField(132, 3)
      .hiddenField(q32::kRecnoId)
      .row().button(cfg::Ok, "&OK", os::ctl::DefaultButton).button(os::btn::Close, "&Close");
  // clang-format on
  return t;
}

namespace {

// A grid beside the configuration row: its table, its columns in grid order (the last is RECNO), its
// order (newest first) and what its first column is called in messages.
struct GridTable {
  // The id is the grid's control id. A GridTable's position in kGrids (0 for fuel, 1 for tariff)
  // is the `which` used by loadGrid, validateGrid, storeGrid and gridRecnos_.
  int id;
  const char* table;
  std::vector<const char*> columns;
  const char* orderBy;
  const char* firstLabel;
  // When set, the first cell must parse as a date. It is rewritten as month/day/year and bound as
  // a date on insert.
  bool firstIsDate;
};

// Column order must match the grid columns in the template, because cells are read and written by
// position. The fuel grid's Date, Charge, Nat. Average, Reg. Average and RECNO map to CHRGDATE
// through RECNO.
const GridTable kGrids[2] = {
    {cfg::FuelGrid,
     "VXRLTL40",
     {"CHRGDATE", "CHARGE", "NATAVERAGE", "REGAVERAGE", "RECNO"},
     "CHRGDATE DESC,RECNO DESC",
     "Date",
     true},
    {cfg::TariffGrid,
     "VXRLTL25",
     {"RATEYEAR", "RATEMONTH", "RECNO"},
     "RATEYEAR DESC,RATEMONTH DESC,RECNO DESC",
     "Year",
     false},
};

// Shown by afterStored when the configuration code changed and dropping table VXR succeeded.
constexpr const char* kRestartText =
    "You Will Need To Exit Program \nAnd ReStart For All Options To Take Effect!";
// Shown when pickup tracking was just switched on and VXRLTL99 returns no row, or cannot be read.
constexpr const char* kTrackingText = "Please contact tallowmere\nTable needs to be created";

}  // namespace

PVvxrltl20Data::PVvxrltl20Data() : PVData(configureFields()) {}

PVvxrltl20Dlg::PVvxrltl20Dlg(os::Hwnd parent)
    : MyWin(parent, configureTemplate(), configureDef(), std::make_unique<PVvxrltl20Data>()) {}

// ---- opening -----------------------------------------------------------------------------------

void PVvxrltl20Dlg::setupScreen() {
  fillPrinters();
  load();
}

void PVvxrltl20Dlg::load() {
  // Record 1 is the only configuration row. When it is absent, ShowRecord has shown nothing, so
  // cleared data is pushed to the screen and afterShow sets the radios and combos from it.
  rowExists_ = ShowRecord(1);
  if (!rowExists_) {
    // A new installation: the defaults on the screen, the row made by the first OK.
    data().clear();
    data().toScreen(HWindow());
    afterShow();
  }
  const q32::PVData& d = data();
  // These opening values are what afterStored and Store compare against. Because afterStored calls
  // load again, after each OK they hold the values just stored.
  codeAtOpening_ = std::string(q32::trim(d.get("CUSTCODE")));
  countersAtOpening_.clear();
  for (const char* c : kCounters) countersAtOpening_.push_back(d.get(c));
  trackPickupsAtOpening_ = isFlagSet(d.get("TRCKPCKUPS"));
  loadMailPassword();
  loadGrid(0);
  loadGrid(1);
  // Called last, so that filling the password and the grids does not count as an edit.
  forgetChanges();
}

void PVvxrltl20Dlg::afterShow() {
  const q32::PVData& d = data();
  os::Hwnd w = HWindow();
  // Only "1" selects the Stop File; any other value, blank included, selects Customer File. The
  // same holds for SHIPSEARCH and ARTRANDATE.
  const bool consStop = q32::trim(d.get("CONSEARCH")) == "1";
  os::checkItem(w, cfg::ConsCustomer, !consStop);
  os::checkItem(w, cfg::ConsStop, consStop);
  const bool shipStop = q32::trim(d.get("SHIPSEARCH")) == "1";
  os::checkItem(w, cfg::ShipCustomer, !shipStop);
  os::checkItem(w, cfg::ShipStop, shipStop);
  const bool transfer = q32::trim(d.get("ARTRANDATE")) == "1";
  os::checkItem(w, cfg::BillDate, !transfer);
  os::checkItem(w, cfg::TransferDate, transfer);
  os::listSelect(item(cfg::BillFormat), listPosition(d.get("BILLFORMAT"), kBillFormats.size()));
  os::listSelect(item(cfg::ManifestFormat), listPosition(d.get("MANIFESTFM"), kManifestFormats.size()));
  os::checkItem(w, kSendEmail, isFlagSet(d.get("SENDEMAIL")));
}

void PVvxrltl20Dlg::loadMailPassword() {
  // On failure the control is left blank and passwordOpened_ is false. sealPassword uses that to
  // keep the stored text when nothing new is typed.
  storedPassword_ = std::string(q32::trimRight(data().get("MAILPWORD")));
  secret::Opened o = secret::unseal(storedPassword_, secret::kMailPasswordContext);
  passwordOpened_ = o.ok();
  passwordShown_ = o.ok() ? o.clear : std::string();
  setItemText(cfg::MailPassword, passwordShown_);
  if (o.ok()) {
    reportedPassword_.clear();
    return;
  }
  // Said once per stored value, not again after every OK that keeps it.
  if (storedPassword_ != reportedPassword_)
    os::messageBox(HWindow(), "The mail password cannot be read.\n" + o.message, "Warning", os::Buttons::Ok,
                   os::Icon::Exclamation);
  reportedPassword_ = storedPassword_;
}

void PVvxrltl20Dlg::loadGrid(int which) {
  const GridTable& g = kGrids[which];
  os::Hwnd grid = item(g.id);
  gridRecnos_[which].clear();
  os::gridClearRows(grid);
  // Without a database the grid keeps only its entry row.
  if (auto db = database()) {
    // Packed first, as the screen always has (a no-op on both engines).
    q32::Failure f;
    db->run(std::string("PACK ") + g.table, f);
    std::string cols;
    // For the fuel grid this builds "CHRGDATE,CHARGE,NATAVERAGE,REGAVERAGE,RECNO".
    for (const char* c : g.columns) cols += std::string(cols.empty() ? "" : ",") + c;
    std::unique_ptr<q32::Statement> st =
        db->prepare(std::string("SELECT ") + cols + " FROM " + g.table + " ORDER BY " + g.orderBy, f);
    if (!st || !st->execute({}, f)) {
      showSqlFailure(f);
    } else {
      while (st->next()) {
        std::vector<std::string> cells;
        for (int i = 0; i < st->columnCount(); ++i) cells.emplace_back(q32::trimRight(st->text(i)));
        // The last cell is the RECNO, kept as text. storeGrid later deletes exactly these rows
        // before reinserting.
        gridRecnos_[which].push_back(cells.back());
        os::gridAppendRow(grid, std::move(cells));
      }
    }
  }
  // The entry row takes new input. validateGrid and storeGrid both skip it.
  os::gridEnsureEntryRow(grid);
}

void PVvxrltl20Dlg::fillPrinters() {
  os::Hwnd list = item(cfg::Printer);
  std::vector<std::string> printers = os::desktop().printers();
  os::listSetItems(list, printers);
  // The printer choice lives in the workstation's local settings file, not in the configuration
  // row.
  const std::string stored =
      os::getProfileString("FreightBills", "DefPrinter", "", q32::settings::kLocalFile);
  // A printer this workstation does not list (none at all, or the stored one gone) leaves the list
  // without a choice; the stored name stays until another is chosen.
  if (!stored.empty()) os::listSelect(list, os::listFind(list, stored));
}

// ---- one row ------------------------------------------------------------------------------------

q32::Sql PVvxrltl20Dlg::keyCondition() const {
  // There is one row: leaving a field never brings up another record.
  return q32::Sql("1 = 0");
}

// ---- commands ----------------------------------------------------------------------------------

std::intptr_t PVvxrltl20Dlg::screenCommand(int id, unsigned) {
  if (id == cfg::Ok) {
    Store();
    return 1;
  }
  if (id == q32::lookupButtonId(124)) {
    accountLookup();
    return 1;
  }
  return 0;
}

std::intptr_t PVvxrltl20Dlg::screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  // F2 pressed in the account field runs the same lookup as its "..." button.
  if (msg == os::msg::Key && static_cast<os::Key>(wParam) == os::Key::F2 &&
      os::controlId(static_cast<os::Hwnd>(lParam)) == 124) {
    accountLookup();
    return 1;
  }
  return 0;
}

void PVvxrltl20Dlg::accountLookup() {
  // The chosen G/L account fills its department and location as well.
  static const q32::FieldLookup account = lookups::accountSearch(124);
  // SearchWin may replace the text with the chosen account. A result of 0 or less leaves the field
  // as it was and returns focus there.
  std::string value = itemText(124).substr(0, 50);
  double r = ::SearchWin(HWindow(), 0, value, account.spec, account.statement, "", "", account.title);
  if (r <= 0) {
    os::setFocus(item(124));
    return;
  }
  setItemText(124, value);
  if (auto db = database()) {
    q32::Failure f;
    // The search result is used as the VXRGEN1 record number. If this read fails, department and
    // location keep their old text while the account still changes.
    std::unique_ptr<q32::Statement> st = db->prepare("SELECT DEPT,LOCATION FROM VXRGEN1 WHERE RECNO = ?", f);
    q32::Value key(static_cast<long long>(r));
    if (st && st->execute(std::span<const q32::Value>(&key, 1), f) && st->next()) {
      setItemText(126, q32::trimRight(st->text(0)));
      setItemText(127, q32::trimRight(st->text(1)));
    }
  }
  // Text set from code is marked as a change, so the new account, department and location count as
  // edits.
  markChanged();
  os::setFocus(item(126));
}

// ---- OK ----------------------------------------------------------------------------------------

bool PVvxrltl20Dlg::validate() {
  // Percents, rates and the variance are computed with elsewhere: numbers or blank.
  for (int id : {129, 173, 158, 163, 165, 166})
    if (!numberField(id, data().fieldById(id)->label, -1)) return false;
  // Rating reads the fuel prices as numbers.
  return validateGrid(0) && validateGrid(1) && numberColumn(cfg::FuelGrid, 1, "Charge") &&
         numberColumn(cfg::FuelGrid, 2, "Nat. Average") && numberColumn(cfg::FuelGrid, 3, "Reg. Average");
}

// Rows are skipped when they are the entry row, carry a drop mark, or are entirely blank. A blank
// first cell with any other non-RECNO cell filled is refused, and focus moves to that row.
bool PVvxrltl20Dlg::validateGrid(int which) {
  const GridTable& g = kGrids[which];
  os::Hwnd grid = item(g.id);
  auto refuseCell = [&](int row, const std::string& text, const char* caption) {
    os::messageBox(HWindow(), text, caption, os::Buttons::Ok, os::Icon::Exclamation);
    os::setFocus(grid);
    os::gridSetCurrent(grid, row, 0);
    return false;
  };
  for (int r = 0; r < os::gridRowCount(grid); ++r) {
    if (os::gridIsEntryRow(grid, r)) continue;
    std::vector<std::string> cells = os::gridRow(grid, r);
    const std::string first(q32::trim(cells.empty() ? std::string() : cells[0]));
    if (dropOrDeleteMark(first)) continue;
    bool others = false;
    // The loop stops before the last cell, RECNO. For a five-cell fuel row it checks cells 1 to 3.
    for (size_t c = 1; c + 1 < cells.size(); ++c) others = others || !q32::trim(cells[c]).empty();
    if (first.empty()) {
      if (others) return refuseCell(r, std::string(g.firstLabel) + " is Required", "Missing Data");
      continue;
    }
    if (g.firstIsDate) {
      auto d = q32::makeDate(first);
      if (!d) return refuseCell(r, "Invalid Date", "Invalid Data");
      // The date cell is rewritten in place, so storeGrid binds the normalized text.
      os::gridSetCell(grid, r, 0, d->mdy());
    }
  }
  return true;
}

// There are three outcomes. An unchanged, readable, sealed password reuses its stored text. An
// unreadable password left blank keeps the stored text. Anything else seals what was typed, so
// blanking a readable password stores a sealed empty value. A seal failure refuses the OK before
// anything is written.
bool PVvxrltl20Dlg::sealPassword(std::string& stored) {
  const std::string typed = itemText(cfg::MailPassword);
  if (passwordOpened_ && typed == passwordShown_ && secret::isSealed(storedPassword_)) {
    stored = storedPassword_;  // unchanged: no need to seal it again
    return true;
  }
  if (!passwordOpened_ && typed.empty()) {
    stored = storedPassword_;  // unreadable here and not typed again: kept for the workstation that can
    return true;
  }
  secret::Sealed s = secret::seal(typed, secret::kMailPasswordContext);
  if (!s.ok())
    return refuse(cfg::MailPassword, "The mail password cannot be stored.\n" + s.error, "Error",
                  os::Icon::Exclamation);
  stored = s.text;
  return true;
}

// The table is rebuilt by deleting every row this screen read and then inserting each kept grid
// row. RECNO texts that yield no number are covered by a single delete of rows whose RECNO is
// NULL.
bool PVvxrltl20Dlg::storeGrid(q32::Database& db, int which, q32::Failure& f) {
  const GridTable& g = kGrids[which];
  // The rows this screen read go; every row the user kept comes back, with its own RECNO.
  bool nullRecno = false;
  for (const std::string& r : gridRecnos_[which]) {
    long long n = recnoOf(r);
    if (n == 0) {
      nullRecno = true;
      continue;
    }
    if (!db.run(q32::Sql(std::string("DELETE FROM ") + g.table + " WHERE RECNO = ?").bind(n), f))
      return false;
  }
  if (nullRecno && !db.run(std::string("DELETE FROM ") + g.table + " WHERE RECNO IS NULL", f)) return false;

  std::string cols, marks;
  for (const char* c : g.columns) {
    cols += std::string(cols.empty() ? "" : ",") + c;
    marks += marks.empty() ? "?" : ",?";
  }
  // For tariffs this builds "INSERT INTO VXRLTL25 (RATEYEAR,RATEMONTH,RECNO) VALUES (?,?,?)".
  const std::string insert = std::string("INSERT INTO ") + g.table + " (" + cols + ") VALUES (" + marks + ")";
  os::Hwnd grid = item(g.id);
  const size_t n = g.columns.size();
  for (int r = 0; r < os::gridRowCount(grid); ++r) {
    if (os::gridIsEntryRow(grid, r)) continue;
    std::vector<std::string> cells = os::gridRow(grid, r);
    // Short rows are padded with empty cells and longer rows are cut, so the bound values always
    // match the markers.
    cells.resize(n);
    const std::string first(q32::trim(cells[0]));
    if (first.empty() || dropOrDeleteMark(first)) continue;
    long long recno = recnoOf(cells[n - 1]);
    // A row without a usable RECNO takes the next number for the table. A result below 1 aborts
    // the whole store, with the failure in f.
    if (recno == 0 && (recno = q32::nextNumber(db, g.table, 1, 100, f)) < 1) return false;
    q32::Sql sql(insert);
    // Cells are bound trimmed, in column order. The first cell is bound as a date for the fuel
    // grid, and RECNO is bound last as a number.
    for (size_t c = 0; c + 1 < n; ++c) {
      std::string v(q32::trim(cells[c]));
      if (c == 0 && g.firstIsDate)
        sql.bindDate(v);
      else
        sql.bind(v);
    }
    sql.bind(recno);
    if (!db.run(sql, f)) return false;
  }
  return true;
}

// The database check, validation and password sealing all come before any write, so a refusal
// leaves the tables untouched.
bool PVvxrltl20Dlg::Store() {
  std::shared_ptr<q32::Database> db = database();
  if (!db) {
    q32::Failure f;
    f.statement = "VXRLTL20";
    f.message = "no database";
    showSqlFailure(f);
    return false;
  }
  if (!validate()) return false;
  std::string password;
  if (!sealPassword(password)) return false;

  q32::PVData& d = data();
  os::Hwnd w = HWindow();
  d.fromScreen(w);
  // Forced to 1 so the update and any insert always address the single configuration row.
  d.RECNO = 1;
  d.set("CONSEARCH", os::isItemChecked(w, cfg::ConsStop) ? "1" : "0");
  d.set("SHIPSEARCH", os::isItemChecked(w, cfg::ShipStop) ? "1" : "0");
  d.set("ARTRANDATE", os::isItemChecked(w, cfg::TransferDate) ? "1" : "0");
  // No selection (-1) is stored as 0, the first format.
  d.set("BILLFORMAT", std::to_string(std::max(0, os::listSelection(item(cfg::BillFormat)))));
  d.set("MANIFESTFM", std::to_string(std::max(0, os::listSelection(item(cfg::ManifestFormat)))));
  d.set("SENDEMAIL", os::isItemChecked(w, kSendEmail) ? "1" : "");
  d.set("MAILPWORD", password);

  // A counter is written only when the user changed it here (see the header).
  std::vector<q32::Field> written;
  // Each field is written except a counter whose value still equals the one loaded. For example,
  // an untouched NEXTNUM is left out of the UPDATE. The insert path below uses the full list.
  for (const q32::Field& f : configureFields()) {
    bool keep = false;
    for (size_t i = 0; i < std::size(kCounters); ++i)
      keep = keep || (f.column == kCounters[i] && d.get(f.column) == countersAtOpening_[i]);
    if (!keep) written.push_back(f);
  }

  os::WaitCursor wait;
  q32::Failure f;
  {
    // The row and both grids are written in one transaction. Any failure rolls all of them back
    // and shows the failure.
    q32::Transaction tx(*db);
    if (!tx.ok()) {
      showSqlFailure(tx.failure());
      return false;
    }
    q32::RecordSet row(db, "VXRLTL20", written);
    bool stored = row.update(d, f);
    // An update that stored nothing without failing is taken as a missing row, and the full row is
    // then inserted, counters included.
    if (!stored && !f.failed()) stored = q32::RecordSet(db, "VXRLTL20", configureFields()).insert(d, f);
    if (!stored || !storeGrid(*db, 0, f) || !storeGrid(*db, 1, f) || !tx.commit()) {
      // A failed commit leaves f untouched, so the failure is taken from the transaction.
      if (!f.failed()) f = tx.failure();
      tx.rollback();
      showSqlFailure(f);
      return false;
    }
  }
  os::hostStatusText(HWindow(), "Configuration stored");
  // Runs only after the transaction scope has closed and the commit succeeded.
  afterStored();
  return true;
}

void PVvxrltl20Dlg::afterStored() {
  os::Hwnd w = HWindow();
  const q32::PVData& d = data();
  // The printer is written only when one is selected. A failure to write it is reported but does
  // not undo the stored configuration.
  if (int sel = os::listSelection(item(cfg::Printer)); sel >= 0) {
    std::string error;
    if (!os::writeProfileString("FreightBills", "DefPrinter", os::listItem(item(cfg::Printer), sel),
                                q32::settings::kLocalFile, &error))
      os::messageBox(w,
                     "The freight bill printer could not be kept in " +
                         std::string(q32::settings::kLocalFile) + ".\n" + error,
                     "Error", os::Buttons::Ok, os::Icon::Exclamation);
  }
  // This compares against the trimmed code from the last load. The restart message appears only
  // when dropping VXR succeeds.
  if (std::string(q32::trim(d.get("CUSTCODE"))) != codeAtOpening_) {
    q32::Failure f;
    if (auto db = database(); db && db->run("DROP TABLE VXR", f))
      os::messageBox(w, kRestartText, "Configeration Code Changed", os::Buttons::Ok, os::Icon::Exclamation);
  }
  // Acts only when tracking goes from off to on. A VXRLTL99 that returns no row, or cannot be
  // read, brings the message.
  if (isFlagSet(d.get("TRCKPCKUPS")) && !trackPickupsAtOpening_) {
    q32::Failure f;
    bool rows = false;
    if (auto db = database()) {
      std::unique_ptr<q32::Statement> st = db->prepare("SELECT RECNO FROM VXRLTL99", f);
      rows = st && st->execute({}, f) && st->next();
    }
    if (!rows) os::messageBox(w, kTrackingText, "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
  }
  // Reloading refreshes the opening values, the password state and the grid RECNOs, so newly
  // inserted rows now carry their numbers.
  load();
}

LTL_REGISTER_SCREEN(PVvxrltl20Dlg);

}  // namespace ltl
