// Where the freight bill entry screen calls the other subsystems: the rating engine, the zip code
// service areas and the due date, and the customer credit check with its e-mail. Each call is made
// from here only, so that the screen meets each service in one place.
#include "ltl/accounting/credit.h"
#include "ltl/accounting/mail.h"
#include "ltl/freight/billscreen.h"
#include "ltl/platform/users.h"
#include "ltl/rating/duedate.h"
#include "ltl/rating/zipchooser.h"
#include "ltl/rating/zipresolve.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/text.h"

namespace ltl {

namespace ids = billscreen;
using freight::FreightBill;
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

// The zip service: city, state and serving terminal of the side, the interline vendor of the
// zip's row on the first free leg, and for the consignee the row's route. The zip file VXRZIP
// gives city and state when no service row has the zip.
bool PVvxrltl85Dlg::resolveZip(bool consignee) {
  const int zipId = consignee ? ids::ConZip : ids::ShipZip;
  const int cityId = consignee ? ids::ConCity : ids::ShipCity;
  const int stateId = consignee ? ids::ConState : ids::ShipState;
  zip::ZipRequest r;
  r.zip = trimmed(text(zipId));
  r.user = VXRGetCurrentUserName(HWindow());
  r.ownVendor = zip::ownVendorCode(*db_);
  for (int n = 1; n <= 4; ++n)
    r.legs[n - 1] = {trimmed(text(ids::legControl(n, ids::LegVendor))),
                     trimmed(text(ids::legControl(n, ids::LegName)))};
  zip::ZipResolution z = zip::resolveZip(*db_, r, zip::matchingZipcodesChooser(HWindow()));
  switch (z.outcome) {
    case zip::ZipResolution::Outcome::Matched: {
      setText(cityId, trimmed(z.chosen.city));
      setText(stateId, trimmed(z.chosen.state));
      if (!trimmed(z.chosen.intcode).empty())
        setText(consignee ? ids::DestTerm : ids::OrgTerm, trimmed(z.chosen.intcode));
      for (int n = 1; n <= 4; ++n) {
        setText(ids::legControl(n, ids::LegVendor), z.legs[n - 1].ref);
        setText(ids::legControl(n, ids::LegName), z.legs[n - 1].name);
      }
      if (!z.interline.message.empty())
        os::messageBox(HWindow(), z.interline.message, zip::kVendorMessageCaption, os::Buttons::Ok,
                       os::Icon::Exclamation);
      if (z.interline.outcome == zip::InterlineResult::Outcome::Failed) showFailure(z.interline.failure);
      if (consignee && z.chosen.recno > 0) {
        auto route = readOne(q32::Sql("SELECT ROUTE FROM VXRLTL98 WHERE RECNO = ?").bind(z.chosen.recno));
        if (route && !route->empty()) setText(ids::Route, *route);
      }
      return true;
    }
    case zip::ZipResolution::Outcome::Cancelled:
      focusField(zipId);
      return false;
    case zip::ZipResolution::Outcome::Failed:
      showFailure(z.failure);
      return true;
    case zip::ZipResolution::Outcome::NoMatch:
      break;
  }
  auto row = readRow(q32::Sql("SELECT CITY,STATE FROM VXRZIP WHERE ZIPCODE = ?").bind(r.zip));
  if (row.size() == 2) {
    setText(cityId, row[0]);
    setText(stateId, row[1]);
  }
  return true;
}

// The estimated delivery date of a bill saved without one: the due-date rule of the zip service.
void PVvxrltl85Dlg::fillDueDate() {
  duedate::DeliveryRequest r;
  r.pickupDate = trimmed(text(ids::PickupDate));
  r.orgTerm = trimmed(text(ids::OrgTerm));
  r.destTerm = trimmed(text(ids::DestTerm));
  r.shipZip = trimmed(text(ids::ShipZip));
  r.shipCity = trimmed(text(ids::ShipCity));
  r.shipState = trimmed(text(ids::ShipState));
  r.conZip = trimmed(text(ids::ConZip));
  r.conCity = trimmed(text(ids::ConCity));
  r.conState = trimmed(text(ids::ConState));
  duedate::DeliveryEstimate e = duedate::estimateDelivery(*db_, r);
  if (e.failure.failed()) {
    showFailure(e.failure);
    return;
  }
  if (e.date) setText(ids::EstDelDate, e.date->mdy());
}

// ---- credit -------------------------------------------------------------------------------------

// The credit check on leaving the bill-to: a customer with a credit problem is put before the
// credit screen; the check may tick "Customer Over Credit Limit" and "Print Hold Freight" or make
// the bill driver-collect (strict mode), and clears the over-limit box of a customer in good standing.
void PVvxrltl85Dlg::creditCheck() {
  FreightBill bill = data_.bill;
  billFromScreen(bill);
  const std::string billTo = trimmed(bill.BILLTO);
  accounting::ScreenCreditDecisions decisions(HWindow());
  freight::BoxMessages messages(HWindow());
  const auto mode =
      trimmed(config_.creditType) == "1" ? accounting::CreditMode::Strict : accounting::CreditMode::Normal;
  accounting::BillCreditResult r = accounting::CheckBillCredit(
      *db_, bill, billTo, "LTL" + trimmed(bill.BILLNUMBER), mode, decisions, messages);
  creditIssue_ = r.creditIssue;
  if (!r.checkedCustomer.empty()) lastCreditChecked_ = r.checkedCustomer;
  check(ids::OverCreditLimit, trimmed(bill.FBOVER) == "1");
  check(ids::PrintHold, trimmed(bill.FBHOLD) == "1");
  select(ids::BillingType, std::atoi(bill.BILLTYPE.c_str()));
}

// The credit e-mail after a save, when the configuration asks for it.
void PVvxrltl85Dlg::sendCreditEmail(const FreightBill& bill, bool created) {
  freight::BoxMessages messages(HWindow());
  accounting::MailOptions options;
  options.statusWindow = HWindow();
  accounting::SendCreditMailAfterSave(*db_, bill, created, messages, options);
}

}  // namespace ltl
