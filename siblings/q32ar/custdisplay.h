// The customer display of the receivables module (CreateCustomersDisplayLevel): one customer's
// address, contacts, credit limit, aging and open invoices, read-only. One window per customer.
#pragma once

#include <string_view>

#include "os/messages.h"

namespace sib::receivables {

inline constexpr const char* kCustomerDisplayCaption = "Customer Display";

namespace custdisplay {
inline constexpr int Reference = 401, Name = 402, Address1 = 403, Address2 = 404, City = 405, State = 406,
                     Zip = 407, Country = 408, CreditLimit = 410;
// Aging: current, 30, 60, 90 days, older, and the balance (their sum).
inline constexpr int Current = 411, Days30 = 412, Days60 = 413, Days90 = 414, Over90 = 415, Balance = 416;
inline constexpr int Contacts = 420, Invoices = 421;
}  // namespace custdisplay

// 1 when a window was made, 0 when the customer's window came forward or the customer is unknown
// ("Customer %s Not Found", caption "Customer Display").
int openCustomerDisplay(os::Hwnd parent, std::string_view customer);

}  // namespace sib::receivables
