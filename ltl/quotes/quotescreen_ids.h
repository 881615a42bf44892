// Control identifiers of the quotes screen, its template, and the columns of its grids.
#pragma once

#include "os/dialog.h"
#include "q32015/mywin.h"

namespace ltl::quotescreen {

using q32::lookupButtonId;

// Id of the tab control that holds the template's three pages.
inline constexpr int Pages = 300;

// Header. The consignee and shipper blocks run in the order name, address 1, address 2, city,
// state, zip, phone, fax, as the customer and stop files give them.
inline constexpr int QuoteNum = 401;
inline constexpr int SalesRep = 402;
inline constexpr int QDate = 403;
inline constexpr int ExpDate = 404;
inline constexpr int ProNums = 405;
inline constexpr int BillTo = 406;
inline constexpr int BillName = 407;
inline constexpr int BillingType = 408;
inline constexpr int Contact = 409;
inline constexpr int CrStatus = 410;
inline constexpr int CrChngBy = 411;
inline constexpr int CrChngDate = 412;
inline constexpr int CrChngTime = 413;
// Each shipper field is its consignee counterpart plus 10 (ConZip 426, ShipZip 436), in the order
// the comment above gives. ConFile and ShipFile are the two Cust File buttons, not edit fields.
inline constexpr int Consignee = 420;
inline constexpr int ConName = 421;
inline constexpr int ConAdd1 = 422;
inline constexpr int ConAdd2 = 423;
inline constexpr int ConCity = 424;
inline constexpr int ConState = 425;
inline constexpr int ConZip = 426;
inline constexpr int ConPhone = 427;
inline constexpr int ConFax = 428;
inline constexpr int ConFile = 429;
inline constexpr int Shipper = 430;
inline constexpr int ShipName = 431;
inline constexpr int ShipAdd1 = 432;
inline constexpr int ShipAdd2 = 433;
inline constexpr int ShipCity = 434;
inline constexpr int ShipState = 435;
inline constexpr int ShipZip = 436;
inline constexpr int ShipPhone = 437;
inline constexpr int ShipFax = 438;
inline constexpr int ShipFile = 439;
inline constexpr int Vendor = 440;
inline constexpr int VendName = 441;
inline constexpr int Odte = 442;
inline constexpr int OrigTerm = 443;
inline constexpr int DestTerm = 444;
inline constexpr int OrigCl = 445;
inline constexpr int DestCl = 446;
inline constexpr int QType = 447;
inline constexpr int QStatus = 448;
inline constexpr int Discount = 449;
inline constexpr int Completed = 450;
inline constexpr int InvAmt = 451;
inline constexpr int EnteredBy = 452;
inline constexpr int EnterDate = 453;
inline constexpr int EnterTime = 454;

// Grids.
inline constexpr int LinesGrid = 460;
// The PO grid takes entries, while the edit log and credit log grids are built read-only.
inline constexpr int PoGrid = 461;
inline constexpr int EditLogGrid = 462;
inline constexpr int CreditLogGrid = 463;

// The quote list and its filters.
inline constexpr int FromDate = 470;
inline constexpr int ToDate = 471;
inline constexpr int FilterOrigin = 472;
inline constexpr int FilterDest = 473;
inline constexpr int FilterBillTo = 474;
inline constexpr int FilterSalesRep = 475;
inline constexpr int FilterStatus = 476;
inline constexpr int FilterType = 477;
inline constexpr int Refresh = 478;
inline constexpr int ListGrid = 479;

// Buttons.
inline constexpr int Accept = 379;
// The button row shows Accept, New, Find, Next, Previous, Delete, Rate, Make Freight Bill, Print,
// Close in that order. Rate's 387 is the highest of the run 379 to 387, and Close's 2 lies outside
// it.
inline constexpr int New = 380;
inline constexpr int Find = 381;
inline constexpr int Next = 382;
inline constexpr int Previous = 383;
inline constexpr int Delete = 384;
inline constexpr int MakeBill = 385;
inline constexpr int Print = 386;
inline constexpr int Rate = 387;
inline constexpr int Close = 2;

namespace line {
// Column indexes of LinesGrid, in the order the template adds its columns. Recno is the eighth,
// zero-width column, so reordering either side puts values into the wrong column.
inline constexpr int Pieces = 0, Hm = 1, Descript = 2, Class = 3, Weight = 4, Cwt = 5, Total = 6, Recno = 7;
}
namespace list {
// Column indexes of ListGrid: fourteen, in the template's order, with Quote# at 0 and Credit Check
// at 12. Recno is the last, zero-width one.
inline constexpr int Quote = 0, Date = 1, BillTo = 2, Name = 3, OriginZip = 4, DestZip = 5, Weight = 6,
                     Pieces = 7, InvAmt = 8, Type = 9, Status = 10, Comp = 11, Credit = 12, Recno = 13;
}

inline constexpr const char* kListGridName = "FBQuotes";

// Built on the first call and returned by reference, the same object each time.
const os::DialogTemplate& quoteScreenTemplate();

}  // namespace ltl::quotescreen
