/*
 * Builds a read-only window showing one receivables customer. openCustomerDisplay trims the
 * reference and confirms it in VXRAR50. Only then does it open an MDI screen around a
 * PVcustdispDlg. The dialog's controls come from displayTemplate, keyed by the custdisplay ids.
 * setupWindow fills them once from five queries, keyed by the reference or, for contacts, by the
 * customer's RECNO. All queries share one failure record, which is reported in a single message
 * box at the end.
 */
#include "siblings/q32ar/custdisplay.h"

#include <optional>
#include <string>
#include <vector>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "q32015/money.h"
#include "q32015/screen.h"
#include "q32015/text.h"
#include "siblings/common/screens.h"
#include "siblings/common/support.h"

namespace sib::receivables {

namespace {

namespace cd = custdisplay;

// Built on the first call and kept for the process, so every dialog shares this one template; each
// edit and both grids get ro.
const os::DialogTemplate& displayTemplate() {
  using os::GridColumn;
  constexpr std::uint32_t ro = os::ctl::ReadOnly;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate(kCustomerDisplayCaption)
      .row().edit(cd::Reference, "Reference", 15, ro).edit(cd::Name, "Name", 40, ro)
      .row().edit(cd::Address1, "Address 1", 40, ro).edit(cd::Address2, "Address 2", 40, ro)
      .row().edit(cd::City, "City", 30, ro).edit(cd::State, "State", 5, ro).edit(cd::Zip, "Zip", 15, ro)
            .edit(cd::Country, "Country", 20, ro)
      .row().edit(cd::CreditLimit, "Credit Limit", 15, ro)
      .row().edit(cd::Current, "Current", 12, ro).edit(cd::Days30, "30 Days", 12, ro).edit(cd::Days60, "60 Days", 12, ro)
            .edit(cd::Days90, "90 Days", 12, ro).edit(cd::Over90, "Over 90", 12, ro).edit(cd::Balance, "Balance", 12, ro)
      .row().grid(cd::Contacts, "Contacts",
                  {GridColumn{"Contact", 200, false, true}, GridColumn{"Telephone", 130, false, true},
                   GridColumn{"Fax", 130, false, true}}, ro)
      .row().grid(cd::Invoices, "Open Invoices",
                  {GridColumn{"Invoice #", 120, false, true}, GridColumn{"Date", 90, false, true},
                   GridColumn{"Transferred", 90, false, true}}, ro)
      .row().button(os::btn::Close, "&Close");
  // clang-format on
  return t;
}

// Returns q32::trim's result as an owning std::string, the form that setItemText, the grid rows
// and the screen key take.
std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

class PVcustdispDlg : public q32::PVDialog {
 public:
  // The reference arrives already trimmed from openCustomerDisplay and is kept for the queries in
  // setupWindow.
  PVcustdispDlg(os::Hwnd parent, std::string customer)
      : PVDialog(parent, displayTemplate()), customer_(std::move(customer)) {}

