/*
 * Lists the EDI payments partners sent, each beside the freight bill its pro number names, and
 * lets the clerk mark one as matched. The dialog runs fill() when it opens and again on Display,
 * on a Show Matched click and after each match. fill() builds one query from the filter fields and
 * lays the results into the read-only grid. match() reads the selected row back out of that grid,
 * including the hidden record number in the last column, and updates that payment row. The grid is
 * the only state shared between the two.
 */
#include "siblings/q32edi/payments.h"

#include <string>
#include <vector>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/screen.h"
#include "q32015/settings.h"
#include "q32015/text.h"
#include "siblings/common/screens.h"
#include "siblings/common/support.h"
#include "siblings/common/users.h"

namespace sib::edi {

namespace {

namespace pm = payments;
inline constexpr const char* kGridName = "FBPayments";

// Built once and reused by every dialog instance. The grid's ten columns must stay in the order
// fill() appends cells, because the column constants in the header index them. The last,
// zero-width column holds the payment's RECNO.
const os::DialogTemplate& paymentsTemplate() {
  using os::GridColumn;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate(kPaymentsCaption)
      .row().edit(pm::Partner, "Partner", 15).date(pm::DateFrom, "Paid From").date(pm::DateTo, "Paid To")
            .check(pm::ShowMatched, "Show Matched").button(pm::Display, "&Display", os::ctl::DefaultButton)
      .row().grid(pm::List, "Payments Received",
                  {GridColumn{"Partner", 70, false, true}, GridColumn{"Check/Trace #", 95, false, true},
                   GridColumn{"Paid", 80, false, true}, GridColumn{"Pro #", 75, false, true},
                   GridColumn{"Amount", 70, false, true}, GridColumn{"Inv Amt", 70, false, true},
                   GridColumn{"Difference", 70, false, true}, GridColumn{"Status", 95, false, true},
                   GridColumn{"Matched", 55, false, true}, GridColumn{"", 0, true, true}},
                  os::ctl::ReadOnly)
      .row().button(pm::Match, "&Match").button(os::btn::Close, "&Close");
  // clang-format on
  return t;
}

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

class PVpaymentsDlg : public q32::PVDialog {
 public:
  explicit PVpaymentsDlg(os::Hwnd parent) : PVDialog(parent, paymentsTemplate()) {}

 protected:
  // Runs fill() before the dialog is shown, so it opens with the unmatched payments already
  // listed.
  void setupWindow() override {
    fill();
    q32::CenterDialog(HWindow());
    os::setFocus(item(pm::Partner));
  }

  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
    switch (msg) {
      case os::msg::Command:
        // Only button clicks are handled here; any other command notification falls through to the
        // base dialog's handling.
        if (os::commandCode(wParam) != os::notify::Clicked) break;
        // Show Matched refills the grid at once, so ticking or unticking it changes the list
        // without pressing Display.
        if (os::commandId(wParam) == pm::Display || os::commandId(wParam) == pm::ShowMatched) {
          fill();
          return 1;
        }
        if (os::commandId(wParam) == pm::Match) {
          match(os::gridCurrent(item(pm::List)).row);
          return 1;
        }
        break;
      case os::msg::GridHeaderClick: {
        // The clicked column is passed to the shared settings, which keep the grid's sort under
        // kGridName; fill() reapplies it after each reload.
        auto* e = reinterpret_cast<os::GridEvent*>(lParam);
        q32::settings::headerClicked(e->grid, kGridName, e->column);
        return 1;
      }
      default:
        break;
    }
    return PVDialog::dialogFunction(msg, wParam, lParam);
  }

 private:
  void box(const std::string& text, const char* caption, os::Icon icon = os::Icon::Exclamation) {
    os::messageBox(HWindow(), text, caption, os::Buttons::Ok, icon);
  }

