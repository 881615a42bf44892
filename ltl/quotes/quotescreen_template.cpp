// The dialog template of the quotes screen: the quote with its lines on the first page, PO
// numbers and the two logs on the second, the quote list with its filters on the third.
#include <string>
#include <vector>

#include "ltl/freight/bill.h"
#include "ltl/quotes/quote_record.h"
#include "ltl/quotes/quotescreen_ids.h"

namespace ltl::quotescreen {

namespace {

// Copies any range whose items convert to std::string into a vector. This turns the fixed lists of
// quote types, quote statuses, credit statuses and bill types into combo items. The auto parameter
// makes it a function template.
std::vector<std::string> texts(auto const& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

}  // namespace

// The template is built on the first call, inside the initializer of a function-local static,
// which the language runs once even if calls race; later calls only return it.
const os::DialogTemplate& quoteScreenTemplate() {
  using os::GridColumn;
  // The chain adds controls row by row. The Quote page holds the header, the Consignee and Shipper
  // group and the lines grid; the second page holds the PO grid, the two logs and the entry stamp;
  // the third holds the filters and the list. Each field with a lookup gets a "..." button whose
  // id comes from lookupButtonId of that field. The hidden record number field and the button row
  // come after endTabs, so they sit outside the pages. Grid column order must stay in step with
  // the line and list indexes in quotescreen_ids.h.
  static const os::DialogTemplate t = [] {
    // In labels an ampersand marks the access-key letter and "&&" shows one ampersand, as in "&PO
    // Numbers && Logs"; Accept is the default button. Fields set readOnly, such as the credit
    // change stamp, Pro #s, vendor name and Entered By, show stored values the clerk cannot type
    // over. The Lines and PO Number grids are the only ones not built read-only.
    os::DialogTemplate d("Quotes");
    // The list filters start with an empty item ahead of the stored values, as a blank choice. The
    // Type and Status combos on the Quote page get the lists without it, through texts.
    std::vector<std::string> statuses = {""}, types = {""};
    // emplace_back builds a std::string from each item; with, say, three statuses the filter combo
    // holds four items, the blank one first.
    for (auto s : quotes::kQuoteStatuses) statuses.emplace_back(s);
    for (auto s : quotes::kQuoteTypes) types.emplace_back(s);
    // clang-format off
    d.tabs(Pages)
     .page("&Quote")
       .row().edit(QuoteNum, "Quote #", 15).edit(SalesRep, "Sales Rep", 10)
             .date(QDate, "Quote Date").date(ExpDate, "Exp Date")
             .combo(QType, "Type", texts(quotes::kQuoteTypes)).widthChars(9)
             .combo(QStatus, "Status", texts(quotes::kQuoteStatuses)).widthChars(10)
             .check(Completed, "Completed")
       .row().edit(BillTo, "Bill To", 15).button(lookupButtonId(BillTo), "...")
             .edit(BillName, "Bill To Name", 40).widthChars(22)
             .combo(BillingType, "Billing Type", texts(freight::kBillTypes)).widthChars(14)
             .edit(Contact, "Contact", 40).widthChars(16)
             .edit(Discount, "Discount", 15).widthChars(7)
       .row().combo(CrStatus, "Credit Status", texts(quotes::kCreditStatuses)).widthChars(13)
             .edit(CrChngBy, "Changed By", 20).readOnly().edit(CrChngDate, "On", 10).readOnly()
             .edit(CrChngTime, "At", 6).readOnly()
             .edit(ProNums, "Pro #s", 98).widthChars(24).readOnly()
       .group("Consignee and Shipper")
         .row().edit(Consignee, "Consignee", 80).widthChars(14).button(lookupButtonId(Consignee), "...")
               .button(ConFile, "Cust File")
               .edit(ConName, "Name", 40).widthChars(22).edit(ConAdd1, "Address", 40).widthChars(22)
               .edit(ConAdd2, "", 40).widthChars(18)
         .row().edit(ConCity, "City", 40).widthChars(16).edit(ConState, "State", 5).edit(ConZip, "Zip", 15)
               .widthChars(8).edit(ConPhone, "Phone", 20).edit(ConFax, "Fax", 20)
         .row().edit(Shipper, "Shipper", 80).widthChars(14).button(lookupButtonId(Shipper), "...")
               .button(ShipFile, "Cust File")
               .edit(ShipName, "Name", 40).widthChars(22).edit(ShipAdd1, "Address", 40).widthChars(22)
               .edit(ShipAdd2, "", 40).widthChars(18)
         .row().edit(ShipCity, "City", 40).widthChars(16).edit(ShipState, "State", 5).edit(ShipZip, "Zip", 15)
               .widthChars(8).edit(ShipPhone, "Phone", 20).edit(ShipFax, "Fax", 20)
       .endGroup()
       .row().edit(OrigTerm, "Origin Terminal", 10).widthChars(5).button(lookupButtonId(OrigTerm), "...")
             .edit(DestTerm, "Destination Terminal", 10).widthChars(5).button(lookupButtonId(DestTerm), "...")
             .edit(Vendor, "Vendor", 15).widthChars(8).button(lookupButtonId(Vendor), "...")
             .edit(VendName, "", 40).widthChars(16).readOnly().edit(Odte, "Code", 1)
             .edit(OrigCl, "Orig C/L", 15).widthChars(8).edit(DestCl, "Dest C/L", 15).widthChars(8)
             .edit(InvAmt, "Inv Amt", 15).widthChars(9)
       .row().grid(LinesGrid, "Lines",
                   {GridColumn{"Pieces", 60, false, false, 10}, GridColumn{"HM", 30, false, false, 2},
                    GridColumn{"Description", 300, false, false, 60}, GridColumn{"Class ", 60, false, false, 6},
                    GridColumn{"Wt(lbs)", 70, false, false, 10}, GridColumn{"Rate/CWT", 70, false, false, 10},
                    GridColumn{"Amount", 80, false, false, 12}, GridColumn{"", 0, true, true, 0}})
     .page("&PO Numbers && Logs")
       .row().grid(PoGrid, "PO Number(s)", {GridColumn{"PO Number(s)", 160, false, false, 30},
                                            GridColumn{"", 0, true, true, 0}})
             .grid(EditLogGrid, "Edit Log", {GridColumn{"Edited By", 120, false, true, 0},
                                             GridColumn{"Date", 90, false, true, 0},
                                             GridColumn{"Time", 60, false, true, 0}},
                   os::ctl::ReadOnly)
       .row().grid(CreditLogGrid, "Credit Status Changes", {GridColumn{"User", 120, false, true, 0},
                                                            GridColumn{"Date", 90, false, true, 0},
                                                            GridColumn{"Time", 60, false, true, 0},
                                                            GridColumn{"From", 110, false, true, 0},
                                                            GridColumn{"To", 110, false, true, 0}},
                   os::ctl::ReadOnly)
       .row().edit(EnteredBy, "Entered By", 20).readOnly().edit(EnterDate, "Entered", 10).readOnly()
             .edit(EnterTime, "Time", 6).readOnly()
     .page("Quote &List")
       .row().date(FromDate, "From Date").date(ToDate, "To Date")
             .edit(FilterOrigin, "Origin", 10).widthChars(5).edit(FilterDest, "Destination", 10).widthChars(5)
             .edit(FilterBillTo, "Bill To", 15).widthChars(8).edit(FilterSalesRep, "Sales Rep", 10).widthChars(6)
             .combo(FilterStatus, "Status", statuses).widthChars(10)
             .combo(FilterType, "Type", types).widthChars(9)
             .button(Refresh, "Re&fresh")
       .row().grid(ListGrid, "Quotes",
                   {GridColumn{"Quote#", 70, false, true, 0}, GridColumn{"Date", 80, false, true, 0},
                    GridColumn{"Bill To", 70, false, true, 0}, GridColumn{"Name", 160, false, true, 0},
                    GridColumn{"Origin Zip", 70, false, true, 0}, GridColumn{"Dest Zip", 70, false, true, 0},
                    GridColumn{"Weight", 60, false, true, 0}, GridColumn{"Pieces", 50, false, true, 0},
                    GridColumn{"Inv Amt", 70, false, true, 0}, GridColumn{"Type", 60, false, true, 0},
                    GridColumn{"Status", 60, false, true, 0}, GridColumn{"Comp", 40, false, true, 0},
                    GridColumn{"Credit Check", 80, false, true, 0}, GridColumn{"", 0, true, true, 0}},
                   os::ctl::ReadOnly)
     .endTabs()
     .hiddenField(q32::kRecnoId)
     .row().button(Accept, "&Accept", os::ctl::DefaultButton).button(New, "&New").button(Find, "F&ind")
           .button(Next, "Ne&xt").button(Previous, "&Previous").button(Delete, "&Delete")
           .button(Rate, "&Rate").button(MakeBill, "&Make Freight Bill").button(Print, "Prin&t")
           .button(Close, "&Close");
    // clang-format on
    return d;
  }();
  // The reference stays good for the rest of the program, since the static lives until exit.
  return t;
}

}  // namespace ltl::quotescreen
