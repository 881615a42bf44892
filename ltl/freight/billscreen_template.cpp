// The dialog template of the freight bill entry screen. Labels and entry limits are those of the
// freight bill record; the layout fits the pages within a 1280 x 800 main window.
#include <string>
#include <vector>

#include "ltl/freight/bill.h"
#include "ltl/freight/billscreen_ids.h"

namespace ltl::billscreen {

namespace {

// Builds the freight bill screen's dialog templates from fourteen section builders, each appending
// rows, groups or grids to a shared os::DialogTemplate through chained calls. threePages puts
// every section on three tabs and serves the current and second generations, which differ only in
// title. The first generation splits the same sections between a main and a misc template, using
// side-by-side columns instead of tabs. Each accessor builds its template once, in a
// function-local static, and returns a reference to it. Every group, tabs or columns call must be
// closed by its matching end call, in order.
std::vector<std::string> texts(auto const& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

using freight::kAppointmentStatus214;
using freight::kBillTypes;
using freight::kCodTypes;
using freight::kInterlineRoles;
using freight::kStatus214;
using os::GridColumn;

// ---- the sections every generation of the screen is made of ------------------------------------
// clang-format off
void headerRows(os::DialogTemplate& d) {
  // Controls join the current row until the next row() call, and a modifier such as readOnly
  // applies to the control just added, so only EntryTime is read-only here; each "..." button gets
  // its id from lookupButtonId of the field it serves.
  d.row().edit(BillNumber, "Freight Bill #", 10).edit(QuoteNum, "Quote #", 10).edit(PickupNum, "PU#", 8)
         .date(PickupDate, "Pickup Date").date(EntryDate, "Entry Date")
         .edit(EntryTime, "Entry Time", 4).readOnly()
         .edit(BillRep, "Bill Rep", 5).edit(Driver, "Driver", 6)
   .row().date(DelDate, "Del Date").edit(DelTime, "Del Time", 6)
         .date(EstDelDate, "Est. Del Date").edit(EstDelTime, "Est. Del Time", 6)
         .date(ClDate, "C/L Date")
         .edit(FailCode, "Fail Code", 6).button(lookupButtonId(FailCode), "...")
         .check(Exceptions, "Exc").check(AppNeeded, "App Needed");
}

void partyGroup(os::DialogTemplate& d) {
  // The consignee and shipper halves mirror each other and are checked the same way on save, so a
  // change to one half usually belongs in both.
  d.group("Consignee and Shipper")
     .row().edit(Consignee, "Consignee", 80).widthChars(14).button(lookupButtonId(Consignee), "...")
           .button(ConFile, "Cust File")
           .edit(ConName, "Name", 30).widthChars(22).edit(ConAdd1, "Address", 30).widthChars(22).edit(ConAdd2, "", 30).widthChars(22)
     .row().edit(ConCity, "City", 20).edit(ConState, "State", 2).edit(ConZip, "Zip", 10)
           .edit(ConPhone, "Phone", 16).edit(ConFax, "Fax", 16)
           .button(ConToStopFile, "Save Consi&gnee to Stop File")
     .row().edit(Shipper, "Shipper", 80).widthChars(14).button(lookupButtonId(Shipper), "...")
           .button(ShipFile, "Cust File")
           .edit(ShipName, "Name", 30).widthChars(22).edit(ShipAdd1, "Address", 30).widthChars(22).edit(ShipAdd2, "", 30).widthChars(22)
     .row().edit(ShipCity, "City", 20).edit(ShipState, "State", 2).edit(ShipZip, "Zip", 10)
           .edit(ShipPhone, "Phone", 16).edit(ShipFax, "Fax", 16)
           .button(ShipToStopFile, "Save Sh&ipper to Stop File")
   .endGroup();
}

void billingRows(os::DialogTemplate& d) {
  // The two list combos take their items from kBillTypes and kInterlineRoles through texts, in
  // list order; the save checks compare their selection indexes, so reordering those lists changes
  // which bills pass.
  d.row().edit(OrgTerm, "Origin Terminal", 3).button(lookupButtonId(OrgTerm), "...")
         .edit(DestTerm, "Destination Terminal", 3).button(lookupButtonId(DestTerm), "...")
         .edit(Route, "Route", 10).button(lookupButtonId(Route), "...")
         .edit(Miles, "Miles", 6).combo(ServType, "Service Type").widthChars(8).check(UseZipcode, "Use Zipcode File")
   .row().edit(BillTo, "Bill To", 8).button(lookupButtonId(BillTo), "...")
         .edit(BillName, "Bill To Name", 30).widthChars(20)
         .combo(BillingType, "Billing Type", texts(kBillTypes)).widthChars(14)
         .combo(InterlineRole, "Bill Type", texts(kInterlineRoles)).widthChars(10)
         .edit(Discount, "Discount", 6)
         .edit(ArAccount, "A/R Acc", 6).button(lookupButtonId(ArAccount), "...");
}

void amountRow(os::DialogTemplate& d) {
  // Sits inside the Billing group of the three-page layout but at the top of the first-generation
  // misc template, so it opens no group of its own.
  d.row().edit(OrgAmt, "Orig C/L Amt", 12).edit(DestAmt, "Dest C/L Amt", 12)
         .edit(BillAmt, "Bill Amt", 12).edit(InvoiceAmt, "Invoice Amt", 12)
         .check(PalletMessage, "Pallet Message").check(Ppf, "PPF").check(Cd, "CD");
}

void linesGrid(os::DialogTemplate& d, const std::string& marker) {
  d.row().grid(LinesGrid, "Lines",
               {GridColumn{"Pieces", 60, false, false, 10}, GridColumn{"HM", 30, false, false, 2},
                GridColumn{"Description", 300, false, false, 60}, GridColumn{"Class", 60, false, false, 6},
                GridColumn{"Wt(lbs)", 70, false, false, 10}, GridColumn{"Rate/CWT", 70, false, false, 10},
                GridColumn{"Amount", 80, false, false, 12}, GridColumn{"", 0, true, true, 0},
                GridColumn{"", 0, true, false, 10}});
  // Only the exact string "NEW" skips the marker: threePages passes "NEW" and gets none, while the
  // first-generation misc template passes "<NEW>" and has it set on the grid.
  if (marker != "NEW") d.entryMarker(marker);
}

void carrierGroup(os::DialogTemplate& d) {
  d.group("Carrier")
     .row().edit(ShipNum, "BOL #", 15).edit(ScaCode, "SCAC", 4).edit(ClProNum, "C/L Pro#", 15)
           .edit(Trailer, "Trailer", 8).edit(Routing, "Routing", 40).edit(CustGlAcc, "Cust GL Acc", 20)
   .endGroup();
}

void vendorGroup(os::DialogTemplate& d) {
  d.group("Vendors");
  for (int n = 1; n <= 4; ++n) {
    const std::string s = std::to_string(n);
    // One row per leg, all four inside the single Vendors group opened above; every id comes from
    // legControl(n, field), so leg 3's amount is legControl(3, LegAmount), the same id the save
    // checks read back.
    d.row()
        .edit(legControl(n, LegVendor), "Vendor " + s, 8)
        .button(lookupButtonId(legControl(n, LegVendor)), "...")
        .edit(legControl(n, LegName), "", 30).widthChars(14).readOnly()
        .edit(legControl(n, LegCode), "Code", 1)
        .check(legControl(n, LegCd), "CD")
        .edit(legControl(n, LegRate), "Rate%", 6)
        .edit(legControl(n, LegAmount), "Amount", 12)
        .edit(legControl(n, LegInvoice), "Inv #", 12).widthChars(10)
        .date(legControl(n, LegInvDate), "Inv Date")
        .check(legControl(n, LegReceived), "Received")
        .button(legControl(n, LegView), "View");
  }
  d.endGroup();
}

void codGroup(os::DialogTemplate& d) {
  d.group("COD")
     .row().label(CodCaption, kCodCaption)
     .row().edit(CodAmt, "", 12).combo(CodType, "", texts(kCodTypes)).edit(CodFee, "", 12)
           .edit(InvAmt, "", 12)
   .endGroup();
}

void accountingGroup(os::DialogTemplate& d) {
  d.group("Accounting")
     .row().check(ArReady, "A/R Ready").check(ArPosted, "A/R Posted").check(ApReady, "A/P Ready")
           .check(ApPosted, "A/P Posted").check(Edi210Sent, "210 Sent").check(SkipDr, "Skip Batch DR Printing")
     .row().check(Statement, "Statement").edit(StatNum, "Statement #", 10).check(StatPrinted, "Statement Printed")
   .endGroup();
}

void reviewGroup(os::DialogTemplate& d) {
  d.group("Review")
     .row().check(AutoRated, "Auto Rated").check(QuoteRated, "Quote Rated")
           .check(AuditRequested, "Audit Requested").check(RateAudit, "Rate Audit")
     .row().check(CreditRequested, "Credit Check Requested").check(OverCreditLimit, "Customer Over Credit Limit")
           .check(PrintHold, "Print Hold Freight")
   .endGroup();
}

void statusRow(os::DialogTemplate& d) {
  // The save checks treat selection 1 of each combo as a 214 message ready to send, and then
  // require its date.
  d.row().combo(PuStatus, "Pickup 214", texts(kStatus214))
         .combo(DelStatus, "Delivery 214", texts(kStatus214))
         .combo(EstDelStatus, "Appointment 214", texts(kAppointmentStatus214));
}

void poAndManifestRow(os::DialogTemplate& d, const std::string& marker) {
  d.row().grid(PoGrid, "PO Numbers", {GridColumn{"PO Numbers", 160, false, false, 30},
                                      GridColumn{"", 0, true, true, 0}});
  if (marker != "NEW") d.entryMarker(marker);
  // No row() call precedes ManifestGrid, so it shares the PO grid's row; the marker rule is
  // applied after each grid, so both grids get it.
  d.grid(ManifestGrid, "Manifests", {GridColumn{"Manifest", 120, false, false, 15},
                                     GridColumn{"", 0, true, true, 0}});
  if (marker != "NEW") d.entryMarker(marker);
}

void editLogRow(os::DialogTemplate& d) {
  d.row().grid(EditLogGrid, "Edit Log", {GridColumn{"User", 120, false, true, 0},
                                         GridColumn{"Date", 90, false, true, 0},
                                         GridColumn{"Time", 60, false, true, 0},
                                         GridColumn{"Action", 80, false, true, 0}},
               os::ctl::ReadOnly);
}

void buttonRows(os::DialogTemplate& d) {
  // Accept is the default button; a single ampersand marks a caption's access key, and && in the
  // page titles stands for a literal ampersand.
  d.row().button(Accept, "&Accept", os::ctl::DefaultButton).button(New, "&New").button(Search, "&Search")
         .button(Next, "Ne&xt").button(Previous, "&Previous").button(Delete, "&Delete")
   .row().button(Print, "P&rint").button(Comment, "Co&mment").button(Images, "Ima&ges")
         .button(Rebill, "Rebill").button(ReCalc, "Re-Calc").button(ViewCust, "&View Cust")
         .button(ManifestSearch, "Mani&fest Search").button(Appointments, "Appointments")
         .button(Close, "&Close");
}
// clang-format on

// The current and the second generation: three pages in the screen's own tab control.
os::DialogTemplate threePages(std::string title) {
  os::DialogTemplate d(std::move(title));
  d.tabs(Pages).page("&Bill");
  headerRows(d);
  partyGroup(d);
  // Billing wraps both billingRows and amountRow here, while the first generation wraps
  // billingRows alone because its amounts sit in the misc template.
  d.group("Billing");
  billingRows(d);
  amountRow(d);
  d.endGroup();
  linesGrid(d, "NEW");
  d.page("&Vendors && Accounting");
  carrierGroup(d);
  vendorGroup(d);
  codGroup(d);
  accountingGroup(d);
  reviewGroup(d);
  d.page("&Status && History");
  statusRow(d);
  poAndManifestRow(d, "NEW");
  editLogRow(d);
  // Added after endTabs, the record-number field and the button rows sit outside the tab control
  // rather than on the last page.
  d.endTabs().hiddenField(q32::kRecnoId);
  buttonRows(d);
  return d;
}

}  // namespace

const os::DialogTemplate& billScreenTemplate() {
  // Built once on first call, with initialization run once even under concurrent first calls, and
  // kept for the program's life, so callers may keep the reference.
  static const os::DialogTemplate t = threePages("New Freight Bills");
  return t;
}

const os::DialogTemplate& secondGenerationTemplate() {
  static const os::DialogTemplate t = threePages("Freight Bills");
  return t;
}

// The first generation spreads the bill over two pages of a tab window: the header with the
// commands on the first, the lines and amounts on the second.
const os::DialogTemplate& firstGenerationMainTemplate() {
  // Same order as threePages without tabs, minus the amount row, lines grid, COD group, PO and
  // manifest row and edit log, which firstGenerationMiscTemplate carries; so each section appears
  // once across the two first-generation templates.
  static const os::DialogTemplate t = [] {
    os::DialogTemplate d("Freight Bills");
    headerRows(d);
    partyGroup(d);
    d.group("Billing");
    billingRows(d);
    d.endGroup();
    carrierGroup(d);
    vendorGroup(d);
    // Side by side, so that the page fits a workspace of 1280x800.
    d.columns();
    // Accounting and status share the left column and review takes the right after nextColumn;
    // endColumns must close them before the hidden field and buttons are added.
    accountingGroup(d);
    statusRow(d);
    d.nextColumn();
    reviewGroup(d);
    d.endColumns();
    d.hiddenField(q32::kRecnoId);
    buttonRows(d);
    return d;
  }();
  return t;
}

const os::DialogTemplate& firstGenerationMiscTemplate() {
  static const os::DialogTemplate t = [] {
    os::DialogTemplate d("Freight Bills");
    amountRow(d);
    linesGrid(d, "<NEW>");
    d.columns();
    codGroup(d);
    poAndManifestRow(d, "<NEW>");
    d.nextColumn();
    editLogRow(d);
    d.endColumns();
    return d;
  }();
  return t;
}

}  // namespace ltl::billscreen