  // Returns the number of rows shown, 0 when there is no database or the statement fails, and -1
  // when a date field holds no date. The grid is cleared first, so a failed reload leaves it empty
  // rather than stale.
  int fill() {
    os::Hwnd grid = item(pm::List);
    os::gridClearRows(grid);
    auto db = database();
    if (!db) return 0;
    std::string text =
        "SELECT VXREDI20.PARTNER,VXREDI20.PAYREF,VXREDI20.PAYDATE,VXREDI20.PRONUM,VXREDI20.AMOUNT,"
        "VXRLTL81.INVAMT,VXRLTL81.RECNO,VXREDI20.MATCHED,VXREDI20.RECNO FROM VXREDI20 LEFT JOIN VXRLTL81 "
        "ON VXRLTL81.BILLNUMBER = VXREDI20.PRONUM WHERE VXREDI20.RECNO > 0";
    std::vector<q32::Value> values;
    // Without Show Matched, rows whose MATCHED flag is '1' are left out; any other value counts as
    // unmatched.
    if (!os::isItemChecked(HWindow(), pm::ShowMatched)) text += " AND VXREDI20.MATCHED <> '1'";
    if (const std::string partner = trimmed(itemText(pm::Partner)); !partner.empty()) {
      text += " AND VXREDI20.PARTNER = ?";
      values.emplace_back(partner);
    }
    for (int c : {pm::DateFrom, pm::DateTo}) {
      const std::string typed = trimmed(itemText(c));
      if (typed.empty()) continue;
      // A blank date field adds no condition. An unparseable one stops the reload with the focus
      // on that field.
      auto d = q32::makeDate(typed);
      if (!d) {
        box("Invalid Date", "Invalid Data");
        os::setFocus(item(c));
        return -1;
      }
      // Writes the parsed date back in its normalized form, so the clerk sees the date that was
      // actually searched on.
      setItemText(c, d->mdy());
      text += c == pm::DateFrom ? " AND VXREDI20.PAYDATE >= ?" : " AND VXREDI20.PAYDATE <= ?";
      values.push_back(q32::Value::date(d->mdy()));
    }
    text += " ORDER BY VXREDI20.PAYDATE,VXREDI20.PAYREF,VXREDI20.PRONUM";
    q32::Failure f;
    auto st = db->prepare(text, f);
    if (!st || !st->execute(values, f)) {
      box(f.text(), "Sql Failure");
      return 0;
    }
    while (st->next()) {
      const q32::Decimal paid = q32::Decimal::numval(st->text(4));
      // The bill's RECNO is NULL only when the LEFT JOIN found no bill with that pro number. In
      // that case the invoice and difference cells stay blank and the status stays "Bill Not
      // Found".
      const bool billFound = !st->isNull(6);
      std::string invoiced, difference, status = "Bill Not Found";
      if (billFound) {
        const q32::Decimal inv = q32::Decimal::numval(st->text(5));
        const q32::Decimal diff = paid - inv;
        invoiced = inv.format(2);
        difference = diff.format(2);
        // Example: paid 95.00 against an invoice of 100.00 gives a difference of -5.00, so "Short
        // Paid"; paid 100.00 gives zero, so "Paid".
        status = diff.isZero() ? "Paid" : diff.isNegative() ? "Short Paid" : "Over Paid";
      }
      os::gridAppendRow(grid, {trimmed(st->text(0)), trimmed(st->text(1)), trimmed(st->text(2)),
                               trimmed(st->text(3)), paid.format(2), invoiced, difference, status,
                               trimmed(st->text(7)) == "1" ? "Yes" : "No", trimmed(st->text(8))});
    }
    // Applied after all rows are appended, so the saved sort order survives every reload.
    q32::settings::applyGridSort(grid, kGridName);
    return os::gridRowCount(grid);
  }

  // The row comes from the grid's current cell; a negative row, meaning nothing is selected, gets
  // the "Select a Payment First" message.
  void match(int row) {
    os::Hwnd grid = item(pm::List);
    if (row < 0 || row >= os::gridRowCount(grid)) {
      box("Select a Payment First", "Missing Data");
      return;
    }
    const std::string pro = os::gridCell(grid, row, 3);
    const std::string status = os::gridCell(grid, row, pm::kStatusColumn);
    if (status == "Bill Not Found") {
      box("Freight Bill " + pro + " Not Found\nThe payment cannot be matched", kPaymentsCaption);
      return;
    }
    // An already matched payment is left alone without a message.
    if (os::gridCell(grid, row, pm::kMatchedColumn) == "Yes") return;
    // Only a "Paid" row is matched without asking; any other status shows the difference from
    // column 6 and proceeds only on Yes.
    if (status != "Paid" &&
        os::messageBox(HWindow(),
                       "Freight Bill " + pro + " was " + status + " by " + os::gridCell(grid, row, 6) +
                           "\nMatch the payment anyway?",
                       kPaymentsCaption, os::Buttons::YesNo, os::Icon::Question, 1) != os::Answer::Yes)
      return;
    auto db = database();
    if (!db) return;
    q32::Failure f;
    const double recno = std::atof(os::gridCell(grid, row, pm::kRecnoColumn).c_str());
    // Only a payment still unmatched is changed, so that two clerks do not both match it.
    if (!db->run(
            q32::Sql("UPDATE VXREDI20 SET MATCHED = '1', MATCHUSER = ? WHERE RECNO = ? AND MATCHED <> '1'")
                .bind(users::currentAccount())
                .bind(static_cast<long long>(recno)),
            f)) {
      box(f.text(), "Sql Failure");
      return;
    }
    // Reloads the list, so a newly matched row drops out unless Show Matched is ticked.
    fill();
  }
};

}  // namespace

int openPayments(os::Hwnd parent) {
  return openMdiScreen(parent, "PVpaymentsDlg", kPaymentsCaption,
                       [](os::Hwnd p) { return std::make_unique<PVpaymentsDlg>(p); });
}

}  // namespace sib::edi
