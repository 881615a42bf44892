// The freight bill entry screen (PVvxrltl85Dlg): one bill at a time, with its lines, PO numbers
// and manifests in grids and its edit log below. Opened by the launchers "New Freight Bills"
// (normal mode) and "New Interline Freight Bills" (window key PVvxrltl85Dlga, interline mode).
//
// The screen gathers what the clerk types, applies the field rules, validates, and stores the bill
// through the freight bill record's services (bill_record.h): the header, its list indexes and
// amounts, its lines, PO numbers and manifests, the edit log and the entry time in one transaction,
// so that a failure anywhere leaves the database as it was and the screen as the clerk left it.
//
// Source files: billscreen.cpp (opening, loading, commands), billscreen_fields.cpp (field rules,
// lookups, 214 statuses), billscreen_lines.cpp (the line grid), billscreen_validate.cpp (the
// checks before a save), billscreen_save.cpp (saving, deleting, rebill, print, stop file),
// billscreen_calls.cpp (the calls into rating, zip service areas, due dates and credit checks),
// billscreen_template.cpp (the dialog).
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ltl/freight/bill.h"
#include "ltl/freight/billscreen_ids.h"
#include "ltl/freight/generation.h"
#include "ltl/host/screens.h"
#include "ltl/rating/engine.h"
#include "q32015/mywin.h"

namespace ltl {

// The record buffer of the screen: one VXRLTL81 row.
class PVvxrltl85Data {
 public:
  freight::FreightBill bill;
  std::string INVOICEAMT;  // "Invoice Amt": shown, never stored
};

// The clock the screen stamps entry times and edit-log times with; a test or an unattended run
// may fix it (an empty function restores the system clock).
void setBillScreenClock(std::function<std::chrono::system_clock::time_point()> clock);

// Why a pro number cannot be one ("" when it can): at most 10 characters, letters, digits and dashes.
std::string proNumberProblem(std::string_view pro);

class PVvxrltl85Dlg : public q32::SQLViewDlg, public RecordScreen, public StopFileClient {
 public:
  enum class Mode { Normal = 1, Interline = 2 };

  explicit PVvxrltl85Dlg(os::Hwnd parent);
  ~PVvxrltl85Dlg() override;

  Mode mode() const { return mode_; }
  bool changed() const { return changed_; }
  long long recno() const { return data_.bill.RECNO; }

  // ---- commands, as the buttons run them; each returns whether it went through ----
  bool Accept();
  virtual bool NewBill();  // with the save question
  bool Next();
  bool Previous();
  bool DeleteBill();
  virtual bool PrintBill();
  bool RebillBill();
  // Loads a stored bill (after-load steps included); false when there is none.
  bool LoadBillRecno(long long recno);
  // The pro-number rule: an existing pro number is loaded, another continues a new bill with it.
  void EnterProNumber(const std::string& pro);

  // ---- what other screens and entry points use ----
  // RecordScreen: the bill search shows its choice here.
  bool showRecord(double recno) override;
  void reloadRecord() override;
  // StopFileClient: the trucking module stored the stop this screen asked for.
  void stopFileCreated(std::string_view stopReference) override;

  // A new bill made from a quote: the caller fills the screen, then marks it so that the first save
  // adds the pro number to the quote's list (UpdateQuote).
  void markFromQuote(const std::string& quoteNumber);
  // A new bill made from a received EDI message (VXRLTL80 row `messageRecno`): the caller fills the
  // screen; the bill rep of the last bill saved from a message is put in; after the save the message
  // is deleted and `onMessageUsed` runs (the 214 messages screen refreshes its list).
  void markFromEdiMessage(const std::string& messageRecno, std::function<void()> onMessageUsed = {});
  // Puts a bill (header and lines) on the screen as a new, changed bill; used by the quote and EDI
  // hooks above.
  void fillNewBill(const freight::FreightBill& bill, const std::vector<freight::BillLine>& lines,
                   const std::vector<std::string>& poNumbers);

 protected:
  // An earlier generation of the screen: its own dialog, window class and differences.
  PVvxrltl85Dlg(os::Hwnd parent, const os::DialogTemplate& dialogTemplate, std::string className,
                const freight::ScreenGeneration& generation);

  void setupWindow() override;
  void cleanupWindow() override;
  bool canClose() override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

  // The report module and the two report functions a print needs, or nulls after telling the clerk
  // why (module not loaded, not installed, or without those functions).
  template <class SetFn, class ReportFn>
  bool reportFunctions(const char* setName, SetFn*& set, const char* reportName, ReportFn*& report);

  // ---- what a generation may add to the shared screen ----
  // The controls of the screen: those of its dialog, or of every page the bill is spread over.
  virtual os::Hwnd controlRoot() const { return HWindow(); }
  // Hides PVDialog::item and setItemText: a control may sit on another page of the same bill.
  os::Hwnd item(int id) const;
  void setItemText(int id, std::string_view text);
  // Run at the end of the start-up, after the entry point's preset has been applied.
  virtual void afterOpen() {}
  // Run inside the save's transaction, after the bill and its children are written: false rolls
  // the whole save back (a message for the clerk may be left in `kept`).
  virtual bool storeExtras(const freight::FreightBill&, bool /*created*/, freight::KeptMessages&,
                           q32::Failure&) {
    return true;
  }
  // Run after a save was committed and the bill shown again.
  virtual void afterStoredExtras(const freight::FreightBill&, bool /*created*/) {}
  // "&Search".
  virtual void searchCommand();

