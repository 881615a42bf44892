// The controls of the freight bill entry screen (PVvxrltl85Dlg) and its dialog template.
//
// The screen has three pages: "&Bill" (the header, both parties, terminals and dates, billing and
// the lines), "&Vendors && Accounting" (carrier references, the four vendor legs, COD, posting and
// review marks) and "&Status && History" (the 214 statuses, PO numbers, manifests and the edit
// log). The buttons sit below the pages and are always shown.
#pragma once

#include "os/dialog.h"
#include "q32015/mywin.h"

namespace ltl::billscreen {

// ---- page 1: the bill ---------------------------------------------------------------------------
inline constexpr int Pages = 100;  // the tab control
inline constexpr int BillNumber = 101;
inline constexpr int QuoteNum = 102;
inline constexpr int PickupNum = 103;
inline constexpr int PickupDate = 104;
inline constexpr int EntryDate = 105;
inline constexpr int EntryTime = 106;
inline constexpr int DelDate = 107;
inline constexpr int DelTime = 108;
inline constexpr int EstDelDate = 109;
inline constexpr int EstDelTime = 110;
inline constexpr int ClDate = 111;
inline constexpr int BillRep = 112;
inline constexpr int Driver = 113;

inline constexpr int Consignee = 120;
inline constexpr int ConName = 121;
inline constexpr int ConAdd1 = 122;
inline constexpr int ConAdd2 = 123;
inline constexpr int ConCity = 124;
inline constexpr int ConState = 125;
inline constexpr int ConZip = 126;
inline constexpr int ConPhone = 127;
inline constexpr int ConFax = 128;
inline constexpr int ConFile = 129;        // "Stop File" / "Cust File"
inline constexpr int ConToStopFile = 130;  // "Save Consi&gnee to Stop File"

inline constexpr int Shipper = 140;
inline constexpr int ShipName = 141;
inline constexpr int ShipAdd1 = 142;
inline constexpr int ShipAdd2 = 143;
inline constexpr int ShipCity = 144;
inline constexpr int ShipState = 145;
inline constexpr int ShipZip = 146;
inline constexpr int ShipPhone = 147;
inline constexpr int ShipFax = 148;
inline constexpr int ShipFile = 149;
inline constexpr int ShipToStopFile = 150;

inline constexpr int OrgTerm = 170;
// 171 is the record number of every screen (q32::kRecnoId).
inline constexpr int DestTerm = 173;
inline constexpr int Route = 174;
inline constexpr int Miles = 175;
inline constexpr int ServType = 176;
inline constexpr int UseZipcode = 177;
inline constexpr int FailCode = 180;
inline constexpr int Exceptions = 181;
inline constexpr int AppNeeded = 182;

inline constexpr int BillTo = 190;
inline constexpr int BillName = 191;
inline constexpr int BillingType = 192;    // BILLTYPE
inline constexpr int InterlineRole = 193;  // BTYPE, "Bill Type"
inline constexpr int Discount = 194;
inline constexpr int OrgAmt = 195;
inline constexpr int DestAmt = 196;
inline constexpr int Routing = 197;
inline constexpr int CustGlAcc = 198;  // PONUMBER
inline constexpr int ArAccount = 199;
inline constexpr int BillAmt = 200;
inline constexpr int InvAmt = 201;
inline constexpr int PalletMessage = 202;
inline constexpr int Ppf = 203;
inline constexpr int Cd = 204;
inline constexpr int InvoiceAmt = 205;  // screen only
inline constexpr int CodCaption = 206;
inline constexpr int CodAmt = 207;
inline constexpr int CodType = 208;
inline constexpr int CodFee = 209;

inline constexpr int LinesGrid = 320;

// ---- page 2: vendors and accounting -------------------------------------------------------------
inline constexpr int ShipNum = 160;  // "BOL #"
inline constexpr int ScaCode = 161;
inline constexpr int ClProNum = 162;
inline constexpr int Trailer = 163;

// Vendor leg n (1..4): legBase(n) + offset.
constexpr int legBase(int n) {
  return 210 + (n - 1) * 20;
}
inline constexpr int LegVendor = 0, LegName = 1, LegCode = 2, LegCd = 3, LegRate = 4, LegAmount = 5,
                     LegInvoice = 6, LegInvDate = 7, LegReceived = 8, LegView = 9;
constexpr int legControl(int n, int offset) {
  return legBase(n) + offset;
}

inline constexpr int ArReady = 290;
inline constexpr int ArPosted = 291;
inline constexpr int ApReady = 292;
inline constexpr int ApPosted = 293;
inline constexpr int Statement = 294;
inline constexpr int StatNum = 295;
inline constexpr int StatPrinted = 296;
inline constexpr int Edi210Sent = 297;
inline constexpr int SkipDr = 298;

inline constexpr int AutoRated = 305;
inline constexpr int QuoteRated = 306;
inline constexpr int AuditRequested = 307;
inline constexpr int RateAudit = 308;
inline constexpr int CreditRequested = 309;
inline constexpr int OverCreditLimit = 310;
inline constexpr int PrintHold = 311;

// ---- page 3: status and history -----------------------------------------------------------------
inline constexpr int PuStatus = 300;
inline constexpr int DelStatus = 301;
inline constexpr int EstDelStatus = 302;
inline constexpr int PoGrid = 321;
inline constexpr int ManifestGrid = 322;
inline constexpr int EditLogGrid = 323;

// ---- buttons ------------------------------------------------------------------------------------
inline constexpr int Accept = 379;
inline constexpr int New = 380;
inline constexpr int Search = 381;
inline constexpr int Next = 382;
inline constexpr int Previous = 383;
inline constexpr int Delete = 384;
inline constexpr int Close = 2;
inline constexpr int Comment = 318;
inline constexpr int Print = 385;
inline constexpr int Images = 386;
inline constexpr int Rebill = 387;
inline constexpr int ReCalc = 388;
inline constexpr int ViewCust = 389;
inline constexpr int ManifestSearch = 390;
inline constexpr int Appointments = 391;

// Lookup buttons beside fields: q32::lookupButtonId(field).
using q32::lookupButtonId;

// Line grid columns.
namespace line {
inline constexpr int Pieces = 0, Hm = 1, Descript = 2, Class = 3, Weight = 4, Cwt = 5, Total = 6, Recno = 7,
                     UnitType = 8;
}

// The pages, in order.
inline constexpr int BillPage = 0, VendorPage = 1, StatusPage = 2;

// "COD Amt          COD Type             COD Fee          Inv Amt": the caption line above the COD
// fields of a bill not printed yet.
inline constexpr const char* kCodCaption = "COD Amt          COD Type             COD Fee          Inv Amt";

const os::DialogTemplate& billScreenTemplate();
// The earlier generations: "Freight Bills" on three pages; the two pages of the first.
const os::DialogTemplate& secondGenerationTemplate();
const os::DialogTemplate& firstGenerationMainTemplate();
const os::DialogTemplate& firstGenerationMiscTemplate();

}  // namespace ltl::billscreen
