// Finding freight bills: the criteria of the search screen turned into one statement over
// VXRLTL81 (every typed value bound, LIKE patterns matching the typed text literally), and the
// screen (PVsrchbillDlg, window key SRCHBILL) that shows the rows and opens a chosen bill in the
// entry screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "q32015/list_screen.h"
#include "q32015/quote.h"

namespace ltl {

namespace billsearch {
// How a name or number criterion matches, as the match lists hold them.
enum Match { Equals = 0, BeginsWith = 1, EndsWith = 2, Contains = 3 };

// What the clerk typed. Dates may be typed any way the date fields take them; billType is the
// list position ("All" first, then the billing types).
struct Criteria {
  std::string startNum, endNum;
  std::string startDate, endDate;
  std::string delDate1, delDate2;
  std::string consignee, conCity, conState, conZip;
  std::string shipper, shipCity, shipState, shipZip;
  std::string clProNum, bol, manifest;
  std::string billTo, orgTerm, destTerm, billAmt, trailer, arAccount;
  int conMatch = BeginsWith, shipMatch = BeginsWith, clMatch = BeginsWith, bolMatch = BeginsWith,
      manifestMatch = BeginsWith;
  int billType = 0;
  bool uncompletedDelivery = false;
};

// The result columns, in the order the statement reads them.
enum Column {
  cBillNumber,
  cPickupDate,
  cDelDate,
  cConName,
  cConCity,
  cConState,
  cConZip,
  cShipName,
  cShipCity,
  cShipState,
  cShipZip,
  cBillTo,
  cClProNum,
  cShipNum,
  cOrgTerm,
  cDestTerm,
  cTrailer,
  cDriver,
  cManifest,
  cRecno,
  cDelTime,
  cDelStatus,
  cColumnCount
};

// Builds the search. False, with the criterion named in `problem` ("Start PU Date", ...), when a
// typed date is not a date; the uncompleted-delivery search without a bill-to is the screen's
// refusal, not a statement problem.
// With nameTrigrams, "Contains" and "Ends With" on the consignee and shipper names ask the
// names' trigram table (kNameTrigrams) first; the rows found are the same either way.
bool buildSearch(const Criteria& c, q32::Sql& sql, std::string& problem, bool nameTrigrams = false);
// The search as it runs on db: with the trigram table where db has one.
bool buildSearch(q32::Database& db, const Criteria& c, q32::Sql& sql, std::string& problem);

// The trigram table of the bill names, made on SQLite where its FTS5 has the trigram tokenizer
// (PostgreSQL serves the same searches from trigram indexes of the table itself).
inline constexpr const char* kNameTrigrams = "VXRLTL81_NAMES";
bool hasNameTrigrams(q32::Database& db);

// "Not Ready", "Ready", "Received", "Transferred" for the stored 214 status "0".."3".
std::string statusText(std::string_view stored);

// ---- the screen's controls ----
inline constexpr int StartNum = 401, EndNum = 402, StartDate = 403, EndDate = 404, DelDate1 = 405,
                     DelDate2 = 406;
inline constexpr int Consignee = 407, ConMatch = 408, ConCity = 409, ConState = 410, ConZip = 411;
inline constexpr int Shipper = 412, ShipMatch = 413, ShipCity = 414, ShipState = 415, ShipZip = 416;
inline constexpr int ClProNum = 417, ClMatch = 418, Bol = 419, BolMatch = 420, Manifest = 421,
                     ManifestMatch = 422;
inline constexpr int BillTo = 423, OrgTerm = 424, DestTerm = 425, BillAmt = 426, Trailer = 427,
                     ArAccount = 428, BillType = 429;
inline constexpr int SingleWindow = 101, MultipleWindows = 102, NormalSearch = 103, UncompletedSearch = 104;
inline constexpr int Grid = 105;
inline constexpr int Display = 365, Clear = 366, View = 367;

// Grid columns past the shown ones: the record number and sortable copies of the dates.
inline constexpr int gRecno = 17, gPuDate = 18, gDelDate = 19;
// Rows put into the grid at a time while a search loads; between batches "&Cancel" is heard.
inline constexpr int kBatchRows = 200;
inline constexpr unsigned kLoadTimer = 41;

inline constexpr const char* kNormalSection = "SearchBills";
inline constexpr const char* kDeliverySection = "SearchBillsDel";
}  // namespace billsearch

const os::DialogTemplate& billSearchTemplate();

class PVsrchbillDlg : public q32::ListScreen {
 public:
  explicit PVsrchbillDlg(os::Hwnd parent);
  ~PVsrchbillDlg() override;

  bool uncompletedMode() const { return uncompleted_; }

 protected:
  void setupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
  void display() override;
  void openRow(int row) override;
  int sortColumn(int shown) const override;

 private:
  billsearch::Criteria criteria() const;
  void setMode(bool uncompleted);
  void loaded();
  void clearCriteria();
  void viewSelected();
  void lookup(int id);

  bool uncompleted_ = false;
};

}  // namespace ltl
