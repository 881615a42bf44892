// The credit screen: the customer's credit state, and the user's decision whether it may be used.
#include <optional>
#include <string>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "q32015/connection.h"
#include "q32015/money.h"
#include "q32015/text.h"
#include "siblings/q32tr/q32tr.h"

namespace sib::trucking {

namespace {

// Every field is read-only. The only buttons are Allow and Refuse, with Refuse as the default
// button.
const os::DialogTemplate& creditTemplate() {
  static const os::DialogTemplate t = os::DialogTemplate(kCreditCaption)
                                          .heading("Customer Credit")
                                          .row()
                                          .edit(credit::Customer, "Customer", 15)
                                          .readOnly()
                                          .edit(credit::Name, "Name", 40)
                                          .readOnly()
                                          .row()
                                          .edit(credit::Limit, "Credit Limit", 15)
                                          .readOnly()
                                          .edit(credit::Available, "Available", 15)
                                          .readOnly()
                                          .row()
                                          .edit(credit::RecentBalance, "Current + 30 Days", 15)
                                          .readOnly()
                                          .edit(credit::OlderBalance, "Over 60 Days", 15)
                                          .readOnly()
                                          .edit(credit::Balance, "Balance", 15)
                                          .readOnly()
                                          .row()
                                          .edit(credit::Context, "For", 40)
                                          .readOnly()
                                          .row()
                                          .label(credit::Status, "")
                                          .row()
                                          .button(credit::Allow, "&Allow")
                                          .button(credit::Refuse, "&Refuse", os::ctl::DefaultButton);
  return t;
}

// Every field is display text for one control; a field that could not be worked out stays empty
// and shows blank.
struct CreditState {
  std::string name;
  std::string limit;    // "" when the customer has no A/R credit row
  std::string balance;  // "" when it has no aging row
  std::string recent, older, available;
  std::string status;
};

// A stored amount: "" is 0, "$" and thousands commas allowed; nullopt when it is not a number.
std::optional<q32::Money> amount(std::string_view text) {
  // Example: " 1,250.00 " is trimmed and loses its comma, so "1250.00" is parsed.
  text = q32::trim(text);
  if (text.empty()) return q32::Money(0);
  std::string plain;
  for (char ch : text)
    if (ch != ',') plain += ch;
  return q32::Decimal::parse(plain, true);
}

// Runs three lookups on one connection: the name from VXRAR50, the limit from VXRAR51 and the
// aging from VXRAR54. A lookup that fails or finds no row leaves its fields empty instead of
// stopping the rest.
CreditState readCredit(std::string_view customer) {
  CreditState s;
  auto db = database();
  if (!db) {
    s.status = "No database: the credit state cannot be read";
    return s;
  }
  VXRSConnection c(db);
  if (c.ExecSQL(q32::Sql("SELECT NAME FROM VXRAR50 WHERE REFERENCE = ?").bind(customer)) && c.FetchNext())
    s.name = std::string(q32::trimRight(c.ColumnText(1)));
  std::optional<q32::Money> limit, recent, older;
  bool hasLimitRow = false;
  if (c.ExecSQL(q32::Sql("SELECT CREDITLMT FROM VXRAR51 WHERE REFERENCE = ?").bind(customer)) &&
      c.FetchNext()) {
    hasLimitRow = true;
    s.limit = std::string(q32::trim(c.ColumnText(1)));
    limit = amount(s.limit);
  }
  if (c.ExecSQL(
          q32::Sql("SELECT CURRENT,MONTH1,MONTH2,MONTH3,MONTH4,MONTH5,MONTH6,MONTH7,MONTH8,MONTH9,MONTH10,"
                   "MONTH11,MONTH12 FROM VXRAR54 WHERE REFERENCE = ?")
              .bind(customer)) &&
      c.FetchNext()) {
    // ColumnText counts from 1, so recent is CURRENT plus MONTH1 and older is MONTH2 through
    // MONTH12. Example: CURRENT 100, MONTH1 50, MONTH2 25 and the rest 0 give recent 150 and older
    // 25.
    recent = q32::Money::numval(c.ColumnText(1)) + q32::Money::numval(c.ColumnText(2));
    // older is set only here, together with recent, so the dereferences of older wherever recent
    // is present are sound.
    older = q32::Money(0);
    for (int m = 3; m <= 13; ++m) *older += q32::Money::numval(c.ColumnText(m));
  }
  if (limit) s.limit = limit->format(2);
  if (recent) {
    s.balance = (*recent + *older).format(2);
    s.recent = recent->format(2);
    s.older = older->format(2);
  }
  // Continuing the example with a limit of 1000: balance 175, available 825, and the status is the
  // over-60-days variant.
  if (limit && recent) s.available = (*limit - *recent - *older).format(2);
  // The first missing piece decides the status. A balance equal to the limit already counts as
  // over it.
  if (!hasLimitRow)
    s.status = "No credit limit on file";
  else if (!limit)
    s.status = "Credit limit is not a number";
  else if (!recent)
    s.status = "No aging on file";
  else if (*recent + *older >= *limit)
    s.status = "Over Credit Limit";
  else if (older->isNegative() || older->isZero())
    s.status = "Within Credit Limit";
  else
    s.status = "Within Credit Limit, with a balance over 60 days";
  return s;
}

}  // namespace

int showCreditScreen(os::Hwnd parent, std::string_view customer, std::string_view context,
                     std::string& note) {
  CreditState s = readCredit(customer);
  // Set before the dialog runs, so the caller gets the status whichever way the dialog ends.
  note = s.status;
  std::string cust(customer), ctx(context);
  int code =
      os::runDialog(creditTemplate(), parent,
                    [&](os::Hwnd dlg, unsigned m, std::uintptr_t wParam, std::intptr_t) -> std::intptr_t {
                      if (m == os::msg::InitDialog) {
                        os::setItemText(dlg, credit::Customer, cust);
                        os::setItemText(dlg, credit::Name, s.name);
                        os::setItemText(dlg, credit::Limit, s.limit);
                        os::setItemText(dlg, credit::Balance, s.balance);
                        os::setItemText(dlg, credit::RecentBalance, s.recent);
                        os::setItemText(dlg, credit::OlderBalance, s.older);
                        os::setItemText(dlg, credit::Available, s.available);
                        os::setItemText(dlg, credit::Context, ctx);
                        os::setItemText(dlg, credit::Status, s.status);
                        return 0;
                      }
                      if (m == os::msg::Command && os::commandCode(wParam) == os::notify::Clicked) {
                        int id = os::commandId(wParam);
                        if (id == credit::Allow || id == credit::Refuse) {
                          // The clicked id becomes runDialog's result.
                          os::endDialog(dlg, id);
                          return 1;
                        }
                      }
                      return 0;
                    });
  // Allow gives 0; Refuse, or any other way the dialog ends, gives 1.
  return code == credit::Allow ? 0 : 1;
}

}  // namespace sib::trucking
