// Freight bill payment authorization: a carrier's invoice is matched to the freight bill and to
// the carrier's vendor slot on it (VXRLTL94 keeps the authorizations), checked against the
// projected cost, and, when the authorizations are posted, written into the bill's slot so that
// A/P posting can pay it. Logistics bills keep their carrier legs in VXRLOG84 instead of slots.
//
// The screens (ltl/accounting/payauth_screen.cpp) and the tests use these services.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ltl/accounting/credit_limits.h"
#include "ltl/freight/messages.h"
#include "q32015/db.h"
#include "q32015/money.h"

namespace ltl::accounting {

// An open vendor charge a search found: the bill and the vendor's slot on it ("0" for a
// logistics leg), with what the slot holds already.
struct BillMatch {
  double recno = 0;  // the bill's RECNO
  std::string slot, bill, clPro, shipNum, pickupNum, amount, invoice, invDate;
  bool arReady = true;
};

// The field a search goes by: its column in the bill tables.
enum class SearchKey { FreightBill, ClPro, Bol, Pickup };
const char* searchColumn(SearchKey key);

// Open charges of the vendor on bills whose key column holds value: slots not transferred to A/P
// of bills not A/P posted and ready for A/R. nullopt (failure filled) when a statement failed.
std::optional<std::vector<BillMatch>> FindOpenBills(q32::Database& db, std::string_view vendor, SearchKey key,
                                                    std::string_view value, bool logistics,
                                                    q32::Failure& failure);
// The LTL bills that already carry the vendor's invoice number in one of its open slots
// (arReady tells whether the bill is ready for A/R).
std::optional<std::vector<BillMatch>> FindByVendorInvoice(q32::Database& db, std::string_view vendor,
                                                          std::string_view invoice, q32::Failure& failure);

// Whether a pay amount is within the allowed variance (percent) of the projected amount. A
// projected amount of 0 allows any amount.
bool WithinVariance(const q32::Money& projected, const q32::Money& pay, const q32::Money& percent);

// Several matches are offered for choice from the work table LTLSRCH: kept there under a new
// search number (rows numbered 1, 2, ... in the order given), and deleted after the choice. Other
// workstations' searches are left alone. The search number, "" (failure filled) on failure.
std::string KeepMatches(q32::Database& db, const std::vector<BillMatch>& matches, q32::Failure& failure);
bool DropMatches(q32::Database& db, const std::string& search, q32::Failure& failure);
// The lookup statement over one search's rows (the row number last).
std::string MatchesStatement(const std::string& search);
inline constexpr const char* kMatchesSpec =
    "BILLNUMBER,Freight Bill,20,0,CLPRONUM,CL Pro #,20,0,SHIPNUM,BOL #,20,0,PICKUPNUM,Pickup "
    "#,20,0,AMOUNT,Amount,"
    "15,0";
inline constexpr const char* kMatchesTitle = "Matching Freight Bills";

// One open authorization as posting reads it.
struct Authorization {
  std::string bill, invoice, payAmount, date, slot, recno, logistics, vendor, delDate;
};

// Writes one authorization into its bill (slot or logistics leg) and marks it posted, in one
// transaction. found is false (nothing changed) when the bill or its open slot is not there any
// more. False with the failure when a statement failed (nothing changed).
bool PostAuthorization(q32::Database& db, const Authorization& a, bool& found, q32::Failure& failure);

struct AuthPostResult {
  bool listed = false;  // the open authorizations could be read
  long rows = 0, posted = 0, notFound = 0, failed = 0;
  bool cancelled = false;
};

// Posts every open authorization: "No Records Match" when there is none; progress "Updating
// Freight Bill : %s".
AuthPostResult PostPaymentAuthorizations(q32::Database& db, BatchProgress& progress,
                                         freight::Messages& messages);

}  // namespace ltl::accounting
