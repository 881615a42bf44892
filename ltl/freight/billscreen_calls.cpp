// Where the freight bill entry screen calls the other subsystems: the rating engine, the zip code
// service areas and the due date, and the customer credit check with its e-mail. Each call is made
// from here only, so that the screen meets each service in one place.
#include "ltl/accounting/credit.h"
#include "ltl/accounting/mail.h"
#include "ltl/freight/billscreen.h"
#include "ltl/platform/users.h"
#include "ltl/rating/duedate.h"
#include "ltl/rating/engine.h"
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

}  // namespace

// ---- rating -------------------------------------------------------------------------------------

// The line grid as the rating engine takes it: every row in grid order, the entry row last.
std::vector<freight::BillLine> PVvxrltl85Dlg::gridLines() const {
  std::vector<freight::BillLine> lines;
  os::Hwnd g = item(ids::LinesGrid);
  for (int r = 0; r < os::gridRowCount(g); ++r) {
    freight::BillLine l;
    l.PIECES = trimmed(os::gridCell(g, r, col::Pieces));
    l.HM = trimmed(os::gridCell(g, r, col::Hm));
    l.DESCRIPT = std::string(generation_.engine(trimmed(os::gridCell(g, r, col::Descript))));
    l.CLASS = trimmed(os::gridCell(g, r, col::Class));
    l.WEIGHT = trimmed(os::gridCell(g, r, col::Weight));
    l.CWT = trimmed(os::gridCell(g, r, col::Cwt));
    l.TOTAL = trimmed(os::gridCell(g, r, col::Total));
    l.RECNO = freight::recnoOf(os::gridCell(g, r, col::Recno));
    if (generation_.unitTypes) l.UNITTYPE = trimmed(os::gridCell(g, r, col::UnitType));
    lines.push_back(std::move(l));
  }
  return lines;
}

// Puts rated lines back, keeping the cursor where it was.
void PVvxrltl85Dlg::setGridLines(const std::vector<freight::BillLine>& lines) {
  os::Hwnd g = item(ids::LinesGrid);
  const os::GridCell at = os::gridCurrent(g);
  linesToGrid(lines);
  if (at.row >= 0 && at.row < os::gridRowCount(g)) os::gridSetCurrent(g, at.row, at.column);
}

// Runs one operation of the rating engine on the bill as the screen shows it, with the rater of
// the rate directory and message boxes for what rating has to say.
template <class Op>
bool PVvxrltl85Dlg::withRating(FreightBill& bill, std::vector<freight::BillLine>& lines, Op op) {
  billFromScreen(bill);
  lines = gridLines();
  ratingCtx_.autoRated = checked(ids::AutoRated);
  ratingCtx_.totalsOn = totalsFlag_;
  rating::FileRaterChannel channel;
  rating::BatchRater rater(*db_, channel);
  rating::BoxPrompts prompts(HWindow());
  rating::RatingEngine engine(*db_, ratingCtx_, rater, prompts);
  return op(engine);
}

// The amounts rating gives a bill, back on the screen.
void PVvxrltl85Dlg::showRatedAmounts(const FreightBill& bill) {
  setText(ids::BillAmt, trimmed(bill.BILLAMT));
  setText(ids::InvAmt, trimmed(bill.INVAMT));
  setText(ids::InvoiceAmt, trimmed(bill.INVAMT));
  setText(ids::Discount, trimmed(bill.DISCOUNT));
}

// Reads what rating needs of the bill-to: rating type, fuel flags, and whether it rates
// automatically (which ticks "Auto Rated").
void PVvxrltl85Dlg::loadBillToRating(bool setAutoRated) {
  q32::Failure f;
  if (!rating::LoadBillToRating(*db_, trimmed(text(ids::BillTo)), ratingCtx_, f)) {
    showFailure(f);
    return;
  }
  if (setAutoRated) check(ids::AutoRated, ratingCtx_.autoRated);
  // A unit-rated bill has no classes; class rating off leaves the column to the clerk.
  os::gridSetColumnReadOnly(item(ids::LinesGrid), col::Class,
                            ratingCtx_.ratingType == rating::RatingType::Unit);
}

void PVvxrltl85Dlg::readRatingConfiguration() {
  q32::Failure f;
  if (db_ && !rating::LoadRatingConfig(*db_, ratingCtx_.config, f)) showFailure(f);
}

