// The exported functions of libVXRLTL.so: C linkage, called by the host and by other modules of
// the suite by name. Window arguments are host windows (os::Hwnd); texts are zero-terminated 8-bit
// strings; an instance is the host's instance handle, under which it registered its database.
//
// No exception ever leaves one of these functions: each returns what its contract says, or its
// failure value (0, -1, an empty text) when something unexpected went wrong inside.
//
// Buffers the caller passes in:
//   GetBillToTransferNumber   the destination holds kBillTransferSize (26) bytes;
//   GetTableStructure         the buffer holds kTableStructureSize (8192) bytes; a longer column
//                             list is refused (result 0, buffer untouched);
//   DisplayCreditScreen       the answer holds at least 2 bytes ("0" and its terminator).
// Texts handed in that are longer than the module buffer they go to (a record number of 50
// characters or more, a pro number of 50 or more, a transfer number of 26 or more) are refused:
// the entry point opens nothing and returns 0.
#pragma once

#include <cstdint>

#include "os/messages.h"

namespace ltl {
inline constexpr int kBillTransferSize = 26;
inline constexpr int kTableStructureSize = 8192;
}  // namespace ltl

extern "C" {

// ---- lifecycle and catalogue -------------------------------------------------------------------
int Initialize(const void* connectionInstance);
int Setup(const void* connectionInstance);
int Terminate(int unused);
const char* VXRWhatCanIDo(const char* section);

// ---- screen launchers --------------------------------------------------------------------------
int CreateAssCharge(os::Hwnd parent);
int CreateTerminals(os::Hwnd parent);
int CreateConfigure(os::Hwnd parent);
int CreatePalletCharges(os::Hwnd parent);
int CreateRouteFile(os::Hwnd parent);
int CreateRecurringMenu(os::Hwnd parent);
int CreateRecurringBills(os::Hwnd parent);
int CreateTransferRecurring(os::Hwnd parent);
int CreatePost(os::Hwnd parent);
int CreatePostAr(os::Hwnd parent);
int CreatePostAp(os::Hwnd parent);
int CreateCustSetUp(os::Hwnd parent);
int CreateCustSetUp2(os::Hwnd parent);
int CreateViewPickUps(os::Hwnd parent);
int CreateListHistory(os::Hwnd parent);
int CreateUserTerminals(os::Hwnd parent);
int CreateVendorSetUp(os::Hwnd parent);
int CreateEndOfDay(os::Hwnd parent);
int CreateManifestTransfer(os::Hwnd parent);
int CreateStatCategories(os::Hwnd parent);
int CreateStatCategories2(os::Hwnd parent);
int CreateViewInvoices(os::Hwnd parent);
int CreateManifest(os::Hwnd parent);
int CreateViewManifest(os::Hwnd parent, const char* manifestKey);
int CreateManifestHistory(os::Hwnd parent);
int CreateViewManifestHistory(os::Hwnd parent, const char* manifestKey);
int CreateCarrierDiscounts(os::Hwnd parent);
int CreateViewBills(os::Hwnd parent);
int CreateFreightBillPaymentMenu(os::Hwnd parent);
int FBPMenu(os::Hwnd parent);
int CreateFreightBillPayments(os::Hwnd parent);
int CreateYardCheck(os::Hwnd parent);
int CreateManifestSearch(os::Hwnd parent);
int CreateZipcodeService(os::Hwnd parent);
int CreateZipcodeService2(os::Hwnd parent);
int CreateNonSrvDays(os::Hwnd parent);
int CreateRNL214(os::Hwnd parent);
int CreateArchive(os::Hwnd parent);
int CreateFBSrch(os::Hwnd parent);
int x1a(os::Hwnd parent);
int CreateServTypeFile(os::Hwnd parent);
int CreateCustRating2(os::Hwnd parent);
int CreateCustRating3(os::Hwnd parent);
int RPU(os::Hwnd parent);
int CreateUnitFile(os::Hwnd parent);
int CreateAppointments(os::Hwnd parent);
int CreatePickUps(os::Hwnd parent);
int DisplayPickUp(os::Hwnd parent, const char* pickupKey);
int CreateHistory(os::Hwnd parent);
int CreateNewFreightBills(os::Hwnd parent);
int CreateNewFreightBills2(os::Hwnd parent);
int CreateNewFreightBillsInterLine(os::Hwnd parent);
int __CreateNewFreightBills(os::Hwnd parent);  // the suite's name, leading underscores and all
int __CreateNewFreightBills2(os::Hwnd parent);
int CreateNewerFreightBills2(os::Hwnd parent);
int __CreateNewFreightBillsInterLine(os::Hwnd parent);
int CreateArchivedFreightBills(os::Hwnd parent);
int CreateQuotes(os::Hwnd parent);
int CreateFreight(os::Hwnd parent);
int CreateInterline(os::Hwnd parent);
int CreateFreight2(os::Hwnd parent);

// ---- preset and mode entry points ---------------------------------------------------------------
int _CreateNewFreightBills(os::Hwnd parent);
int _CreateNewerFreightBills(os::Hwnd parent);
int ViewNewFreightBill(os::Hwnd parent, const char* billRecno);
int ViewNewerFreightBill(os::Hwnd parent, const char* billRecno);
int ViewFreightBill(os::Hwnd parent, const char* billRecno);
int _ViewFreightBill(os::Hwnd parent, const char* billRecno);
int MakeFreightBill(os::Hwnd parent, const char* proNumber);
int MakeNewFreightBill(os::Hwnd parent, const char* proNumber);
int MakeNewerFreightBill(os::Hwnd parent, const char* proNumber);
int MakeNewInterlineBill(os::Hwnd parent, const char* proNumber);
int MakeNewerInterlineBill(os::Hwnd parent, const char* proNumber);
int CreateNewInterline(os::Hwnd parent);
int CreateNewerInterline(os::Hwnd parent);
int CreateNewFreight3(os::Hwnd parent);
int CreateNewerFreight3(os::Hwnd parent);
int CreateFreight3(os::Hwnd parent);
int CreateFreightBiiFromQuote(os::Hwnd parent, const char* quoteRecno);  // sic: the suite's spelling
int CreateCustRatingWithCust(os::Hwnd parent, const char* customer);
int CreateUnitCustRatingWithCust(os::Hwnd parent, const char* customer);
int CreateStatCategoriesWithRef(os::Hwnd parent, const char* customer);
int CreateCustSetUpWithRef(os::Hwnd parent, const char* customer);
int Display210(os::Hwnd parent, const char* key);
int UD(os::Hwnd parent);
int CreateEndOfDay2(os::Hwnd parent);
int CreateTransferManifest(os::Hwnd parent);
int CreateSetEntryDate(os::Hwnd parent);
int Create_Generat210s(os::Hwnd parent);
int POSearch(os::Hwnd parent);
int CreateStopFile(os::Hwnd parent);

// ---- positioned entry points --------------------------------------------------------------------
void ViewPickUps(os::Hwnd parent, const char* pickupRecno);

// ---- hand-over between modules ------------------------------------------------------------------
const char* SetBillToTransferNumber(const char* number);
const char* SetBillToTransferNumber2(int unused, const char* number);
char* GetBillToTransferNumber(char* destination);  // destination: kBillTransferSize bytes
void FinishCreateTruckStopFileWithData(os::Hwnd parent, const char* stopReference);

// ---- forwarders to other modules ----------------------------------------------------------------
int CreateTruckStopFile(os::Hwnd parent);
int CreateTruckStopFileWithData(os::Hwnd parent, const char* stopData);
int CreatePONumberSearch(os::Hwnd parent);
int CreateCustomersInfo(os::Hwnd parent, const char* customer);
int CreateFailureScreen(os::Hwnd parent);
int VXRCreateFileLTL(os::Hwnd parent, const char* newTable, const char* structureOf, const char* options);
int CreateFBPayments(os::Hwnd parent);
int DisplayCreditScreen(os::Hwnd parent, const char* customer, const char* context, char* answer);

// ---- queries and services -----------------------------------------------------------------------
int SkipCreditCheck(const char* customer);
void GetUserOptions(int* carrierFlag, int* consigneeSearch, int* shipperSearch);
int GetTableStructure(const char* table, char* buffer, os::Hwnd parent);  // buffer: kTableStructureSize
void UpdateQuote(const char* proNumber, const char* quoteReference);
const char* ReturnSrchStr(const char* key);
std::intptr_t StdPVDlgProc(os::Hwnd h, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
std::intptr_t StdPVMDIDlgProc(os::Hwnd h, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

// ---- batch operations (run by their own subsystems) ---------------------------------------------
int ZipImport(os::Hwnd parent);
int CreateZipImport(os::Hwnd parent);
int SetEDate(os::Hwnd parent);
int CreditLimits(os::Hwnd parent);
int CreateGenerat210s(os::Hwnd parent, int interactive);
int DD(os::Hwnd parent);
int Audit(os::Hwnd parent);

}  // extern "C"
