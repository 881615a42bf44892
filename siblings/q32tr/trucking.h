// The trucking module's stand-in (libQ32TR.so, "Q32TR.DLL"): what screens and tests need to know
// of its dialogs and its extra exports.
//
// Credit screen (ShowCreditScreen): a modal dialog captioned kCreditCaption showing the customer,
// its credit limit (VXRAR51), its recent balance (VXRAR54: CURRENT + MONTH1), its older balance
// (MONTH2..MONTH12, over 60 days), the whole balance, the credit still available and whether it is
// over its limit. A limit that is not a number is shown as it is stored. "&Allow" writes "0" into the
// caller's answer and returns 0; "&Refuse" or closing writes "1" and returns 1.
//
// Stop file screen (CreateStopFile, CreateStopFileWithData): a modal dialog captioned
// kStopCaption that stores a new stop into VXRTR59 (and its phone, fax and contact into VXRTR59A).
// The data form fills the fields from the caller's text, fields separated by tabs:
//   name, address 1, address 2, city, state, zip, phone, fax
// or, with nine fields, the stop reference first. Once the user has stored the stop, the LTL
// module's FinishCreateTruckStopFileWithData(window, reference) is called back, the module found
// through the host (message 7000) or the module registry under "VXRLTL.DLL", "Q32LTL.DLL" or
// "VXRLTL32.DLL".
//
// Web transfer: GetWebTransferSetting answers WEBTRANS of row 1 of VXRTR77 (off when there is no
// row); UpdateTripSheetTransferStatus marks a trip sheet ("T") or freight bill ("F") in VXRTR78,
// one unsent row per document, and returns 1 once it is marked.
#pragma once

namespace sib::trucking {

inline constexpr const char* kCreditCaption = "Customer Credit";
namespace credit {
inline constexpr int Customer = 101, Name = 102, Limit = 103, Balance = 104, OlderBalance = 105,
                     Context = 106, Status = 107, RecentBalance = 108, Available = 109;
inline constexpr int Allow = 1;   // "&Allow"
inline constexpr int Refuse = 2;  // "&Refuse"
}  // namespace credit

inline constexpr const char* kStopCaption = "Stop File";
namespace stop {
inline constexpr int Reference = 401, Name = 402, Address1 = 403, Address2 = 404, City = 405, State = 406,
                     Zip = 407, Country = 408, Phone = 409, Fax = 410, Contact = 411;
inline constexpr int Accept = 379;  // "&Accept": store the stop
inline constexpr int Cancel = 2;    // "&Cancel"
}  // namespace stop

}  // namespace sib::trucking

extern "C" {
// Switches web transfer on (nonzero) or off in row 1 of VXRTR77. Returns 1 when stored.
int SetWebTransferSetting(int on);
}