// Rates the bill (the totals follow while `totals` is on). A run stopped by bad input leaves the
// lines as they were and puts the focus where the clerk has to look.
void PVvxrltl85Dlg::rateBill(bool totals) {
  if (!db_) return;
  os::Hwnd g = item(ids::LinesGrid);
  const int current = os::gridCurrent(g).row;
  const bool was = totalsFlag_;
  totalsFlag_ = totals;
  FreightBill bill = data_.bill;
  std::vector<freight::BillLine> lines;
  rating::RatingResult r;
  withRating(bill, lines, [&](rating::RatingEngine& engine) {
    r = engine.RateBill(bill, lines, current);
    return r.done;
  });
  totalsFlag_ = was;
  if (!r.done) {
    switch (r.focus) {
      case rating::Focus::LineGrid:
        focusField(ids::LinesGrid);
        if (r.focusLine >= 0) os::gridSetCurrent(g, r.focusLine, col::Class);
        break;
      case rating::Focus::ConsigneeZip:
        focusField(ids::ConZip);
        break;
      case rating::Focus::ShipperZip:
        focusField(ids::ShipZip);
        break;
      case rating::Focus::BillRep:
        focusField(ids::BillRep);
        break;
      case rating::Focus::None:
        break;
    }
    return;
  }
  setGridLines(lines);
  showRatedAmounts(bill);
}

// "Apply Fuel Surcharge" answered Yes at the end of the lines: totals, the fuel surcharge line,
// then the bill is rated.
void PVvxrltl85Dlg::applyFuelSurchargeAndRate() {
  if (!db_) return;
  FreightBill bill = data_.bill;
  std::vector<freight::BillLine> lines;
  q32::Failure f;
  bool ok = withRating(bill, lines, [&](rating::RatingEngine& engine) {
    return engine.Totals(bill, lines, f) && engine.FuelSurchargeLine(bill, lines, true, f);
  });
  if (!ok) return;  // the engine has told the failure
  setGridLines(lines);
  showRatedAmounts(bill);
  rateBill(true);
}

// The bill amount check: the invoice amount from the lines, and with `update` the bill amount of a
// new bill (a stored one only when the clerk agrees).
void PVvxrltl85Dlg::billAmountCheck(bool update) {
  if (!db_) return;
  FreightBill bill = data_.bill;
  std::vector<freight::BillLine> lines;
  withRating(bill, lines, [&](rating::RatingEngine& engine) {
    engine.BillAmountCheck(bill, lines, update);
    return true;
  });
  if (update) {
    setText(ids::InvAmt, trimmed(bill.INVAMT));
    setText(ids::BillAmt, trimmed(bill.BILLAMT));
  }
  setText(ids::InvoiceAmt, trimmed(bill.INVAMT));
}

// A rate typed on a line prices it (per hundredweight, or per piece on yard and pallet lines).
void PVvxrltl85Dlg::applyTypedRate(int row) {
  std::vector<freight::BillLine> lines = gridLines();
  if (row < 0 || row >= static_cast<int>(lines.size())) return;
  if (rating::RatingEngine::ApplyTypedRate(lines, row))
    os::gridSetCell(item(ids::LinesGrid), row, col::Total, lines[static_cast<size_t>(row)].TOTAL);
}