 protected:
  void setupWindow() override {
    // Without a database every field stays blank and the dialog is not centered.
    auto db = database();
    if (!db) return;
    q32::Failure f;
    // Prepares and runs one statement. On any failure it returns an empty statement and leaves the
    // reason in f, so each block below just skips its fields.
    auto one = [&](const std::string& sql, const std::vector<q32::Value>& values) {
      auto st = db->prepare(sql, f);
      if (st && st->execute(values, f)) return st;
      return decltype(st){};
    };
    // One parameter list serves the four queries keyed by reference.
    const std::vector<q32::Value> ref = {q32::Value(customer_)};
    std::string recno;
    if (auto st = one("SELECT REFERENCE,NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE,COUNTRY,RECNO FROM VXRAR50 "
                      "WHERE REFERENCE = ?",
                      ref);
        st && st->next()) {
      const int ids[] = {cd::Reference, cd::Name,  cd::Address1, cd::Address2,
                         cd::City,      cd::State, cd::Zip,      cd::Country};
      // Columns 0 to 7 line up with ids; column 8, RECNO, is kept aside for the contacts query.
      for (int i = 0; i < 8; ++i) setItemText(ids[i], trimmed(st->text(i)));
      // RECNO is rewritten with no decimals before it is bound as CUSTLINK. It stays empty when
      // the customer row is missing, and that skips the contacts.
      recno = q32::Decimal::numval(st->text(8)).format(0);
    }
    if (auto st = one("SELECT CREDITLMT FROM VXRAR51 WHERE REFERENCE = ?", ref); st && st->next())
      setItemText(cd::CreditLimit, q32::Decimal::numval(st->text(0)).format(2));
    // The aging file keeps twelve months and older; shown here as the usual four buckets.
    if (auto st = one("SELECT CURRENT,MONTH1,MONTH2,MONTH3,MONTH4,MONTH5,MONTH6,MONTH7,MONTH8,MONTH9,MONTH10,"
                      "MONTH11,MONTH12,OVERYEAR FROM VXRAR54 WHERE REFERENCE = ?",
                      ref);
        st && st->next()) {
      // v holds CURRENT, MONTH1 to MONTH12 and OVERYEAR in column order; over and total start from
      // the default Decimal.
      q32::Decimal v[14], over, total;
      for (int i = 0; i < 14; ++i) {
        v[i] = q32::Decimal::numval(st->text(i));
        total = total + v[i];
        // Balance sums all fourteen and Over 90 sums from MONTH4 on. For example, CURRENT 100,
        // MONTH1 50, MONTH4 10 and OVERYEAR 5 show Over 90 as 15.00 and Balance as 165.00.
        if (i >= 4) over = over + v[i];
      }
      setItemText(cd::Current, v[0].format(2));
      setItemText(cd::Days30, v[1].format(2));
      setItemText(cd::Days60, v[2].format(2));
      setItemText(cd::Days90, v[3].format(2));
      setItemText(cd::Over90, over.format(2));
      setItemText(cd::Balance, total.format(2));
    }
    // Contacts link to the customer by its RECNO, not by reference, and come in record order.
    if (!recno.empty())
      if (auto st = one("SELECT CNTCTNAME,TELEPHONE,FAX FROM VXRAR57 WHERE CUSTLINK = ? ORDER BY RECNO",
                        {q32::Value(recno)}))
        while (st->next())
          os::gridAppendRow(item(cd::Contacts),
                            {trimmed(st->text(0)), trimmed(st->text(1)), trimmed(st->text(2))});
    // An invoice is open until the A/R module closes it ("C").
    if (auto st = one("SELECT INVOICENUM,INVDATE,ISTRANS FROM VXRAR1 WHERE CUSTREF = ? AND OPENCLOSED <> 'C' "
                      "ORDER BY INVDATE,INVOICENUM",
                      ref))
      while (st->next())
        os::gridAppendRow(item(cd::Invoices), {trimmed(st->text(0)), trimmed(st->text(1)),
                                               trimmed(st->text(2)) == "1" ? "Yes" : "No"});
    // One box after all the queries shows f's text if any query failed, while the fields that did
    // load stay filled.
    if (f.failed())
      os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    q32::CenterDialog(HWindow());
  }

 private:
  std::string customer_;
};

}  // namespace

// Returns 0 with a Not Found box when the trimmed reference is empty, no database is open, the
// lookup cannot run or it finds no row. A query failure is therefore reported as not found.
int openCustomerDisplay(os::Hwnd parent, std::string_view customer) {
  const std::string ref = trimmed(customer);
  auto db = database();
  bool known = false;
  if (db && !ref.empty()) {
    q32::Failure f;
    auto st = db->prepare("SELECT RECNO FROM VXRAR50 WHERE REFERENCE = ?", f);
    known = st && st->execute(std::vector<q32::Value>{q32::Value(ref)}, f) && st->next();
  }
  if (!known) {
    os::messageBox(parent, "Customer " + ref + " Not Found", kCustomerDisplayCaption, os::Buttons::Ok,
                   os::Icon::Exclamation);
    return 0;
  }
  // The screen key joins CUSTDISP and the reference, for example CUSTDISPC100 for C100, so each
  // customer has its own key.
  return openMdiScreen(parent, "CUSTDISP" + ref, kCustomerDisplayCaption,
                       [&](os::Hwnd p) { return std::make_unique<PVcustdispDlg>(p, ref); });
}

}  // namespace sib::receivables
