// Consolidated posting to A/R: the bills ready for A/R and picked up through a date go to the
// receivables module as one invoice per customer rather than one per bill, each bill marked posted
// in the same transaction as its customer's invoice.
//
// What a receivables clerk expects, where the posting of single bills leaves it open:
//   - The same bills as posting one by one: ready (ARREADY 1), not posted, picked up on or before
//     the through date; customers whose statement options say they are not invoiced from here
//     (TRANTYPE other than I) are left out here as well.
//   - A customer's invoice goes whole or not at all: one bill that cannot be invoiced (unknown
//     customer, unknown A/R category, an amount that is no number) keeps all that customer's bills
//     back, with the reason in the report; the other customers are posted.
//   - The invoice is numbered "C" and the next number of the counter VXRLTLCI (the bill numbers
//     are taken by the invoices of single bills), dated the through date, or today when the
//     configuration dates A/R invoices on the day of transfer (ARTRANDATE).
//   - Each bill's lines are split as for its own invoice (ltl/accounting/ar_invoice.h); the freight
//     line says which bill it is ("Freight Bill <pro>", with the PO number when there is one) and
//     every line names its bill in InvOrderNum.
//   - Bills are marked ARPOSTED with STATNUM = the invoice number, as single posting does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ltl/platform/siblings.h"
#include "os/window.h"
#include "q32015/db.h"

namespace ltlr {

// The receivables module's functions.
struct ArFunctions {
  ltl::sib::VXRARTransferInvoiceHeaderFn* header = nullptr;
  ltl::sib::VXRARTransferInvoiceDetailFn* detail = nullptr;
  ltl::sib::VXRARTransferInvoiceFinishFn* finish = nullptr;
};

struct ConsolidatedBill {
  std::string bill, pickupDate, amount;
  std::string error;  // why it could not be invoiced; empty when it could
};

struct ConsolidatedInvoice {
  std::string customer, name;
  std::string invoice;  // the invoice number, when posted
  std::vector<ConsolidatedBill> bills;
  std::string total;  // of the bills, "%.2f"
  bool posted = false;
  std::string error;  // why the customer's bills were not posted
};

struct ConsolidatedRun {
  std::string throughDate;  // MM/DD/YYYY
  std::vector<ConsolidatedInvoice> invoices;
  std::string error;  // the run could not start (a statement failed)
  bool cancelled = false;
  int posted() const;
  int billsPosted() const;
};

// Called before each customer's invoice with the customers done and in all; false stops the run
// there (the invoices made stay; the customers left are listed as not posted).
using ConsolidatedStep = std::function<bool(long done, long customers, const std::string& customer)>;

// Posts; `parent` is handed to the receivables module.
ConsolidatedRun postConsolidated(q32::Database& db, const std::string& throughDate, const ArFunctions& ar,
                                 os::Hwnd parent, const ConsolidatedStep& step = {});

}  // namespace ltlr
