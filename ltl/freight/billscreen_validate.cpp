// The checks the freight bill entry screen makes before a save, in the order the clerk meets them:
// the first that fails shows its message, puts the focus on its field and nothing is stored.
#include "ltl/freight/billscreen.h"
#include "ltl/freight/delivery_rules.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/text.h"

namespace ltl {

namespace ids = billscreen;

namespace {

// Runs the freight bill screen's save checks in a fixed order and stops at the first that fails,
// returning false, mostly through refuse with the field and a message. Most checks read a field
// through the value lambda, which trims the text and writes it back, so fields are tidied even
// when the save is refused. An empty optional from exists ends validation with false and no
// message here. The checks read data_.bill.RECNO, generation_, creditIssue_, consStop_, shipStop_
// and db_, and record lastCreditChecked_. checkAmounts runs last and reformats every amount it
// accepts.
std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

}  // namespace

bool PVvxrltl85Dlg::validate() {
  auto value = [&](int id) {
    std::string v = trimmed(text(id));
    setText(id, v);
    return v;
  };
  auto required = [&](int id, const std::string& label) {
    if (!value(id).empty()) return true;
    return refuse(id, label + " is Required", "Missing Data");
  };
  // known does not write back, but every field it is given has already gone through value or
  // required, so its text is already trimmed.
  auto known = [&](const char* table, int id) -> std::optional<bool> {
    return exists(table, "REFERENCE", trimmed(text(id)));
  };
  // A RECNO of 0 or less marks a bill not yet stored; such a bill later skips the stored bill-to
  // comparison of check 11.
  const bool stored = data_.bill.RECNO >= 1;
  const std::string pro = value(ids::BillNumber);
  const std::string billTo = value(ids::BillTo);

  // A number given to a new bill by another screen is held to what a typed one is.
  if (!stored && pro != "AUTO")
    if (std::string why = proNumberProblem(pro); !why.empty())
      return refuse(ids::BillNumber, why, "Invalid Data");
  // The earlier screens hold a stored bill's number to the same rule as a new one's.
  if (stored && &generation_ != &freight::currentGeneration()) {
    // generation_ is compared by address, so only the very object currentGeneration returns counts
    // as current; for earlier generations, any other record with this number, its own RECNO
    // excluded, refuses the save.
    auto other = readOne(onHeader("SELECT RECNO FROM %s WHERE BILLNUMBER = ? AND RECNO != ?")
                             .bind(pro)
                             .bind(data_.bill.RECNO));
    if (other) return refuse(ids::BillNumber, "Bill Number Must Be Unique", "Duplicate Bill Number");
  }

  // 1-4
  if (!required(ids::BillTo, "Bill To") || !required(ids::BillRep, "Bill Rep") ||
      !required(ids::OrgTerm, "Origin Terminal") || !required(ids::DestTerm, "Destination Terminal"))
    return false;

  // 5, 6: a party given must be in the file it is said to come from.
  for (bool consignee : {true, false}) {
    const int id = consignee ? ids::Consignee : ids::Shipper;
    if (value(id).empty()) continue;
    // When consStop_ or shipStop_ is set for that party, its code is looked up in VXRTR59, else in
    // VXRAR50; the consignee is checked first, then the shipper.
    auto found = exists((consignee ? consStop_ : shipStop_) ? "VXRTR59" : "VXRAR50", "REFERENCE", value(id));
    if (!found) return false;
    if (!*found) return refuse(id, consignee ? "Invalid Consignee" : "Invalid Shipper", "Tallowmere");
  }

  // 7: a connecting-line pro number another bill has.
  if (const std::string cl = value(ids::ClProNum); !cl.empty()) {
    auto other = readOne(
        onHeader("SELECT RECNO FROM %s WHERE CLPRONUM = ? AND RECNO != ?").bind(cl).bind(data_.bill.RECNO));
    // A match only asks: answering Yes keeps the duplicate number and goes on, and any other
    // answer refocuses the field.
    if (other && os::messageBox(HWindow(), "CL Pronumber " + cl + " has been used already\nAllow This Value",
                                "Duplication", os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes) {
      focusField(ids::ClProNum);
      return false;
    }
  }

  // 8, 9
  for (int id : {ids::OrgTerm, ids::DestTerm}) {
    auto found = known("VXRLTL87", id);
    if (!found) return false;
    if (!*found) return refuse(id, "Invalid Terminal", "Invalid Data");
  }
  if (auto found = known("VXRAR58", ids::BillRep); !found || !*found)
    return found ? refuse(ids::BillRep, "Invalid Bill Rep", "Invalid Data") : false;

  // 10: the partner's own failure codes when it has any, else the failure file.
  if (const std::string code = value(ids::FailCode); !code.empty()) {
    // With partnerFailureCodes set and at least one VXREDI04 row for the bill-to, the code must be
    // one of that partner's; otherwise it must be in VXRTR37. For example, a partner with rows
    // must list code X itself, even if VXRTR37 has X.
    auto partner = generation_.partnerFailureCodes
                       ? readOne(q32::Sql("SELECT RECNO FROM VXREDI04 WHERE PARTNER = ?").bind(billTo))
                       : std::nullopt;
    auto found = partner ? readOne(q32::Sql("SELECT RECNO FROM VXREDI04 WHERE PARTNER = ? AND REFERENCE = ?")
                                       .bind(billTo)
                                       .bind(code))
                         : readOne(q32::Sql("SELECT RECNO FROM VXRTR37 WHERE REFERENCE = ?").bind(code));
    if (!found) return refuse(ids::FailCode, "Invalid Failure Code", "Invalid Data");
  }

  // 11: a customer with a credit issue gets new bills only as collect or COD.
  if (creditIssue_ && !checked(ids::ArPosted)) {
    // A new bill always counts as a changed bill-to; a stored one counts when its stored BILLTO
    // differs from the field or cannot be read.
    bool billToChanged = !stored;
    if (stored) {
      auto was = readOne(onHeader("SELECT BILLTO FROM %s WHERE RECNO = ?").bind(data_.bill.RECNO));
      billToChanged = !was || *was != billTo;
    }
    const int type = selection(ids::BillingType);
    // Allowed selection indexes are 2 and 4 through 8: index 3 with a changed bill-to is refused,
    // index 6 passes, and an unchanged bill-to passes with any type.
    if (billToChanged && !(type == 2 || (type >= 4 && type <= 8)))
      return refuse(ids::BillingType, "Customer Credit Issue\nBill type must be collect or COD",
                    "Tallowmere");
    lastCreditChecked_ = billTo;
  }

  // 12-16
  if (!required(ids::ArAccount, "A/R Account")) return false;
  if (auto found = known("VXRAR50", ids::BillTo); !found || !*found)
    return found ? refuse(ids::BillTo, "Invalid Customer", "Invalid Data") : false;
  for (int n = 1; n <= 4; ++n) {
    const int id = ids::legControl(n, ids::LegVendor);
    if (value(id).empty()) continue;
    auto found = known("VXRLTL29", id);
    if (!found) return false;
    if (!*found) return refuse(id, "Invalid Vendor", "Invalid Data");
  }
  if (auto found = known("VXRAR59", ids::ArAccount); !found || !*found)
    return found ? refuse(ids::ArAccount, "Invalid A/R Account", "Invalid Data") : false;
  if (!value(ids::Route).empty()) {
    auto found = known("VXRLTL24", ids::Route);
    if (!found) return false;
    if (!*found) return refuse(ids::Route, "Invalid Route", "Invalid Data");
  }

  // 17: a bill posted to A/R keeps its amount.
  if (checked(ids::ArPosted)) {
    // The stored amount is found by bill number and compared as decimals, so "100" against a
    // stored "100.00" passes; on a difference, the stored text is put back before refocusing.
    auto was = readOne(onHeader("SELECT BILLAMT FROM %s WHERE BILLNUMBER = ?").bind(pro));
    if (was && q32::Decimal::numval(*was) != q32::Decimal::numval(text(ids::BillAmt))) {
      os::messageBox(HWindow(),
                     "AR Posted\nFreight Bill has been posted to AR,\nCan Not Change Billing Amounts",
                     "Denied", os::Buttons::Ok, os::Icon::Exclamation);
      setText(ids::BillAmt, *was);
      focusField(ids::BillAmt);
      return false;
    }
  }

  // 18: this partner's loads are advance or beyond legs only.
  if (billTo == "17270") {
    auto edi = readOne(q32::Sql("SELECT EDI214 FROM VXREDI03 WHERE REFERENCE = '17270'"));
    const int role = selection(ids::InterlineRole);
    // Applies only while VXREDI03 marks this bill-to with EDI214 "1"; then only interline roles 1
    // and 2 are accepted.
    if (edi && *edi == "1" && role != 1 && role != 2)
      return refuse(ids::InterlineRole,
                    "R&L Loads Require a Bill Type of\nAdvance or Beyond\nPlease Correct This", "Error");
  }

  // 19: what an EDI 210 invoice needs.
  if (checked(ids::ArReady)) {
    auto edi = readRow(q32::Sql("SELECT EDI210,FORM210 FROM VXREDI03 WHERE REFERENCE = ?").bind(billTo));
    // edi[0] is EDI210 and edi[1] is FORM210, in the order selected; a row without EDI210 "1"
    // skips the whole check.
    if (!edi.empty() && edi[0] == "1") {
      const std::string load = "This is a 210 load..\r\n";
      if (edi[1] != "RNL") {
        // required appends " is Required" to the label, so the message reads "This is a 210
        // load..", a line break, then "BOL #  is Required".
        if (!required(ids::ShipNum, load + "BOL # ") || !required(ids::DelDate, load + "Delivery Date "))
          return false;
      } else if (value(ids::FailCode) == "N/F") {
        return refuse(ids::FailCode, "EDI 210 Customer - Failure code N/F is not allowed.", "Error");
      }
      const std::pair<int, const char*> needed[] = {
          {ids::PickupDate, "Pickup Date"},    {ids::ShipName, "Shipper Name"},
          {ids::ShipAdd1, "Shipper Address1"}, {ids::ShipCity, "Shipper City"},
          {ids::ShipState, "Shipper State"},   {ids::ShipZip, "Shipper Zip"},
          {ids::ConName, "Consignee Name"},    {ids::ConAdd1, "Consignee Address1"},
          {ids::ConCity, "Consignee City"},    {ids::ConState, "Consignee State"},
          {ids::ConZip, "Consignee Zip"}};
      // The shipper and consignee fields are needed whatever FORM210 holds, and are checked in the
      // listed order.
      for (const auto& [id, label] : needed)
        if (!required(id, load + label)) return false;
    }
  }

  // 20: the 214 messages that are ready need their dates, and a valid delivery time.
  if (selection(ids::PuStatus) == 1 && !required(ids::PickupDate, "Ready to Transfer 214\nA Valid Date"))
    return false;
  if (selection(ids::DelStatus) == 1) {
    if (!required(ids::DelDate, "Ready to Transfer 214\nA Valid Date")) return false;
    const std::string time = value(ids::DelTime);
    // The delivery time is optional here and checked only when typed, while the appointment time
    // in check 24 is required.
    if (!time.empty() && !freight::isValidDeliveryTime(time))
      return refuse(ids::DelTime, freight::kInvalidTimeText, freight::kInvalidTimeCaption);
  }

  // 21: every date as a date.
  std::vector<int> dates = {ids::PickupDate, ids::EstDelDate, ids::DelDate, ids::ClDate, ids::EntryDate};
  for (int n = 1; n <= 4; ++n) dates.push_back(ids::legControl(n, ids::LegInvDate));
  for (int id : dates) {
    const std::string typed = value(id);
    if (typed.empty()) continue;
    auto d = q32::makeDate(typed);
    if (!d) return refuse(id, "Invalid Date", "Invalid Data");
    // Each accepted date is rewritten in mdy form, so the delivery-date check below reads the
    // normalized text.
    setText(id, d->mdy());
  }

  // 22: the delivery date against the pickup date stored for this pro number.
  if (db_) {
    // Skipped when db_ is not set; a verdict other than Failed, AskToGoOn or Refused lets the save
    // go on.
    freight::DeliveryDateCheck c = freight::checkDeliveryDate(*db_, pro, text(ids::DelDate));
    using V = freight::DeliveryDateCheck::Verdict;
    if (c.verdict == V::Failed) {
      showFailure(c.failure);
      return false;
    }
    if (c.verdict == V::AskToGoOn &&
        os::messageBox(HWindow(), c.text, freight::kDeliveryDateCaption, os::Buttons::YesNo,
                       os::Icon::Question) != os::Answer::Yes) {
      focusField(ids::DelDate);
      return false;
    }
    if (c.verdict == V::Refused) return refuse(ids::DelDate, c.text, freight::kDeliveryDateCaption);
  }

  // 23
  const bool delDate = !value(ids::DelDate).empty(), delTime = !value(ids::DelTime).empty();
  if (delDate != delTime) {
    // Only customers whose VXRAR50 REQDELTIME is "1" need both; the focus goes to the missing one,
    // so a date with no time focuses DelTime.
    auto req = readOne(q32::Sql("SELECT REQDELTIME FROM VXRAR50 WHERE REFERENCE = ?").bind(billTo));
    if (req && *req == "1")
      return refuse(delDate ? ids::DelTime : ids::DelDate,
                    "Both Del Date and Time are Required\rFor this Customer", "Error");
  }

  // 24: an appointment message that is ready.
  if (selection(ids::EstDelStatus) == 1) {
    if (!required(ids::EstDelDate, "Ready to Transfer 214 Appointment\nA Valid Date") ||
        !required(ids::EstDelTime, "Ready to Transfer 214 Appointment\nA Valid Time"))
      return false;
    if (!freight::isValidDeliveryTime(value(ids::EstDelTime)))
      return refuse(ids::EstDelTime, freight::kInvalidTimeText, freight::kInvalidTimeCaption);
  }

  // 25: one vendor on two legs, only when the clerk says so.
  const int pairs[][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  // The pairs cover every two of the four legs, earlier leg first; the first matching pair asks
  // once, and Yes ends the loop so later duplicates are not asked about, while No focuses the
  // later leg.
  for (const auto& p : pairs) {
    const std::string a = value(ids::legControl(p[0], ids::LegVendor));
    if (a.empty() || a != value(ids::legControl(p[1], ids::LegVendor))) continue;
    if (os::messageBox(HWindow(), "Duplicate Vendor - Allow Entry ?", "Tallowmere", os::Buttons::YesNo,
                       os::Icon::Question, 1) != os::Answer::Yes) {
      focusField(ids::legControl(p[1], ids::LegVendor));
      return false;
    }
    break;
  }

  // Reached only after every check above passes, so amounts are never reformatted on a refused
  // save.
  return checkAmounts();
}

// Amounts are stored "%.2f": text that is not a number is refused rather than stored as nothing.
bool PVvxrltl85Dlg::checkAmounts() {
  // Each amount is parsed, then written back rounded to two places, so "7" becomes "7.00"; all
  // four leg amounts share the label "Amount".
  std::vector<std::pair<int, std::string>> amounts = {
      {ids::OrgAmt, "Orig C/L Amt"},   {ids::DestAmt, "Dest C/L Amt"}, {ids::BillAmt, "Bill Amt"},
      {ids::InvAmt, "Inv Amt"},        {ids::CodAmt, "COD Amt"},       {ids::CodFee, "COD Fee"},
      {ids::InvoiceAmt, "Invoice Amt"}};
  for (int n = 1; n <= 4; ++n) amounts.push_back({ids::legControl(n, ids::LegAmount), "Amount"});
  for (const auto& [id, label] : amounts) {
    const std::string typed = trimmed(text(id));
    if (typed.empty()) continue;
    auto v = q32::Decimal::parse(typed, true);
    if (!v) return refuse(id, label + " Must Be a Number", "Invalid Data");
    setText(id, v->rounded(2).format(2));
  }
  // Rates are only checked, never rewritten, and are read through trimmed rather than value, so
  // their text stays as typed.
  for (int n = 1; n <= 4; ++n) {
    const int id = ids::legControl(n, ids::LegRate);
    const std::string typed = trimmed(text(id));
    if (!typed.empty() && !q32::Decimal::parse(typed))
      return refuse(id, "Rate% Must Be a Number", "Invalid Data");
  }
  if (const std::string d = trimmed(text(ids::Discount)); !d.empty()) {
    std::string_view number = d;
    // A leading $ is dropped only for the check and the field keeps it, so "$5" passes and stays
    // "$5".
    if (number.front() == '$') number.remove_prefix(1);
    if (!q32::Decimal::parse(number))
      return refuse(ids::Discount, "Discount Must Be a Number", "Invalid Data");
  }
  return true;
}

}  // namespace ltl
