/*
 * Adds what the earlier freight bill screens do beyond the entry screen: a bill can be started
 * from a pickup line or a recurring template, and when such a bill is first stored the pickup line
 * is marked or the template billing is written. Each generation learns its mode from its frame,
 * and has its own search, printing and start-up. The first generation's main page waits until the
 * second page exists before it starts. The second page forwards its controls' field, key, grid and
 * command notifications to the main page, which handles them only once started.
 */
#include "ltl/freight/earlier_screens.h"

#include "ltl/freight/archive.h"
#include "ltl/freight/bill_sources.h"
#include "ltl/host/config.h"
#include "ltl/host/exports.h"
#include "ltl/host/state.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/modules.h"
#include "os/window.h"
#include "q32015/searchwin.h"
#include "q32015/text.h"

namespace ltl {

namespace ids = billscreen;

namespace {

std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

// Walks up the parent chain from h and returns the first frame window, or 0 when none is found
// before the chain runs out of valid windows.
os::Hwnd frameOf(os::Hwnd h) {
  for (os::Hwnd w = h; w && os::isWindow(w); w = os::parent(w))
    if (os::kind(w) == os::Kind::Frame) return w;
  return 0;
}

// The forms of the tabbed screens, told apart by the caption their launcher gives them.
constexpr const char* kInterlineBills = "Interline Bills";
constexpr const char* kTransferRecurring = "Transfer Recurring Bills";
constexpr const char* kFromPickup = "Freight Bill From Pickup";

}  // namespace

// ---- both earlier generations -------------------------------------------------------------------

std::string EarlierBillScreen::frameCaption() const {
  os::Hwnd f = frameOf(HWindow());
  return f ? os::windowText(f) : std::string();
}

std::string EarlierBillScreen::frameKey() const {
  os::Hwnd f = frameOf(HWindow());
  return f ? os::className(f) : std::string();
}

// A screen already in interline mode keeps its current bill; otherwise it is cleared to a new bill
// in the new mode.
void EarlierBillScreen::switchToInterline() {
  if (mode_ == Mode::Interline) return;
  mode_ = Mode::Interline;
  clearToNew();
}

void EarlierBillScreen::startFromPickup(long long line) {
  // Cleared first, so any refusal below leaves the next save an ordinary bill; it is set again
  // only after the bill is filled.
  pickupLine_ = 0;
  if (line < 1 || !db_) return;
  freight::BillFromPickup from;
  q32::Failure f;
  if (!freight::LoadBillFromPickup(*db_, line, from, f)) {
    if (f.failed()) showFailure(f);
    return;
  }
  // A non-empty invoice means the pickup line already has its bill, so nothing is loaded.
  if (!from.invoice.empty()) {
    os::messageBox(HWindow(), freight::kBillAlreadyMade, freight::kBillAlreadyMadeCaption, os::Buttons::Ok,
                   os::Icon::Exclamation);
    return;
  }
  // What a new bill starts with where the pickup has nothing to say.
  from.bill.ARACCOUNT = config_.arCategory;
  from.bill.SERVTYPE = config_.defaultServiceType;
  from.bill.USEZIPCODE = "1";
  fillNewBill(from.bill, from.lines, from.poNumbers);
  // Set last; storeExtras marks this line with the bill number when the new bill is first stored.
  pickupLine_ = line;
}

void EarlierBillScreen::startFromTemplate(const std::string& number) {
  // Kept before loading so NewBill can repeat the same template; cleared below on any load
  // failure.
  template_ = number;
  if (number.empty() || !db_) return;
  freight::FreightBill bill;
  std::vector<freight::BillLine> lines;
  q32::Failure f;
  if (!freight::LoadBillFromTemplate(*db_, number, bill, lines, f)) {
    if (f.failed())
      showFailure(f);
    else
      os::messageBox(HWindow(), "Recurring Bill " + number + " Not Found", "Recurring Bills", os::Buttons::Ok,
                     os::Icon::Exclamation);
    template_.clear();
    return;
  }
  bill.ARACCOUNT = config_.arCategory;
  bill.SERVTYPE = config_.defaultServiceType;
  bill.USEZIPCODE = "1";
  fillNewBill(bill, lines, {});
  // Bill-to rating is loaded only when the template names a bill-to.
  if (!trimmed(bill.BILLTO).empty()) loadBillToRating(true);
}

bool EarlierBillScreen::storeExtras(const freight::FreightBill& bill, bool created,
                                    freight::KeptMessages& kept, q32::Failure& failure) {
  // Only the first store of a bill marks the pickup line or writes the template billing; later
  // saves of the same bill skip both.
  if (!created) return true;
  if (pickupLine_ > 0) {
    // An empty result is a database failure, with failure filled. A false result means the line
    // already has a bill: the clerk is told and the store is refused.
    auto marked = freight::MarkPickupLine(*db_, pickupLine_, trimmed(bill.BILLNUMBER), failure);
    if (!marked) return false;
    if (!*marked) {
      kept.tell(freight::kBillAlreadyMade, freight::kBillAlreadyMadeCaption);
      return false;
    }
  }
  if (!template_.empty() && !freight::WriteTemplateBilling(*db_, template_, bill.RECNO, failure))
    return false;
  return true;
}

void EarlierBillScreen::afterStoredExtras(const freight::FreightBill& bill, bool created) {
  if (!created || pickupLine_ < 1) return;
  pickupLine_ = 0;  // the line has its bill; a new bill here is an ordinary one
  const std::string pro = trimmed(bill.BILLNUMBER);
  // Tells the logistics module's pickup screen the new bill number, when that module offers the
  // function.
  if (auto* tell = siblingFunction<sib::UpdatePUScreenInvoiceFn>(HWindow(), sib::kLogistics,
                                                                 "UpdatePUScreenInvoice", false))
    tell(pro.c_str());
}

bool EarlierBillScreen::NewBill() {
  // Without a template this is the base NewBill, and the pickup link is dropped. With one, after
  // the save offer, Yes starts another bill from the same template. No ends the recurring run,
  // clears the screen and opens the transfer recurring launcher again.
  if (template_.empty()) {
    if (!PVvxrltl85Dlg::NewBill()) return false;
    pickupLine_ = 0;  // the bill on the screen is an ordinary one now
    return true;
  }
  if (!offerSave(false)) return false;
  if (os::messageBox(HWindow(), "More Bills For This Recurring Entry", "Recurring Bills", os::Buttons::YesNo,
                     os::Icon::Question) == os::Answer::Yes) {
    startFromTemplate(template_);
    focusField(ids::BillNumber);
    return true;
  }
  template_.clear();
  clearToNew();
  focusField(ids::BillNumber);
  if (auto* open = siblingFunction<sib::LauncherFn>(HWindow(), sib::kSelf32, "CreateTransferRecurring"))
    open(os::topLevel(HWindow()));
  return true;
}

// ---- second generation --------------------------------------------------------------------------

PVvxrltl83Dlg::PVvxrltl83Dlg(os::Hwnd parent)
    : PVvxrltl83Dlg(parent, "PVvxrltl83Dlg", freight::secondGeneration()) {}

PVvxrltl83Dlg::PVvxrltl83Dlg(os::Hwnd parent, std::string className,
                             const freight::ScreenGeneration& generation)
    : EarlierBillScreen(parent, billscreen::secondGenerationTemplate(), std::move(className), generation) {}

void PVvxrltl83Dlg::afterOpen() {
  // The frame's window key picks interline mode; the pickup hand-over needs billFromRecord equal
  // to 1 and a transfer number.
  if (frameKey() == "PVvxrltl83Dlga") switchToInterline();
  // The from-pickup entry hands the pickup line over in the transfer slot.
  if (state().billFromRecord == 1 && !transferNumber_.empty())
    startFromPickup(freight::recnoOf(transferNumber_));
}

void PVvxrltl83Dlg::searchCommand() {
  if (!offerSave(false)) return;
  std::string chosen;
  // Columns are given in groups of four (column, heading, width, 0). The query returns the same
  // fields with RECNO last as text. The result is that record number; below 1 means nothing was
  // chosen.
  double recno = ::SearchWin(
      HWindow(), 0, chosen,
      "BILLNUMBER,Bill Number,15,0,PICKUPDATE,PU Date,12,0,CONNAME,Consignee,30,0,SHIPNAME,Shipper,30,0,"
      "BILLTO,Bill To,10,0,BILLNAME,Bill To Name,30,0,SHIPNUM,BOL #,15,0,TRAILER1,Trailer,10,0,"
      "MANIFEST,Manifest,10,0,ORGTERM,Orig,5,0,DESTTERM,Dest,5,0,SCACODE1,SCAC,6,0,CLPRONUM,C/L Pro#,15,0,"
      "PICKUPNUM,PU#,10,0",
      "SELECT BILLNUMBER,PICKUPDATE,CONNAME,SHIPNAME,BILLTO,BILLNAME,SHIPNUM,TRAILER1,MANIFEST,ORGTERM,"
      "DESTTERM,SCACODE1,CLPRONUM,PICKUPNUM, STR(RECNO) FROM VXRLTL81",
      "", "", "Search Freight Bills");
  if (recno >= 1) LoadBillRecno(static_cast<long long>(recno));
}

// The one-invoice report, handed the bill's record number.
bool PVvxrltl83Dlg::PrintBill() {
  // A bill never stored has no record number, so nothing is printed.
  const long long recno = data_.bill.RECNO;
  if (recno < 1) return false;
  sib::SetPrintOneInvoiceBufferFn* buffer;
  sib::DoTRFreightBill1ReportFn* report;
  // Both report functions must be found; the buffer gets the record number as text before the
  // report runs.
  if (!reportFunctions("SetPrintOneInvoiceBuffer", buffer, "DoTRFreightBill1Report", report)) return false;
  buffer(std::to_string(recno).c_str());
  report(HWindow());
  return true;
}

LTL_REGISTER_SCREEN(PVvxrltl83Dlg);

// ---- archived bills -----------------------------------------------------------------------------

PVvxrltlh1Dlg::PVvxrltlh1Dlg(os::Hwnd parent)
    : PVvxrltl83Dlg(parent, "PVvxrltlh1Dlg", freight::archivedGeneration()) {}

void PVvxrltlh1Dlg::setupWindow() {
  // The dialog is the second generation's; its title says whose bills these are.
  os::setWindowText(HWindow(), "Archived Freight Bills");
  // Archiving makes the history tables; a site that never archived opens on empty ones.
  auto db = q32::databaseFor(ltl::connectionInstance());
  // Falls back to the default database when the connection has none; a failure to make the tables
  // is shown, but setup still continues.
  if (!db) db = q32::defaultDatabase();
  q32::Failure f;
  if (db && !history::ensureHistoryTables(*db, f))
    os::messageBox(HWindow(), f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
  // The base setup runs only after the history tables have been made.
  PVvxrltl83Dlg::setupWindow();
}

void PVvxrltlh1Dlg::searchCommand() {
  if (!offerSave(false)) return;
  std::string chosen;
  double recno = ::SearchWin(
      HWindow(), 0, chosen,
      "BILLNUMBER,Bill Num,20,0,PICKUPDATE,Date,10,0,CONNAME,Consignee,30,0,SHIPNAME,Shipper,30,0,"
      "BILLTO,Cust,10,0,BILLNAME,Name,25,0,SHIPNUM,Ship "
      "Num,10,0,TRAILER1,Trailer,10,0,MANIFEST,Manifest,10,0,"
      "ORGTERM,Org,5,0,DESTTERM,Dest,5,0,SCACODE1,SCAC,5,0,CLPRONUM,C/L Pro,10,0,PICKUPNUM,Pickup,10,0",
      "SELECT BILLNUMBER,PICKUPDATE,CONNAME,SHIPNAME,BILLTO,BILLNAME,SHIPNUM,TRAILER1,MANIFEST,ORGTERM,"
      "DESTTERM,SCACODE1,CLPRONUM,PICKUPNUM, STR(RECNO) FROM VXRLTLH1",
      "", "", "Archived Freight Bills");
  if (recno >= 1) LoadBillRecno(static_cast<long long>(recno));
}

LTL_REGISTER_SCREEN(PVvxrltlh1Dlg);

// ---- first generation ---------------------------------------------------------------------------

PVvxrltl81Dlg::PVvxrltl81Dlg(os::Hwnd parent)
    : EarlierBillScreen(parent, billscreen::firstGenerationMainTemplate(), "PVvxrltl81Dlg",
                        freight::firstGeneration()) {}

os::Hwnd PVvxrltl81Dlg::controlRoot() const {
  // On a tab window the controls live under the tab, so the tab is the root; otherwise it is the
  // dialog itself.
  os::Hwnd tab = os::parent(HWindow());
  return os::kind(tab) == os::Kind::Tab ? tab : HWindow();
}

// On a tab window the second page is made after this one: the start-up waits for it.
void PVvxrltl81Dlg::setupWindow() {
  if (os::kind(os::parent(HWindow())) == os::Kind::Tab) return;
  pagesReady();
}

void PVvxrltl81Dlg::pagesReady() {
  // Guards against a second start. On a tab window setupWindow returns early, and the second
  // page's setupWindow calls this instead.
  if (started_) return;
  started_ = true;
  PVvxrltl85Dlg::setupWindow();
}

void PVvxrltl81Dlg::afterOpen() {
  const std::string caption = frameCaption();
  // Captions are compared exactly; a frame with any other caption gives an ordinary bill screen.
  if (caption == kInterlineBills) switchToInterline();
  if (caption == kFromPickup) startFromPickup(freight::recnoOf(transferNumber_));
  if (caption == kTransferRecurring)
    startFromTemplate(std::string(q32::trim(state().recurringPreset.view())));
}

std::intptr_t PVvxrltl81Dlg::fromSecondPage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  // Messages that arrive before start-up are answered with 0 and not handled.
  if (!started_) return 0;
  return dialogFunction(msg, wParam, lParam);
}

PVvxrltl82Dlg::PVvxrltl82Dlg(os::Hwnd parent)
    : VXRPropertyPage(parent, billscreen::firstGenerationMiscTemplate(), "PVvxrltl82Dlg") {}

PVvxrltl81Dlg* PVvxrltl82Dlg::mainPage() const {
  q32::Tbacktab* tab = tabWindow();
  // The main page is page 0 of the tab window; the result is null when there is no tab or that
  // page is another class.
  return tab ? dynamic_cast<PVvxrltl81Dlg*>(tab->page(0)) : nullptr;
}

void PVvxrltl82Dlg::setupWindow() {
  if (PVvxrltl81Dlg* main = mainPage()) main->pagesReady();
}

std::intptr_t PVvxrltl82Dlg::dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  PVvxrltl81Dlg* main = mainPage();
  bool forward = false;
  switch (msg) {
    case os::msg::Command: {
      const unsigned code = os::commandCode(wParam);
      // Only change, selection-change and click notifications of commands go to the main page.
      forward = code == os::notify::Changed || code == os::notify::SelChange || code == os::notify::Clicked;
      break;
    }
    // Field exits, keys and grid cell events are always forwarded.
    case os::msg::FieldExit:
    case os::msg::Key:
    case os::msg::GridKey:
    case os::msg::GridCellExit:
    case os::msg::GridCellEdited:
      forward = true;
      break;
    default:
      break;
  }
  // Anything not forwarded, or every message when no main page is found, goes to the property
  // page.
  if (forward && main) return main->fromSecondPage(msg, wParam, lParam);
  return VXRPropertyPage::dialogFunction(msg, wParam, lParam);
}

LTL_REGISTER_SCREEN(PVvxrltl81Dlg);
LTL_REGISTER_SCREEN(PVvxrltl82Dlg);

}  // namespace ltl
