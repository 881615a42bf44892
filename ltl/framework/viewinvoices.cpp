/*
 * Shows a read-only list of A/R invoices from VXRAR1, filtered by the transfer radios and an
 * optional customer reference prefix. The dialog owns a list helper, created in setupWindow. fill
 * hands that helper a new SQL statement and then asks it to fill the grid. The More button reads
 * further rows and stays enabled while the list reports it is not complete. Clicking Display or
 * any of the three radios refills the list from the start.
 */
#include "ltl/framework/viewinvoices.h"

#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/quote.h"
#include "q32015/text.h"
#include "q32015/views.h"

namespace ltl {

namespace iv = invoices;

const os::DialogTemplate& viewInvoicesTemplate() {
  std::vector<os::GridColumn> cols = {{"Invoice #", 100},  {"Customer", 90},    {"Name", 220}, {"Date", 90},
                                      {"Open/Closed", 80}, {"Transferred", 80}, {"Amount", 90}};
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("View Invoices")
      .row().radio(iv::NotTransferred, "Not Transferred").radio(iv::Transferred, "Transferred").radio(iv::All, "All")
            .edit(iv::Customer, "Customer", 15).button(iv::Display, "&Display")
      .row().grid(iv::List, "Invoices", cols, os::ctl::ReadOnly)
      .row().button(iv::More, "&More").button(os::IdCancel, "&Close");
  // clang-format on
  return t;
}

PVltl22Dlg::PVltl22Dlg(os::Hwnd parent) : PVDialog(parent, viewInvoicesTemplate()) {}
PVltl22Dlg::~PVltl22Dlg() = default;

void PVltl22Dlg::setupWindow() {
  std::shared_ptr<q32::Database> db;
  // Prefers the database of the module's view instance and falls back to the default database when
  // there is none.
  if (q32::InstanceHandle instance = q32::viewInstance(kViewModuleName)) db = q32::databaseFor(instance);
  if (!db) db = q32::defaultDatabase();
  list_ = std::make_unique<q32::VXRStandardDialogBase>(db, "VXRAR1", "INVOICENUM", "INVOICENUM", 50);
  // Not Transferred is the starting filter and is set before the first fill reads the radios.
  os::checkItem(HWindow(), iv::NotTransferred, true);
  q32::CenterDialog(HWindow());
  fill();
}

void PVltl22Dlg::fill() {
  std::string sql =
      "SELECT INVOICENUM,CUSTREF,CUSTNAME,INVDATE,OPENCLOSED,ISTRANS,INVAMT FROM VXRAR1 WHERE RECNO > 0";
  // With All checked, neither condition is added, so every row with RECNO above zero is listed.
  if (os::isItemChecked(HWindow(), iv::NotTransferred)) sql += " AND ISTRANS <> '1'";
  if (os::isItemChecked(HWindow(), iv::Transferred)) sql += " AND ISTRANS = '1'";
  std::string customer(q32::trim(itemText(iv::Customer)));
  q32::Sql statement;
  if (!customer.empty()) {
    // The customer is a prefix: its LIKE wildcards are escaped and % is appended, so C1 matches
    // C100 but a typed % is taken literally.
    statement = q32::Sql(sql + " AND CUSTREF LIKE ? ESCAPE '\\' ORDER BY INVOICENUM,RECNO");
    statement.bind(q32::likeEscape(customer) + "%");
  } else {
    statement = q32::Sql(sql + " ORDER BY INVOICENUM,RECNO");
  }
  list_->setListStatement(std::move(statement));
  os::WaitCursor wait;
  if (list_->fillGrid(item(iv::List)) < 0)
    os::messageBox(HWindow(), "Sql Failure", "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
  os::enableWindow(item(iv::More), !list_->complete());
}

std::intptr_t PVltl22Dlg::evCommand(int id, unsigned code, os::Hwnd) {
  if (code == os::notify::Clicked && id == iv::More) {
    list_->fillMore(item(iv::List));
    os::enableWindow(item(iv::More), !list_->complete());
    return 1;
  }
  if ((code == os::notify::Clicked && id == iv::Display) ||
      (code == os::notify::Clicked && (id == iv::NotTransferred || id == iv::Transferred || id == iv::All))) {
    fill();
    return 1;
  }
  return 0;
}

LTL_REGISTER_SCREEN(PVltl22Dlg);

}  // namespace ltl
