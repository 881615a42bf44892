// The quotes screen (PVvxrltlq1Dlg): one quote at a time with its lines, PO numbers, edit log and
// credit-status changes; rating of its lines; the list of earlier quotes; print; and the making of
// a freight bill from the quote. The screen gathers what the clerk types and stores the quote
// through the quote record's services (quote_record.h) in one transaction.
//
// Field checks before a save, in this order (the first that fails shows its message and takes the
// focus to its field; nothing is stored):
//   Quote #          a typed number other than "AUTO": at most 15 letters, digits or dashes
//   Bill To          required ("Bill To is Required", "Missing Data"); in the customer file
//                    ("Invalid Customer", "Invalid Data")
//   Sales Rep        optional; when given a plain name ("Invalid Sales Rep": it names the rating
//                    work table) and in the sales rep file ("Invalid Sales Rep", "Invalid Data")
//   Consignee, Shipper  when given, in the file the button names ("Invalid Consignee" /
//                    "Invalid Shipper", "Tallowmere")
//   Terminals        when given, in the terminal file ("Invalid Terminal", "Invalid Data")
//   Vendor           when given, in the vendor file ("Invalid Vendor", "Invalid Data")
//   Dates            Quote Date and Exp Date as dates ("Invalid Date", "Invalid Data")
//   Amounts          Inv Amt, Orig C/L, Dest C/L numbers, Discount a number or "$" amount
//                    ("%s Must Be a Number", "Invalid Data")
//   Lines            Pieces, Wt(lbs), Rate/CWT and Amount numbers ("%s Must Be a Number")
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ltl/host/screens.h"
#include "ltl/quotes/quote_record.h"
#include "ltl/quotes/quotescreen_ids.h"
#include "ltl/rating/engine.h"
#include "q32015/mywin.h"

namespace ltl {

// The mail program the credit e-mail of a new quote is sent with; empty (the default) is sndmail
// found as every e-mail finds it. For tests and sites with a mail program of their own.
void setQuoteMailProgram(std::filesystem::path program);

// The clock the screen stamps entry and log times with; a test may fix it (empty: the system clock).
void setQuoteScreenClock(std::function<std::chrono::system_clock::time_point()> clock);

class PVvxrltlq1Dlg : public q32::SQLViewDlg, public RecordScreen {
 public:
  explicit PVvxrltlq1Dlg(os::Hwnd parent);
  ~PVvxrltlq1Dlg() override;

  bool changed() const { return changed_; }
  long long recno() const { return quote_.RECNO; }

  // ---- commands, as the buttons run them ----
  bool Accept();
  bool NewQuote();
  bool Find();
  bool Next();
  bool Previous();
  bool DeleteQuote();
  // Rates the lines (after adding the fuel surcharge line when asked); false when rating stopped.
  bool RateQuote(bool withFuelSurcharge = false);
  bool EndLines();
  bool MakeFreightBill();
  bool PrintQuote();
  void RefreshList();
  bool LoadQuoteRecno(long long recno);

  bool showRecord(double recno) override;
  void reloadRecord() override;

 protected:
  void setupWindow() override;
  bool canClose() override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  void clearToNew();
  void afterLoad();
  bool offerSave(bool move);
  bool move(bool forward);
  bool validate();
  bool lookup(int id, bool fromExit = false);
  bool fieldLeft(int id);
  bool partyLeft(bool consignee);
  bool billToLeft();
  bool vendorLeft();
  void setFileButtons();
  quotes::Quote quoteFromScreen() const;
  void quoteToScreen(const quotes::Quote& q);
  std::vector<quotes::BillLine> gridLines(bool withEntryRow) const;
  void linesToGrid(const std::vector<quotes::BillLine>& lines);
  std::vector<std::string> poNumbers() const;
  bool refuse(int id, const std::string& text, const std::string& caption);
  void showFailure(const q32::Failure& f);
  std::vector<std::string> readRow(const q32::Sql& sql);
  std::optional<bool> exists(const char* table, const std::string& value);
  void focusField(int id);
  std::string text(int id) const;
  void setText(int id, const std::string& v);
  int selection(int id) const;
  void select(int id, int index);

  quotes::Quote quote_;  // as stored (RECNO 0 for a new one)
  std::string creditAtLoad_;
  bool changed_ = false;
  bool consStop_ = false, shipStop_ = false;
  bool sendEmail_ = false;
  rating::RatingContext ratingCtx_;
  std::map<int, std::string> givenUp_;  // field -> the value whose lookup was cancelled
};

}  // namespace ltl
