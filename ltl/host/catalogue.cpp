/*
 * Produces the catalogue text the host asks for by section: comma-separated label and export-name
 * pairs for the maintenance and setup menus, plus the module's library name and its required
 * libraries. The setup list depends on the configuration row's CUSTCODE, which is read afresh on
 * each SETUP request. The setup list and the required-library list are copied into static buffers,
 * and whatCanIDo returns those buffers.
 */
#include "ltl/host/catalogue.h"

#include "ltl/host/config.h"
#include "q32015/text.h"

namespace ltl {

// Entries alternate label then export name, so no label may hold a comma. The last pair has no
// trailing comma.
const char* const kMaintenanceCatalogue =
    "Freight Bills,_CreateNewerFreightBills,"
    "Interline Bills,CreateNewerInterline,"
    "Recurring Bills,CreateRecurringMenu,"
    "Pickups,CreatePickUps,"
    "Post Freight Bills,CreatePost,"
    "View Pickups,CreateViewPickUps,"
    "View Invoices,CreateViewInvoices,"
    "End Of Day,CreateEndOfDay2,"
    "Search Pickup History,CreateHistory,"
    "Pickup History,CreateListHistory,"
    "Manifest,CreateManifest,"
    "Manifest History,CreateManifestHistory,"
    "Archive Manifests,CreateTransferManifest,"
    "Set Credit Limits,CreditLimits,"
    "Set Entry Date,SetEDate,"
    "View Freight Bills,CreateViewBills,"
    "PO # Search,POSearch,"
    "Payment Authorization,FBPMenu,"
    "Tractor/Trailer Yard Check,CreateYardCheck,"
    "FB Payments,CreateFBPayments,"
    "Manifest Search,CreateManifestSearch,"
    "Import Zipcode Service File,CreateZipImport,"
    "Non Service Days,CreateNonSrvDays,"
    "View 214 Msgs,CreateRNL214,"
    "Generate 210's,Create_Generat210s,"
    "Archive,CreateArchive,"
    "Repetitive Pickups,RPU,"
    "Quotes,CreateQuotes,"
    "Import Zipcodes,ZipImport,"
    "FB Audit,Audit,"
    "Uncompleted Delivery,UD";

namespace {

#define LTL_SETUP_HEAD "StopFile,CreateTruckStopFile,Terminals,CreateTerminals,"
// The body ends with a comma and the tail has none, so each setup list ends cleanly whatever
// entries are spliced in between.
#define LTL_SETUP_BODY                                                                           \
  "Customer Defaults,CreateCustSetUp,Vendor Defaults,CreateVendorSetUp,"                         \
  "Route File,CreateRouteFile,User/Terminals,CreateUserTerminals,"                               \
  "Statement Categories,CreateStatCategories,Failures,CreateFailureScreen,"                      \
  "Carrier AP Discount Rating,CreateCarrierDiscounts,Zipcode Service File,CreateZipcodeService," \
  "Assessorial Charges,CreateAssCharge,Service Types,CreateServTypeFile,"
#define LTL_SETUP_TAIL "Configure,CreateConfigure"

// The three setup lists share head, body and tail and differ only in what is spliced in: Rates
// after the head, or Terminal Service Days and Unit Setup before the tail.
const char* const kSetupCarrier = LTL_SETUP_HEAD "Rates,CreatePalletCharges," LTL_SETUP_BODY LTL_SETUP_TAIL;
const char* const kSetupOther =
    LTL_SETUP_HEAD LTL_SETUP_BODY "Terminal Service Days,x1a,Unit Setup,CreateUnitFile," LTL_SETUP_TAIL;
const char* const kSetupNoConfig = LTL_SETUP_HEAD LTL_SETUP_BODY LTL_SETUP_TAIL;

}  // namespace

const char* setupCatalogue(const std::optional<std::string>& custCode) {
  if (!custCode) return kSetupNoConfig;
  std::string code = *custCode;
  // TRIM runs before the comparison, so "VOV" stored with trailing blanks still selects the
  // carrier list.
  TRIM(code);
  return code == "VOV" ? kSetupCarrier : kSetupOther;
}

const char* whatCanIDo(std::string_view section) {
  // Module-owned buffers, overwritten by the next call for the same section.
  static char setup[1000];
  static char required[1000];
  if (section == "MAINTAINANCE") return kMaintenanceCatalogue;
  if (section == "SETUP") {
    q32::copyToBuffer(setup, sizeof setup, setupCatalogue(readConfigCustCode()));
    return setup;
  }
  if (section == "REPORTS") return "";
  if (section == "DLLNAME") return "VXRLTL.DLL";
  if (section == "REQUIREDDLLS") {
    std::string_view list = "Q32015.DLL";
    if (!list.empty() && list.front() == ',') list.remove_prefix(1);
    q32::copyToBuffer(required, sizeof required, list);
    return required;
  }
  // Unknown sections get empty text, as REPORTS does.
  return "";
}

}  // namespace ltl
