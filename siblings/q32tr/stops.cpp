// The stop file screen: a new stop of VXRTR59 with its contact row in VXRTR59A.
#include <array>
#include <vector>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "q32015/connection.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"
#include "siblings/q32tr/q32tr.h"

namespace sib::trucking {

namespace {

// Built once and shared. Its control ids come from the stop namespace in trucking.h, which
// createStop's fill list and store() also use.
const os::DialogTemplate& stopTemplate() {
  static const os::DialogTemplate t = os::DialogTemplate(kStopCaption)
                                          .heading("Create Stop")
                                          .row()
                                          .edit(stop::Reference, "Reference", 15)
                                          .edit(stop::Name, "Name", 40)
                                          .row()
                                          .edit(stop::Address1, "Address 1", 40)
                                          .row()
                                          .edit(stop::Address2, "Address 2", 40)
                                          .row()
                                          .edit(stop::City, "City", 40)
                                          .edit(stop::State, "State", 5)
                                          .edit(stop::Zip, "Zip", 15)
                                          .row()
                                          .edit(stop::Country, "Country", 20)
                                          .row()
                                          .edit(stop::Phone, "Phone", 20)
                                          .edit(stop::Fax, "Fax", 20)
                                          .edit(stop::Contact, "Contact", 40)
                                          .row()
                                          .button(stop::Accept, "&Accept", os::ctl::DefaultButton)
                                          .button(stop::Cancel, "&Cancel");
  return t;
}

// Splits on tabs and trims each piece. Empty input gives no fields, "a\t\tb" gives three fields
// with an empty middle one, and a trailing tab gives an empty last field.
std::vector<std::string> splitTabs(std::string_view data) {
  std::vector<std::string> out;
  if (data.empty()) return out;
  size_t start = 0;
  for (;;) {
    size_t tab = data.find('\t', start);
    out.emplace_back(
        q32::trim(data.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return out;
}

// Trimmed text of a dialog control. Every stored value passes through here, so leading and
// trailing spaces are never stored.
std::string text(os::Hwnd dlg, int id) {
  return std::string(q32::trim(os::itemText(dlg, id)));
}

// Stores the stop of the dialog's fields; false after telling the user why not.
bool store(os::Hwnd dlg, std::string& reference, std::string& note) {
  // reference is set before validation, so it holds the typed text even when storing fails.
  // createStop only hands it out after IdOk.
  reference = text(dlg, stop::Reference);
  if (reference.empty()) {
    os::messageBox(dlg, "Reference is Required", "Missing Data", os::Buttons::Ok, os::Icon::Exclamation);
    os::setFocus(os::dlgItem(dlg, stop::Reference));
    return false;
  }
  auto db = database();
  if (!db) {
    os::messageBox(dlg, "No database is open: the stop cannot be stored.", "Sql Failure", os::Buttons::Ok,
                   os::Icon::Stop);
    // Apart from the success note, this is the only failure that sets note; other failures leave
    // it as it was.
    note = "no database";
    return false;
  }
  VXRSConnection c(db);
  // The duplicate check runs before nextNumber is called, so a duplicate reference stops before
  // any number is drawn.
  if (!c.ExecSQL(q32::Sql("SELECT RECNO FROM VXRTR59 WHERE REFERENCE = ?").bind(reference))) {
    os::messageBox(dlg, c.FailureText(), "Sql Failure", os::Buttons::Ok, os::Icon::Stop);
    return false;
  }
  if (c.FetchNext()) {
    os::messageBox(dlg, "Reference Must Be Unique", "Duplication", os::Buttons::Ok, os::Icon::Exclamation);
    os::setFocus(os::dlgItem(dlg, stop::Reference));
    return false;
  }
  q32::Failure f;
  long long recno = q32::nextNumber(*db, "VXRTR59", 1, 100, f);
  // The contact number is drawn only when the stop's number was drawn. The value -1 lets one check
  // cover both, and f holds whichever failure came last.
  long long contactRecno = recno > 0 ? q32::nextNumber(*db, "VXRTR59A", 1, 100, f) : -1;
  // Both numbers are drawn even when no contact row will be written.
  if (recno <= 0 || contactRecno <= 0) {
    os::messageBox(dlg, f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Stop);
    return false;
  }
  // Both inserts run inside one transaction, so a failed contact insert undoes the stop as well.
  q32::Transaction t(*db);
  bool ok =
      t.ok() &&
      c.ExecSQL(
          q32::Sql("INSERT INTO VXRTR59 (REFERENCE,NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE,COUNTRY,RECNO) "
                   "VALUES (?,?,?,?,?,?,?,?,?)")
              .bind(reference)
              .bind(text(dlg, stop::Name))
              .bind(text(dlg, stop::Address1))
              .bind(text(dlg, stop::Address2))
              .bind(text(dlg, stop::City))
              .bind(text(dlg, stop::State))
              .bind(text(dlg, stop::Zip))
              .bind(text(dlg, stop::Country))
              .bind(recno));
  std::string phone = text(dlg, stop::Phone), fax = text(dlg, stop::Fax), contact = text(dlg, stop::Contact);
  // The contact row is written only when phone, fax or contact has text. LINK holds the stop's
  // RECNO as text.
  if (ok && !(phone.empty() && fax.empty() && contact.empty()))
    ok = c.ExecSQL(q32::Sql("INSERT INTO VXRTR59A (LINK,PHONE,FAX,CONTACT,RECNO) VALUES (?,?,?,?,?)")
                       .bind(std::to_string(recno))
                       .bind(phone)
                       .bind(fax)
                       .bind(contact)
                       .bind(contactRecno));
  // Commit is tried only after every insert succeeded; a failed commit takes the same rollback
  // path.
  if (ok) ok = t.commit();
  if (!ok) {
    // The connection's failure is shown when a statement failed; otherwise the transaction's
    // failure is shown, from its start or its commit.
    std::string why = c.LastFailure().failed() ? c.FailureText() : t.failure().text();
    t.rollback();
    os::messageBox(dlg, why, "Sql Failure", os::Buttons::Ok, os::Icon::Stop);
    return false;
  }
  note = "stored stop RECNO " + std::to_string(recno);
  return true;
}

}  // namespace

std::optional<std::string> createStop(os::Hwnd parent, std::string_view data, std::string& note) {
  // The tab-separated data only pre-fills controls at InitDialog. The modal dialog returns after
  // Accept has stored the stop, or after Cancel.
  std::vector<std::string> fields = splitTabs(data);
  // Eight fields are the party without its reference; nine start with the reference.
  static constexpr std::array<int, 8> kParty = {stop::Name,  stop::Address1, stop::Address2, stop::City,
                                                stop::State, stop::Zip,      stop::Phone,    stop::Fax};
  std::vector<std::pair<int, std::string>> fill;
  size_t first = 0;
  // With nine or more fields, the first is the reference and the next eight the party. With fewer,
  // fields map onto kParty from the start: three fields fill Name, Address1 and Address2. Extra
  // fields are ignored, and Country and Contact are never filled from data.
  if (fields.size() >= 9) {
    fill.emplace_back(stop::Reference, fields[0]);
    first = 1;
  }
  for (size_t i = 0; i < kParty.size() && first + i < fields.size(); ++i)
    fill.emplace_back(kParty[i], fields[first + i]);

  std::string reference;
  int code =
      os::runDialog(stopTemplate(), parent,
                    [&](os::Hwnd dlg, unsigned m, std::uintptr_t wParam, std::intptr_t) -> std::intptr_t {
                      if (m == os::msg::InitDialog) {
                        for (auto& [id, value] : fill) os::setItemText(dlg, id, value);
                        return 0;
                      }
                      if (m == os::msg::Command && os::commandCode(wParam) == os::notify::Clicked) {
                        int id = os::commandId(wParam);
                        if (id == stop::Accept) {
                          // When store fails the dialog stays open, so the user can correct the
                          // fields and press Accept again.
                          if (store(dlg, reference, note)) os::endDialog(dlg, os::IdOk);
                          return 1;
                        }
                        if (id == stop::Cancel) {
                          os::endDialog(dlg, os::IdCancel);
                          return 1;
                        }
                      }
                      return 0;
                    });
  // Any end code other than IdOk yields nullopt.
  if (code != os::IdOk) return std::nullopt;
  return reference;
}

}  // namespace sib::trucking
