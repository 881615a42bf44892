// The dialog template of the pickup screen and of its history twin.
#include "ltl/pickups/pickupscreen.h"

namespace ltl::pickupscreen {

namespace {

// Builds the one layout both screens share; only the caption depends on history. The "..." buttons
// beside Origin Term, PU Carrier, Vendor, Driver and Failure take their ids from their field
// through lookupButtonId, so they need no ids of their own. The grid's eighteen columns sit at the
// positions that pickupscreen::col numbers 0 through 17, so a column added, dropped or moved here
// must be matched there. The four columns of width 0 and no header (col State, Recno, Reference
// and CustSrch) still carry line data, and Recno has no length limit.
os::DialogTemplate build(bool history) {
  using os::GridColumn;
  using q32::lookupButtonId;
  // The caption is the only thing that tells the history twin from the live screen; every control,
  // id and grid column below is the same in both.
  os::DialogTemplate d(history ? "Pick Up History" : "LTL Pickups");
  // clang-format off
  d.group("Pickup")
     .row().date(PickupDate, "Pickup Date").edit(EntryTime, "Entry Time", 10).date(EntryDate, "Entry Date")
           .edit(TakenBy, "By", 20).edit(SearchPu, "Search PU #", 10)
     .row().edit(ShipRef, "&Shipper Ref", 15).button(ShipFile, "Cust Fi&le")
           .edit(Name, "Name", 30).widthChars(22).edit(Contact, "Contact", 80).widthChars(18)
           .edit(Phone, "Phone", 20).widthChars(12)
     .row().edit(Address, "Address", 30).widthChars(22).edit(Address2, "", 30).widthChars(22)
           .edit(City, "City", 30).widthChars(16).edit(State, "State", 3).edit(Zip, "Zip", 10)
     .row().edit(Terms, "Origin Term", 10).button(lookupButtonId(Terms), "...")
           .edit(ReadyAt, "Ready At", 40).widthChars(12).edit(ShipHours, "Ship Hrs", 40).widthChars(12)
           .edit(Weight, "Weight", 10).edit(Pallets, "Requested  Pallets", 10)
           .edit(LoosePcs, "Loose Pcs", 3).edit(UnitWght, "Unit Weight", 3).check(Cd, "CD")
     .row().edit(Carrier, "PU Carrier", 15).button(lookupButtonId(Carrier), "...")
           .edit(CarrierName, "", 40).widthChars(20).readOnly()
           .edit(VendRef, "&Vendor", 8).button(lookupButtonId(VendRef), "...")
           .check(Edi, "EDI").check(EdiSent, "EDI Sent").check(EdiRecvd, "EDI Rec").check(EdiRecvd2, "EDI Rec")
   .endGroup()
   .group("Dispatch")
     .row().date(Date1, "Date Assigned").edit(Time1, "Time", 6).edit(Contact1, "Contact", 30).widthChars(14)
           .date(Date2, "Req. Pickup").edit(Time2, "Time", 6)
           .edit(Driver, "Driver", 10).button(lookupButtonId(Driver), "...")
           .edit(Contact2, "", 30).widthChars(14)
     .row().date(Date3, "Actual Pickup").edit(Time3, "Time", 6).edit(Contact3, "P/U pronum", 30).widthChars(14)
           .date(Date5, "Est Delivery").edit(Time5, "Time", 6)
           .edit(LoadStatus, "Load Status", 3).edit(Exception, "Exception", 3)
     .row().date(Date4, "Actual Delivery").edit(Time4, "Time", 6).edit(Contact4, "Del Pronum", 30).widthChars(14)
           .edit(Failure, "Failure", 6).button(lookupButtonId(Failure), "...")
   .endGroup()
   .row().edit(Consignee, "Consi&gnee ", 15).button(ConsFile, "Cus&t File")
   .row().grid(Lines, "",
               {GridColumn{"Consignee Name", 170, false, false, 30}, GridColumn{"GL Acc", 90, false, false, 15},
                GridColumn{"Consignee City", 120, false, false, 30}, GridColumn{"", 0, true, false, 3},
                GridColumn{"Zip", 60, false, false, 9}, GridColumn{"Term", 45, false, false, 10},
                GridColumn{"Weight", 60, false, false, 10}, GridColumn{"Pallets", 55, false, false, 10},
                GridColumn{"PU #", 70, false, true, 15}, GridColumn{"Inv #", 70, false, true, 15},
                GridColumn{"", 0, true, true, 0}, GridColumn{"", 0, true, false, 15},
                GridColumn{"", 0, true, false, 1}, GridColumn{"Pcs", 40, false, false, 10},
                GridColumn{"Wght", 45, false, false, 10}, GridColumn{"BOL #", 80, false, false, 30},
                GridColumn{"GL #", 80, false, false, 30}, GridColumn{"PO Number(s)", 140, false, false, 0}})
   .entryMarker("<NEW>")
   .hiddenField(q32::kRecnoId)
   .row().button(os::btn::Accept, "&Accept", os::ctl::DefaultButton).button(os::btn::New, "&New")
         .button(os::btn::Find, "&Find").button(os::btn::Next, "Ne&xt").button(os::btn::Previous, "&Previous")
         .button(Print, "P&rint").button(os::btn::Delete, "&Delete").button(os::btn::Close, "&Close")
   .row().button(Comments, "C&omments").button(CustInfo, "C&ustomer Info").button(FreightBill, "Freight &Bill")
         .button(ViewPickups, "&View Pickups");
  // clang-format on
  return d;
}

}  // namespace

// Returns a template that lives for the rest of the program, so callers may keep the reference.
const os::DialogTemplate& pickupTemplate(bool history) {
  // Function-local statics are built on the first call and then reused; that first call builds
  // both templates, whichever flag it passes.
  static const os::DialogTemplate live = build(false);
  static const os::DialogTemplate past = build(true);
  // true gives the "Pick Up History" layout and false the "LTL Pickups" one.
  return history ? past : live;
}

}  // namespace ltl::pickupscreen
