// The functions this module calls in the suite's other modules, with their C signatures.
//
// A sibling module is a library found by its suite file name ("Q32TR.DLL", see os/modules.h). The
// module never links to one: it takes each function by name at run time (ltl/platform/sibling.h)
// and calls it through the pointer type given here. A library that stands in for a sibling exports
// the same names with C linkage and these signatures, and can have the compiler check them:
//
//   extern "C" int CreateStopFile(os::Hwnd parent) { ... }
//   static_assert(std::is_same_v<decltype(CreateStopFile), ltl::sib::CreateStopFileFn>);
//
// Conventions: a window argument is the caller's window (os::Hwnd); texts are zero-terminated 8-bit
// strings the callee must not keep; an "out" buffer has the size named beside it, terminator
// included, and the callee never writes past it. Unless said otherwise the result is nonzero on
// success.
#pragma once

#include "os/messages.h"

namespace ltl::sib {

// ---- module file names ------------------------------------------------------------------------
inline constexpr const char* kTrucking = "Q32TR.DLL";
inline constexpr const char* kTrucking2 = "Q32TR2.DLL";
inline constexpr const char* kReceivables = "Q32AR.DLL";
inline constexpr const char* kPayables = "Q32AP.DLL";
inline constexpr const char* kReports = "Q32LTLR.DLL";
inline constexpr const char* kLogistics = "Q32LOG.DLL";
inline constexpr const char* kScan = "Q32SCAN.DLL";
inline constexpr const char* kEdi = "Q32EDI.DLL";
inline constexpr const char* kUsers = "VXRCMP32.DLL";
// This module under the names other code of the suite uses for it.
inline constexpr const char* kSelf = "Q32LTL.DLL";
inline constexpr const char* kSelf32 = "VXRLTL32.DLL";

// ---- Q32TR.DLL (trucking) ---------------------------------------------------------------------
// The stop file screen.
using CreateStopFileFn = int(os::Hwnd parent);
// The stop file screen on a new stop made from data; once the user has stored it the trucking
// module calls back this module's FinishCreateTruckStopFileWithData with the stop's reference.
using CreateStopFileWithDataFn = int(os::Hwnd parent, const char* data);
// The PO number search screen.
using CreatePoNumSrchFn = int(os::Hwnd parent);
// The failure (OS&D) codes screen.
using CreateFailureFn = int(os::Hwnd parent);
// The credit screen for a customer. context is passed through untouched ("LTL" and a pro number,
// or "LTL" from the pickup screen); answer is the caller's answer buffer of at least
// kCreditAnswerSize bytes: the screen writes "0" when the customer may be used, anything else when
// not. Returns what the credit screen decided (the caller hands it on).
inline constexpr int kCreditAnswerSize = 2;
using ShowCreditScreenFn = int(os::Hwnd parent, const char* customer, const char* context, char* answer);
// Marks a trip sheet (kind "T") or a freight bill (kind "F") for transfer to the web.
using UpdateTripSheetTransferStatusFn = int(os::Hwnd parent, const char* kind, const char* number,
                                            const char* subNumber, double recno, int flag1, int flag2);
// Nonzero when web transfer is switched on.
using GetWebTransferSettingFn = int(os::Hwnd parent);
// Prepares the EDI 210 output for a trading partner's form (FORM210), before its first bill.
using GenerateLTL210SetWriteHeaderFn = int(os::Hwnd parent, const char* form);
// Writes the EDI 210 of one freight bill, given its RECNO as text.
using GenerateLTL210Fn = int(os::Hwnd parent, const char* recno);

// ---- Q32TR2.DLL (trucking, customer side) -----------------------------------------------------
// Told after a customer's rates, LTL defaults or statement options were saved.
using UpdateCustRateFn = int(os::Hwnd parent);
using UpdateCustLTLFn = int(os::Hwnd parent);
using UpdateCustARFn = int(os::Hwnd parent);
// Creates table newTable with the structure (columns and types) of table structureOf; options is
// passed through ("" for none).
using VXRCreateFileFn = int(os::Hwnd parent, const char* newTable, const char* structureOf,
                            const char* options);

// ---- Q32AR.DLL (receivables) ------------------------------------------------------------------
// The customer display screen at a display level (this module passes 1).
using CreateCustomersDisplayLevelFn = int(os::Hwnd parent, const char* customer, int level);
// An A/R invoice built record by record: the header, one detail record per line, then the finish.
// Each record is the text the A/R transfer builds (fields separated as that Part describes).
using VXRARTransferInvoiceHeaderFn = int(os::Hwnd parent, const char* record);
using VXRARTransferInvoiceDetailFn = int(os::Hwnd parent, const char* record);
using VXRARTransferInvoiceFinishFn = int(os::Hwnd parent, const char* record);

// ---- Q32AP.DLL (payables) ---------------------------------------------------------------------
// Shows a vendor invoice without letting it be changed.
using ViewAPInvoiceReadOnlyFn = int(os::Hwnd parent, const char* invoice);
// A command to the payables module ("MAKEINVOICE" with a header and a distribution, fields each
// ended by the byte 0x01). Returns 0 when done, else an error number with its text in errorText
// (kSendDLLMessageErrorSize bytes).
inline constexpr int kSendDLLMessageErrorSize = 256;
using SendDLLMessageFn = int(os::Hwnd parent, const char* command, const char* header, char* errorText,
                             const char* distribution);

// ---- Q32LTLR.DLL (reports) --------------------------------------------------------------------
// Printing one freight bill: the pro number first, then the report.
using SetBillNumberFn = int(const char* proNumber);
using DoInvoiceFn = int(os::Hwnd parent);
// Printing one bill of the earlier screens: the bill's RECNO as text first, then the report.
using SetPrintOneInvoiceBufferFn = int(const char* recno);
using DoTRFreightBill1ReportFn = int(os::Hwnd parent);
using RunQuoteReportFn = int(os::Hwnd parent, const char* quoteNumber);
// The report that ends repetitive pickup generation; filter is the generation's start and end
// date, "MM/DD/YYYY,MM/DD/YYYY": it lists the pickups of those dates made from the templates.
using RepPickupsReportFn = int(os::Hwnd parent, const char* filter);
// The manifest search list; criteria are "KEY=VALUE" pairs separated by ';', each optional:
// FROM and TO (dates), PRO, ORIG, DEST, TRACTOR, DRIVER, ROUTE, TYPES (the checked types among D, L
// and C; all when absent) and HISTORY=1 for the history tables.
using DoManifestSearchFn = int(os::Hwnd parent, const char* criteria);
using DoManifestReportFn = int(os::Hwnd parent, const char* manifest);
// Several freight bills; bills is a comma list of pro numbers.
using DoMultiFBReportFn = int(os::Hwnd parent, const char* bills);
using CreateBatchBillsFromManifestFn = int(os::Hwnd parent, const char* manifest);
// The payment authorization report: the open (not posted) authorizations; run "" for all of them,
// or a vendor reference for that vendor's.
using DoPayAuthRepFn = int(os::Hwnd parent, const char* run);
// Consolidated A/R posting: the through date ("MM/DD/YYYY") first, then the posting.
using SetReportStartFn = int(const char* throughDate);
using PostARConsolidatedFn = int(os::Hwnd parent);
// The work-table rows of a posting run under a title; extra is passed as "".
using DoARTransferReportFn = int(os::Hwnd parent, const char* run, const char* title, const char* extra);
using DoApTransferReportFn = int(os::Hwnd parent, const char* run, const char* title, const char* extra);
using PrintPickupFn = int(os::Hwnd parent, double pickupRecno);
// The pickup list report: start and end date, driver, origin and destination terminal, and the
// state's name ("Not Assigned ", "Assigned ", ... each with a trailing blank).
using SetLTLData2Fn = int(os::Hwnd parent, const char* startDate, const char* endDate, const char* driver,
                          const char* origin, const char* destination, const char* state);

// ---- Q32LOG.DLL (logistics) -------------------------------------------------------------------
// Tells the logistics pickup screen the pro number made from its pickup.
using UpdatePUScreenInvoiceFn = int(const char* proNumber);
// A logistics bill, given its RECNO as text.
using ViewFreightBillFn = int(os::Hwnd parent, const char* recno);

// ---- Q32SCAN.DLL (scanned images) -------------------------------------------------------------
// The images window of an LTL freight bill (package "LTL", type "FB") with this pro number.
using CreateScanImageProcFn = int(os::Hwnd parent, const char* proNumber);

// ---- Q32EDI.DLL -------------------------------------------------------------------------------
using CreatePaymentsFn = int(os::Hwnd parent);

// ---- VXRCMP32.DLL (users) ---------------------------------------------------------------------
// The signed-in user's level (9 is the highest).
using ReturnCurrentUserLevelFn = int();
// Writes the signed-in user's name into name (kUserNameSize bytes, terminator included).
inline constexpr int kUserNameSize = 256;
using ReturnCurrentUserNameFn = int(char* name);

// ---- this module, called by name ("Q32LTL.DLL", "VXRLTL32.DLL") --------------------------------
// Every screen launcher: CreateFreight3, CreateFreight2, CreateRecurringBills, CreateTransferRecurring.
using LauncherFn = int(os::Hwnd parent);

}  // namespace ltl::sib
