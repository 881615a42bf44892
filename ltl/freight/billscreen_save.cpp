// Saving, deleting, printing and rebilling on the freight bill entry screen, and the copies of a
// party to the trucking module's stop file.
#include <cstdlib>
#include <span>

#include "ltl/freight/archive.h"
#include "ltl/freight/bill_record.h"
#include "ltl/freight/billscreen.h"
#include "ltl/host/exports.h"
#include "ltl/host/state.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "ltl/platform/users.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/modules.h"
#include "q32015/dates.h"
#include "q32015/money.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"

namespace ltl {

namespace ids = billscreen;
using freight::FreightBill;

namespace {

std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

// Text is parsed by Money::numval and never rejected, so a blank amount field still yields a Money
// value.
q32::Money amount(const std::string& text) {
  return q32::Money::numval(text);
}

// The first thing a service said, else the failure itself: one message for one failed save.
void tellFailure(os::Hwnd owner, const freight::KeptMessages& kept, const q32::Failure& f) {
  // Messages kept from the services take precedence over the Failure. When neither has anything to
  // say, the box reads "Sql Failure".
  if (!kept.said.empty()) {
    os::messageBox(owner, kept.said.front().text, kept.said.front().caption, os::Buttons::Ok,
                   os::Icon::Exclamation);
    return;
  }
  os::messageBox(owner, f.failed() ? f.text() : std::string("Sql Failure"), "Sql Failure", os::Buttons::Ok,
                 os::Icon::Exclamation);
}

// The three choices after a negative bill was made.
enum class RebillChoice { ThisCustomer, AnotherCustomer, Cancel };
constexpr int kThisCustomer = 101, kAnotherCustomer = 102;

RebillChoice askRebillChoice(os::Hwnd owner) {
  // The template is built once. Any button click ends the dialog with that button's id; Cancel,
  // closing the dialog or any other code counts as Cancel.
  static const os::DialogTemplate t =
      os::DialogTemplate("Negative Freight Bill Created")
          .row()
          .button(kThisCustomer, "Create New Freight Bill - &This Customer")
          .row()
          .button(kAnotherCustomer, "Create New Freight Bill - &Another Customer")
          .row()
          .button(os::IdCancel, "&Cancel - Do not Create new Freight Bill");
  int code = os::runDialog(t, owner, [](os::Hwnd dlg, unsigned msg, std::uintptr_t wParam, std::intptr_t) {
    if (msg == os::msg::Command && os::commandCode(wParam) == os::notify::Clicked) {
      os::endDialog(dlg, os::commandId(wParam));
      return std::intptr_t{1};
    }
    return std::intptr_t{0};
  });
  if (code == kThisCustomer) return RebillChoice::ThisCustomer;
  if (code == kAnotherCustomer) return RebillChoice::AnotherCustomer;
  return RebillChoice::Cancel;
}

// Empty by default, so now() reads the system clock. setBillScreenClock replaces it, and an empty
// function restores the system clock. It times only LogEdit and StampEntryTime: ENTRYDATE comes
// from Date::today().
std::function<std::chrono::system_clock::time_point()>& clock() {
  static std::function<std::chrono::system_clock::time_point()> c;
  return c;
}

std::chrono::system_clock::time_point now() {
  return clock() ? clock()() : std::chrono::system_clock::now();
}

}  // namespace

void setBillScreenClock(std::function<std::chrono::system_clock::time_point()> c) {
  clock() = std::move(c);
}

// ---- save ---------------------------------------------------------------------------------------

bool PVvxrltl85Dlg::Accept() {
  // Without a database nothing is validated or written.
  if (!db_) return false;
  if (!validate()) return false;
  return store();
}

bool PVvxrltl85Dlg::store() {
  // Works on a copy of the loaded bill with the screen laid over it; data_.bill is not changed
  // here.
  FreightBill bill = data_.bill;
  billFromScreen(bill);
  // fillDueDate writes the screen field, which is then read back into the copy.
  if (trimmed(bill.ESTDELDATE).empty()) {
    fillDueDate();
    bill.ESTDELDATE = trimmed(text(ids::EstDelDate));
  }
  if (mode_ == Mode::Interline) {
    carry_.manifests.clear();
    os::Hwnd mg = item(ids::ManifestGrid);
    // In interline mode the carried manifests are rebuilt from the grid, keeping at most 41
    // stored, non-empty rows.
    for (int r = 0; r < os::gridRowCount(mg) && carry_.manifests.size() < 41; ++r) {
      std::string m = trimmed(os::gridCell(mg, r, 0));
      if (!os::gridIsEntryRow(mg, r) && freight::isStoredGridRow(m) && !m.empty())
        carry_.manifests.push_back(m);
    }
  }
  // A RECNO below 1 means the bill was never stored. This choice between insert and update is also
  // passed to afterStored.
  const bool created = bill.RECNO < 1;
  os::WaitCursor wait;
  if (!storeInTransaction(bill, created)) return false;
  afterStored(bill, created);
  return true;
}

bool PVvxrltl85Dlg::storeInTransaction(FreightBill& bill, bool created) {
  freight::KeptMessages kept;
  q32::Failure f;
  const std::string user = VXRGetCurrentUserName(HWindow());
  // The amounts are parsed from the text as typed, before the text fields below are rounded to two
  // places.
  freight::BillAmounts amounts{amount(bill.ORGAMT),  amount(bill.DESTAMT), amount(bill.AMOUNT1),
                               amount(bill.AMOUNT2), amount(bill.AMOUNT3), amount(bill.AMOUNT4),
                               amount(bill.CODAMT),  amount(bill.CODFEE),  amount(bill.INVAMT),
                               amount(bill.BILLAMT)};
  for (std::string* a : {&bill.ORGAMT, &bill.DESTAMT, &bill.AMOUNT1, &bill.AMOUNT2, &bill.AMOUNT3,
                         &bill.AMOUNT4, &bill.CODAMT, &bill.CODFEE, &bill.INVAMT, &bill.BILLAMT})
    *a = amount(*a).rounded(2).format(2);
  // The list choices are kept as numbers; atoi turns text that is not a number into 0.
  freight::BillListIndexes lists{std::atoi(bill.BILLTYPE.c_str()), std::atoi(bill.BTYPE.c_str()),
                                 std::atoi(bill.PUSTATUS.c_str()), std::atoi(bill.DELSTATUS.c_str()),
                                 std::atoi(bill.ESTDELSTAT.c_str())};
  // Lines, PO numbers and manifests are all read from the grids before the transaction opens.
  // Entry rows, blanks and rows that isStoredGridRow rejects are skipped.
  std::vector<freight::BillLine> lines = linesFromGrid();
  std::vector<freight::PoNumberRow> pos;
  os::Hwnd po = item(ids::PoGrid);
  for (int r = 0; r < os::gridRowCount(po); ++r) {
    std::string v = trimmed(os::gridCell(po, r, 0));
    if (os::gridIsEntryRow(po, r) || v.empty() || !freight::isStoredGridRow(v)) continue;
    pos.push_back({v, 0});
  }
  std::vector<freight::ManifestRow> manifests;
  os::Hwnd mg = item(ids::ManifestGrid);
  for (int r = 0; r < os::gridRowCount(mg); ++r) {
    std::string v = trimmed(os::gridCell(mg, r, 0));
    if (os::gridIsEntryRow(mg, r) || v.empty() || !freight::isStoredGridRow(v)) continue;
    manifests.push_back({v, 0});
  }

  // Every write shares this transaction. fail() rolls it back and shows exactly one message.
  q32::Transaction tx(*db_);
  if (!tx.ok()) {
    showFailure(tx.failure());
    return false;
  }
  auto fail = [&]() {
    tx.rollback();
    tellFailure(HWindow(), kept, f);
    return false;
  };
  const freight::BillTables& tables = generation_.tables;
  // Refused before any write, and the transaction is rolled back.
  if (created && tables.history) {
    // Bills reach history only by archiving: a new one belongs in the live tables.
    tx.rollback();
    refuse(ids::BillNumber,
           "Freight Bill " + trimmed(bill.BILLNUMBER) +
               " Not Found\nNew freight bills are entered in Freight Bills",
           "Denied");
    return false;
  }
  if (created) {
    // RECNO is reset to 0 before InsertBill, and every step after the insert keys on bill.RECNO.
    bill.ENTRYDATE = q32::Date::today().mdy();
    bill.RECNO = 0;
    const std::string pro = trimmed(bill.BILLNUMBER);
    // A blank or "AUTO" number is allocated. Any other number is checked first, and a duplicate is
    // refused after a rollback.
    if (pro.empty() || pro == "AUTO") {
      auto allocated = freight::AllocateProNumber(*db_, kept, f);
      if (!allocated) return fail();
      bill.BILLNUMBER = *allocated;
      kept.said.clear();  // a read that failed and was tried again is no failure of the save
    } else {
      auto inUse = freight::ProNumberInUse(*db_, pro, 0, f);
      if (!inUse) return fail();
      if (*inUse) {
        tx.rollback();
        refuse(ids::BillNumber, "Bill Number Must Be Unique", "Duplicate Bill Number");
        return false;
      }
    }
    // For a new bill the order is: header, list indexes, edit log (true marks creation), lines, PO
    // numbers, manifests, amounts, entry time, extras.
    if (!freight::InsertBill(*db_, bill, f)) return fail();
    if (!freight::StoreListIndexes(*db_, bill.RECNO, lists, f)) return fail();
    if (!freight::LogEdit(*db_, bill.BILLNUMBER, true, user, f, now())) return fail();
    if (!freight::SaveLines(*db_, bill, lines, kept, f) ||
        !freight::SavePoNumbers(*db_, bill, pos, kept, f) ||
        !freight::SaveManifests(*db_, bill, manifests, kept, f))
      return fail();
    if (!freight::StoreAmounts(*db_, bill.RECNO, amounts, kept, f)) return fail();
    if (!freight::StampEntryTime(*db_, bill.RECNO, f, now())) return fail();
    if (!storeExtras(bill, created, kept, f)) return fail();
  } else if (tables.history) {
    // An archived bill keeps its edit log and manifests where archiving left them, live.
    if (!freight::UpdateBill(*db_, bill, f, tables)) {
      if (!f.failed()) f.message = "Freight Bill " + trimmed(bill.BILLNUMBER) + " Not Found";
      return fail();
    }
    if (!freight::StoreAmounts(*db_, bill.RECNO, amounts, kept, f, tables)) return fail();
    if (!freight::SaveLines(*db_, bill, lines, kept, f, tables) ||
        !freight::SavePoNumbers(*db_, bill, pos, kept, f, tables))
      return fail();
  } else {
    // For a live bill the header is written first, then amounts, the edit log (false marks an
    // edit), lines, PO numbers, manifests and extras.
    if (!freight::UpdateBill(*db_, bill, f)) {
      if (!f.failed()) f.message = "Freight Bill " + trimmed(bill.BILLNUMBER) + " Not Found";
      return fail();
    }
    if (!freight::StoreAmounts(*db_, bill.RECNO, amounts, kept, f)) return fail();
    if (!freight::LogEdit(*db_, bill.BILLNUMBER, false, user, f, now())) return fail();
    if (!freight::SaveLines(*db_, bill, lines, kept, f) ||
        !freight::SavePoNumbers(*db_, bill, pos, kept, f) ||
        !freight::SaveManifests(*db_, bill, manifests, kept, f))
      return fail();
    if (!storeExtras(bill, created, kept, f)) return fail();
  }
  if (!tx.commit()) {
    // The commit failure is copied into f so fail() reports it.
    f = tx.failure();
    return fail();
  }
  return true;
}

void PVvxrltl85Dlg::afterStored(const FreightBill& bill, bool created) {
  // changed_ is cleared first, so nothing that follows sees the bill as unsaved.
  changed_ = false;
  const std::string pro = trimmed(bill.BILLNUMBER);
  // A quote is updated only when this save created the bill from that quote. The flag is cleared
  // after any save.
  if (created && fromQuote_ && !trimmed(bill.QUOTENUM).empty())
    UpdateQuote(pro.c_str(), trimmed(bill.QUOTENUM).c_str());
  fromQuote_ = false;
  webTransfer(bill.RECNO, pro);
  // Reloading by RECNO puts the stored state into data_.bill, which the extras and the credit
  // e-mail then read.
  LoadBillRecno(bill.RECNO);
  afterStoredExtras(data_.bill, created);
  if (!config_.sendEmail.empty() && !generation_.tables.history) sendCreditEmail(data_.bill, created);
  // The print question is asked only for a new bill in normal mode.
  if (created && mode_ == Mode::Normal &&
      os::messageBox(HWindow(), "Print Freight Bill?", "Print", os::Buttons::YesNo, os::Icon::Question) ==
          os::Answer::Yes)
    PrintBill();
  os::setFocus(item(ids::New));
  rememberCarryOver();
  // The EDI message's VXRLTL80 row is deleted by its record number, parsed with atof. Its rep is
  // remembered for markFromEdiMessage, and the callback runs once before the message is forgotten.
  if (!ediMessage_.empty()) {
    q32::Failure f;
    if (!db_->run(q32::Sql("DELETE FROM VXRLTL80 WHERE RECNO = ?").bind(std::atof(ediMessage_.c_str())), f))
      showFailure(f);
    lastBillRep_ = trimmed(bill.BILLREP);
    ediMessage_.clear();
    if (onMessageUsed_) onMessageUsed_();
  }
}

void PVvxrltl85Dlg::rememberCarryOver() {
  // Taken from the screen after the reload; billType is the list's selection index, not its text.
  carry_.present = true;
  carry_.billTo = trimmed(text(ids::BillTo));
  carry_.billName = trimmed(text(ids::BillName));
  carry_.billRep = trimmed(text(ids::BillRep));
  carry_.pickupDate = trimmed(text(ids::PickupDate));
  carry_.trailer = trimmed(text(ids::Trailer));
  carry_.scac = trimmed(text(ids::ScaCode));
  carry_.orgTerm = trimmed(text(ids::OrgTerm));
  carry_.billType = selection(ids::BillingType);
}

// Web transfer: a customer whose trips go to the web has the bill marked for transfer.
void PVvxrltl85Dlg::webTransfer(long long recno, const std::string& pro) {
  if (generation_.tables.history) return;  // an archived bill has gone to the web long ago
  auto* setting =
      loadedSiblingFunction<sib::GetWebTransferSettingFn>(HWindow(), sib::kTrucking, "GetWebTransferSetting");
  // Nothing happens if the trucking module lacks the function or if the setting is off.
  if (!setting || !setting(HWindow())) return;
  // The bill-to is read back from the stored header. Only a VXRTR76 row whose SNDLTL is exactly
  // "1" marks the bill.
  auto billTo = readOne(onHeader("SELECT BILLTO FROM %s WHERE RECNO = ?").bind(recno));
  if (!billTo) return;
  auto send = readOne(q32::Sql("SELECT SNDLTL FROM VXRTR76 WHERE REFERENCE = ?").bind(*billTo));
  if (!send || *send != "1") return;
  if (auto* update = loadedSiblingFunction<sib::UpdateTripSheetTransferStatusFn>(
          HWindow(), sib::kTrucking, "UpdateTripSheetTransferStatus"))
    update(HWindow(), "F", pro.c_str(), "", static_cast<double>(recno), 0, 0);
}

// ---- delete -------------------------------------------------------------------------------------

bool PVvxrltl85Dlg::DeleteBill() {
  // The level check applies only to generations that have it. A missing or zero PASSLEV1 demands
  // no level; a PASSLEV1 of "5" refuses a user at level 3.
  auto pass =
      generation_.deleteLevelCheck ? readOne(q32::Sql("SELECT PASSLEV1 FROM VXRLTL20")) : std::nullopt;
  const int needed = pass ? std::atoi(pass->c_str()) : 0;
  if (needed > 0 && userLevel() < needed)
    return refuse(0, "Insufficient User Level\nCan not Delete", "Denied");
  if (checked(ids::ApReady) || checked(ids::ArPosted))
    return refuse(0, "AR Posted or AP Ready\nFreight Bill has been posted to AR,\nCan not Delete", "Denied");
  const std::string pro = trimmed(data_.bill.BILLNUMBER);
  const long long recno = data_.bill.RECNO;
  // A stored bill is reported for web transfer before the confirmation, so this happens even if
  // the clerk then says no.
  if (recno >= 1) webTransfer(recno, pro);
  if (os::messageBox(HWindow(), "Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?",
                     os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return false;
  // A bill never stored has no rows to delete; the screen is only cleared.
  if (recno < 1) {
    changed_ = false;
    clearToNew();
    return true;
  }
  if (generation_.tables.history) {
    // The whole archived bill goes: every copy of its header with its lines, comments and PO numbers.
    q32::Failure f;
    if (!history::deleteArchivedBill(*db_, pro, f)) {
      showFailure(f);
      return false;
    }
  } else {
    q32::Transaction tx(*db_);
    q32::Failure f;
    if (!tx.ok()) {
      showFailure(tx.failure());
      return false;
    }
    // The header and the VXRLTL82 rows for the bill number are deleted together, or not at all.
    if (!db_->run(onHeader("DELETE FROM %s WHERE RECNO = ?").bind(recno), f)) {
      tx.rollback();
      showFailure(f);
      return false;
    }
    if (!db_->run(q32::Sql("DELETE FROM VXRLTL82 WHERE BILLNUMBER = ?").bind(pro), f)) {
      tx.rollback();
      os::messageBox(HWindow(), f.statement, "VXRLTL83a", os::Buttons::Ok, os::Icon::Exclamation);
      return false;
    }
    if (!tx.commit()) {
      showFailure(tx.failure());
      return false;
    }
  }
  changed_ = false;
  // The next bill in pro-number order, else the one before, else a new bill.
  for (const char* sql : {"SELECT MIN(BILLNUMBER) FROM %s WHERE BILLNUMBER > ?",
                          "SELECT MAX(BILLNUMBER) FROM %s WHERE BILLNUMBER < ?"}) {
    // If 1005 is deleted, the MIN query finds 1006. When 1005 was the highest number, the MAX
    // query finds 1004. An empty result, or a record that fails to load, moves on to the next
    // query.
    auto next = readOne(onHeader(sql).bind(pro));
    if (!next || next->empty()) continue;
    auto r = readOne(onHeader("SELECT RECNO FROM %s WHERE BILLNUMBER = ?").bind(*next));
    if (r && LoadBillRecno(freight::recnoOf(*r))) return true;
  }
  clearToNew();
  return true;
}

// ---- print --------------------------------------------------------------------------------------

template <class SetFn, class ReportFn>
bool PVvxrltl85Dlg::reportFunctions(const char* setName, SetFn*& set, const char* reportName,
                                    ReportFn*& report) {
  // The out-pointers are nulled first, so a false return never leaves stale values.
  set = nullptr;
  report = nullptr;
  if (!os::hostModuleHandle(HWindow(), sib::kReports)) {
    os::messageBox(HWindow(), "Unable to load DLL ", "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
    return false;
  }
  os::ModuleHandle reports = os::getModuleHandle(sib::kReports);
  if (!reports) {
    os::messageBox(HWindow(), "Q32LTLR.DLL is not currently installed. Please install DLL and retry.",
                   "Report Error", os::Buttons::Ok, os::Icon::Exclamation);
    return false;
  }
  set = os::getProc<SetFn*>(reports, setName);
  report = os::getProc<ReportFn*>(reports, reportName);
  // Both exports must be found, or neither is used.
  if (!set || !report) {
    os::messageBox(HWindow(), "Unable to find report ", "Report Error", os::Buttons::Ok,
                   os::Icon::Exclamation);
    return false;
  }
  return true;
}

// The earlier generations print through another pair of report functions.
template bool PVvxrltl85Dlg::reportFunctions(const char*, sib::SetPrintOneInvoiceBufferFn*&, const char*,
                                             sib::DoTRFreightBill1ReportFn*&);

bool PVvxrltl85Dlg::PrintBill() {
  // The number comes from the screen field, so the number shown is the one printed. It is set
  // before the invoice runs.
  const std::string pro = trimmed(text(ids::BillNumber));
  sib::SetBillNumberFn* setNumber;
  sib::DoInvoiceFn* invoice;
  if (!reportFunctions("SetBillNumber", setNumber, "DoInvoice", invoice)) return false;
  setNumber(pro.c_str());
  invoice(HWindow());
  return true;
}

// ---- rebill -------------------------------------------------------------------------------------

bool PVvxrltl85Dlg::RebillBill() {
  // Only a stored bill can be rebilled.
  if (data_.bill.RECNO < 1) return false;
  const std::string pro = trimmed(data_.bill.BILLNUMBER);
  freight::BoxMessages messages(HWindow());
  q32::Failure f;
  auto suffix = freight::ChooseCopySuffix(*db_, pro, messages, f);
  if (!suffix) return false;
  const std::string negative = freight::NegativeBillNumber(pro, *suffix);
  if (os::messageBox(HWindow(), "Create Negative Freight Bill " + negative, "Confirm", os::Buttons::YesNo,
                     os::Icon::Question, 1) != os::Answer::Yes)
    return false;

  std::string rep = VXRGetCurrentUserName(HWindow());
  // An empty user name is not a rep. A failed lookup ends the rebill; a user who is not a rep must
  // pick one, and cancelling the search ends it.
  auto isRep = rep.empty() ? std::optional<bool>(false) : exists("VXRAR58", "REFERENCE", rep);
  if (!isRep) return false;
  if (!*isRep) {
    std::string chosen;
    double r = ::SearchWin(HWindow(), 0, chosen, "REFERENCE,Ref,20,0,NAME,Name,30,0",
                           "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRAR58", "", "",
                           "Select Bill Rep for Rebill Operation");
    if (r <= 0) return false;
    rep = trimmed(chosen);
  }

  // The negative copy is made before the question below. Cancel, or a failed second copy, still
  // returns true because the negative bill already exists.
  if (!freight::CopyBill(*db_, pro, negative, rep, true, false, messages, f)) return false;

  const RebillChoice choice = askRebillChoice(HWindow());
  if (choice == RebillChoice::Cancel) return true;
  const bool another = choice == RebillChoice::AnotherCustomer;
  // The rebill number is built from the same pro and suffix as the negative. The another-customer
  // choice is passed to the copy and puts the cursor in the bill-to field.
  auto rebill =
      freight::CopyBill(*db_, pro, freight::RebillNumber(pro, *suffix), rep, false, another, messages, f);
  if (!rebill) return true;
  LoadBillRecno(*rebill);
  os::enableWindow(item(ids::Rebill), false);
  if (another)
    focusField(ids::BillTo);
  else
    os::setFocus(item(ids::Accept));
  return true;
}

// ---- the stop file ------------------------------------------------------------------------------

void PVvxrltl85Dlg::copyPartyToStopFile(bool consignee) {
  const std::string question = consignee ? "Copy Consignee Data to Stop File?\r\nA New Stop will be Created"
                                         : "Copy Shipper Data to Stop File?\r\nA New Stop will be Created";
  if (os::messageBox(HWindow(), question, "Confirm", os::Buttons::YesNo, os::Icon::Question) !=
      os::Answer::Yes)
    return;
  // Relies on the eight party fields having consecutive ids, name through fax: 121..128 for the
  // consignee and 141..148 for the shipper. They are joined with tabs in that order.
  const int first = consignee ? ids::ConName : ids::ShipName;
  std::string data;
  for (int i = 0; i < 8; ++i) {
    if (i) data += '\t';
    data += trimmed(text(first + i));  // name, address 1 and 2, city, state, zip, phone, fax
  }
  // The marks and the screen registration are set before the call; the mark is cleared again when
  // the trucking function is unavailable.
  askedStopFileFor_ = true;
  stopFileConsignee_ = consignee;
  registerScreen(ScreenKind::FreightBill, this);
  if (auto* fn =
          siblingFunction<sib::CreateStopFileWithDataFn>(HWindow(), sib::kTrucking, "CreateStopFileWithData"))
    fn(HWindow(), data.c_str());
  else
    askedStopFileFor_ = false;
}

// ---- hooks for bills made elsewhere -------------------------------------------------------------

void PVvxrltl85Dlg::markFromQuote(const std::string& quoteNumber) {
  // afterStored reads fromQuote_ on the next save.
  fromQuote_ = true;
  setText(ids::QuoteNum, quoteNumber);
}

void PVvxrltl85Dlg::markFromEdiMessage(const std::string& messageRecno, std::function<void()> onMessageUsed) {
  ediMessage_ = messageRecno;
  onMessageUsed_ = std::move(onMessageUsed);
  // The rep of the previous EDI bill, remembered in afterStored, is filled in for this one.
  if (!lastBillRep_.empty()) setText(ids::BillRep, lastBillRep_);
}

void PVvxrltl85Dlg::fillNewBill(const FreightBill& bill, const std::vector<freight::BillLine>& lines,
                                const std::vector<std::string>& poNumbers) {
  // The screen is cleared first. RECNO 0 makes the next save a creation, and a blank number
  // becomes "AUTO", so the save allocates one.
  clearToNew();
  FreightBill b = bill;
  b.RECNO = 0;
  if (trimmed(b.BILLNUMBER).empty()) b.BILLNUMBER = "AUTO";
  if (trimmed(b.ENTRYDATE).empty()) b.ENTRYDATE = q32::Date::today().mdy();
  billToScreen(b);
  consStop_ = trimmed(b.CONSRCH) == "S";
  shipStop_ = trimmed(b.SHIPSRCH) == "S";
  setFileButtons();
  linesToGrid(lines);
  os::Hwnd po = item(ids::PoGrid);
  os::gridClearRows(po);
  // Each PO number gets an empty second column. changed_ marks the filled bill as unsaved.
  for (const auto& p : poNumbers) os::gridAppendRow(po, {p, ""});
  os::gridEnsureEntryRow(po);
  changed_ = true;
}

}  // namespace ltl