  const freight::ScreenGeneration& generation_;
  std::string transferNumber_;  // what the bill transfer slot held when the screen opened

  friend class BillScreenAccess;  // tests of the parts that no control shows

  struct Config {
    bool consStop = false, shipStop = false;
    std::string custCode, rateBills, arCategory, fuelSurcharge, fuelSurcharge2, fscBarrier, sendEmail;
    std::string defaultServiceType, creditType, passLevel;
  };
  struct CarryOver {
    bool present = false;
    std::string billTo, billName, billRep, pickupDate, trailer, scac, orgTerm;
    int billType = 0;
    std::vector<std::string> manifests;
  };

  // ---- billscreen.cpp ----
  void readConfiguration();
  void fillLists();
  void clearToNew();
  void afterLoad();
  void protectByState();
  void setFileButtons();
  void loadGrids();
  void loadEditLog();
  void showCodCaption();
  void offerComments();
  void checkImages();
  void onTimer();
  std::intptr_t onCommand(int id, unsigned code);
  std::intptr_t onFieldExit(const os::FieldExit& e);
  bool proNumberLeft();
  bool billRepLeft();
  bool dateLeft(int id);
  bool partyLeft(bool consignee);
  bool zipLeft(bool consignee);
  bool terminalLeft(int id);
  bool billToLeft();
  bool arAccountLeft();
  bool vendorLeft(int n);
  bool legLeft(int n);
  bool legAmountLeft(int n);
  bool failCodeLeft();
  bool routeLeft();
  bool appointmentTimeLeft();
  bool billingTypeLeft();
  bool amountLeft(int id);
  void applyBillToDefaults();
  void pickup214Rule(int leftId);
  void delivery214Rule();
  // The lookup window of a field. From a field exit, a value whose lookup the clerk gave up on is
  // let go (the save names it) rather than asked about again and again.
  bool lookup(int id, bool fromExit = false);
  bool offerSave(bool nextOrPrevious);
  bool move(bool forward);
  void toggleFile(bool consignee);
  void focusField(int id);
  bool refuse(int id, const std::string& text, const std::string& caption);
  std::optional<bool> exists(const char* table, const char* column, const std::string& value);
  // A statement on the bill's header table, named by "%s".
  q32::Sql onHeader(std::string_view statement) const;
  std::optional<std::string> readOne(const q32::Sql& sql);
  std::vector<std::string> readRow(const q32::Sql& sql);
  void showFailure(const q32::Failure& f, const std::string& caption = "Sql Failure");
  std::string text(int id) const;
  void setText(int id, const std::string& value);
  bool checked(int id) const;
  void check(int id, bool on);
  int selection(int id) const;
  void select(int id, int index);
  void billFromScreen(freight::FreightBill& b) const;
  void billToScreen(const freight::FreightBill& b);
  int userLevel();

  // ---- billscreen_lines.cpp ----
  std::intptr_t onGridKey(const os::GridEvent& e);
  std::intptr_t onGridCellExit(const os::GridEvent& e);
  void endLineEntry();
  void chooseUnitType(int row);
  bool accessorialLine(int row);
  std::vector<freight::BillLine> linesFromGrid() const;
  void linesToGrid(const std::vector<freight::BillLine>& lines);

  // ---- billscreen_validate.cpp ----
  bool validate();
  bool checkAmounts();

  // ---- billscreen_save.cpp ----
  bool store();
  bool storeInTransaction(freight::FreightBill& bill, bool created);
  void afterStored(const freight::FreightBill& bill, bool created);
  void webTransfer(long long recno, const std::string& pro);
  void copyPartyToStopFile(bool consignee);
  void rememberCarryOver();

  // ---- billscreen_calls.cpp: the other subsystems' services ----
  std::vector<freight::BillLine> gridLines() const;
  void setGridLines(const std::vector<freight::BillLine>& lines);
  template <class Op>
  bool withRating(freight::FreightBill& bill, std::vector<freight::BillLine>& lines, Op op);
  void showRatedAmounts(const freight::FreightBill& bill);
  void loadBillToRating(bool setAutoRated);
  void readRatingConfiguration();
  bool priceAccessorial(int row);
  void rateBill(bool totals);
  void applyFuelSurchargeAndRate();
  void billAmountCheck(bool update);
  void applyTypedRate(int row);
  bool resolveZip(bool consignee);
  void fillDueDate();
  void creditCheck();
  void sendCreditEmail(const freight::FreightBill& bill, bool created);
  std::string fuelSurchargePercent();
  void offerStoredAmounts();
  void recalc();
  bool ratingPrerequisites();
  void offerWriteBack();

  Mode mode_ = Mode::Normal;
  Config config_;
  PVvxrltl85Data data_;  // the bill as stored (or empty for a new one), with the screen-only amount
  bool changed_ = false;
  bool consStop_ = false, shipStop_ = false;
  bool creditIssue_ = false;
  std::string lastCreditChecked_;
  bool discountTyped_ = false;
  CarryOver carry_;
  std::string lastBillRep_;
  std::string ediMessage_;
  std::function<void()> onMessageUsed_;
  bool fromQuote_ = false;
  bool hasImages_ = false;
  bool blinkShown_ = true;
  unsigned timer_ = 0;
  bool totalsFlag_ = true;
  rating::RatingContext ratingCtx_;
  std::map<int, std::string> givenUp_;  // field -> the value whose lookup was cancelled
  bool askedStopFileFor_ = false;
  bool stopFileConsignee_ = true;
};

}  // namespace ltl
