// The payables module's read-only view of a vendor's A/P invoice (ViewAPInvoiceReadOnly), opened
// from a vendor leg of a freight bill: the invoice as A/P holds it and every bill leg that carries
// the invoice number, with its vendor, charge, invoice date and whether it went to A/P.
#pragma once

#include <string_view>

#include "os/messages.h"

namespace sib::payables {

inline constexpr const char* kApInvoiceCaption = "A/P Invoice";

namespace apinvoice {
inline constexpr int Invoice = 401;
inline constexpr int Entries = 410;  // A/P's rows: vendor, vendor name, type
inline constexpr int Legs = 411;     // bill legs: pro, leg, vendor, amount, invoice date, sent to A/P
}  // namespace apinvoice

// 1 when a window was made; 0 when the invoice's window came forward, or for an empty invoice
// number ("Vendor Invoice # is Required", caption "A/P Invoice").
int openApInvoice(os::Hwnd parent, std::string_view invoice);

}  // namespace sib::payables
