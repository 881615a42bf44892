/*
 * Shows one vendor invoice number read-only. openApInvoice() trims the number, refuses an empty
 * one with a message, and opens an MDI screen keyed "APINV" plus the number. The dialog's
 * setupWindow() fills two grids: A/P invoices carrying the number, with the vendor's name from
 * VXRAP50, and freight bill vendor legs whose VENDINV1 to VENDINV4 hold it.
 */
#include "siblings/q32ap/apinvoice.h"

#include <string>
#include <vector>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "q32015/screen.h"
#include "q32015/text.h"
#include "siblings/common/screens.h"
#include "siblings/common/support.h"

namespace sib::payables {

namespace {

namespace ai = apinvoice;

// Built once and shared by every dialog; each grid's columns are in the order setupWindow()
// appends a row's values.
const os::DialogTemplate& invoiceTemplate() {
  using os::GridColumn;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate(kApInvoiceCaption)
      .row().edit(ai::Invoice, "Vendor Invoice #", 20, os::ctl::ReadOnly)
      .row().grid(ai::Entries, "A/P Invoices",
                  {GridColumn{"Vendor", 90, false, true}, GridColumn{"Name", 220, false, true},
                   GridColumn{"Type", 50, false, true}}, os::ctl::ReadOnly)
      .row().grid(ai::Legs, "Freight Bill Vendor Charges",
                  {GridColumn{"Pro #", 80, false, true}, GridColumn{"Leg", 35, false, true},
                   GridColumn{"Vendor", 80, false, true}, GridColumn{"Name", 160, false, true},
                   GridColumn{"Amount", 75, false, true}, GridColumn{"Inv Date", 80, false, true},
                   GridColumn{"To A/P", 55, false, true}}, os::ctl::ReadOnly)
      .row().button(os::btn::Close, "&Close");
  // clang-format on
  return t;
}

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

class PVapinvDlg : public q32::PVDialog {
 public:
  PVapinvDlg(os::Hwnd parent, std::string invoice)
      : PVDialog(parent, invoiceTemplate()), invoice_(std::move(invoice)) {}

 protected:
  void setupWindow() override {
    setItemText(ai::Invoice, invoice_);
    // Without a database the invoice number still shows, but the grids stay empty and no message
    // or centering follows.
    auto db = database();
    if (!db) return;
    q32::Failure f;
    const std::vector<q32::Value> inv = {q32::Value(invoice_)};
    // The LEFT JOIN keeps A/P rows whose vendor is not in VXRAP50. A failure here stays in f,
    // which keeps the leg loop below from running.
    if (auto st =
            db->prepare("SELECT VXRAP1.REFERENCE,VXRAP50.NAME,VXRAP1.TYPE FROM VXRAP1 LEFT JOIN VXRAP50 "
                        "ON VXRAP50.REFERENCE = VXRAP1.REFERENCE WHERE VXRAP1.INVREF = ? "
                        "ORDER BY VXRAP1.REFERENCE,VXRAP1.RECNO",
                        f);
        st && st->execute(inv, f))
      while (st->next())
        os::gridAppendRow(item(ai::Entries),
                          {trimmed(st->text(0)), trimmed(st->text(1)), trimmed(st->text(2))});
    // A bill carries up to four vendor legs, each with its own invoice number.
    for (int leg = 1; leg <= 4 && !f.failed(); ++leg) {
      // n names the leg's columns, so leg 3 reads VENDINV3, AMOUNT3 and the others, and n is also
      // what the Leg column shows.
      const std::string n = std::to_string(leg);
      auto st =
          db->prepare("SELECT BILLNUMBER,VENDREF" + n + ",VENDNAME" + n + ",AMOUNT" + n + ",INVDATE" + n +
                          ",TRANSAP" + n + " FROM VXRLTL81 WHERE VENDINV" + n + " = ? ORDER BY BILLNUMBER",
                      f);
      // The failure stays in f and is reported once after the loop.
      if (!st || !st->execute(inv, f)) break;
      while (st->next())
        os::gridAppendRow(item(ai::Legs), {trimmed(st->text(0)), n, trimmed(st->text(1)),
                                           trimmed(st->text(2)), trimmed(st->text(3)), trimmed(st->text(4)),
                                           trimmed(st->text(5)) == "1" ? "Yes" : "No"});
    }
    // One message, for whichever query failed first.
    if (f.failed())
      os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    // The not-found message also appears after a failure, since both grids may then be empty.
    if (os::gridRowCount(item(ai::Entries)) == 0 && os::gridRowCount(item(ai::Legs)) == 0)
      os::messageBox(HWindow(), "No A/P Invoice " + invoice_ + " Found", kApInvoiceCaption, os::Buttons::Ok,
                     os::Icon::Information);
    q32::CenterDialog(HWindow());
  }

 private:
  std::string invoice_;
};

}  // namespace

int openApInvoice(os::Hwnd parent, std::string_view invoice) {
  const std::string inv = trimmed(invoice);
  if (inv.empty()) {
    os::messageBox(parent, "Vendor Invoice # is Required", kApInvoiceCaption, os::Buttons::Ok,
                   os::Icon::Exclamation);
    return 0;
  }
  return openMdiScreen(parent, "APINV" + inv, kApInvoiceCaption,
                       [&](os::Hwnd p) { return std::make_unique<PVapinvDlg>(p, inv); });
}

}  // namespace sib::payables