// A code typed in the first column: an accessorial of VXRLTL84 is priced on its line.
bool PVvxrltl85Dlg::priceAccessorial(int row) {
  if (!db_) return false;
  FreightBill bill = data_.bill;
  std::vector<freight::BillLine> lines;
  std::optional<bool> priced;
  q32::Failure f;
  const std::string code = trimmed(os::gridCell(item(ids::LinesGrid), row, col::Pieces));
  withRating(bill, lines, [&](rating::RatingEngine& engine) {
    priced = engine.PriceAccessorial(lines, code, row, f);
    return true;
  });
  if (!priced) return false;  // the engine has told the failure
  if (!*priced) return false;
  setGridLines(lines);
  return true;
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

namespace ltl {

// ---- what the earlier generations add around rating ---------------------------------------------

// The percent that makes "Apply Fuel Surcharge" worth asking: the configured one, or for screens
// that price fuel by date the surcharge in force on the pickup date (today without one).
std::string PVvxrltl85Dlg::fuelSurchargePercent() {
  if (!generation_.datedFuelSurcharge || !db_) return config_.fuelSurcharge;
  auto pickup = q32::makeDate(trimmed(text(ids::PickupDate)));
  const q32::Date day = pickup ? *pickup : q32::Date::today();
  auto charge = readOne(
      q32::Sql("SELECT CHARGE FROM VXRLTL40 WHERE CHRGDATE <= ? ORDER BY CHRGDATE DESC").bindDate(day.mdy()));
  return charge ? *charge : std::string();
}

// A stored bill whose amounts disagree with its total line: the clerk may take the line's amount.
void PVvxrltl85Dlg::offerStoredAmounts() {
  const long long recno = data_.bill.RECNO;
  if (recno < 1 || !db_) return;
  std::optional<q32::Decimal> total;
  for (const freight::BillLine& l : linesFromGrid())
    if (generation_.engine(trimmed(l.DESCRIPT)) == freight::kInvoiceTotal)
      total = q32::Decimal::numval(l.TOTAL);
  if (!total) return;
  std::vector<std::string> stored =
      readRow(onHeader("SELECT BILLAMT,INVAMT FROM %s WHERE RECNO = ?").bind(recno));
  if (stored.size() != 2) return;
  if (q32::Decimal::numval(stored[0]) == *total && q32::Decimal::numval(stored[1]) == *total) return;
  if (os::messageBox(
          HWindow(),
          "TOTAL line, Bill Amount and Inv Amount Disagree\nDo you want to update Bill & Inv Amounts "
          "on Tab Two?",
          "Tallowmere", os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return;
  const std::string amount = total->rounded(2).format(2);
  q32::Failure f;
  if (!db_->run(onHeader("UPDATE %s SET BILLAMT = ?,INVAMT = ? WHERE RECNO = ?")
                    .bind(amount)
                    .bind(amount)
                    .bind(recno),
                f)) {
    showFailure(f);
    return;
  }
  data_.bill.BILLAMT = data_.bill.INVAMT = amount;
  setText(ids::BillAmt, amount);
  setText(ids::InvAmt, amount);
}

// What rating cannot do without, told before it starts on the screens that check it themselves.
bool PVvxrltl85Dlg::ratingPrerequisites() {
  const std::pair<int, const char*> needed[] = {{ids::BillRep, "Billrep is Needed"},
                                                {ids::ConZip, "Consignee Zip Code Needed"},
                                                {ids::ShipZip, "Shipper Zip Code Needed"}};
  for (const auto& [id, message] : needed)
    if (trimmed(text(id)).empty()) return refuse(id, message, "Tallowmere");
  return true;
}

// "Re-Calc": the bill rated with its totals; on the second-generation screen a stored bill may
// then take the rated amounts, or the customer's minimum charge.
void PVvxrltl85Dlg::recalc() {
  totalsFlag_ = true;
  if (generation_.amountWriteBack && !ratingPrerequisites()) return;
  rateBill(true);
  if (generation_.amountWriteBack) offerWriteBack();
}

void PVvxrltl85Dlg::offerWriteBack() {
  if (!db_) return;
  const std::string billTo = trimmed(text(ids::BillTo));
  auto minimum = readOne(q32::Sql("SELECT MINCHARGE FROM VXRLTL23 WHERE REFERENCE = ?").bind(billTo));
  const q32::Decimal min = minimum ? q32::Decimal::numval(*minimum) : q32::Decimal();
  if (!min.isZero() && q32::Decimal::numval(text(ids::BillAmt)) < min) {
    const std::string amount = min.rounded(2).format(2);
    if (os::messageBox(HWindow(), "Use Minimum Charge of $" + amount, "Tallowmere", os::Buttons::YesNo,
                       os::Icon::Question) == os::Answer::Yes) {
      setText(ids::BillAmt, amount);
      setText(ids::InvAmt, amount);
      setText(ids::InvoiceAmt, amount);
      changed_ = true;
    }
  }
  const long long recno = data_.bill.RECNO;
  if (recno < 1) return;
  const std::string pro = trimmed(data_.bill.BILLNUMBER);
  const std::string invAmt = q32::Decimal::numval(text(ids::InvAmt)).rounded(2).format(2);
  const std::string billAmt = q32::Decimal::numval(text(ids::BillAmt)).rounded(2).format(2);
  if (q32::Decimal::numval(data_.bill.INVAMT) == q32::Decimal::numval(invAmt) &&
      q32::Decimal::numval(data_.bill.BILLAMT) == q32::Decimal::numval(billAmt))
    return;  // nothing to write back
  std::vector<std::string> stored =
      readRow(onHeader("SELECT DISCOUNT,CODAMT,CODFEE FROM %s WHERE BILLNUMBER = ?").bind(pro));
  if (os::messageBox(HWindow(), "Update Invoice Amount, Billing Amount and Discount ?", "Tallowmere",
                     os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return;
  q32::Failure f;
  if (!db_->run(onHeader("UPDATE %s SET INVAMT = ?,BILLAMT = ? WHERE BILLNUMBER = ?")
                    .bind(invAmt)
                    .bind(billAmt)
                    .bind(pro),
                f)) {
    showFailure(f);
    return;
  }
  data_.bill.INVAMT = invAmt;
  data_.bill.BILLAMT = billAmt;
  // The stored discount and COD amounts stay as they are; the screen shows them again.
  stored.resize(3);
  if (!stored[0].empty()) setText(ids::Discount, stored[0]);
  setText(ids::CodAmt, stored[1]);
  setText(ids::CodFee, stored[2]);
}

}  // namespace ltl
