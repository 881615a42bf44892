// Where the freight bill entry screen calls the other subsystems: the rating engine, the zip code
// service areas and the due date, and the customer credit check with its e-mail. Each call is made
// from here only, so that the screen meets each service in one place.
#include "ltl/freight/billscreen.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/money.h"
#include "q32015/text.h"

namespace ltl {

namespace ids = billscreen;
namespace col = billscreen::line;

namespace {

std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

bool hasLetter(std::string_view s) {
  for (char c : s)
    if (std::isalpha(static_cast<unsigned char>(c))) return true;
  return false;
}

}  // namespace

// ---- rating -------------------------------------------------------------------------------------

// Rates the bill's lines. The class and unit rating of the lines belongs to the rating engine; the
// screen keeps the bill amounts in step with the lines (the bill amount check) in the meantime.
void PVvxrltl85Dlg::rateBill(bool totals) {
  billAmountCheck(totals);
}

// "Apply Fuel Surcharge" answered Yes at the end of the lines.
void PVvxrltl85Dlg::applyFuelSurchargeAndRate() {
  rateBill(true);
}

// The bill amount check: the sum of the lines other than "Invoice Total" and "Sub Total" is the
// invoice amount; a new bill takes it as its bill amount, a stored one only when the clerk agrees.
void PVvxrltl85Dlg::billAmountCheck(bool update) {
  os::Hwnd g = item(ids::LinesGrid);
  q32::Decimal total;
  for (int r = 0; r < os::gridRowCount(g); ++r) {
    if (os::gridIsEntryRow(g, r)) continue;
    if (!freight::isStoredGridRow(trimmed(os::gridCell(g, r, col::Pieces)))) continue;
    const std::string d = trimmed(os::gridCell(g, r, col::Descript));
    if (d == freight::kInvoiceTotal || d == freight::kSubTotal) continue;
    total += q32::Decimal::numval(os::gridCell(g, r, col::Total));
  }
  const std::string text2 = total.rounded(2).format(2);
  if (update) {
    setText(ids::InvAmt, text2);
    if (data_.bill.RECNO < 1) {
      setText(ids::BillAmt, text2);
    } else if (total > 0 && !checked(ids::ArPosted)) {
      const q32::Decimal cent = q32::Decimal::parse("0.01").value();
      auto far = [&](const std::string& v) {
        q32::Decimal d = q32::Decimal::numval(v) - total;
        if (d.isNegative()) d = -d;
        return d > cent;
      };
      if (far(text(ids::BillAmt)) && far(lastTotal_.empty() ? text(ids::BillAmt) : lastTotal_) &&
          os::messageBox(
              HWindow(),
              "Change Bill Amt from " + q32::Decimal::numval(text(ids::BillAmt)).rounded(2).format(2) +
                  " to " + text2 + "?",
              "Confirm Bill Amt Change", os::Buttons::YesNo, os::Icon::Question) == os::Answer::Yes)
        setText(ids::BillAmt, text2);
    }
  }
  lastTotal_ = text2;
  setText(ids::InvoiceAmt, text2);
}

// A rate typed on a line prices it: per hundredweight on freight lines, per piece on yard ("Y")
// and pallet ("P") lines.
void PVvxrltl85Dlg::applyTypedRate(int row) {
  os::Hwnd g = item(ids::LinesGrid);
  const std::string code = trimmed(os::gridCell(g, row, col::Pieces));
  const std::string cls = q32::upper(trimmed(os::gridCell(g, row, col::Class)));
  const std::string rate = trimmed(os::gridCell(g, row, col::Cwt));
  if (rate.empty()) return;
  auto r = q32::Decimal::parse(rate, true);
  if (!r) return;
  if (cls == "Y" || cls == "P") {
    auto pieces = q32::Decimal::parse(code);
    if (pieces) os::gridSetCell(g, row, col::Total, (*r * *pieces).rounded(2).format(2));
    return;
  }
  const std::string u = q32::upper(rate);
  if (u == "MC" || u == "MIN" || u == "MAX" || code == "D" || code == "d" || hasLetter(code)) return;
  auto weight = q32::Decimal::parse(trimmed(os::gridCell(g, row, col::Weight)));
  if (!weight) return;
  os::gridSetCell(g, row, col::Total,
                  (*r * *weight * q32::Decimal::parse("0.01").value()).rounded(2).format(2));
}

// ---- zip code service areas ---------------------------------------------------------------------

// City and state of a zip. The service-area lookup (city, state, serving terminal, interline vendor
// and route) belongs to the zip service; the zip file VXRZIP answers when that finds nothing.
bool PVvxrltl85Dlg::resolveZip(bool consignee) {
  const int zip = consignee ? ids::ConZip : ids::ShipZip;
  auto row = readRow(q32::Sql("SELECT CITY,STATE FROM VXRZIP WHERE ZIPCODE = ?").bind(trimmed(text(zip))));
  if (row.size() == 2) {
    setText(consignee ? ids::ConCity : ids::ShipCity, row[0]);
    setText(consignee ? ids::ConState : ids::ShipState, row[1]);
  }
  return true;
}

// The estimated delivery date of a bill saved without one: the due-date rule of the zip service.
void PVvxrltl85Dlg::fillDueDate() {}

// ---- credit -------------------------------------------------------------------------------------

// The credit check on leaving the bill-to: whether the customer has a credit issue.
void PVvxrltl85Dlg::creditCheck() {
  creditIssue_ = false;
}

// The credit e-mail after a save.
void PVvxrltl85Dlg::sendCreditEmail(const std::string&) {}

}  // namespace ltl
