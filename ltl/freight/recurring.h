// Recurring freight bills: bill templates kept per delivery route, from which the same bill is made
// again and again.
//
//   Recurring Menu (CreateRecurringMenu, PVvxrltl90Dlg)       the templates, the transfer, a third
//                                                             choice not offered yet
//   Recurring Freight Bills (CreateRecurringBills, PVvxrltl91Dlg)
//                                                             one template (VXRLTL91) with its lines
//                                                             (VXRLTL92), kept as a master file
//   Transfer Recurring Freight Bills (CreateTransferRecurring, PVvxrltl92Dlg)
//                                                             a route's templates; the one chosen is
//                                                             handed to the "Transfer Recurring
//                                                             Bills" bill screen (CreateFreight2)
//
// A new template's number reads "AUTO" and is replaced at save by the next number of NEXTRECNUM,
// claimed the way pro numbers are; header and lines are stored and deleted together.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ltl/freight/bill_record.h"
#include "q32015/mywin.h"

namespace ltl {

namespace recurring {

// ---- the menu -----------------------------------------------------------------------------------
inline constexpr int MenuTemplates = 101;
inline constexpr int MenuTransfer = 102;
inline constexpr int MenuPrint = 103;

// ---- the template screen (identifiers as on the freight bill screen where the field is the same) --
inline constexpr int Number = 101;  // BILLNUMBER
inline constexpr int Type = 102;
inline constexpr int Consignee = 120;
inline constexpr int ConName = 121;  // then address 1, address 2, city, state, zip, phone, fax
inline constexpr int ConFax = 128;
inline constexpr int ConFile = 129;  // "Cus&t File" / "S&top File"
inline constexpr int Shipper = 140;
inline constexpr int ShipName = 141;
inline constexpr int ShipFax = 148;
inline constexpr int ShipFile = 149;  // "Cust Fi&le" / "Stop Fi&le"
inline constexpr int OrgTerm = 170;
inline constexpr int DestTerm = 173;
inline constexpr int Route = 174;
inline constexpr int Miles = 175;
inline constexpr int BillTo = 190;
inline constexpr int BillName = 191;
inline constexpr int BillingType = 192;  // BILLTYPE, the billing type's index
inline constexpr int Lines = 320;
// Line grid columns.
inline constexpr int gPieces = 0, gWeight = 4, gRate = 5, gAmount = 6;

// ---- the transfer screen ------------------------------------------------------------------------
inline constexpr int TransferRoute = 401;
inline constexpr int TransferRouteName = 332;
inline constexpr int TransferList = 105;
inline constexpr int TransferDisplay = 364;
inline constexpr int TransferButton = 365;
// List columns: TYPE, BILLNUMBER, CONNAME, SHIPNAME, BILLNAME.
inline constexpr int tNumber = 1;

// Template numbers: NEXTRECNUM of the configuration row; a number a template already has (typed by
// hand) is skipped.
inline constexpr freight::NumberSeries kTemplateNumbers{"NEXTRECNUM", "VXRLTL91", "BILLNUMBER",
                                                        "template number"};

// The templates of a route, in the list's order: TYPE, BILLNUMBER, CONNAME, SHIPNAME, BILLNAME.
bool RouteTemplates(q32::Database& db, const std::string& route, std::vector<std::vector<std::string>>& rows,
                    q32::Failure& failure);

// The export the transfer calls in this module by name to make a bill from the chosen template; a
// test may name another to see the user told when it is missing. Empty restores it.
void setTransferExport(std::string name);

}  // namespace recurring

const os::DialogTemplate& recurringMenuTemplate();
const os::DialogTemplate& recurringTemplateTemplate();
const os::DialogTemplate& transferRecurringTemplate();

class PVvxrltl90Dlg : public q32::PVDialog {
 public:
  explicit PVvxrltl90Dlg(os::Hwnd parent);

 protected:
  void setupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
};

class PVvxrltl91Data : public q32::PVData {
 public:
  PVvxrltl91Data();
};

class PVvxrltl91Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl91Dlg(os::Hwnd parent);

 protected:
  void setupScreen() override;
  bool validateKey() override;
  bool validateFields() override;
  void beforeStore(q32::PVData& data) override;
  bool beforeWrite(q32::Database& db, q32::PVData& data, q32::Failure& failure) override;
  bool storeChildren(q32::Database& db, const q32::PVData& data, q32::Failure& failure) override;
  void afterSaved(const q32::PVData& data) override;
  void afterShow() override;
  bool fieldLeft(int id) override;
  std::intptr_t screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
  std::intptr_t screenCommand(int id, unsigned code) override;

 private:
  // A party's reference as typed: filled from its file when it is there, else the customer/stop
  // search is offered.
  bool partyLeft(bool consignee);
  bool searchParty(bool consignee);
  bool billToLeft();
  void setFileButtons();
  std::optional<bool> partyExists(bool consignee);
  bool configuredStop(const char* column);

  bool consStop_ = false;
  bool shipStop_ = false;
  bool exitForward_ = false;  // the last field exit moved on (Enter, Tab) rather than clicked away
  std::string allocated_;     // the number the last save took for "AUTO"
};

class PVvxrltl92Dlg : public q32::PVDialog {
 public:
  explicit PVvxrltl92Dlg(os::Hwnd parent);

 protected:
  void setupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  // The route typed is one of the route file: its name shown and its templates listed. Otherwise
  // "Please Select A Valid Route" (when `tell`) and an empty list.
  bool showRoute(bool tell);
  void chooseRoute();
  void transfer();
  std::shared_ptr<q32::Database> db_;
  std::string listed_;  // the route whose templates the list shows
};

}  // namespace ltl
