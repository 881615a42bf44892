// The payment authorization screens: the menu "Freight Bill Payments" (launchers
// CreateFreightBillPaymentMenu and FBPMenu) and the entry screen "Freight Bill Payment
// Authorization" (launcher CreateFreightBillPayments), whose grid lists the open authorizations.
#pragma once

#include <string>

#include "ltl/accounting/payauth.h"
#include "q32015/mywin.h"

namespace ltl {

namespace payauth {
// Menu.
inline constexpr int Enter = 101, Print = 102, Post = 103;
// Entry screen.
inline constexpr int Vendor = 401, VendorName = 315;
inline constexpr int ClPro = 102, Pickup = 103, Bol = 104, Bill = 105, Invoice = 106;
inline constexpr int ProjAmt = 107, VendAmt = 108, PayAmt = 109, Date = 110, Slot = 111;
inline constexpr int Ltl = 112, Log = 113;
inline constexpr int Open = 120;  // the grid of open authorizations; its last column holds RECNO
}  // namespace payauth

const os::DialogTemplate& paymentMenuTemplate();
const os::DialogTemplate& paymentEntryTemplate();

class PVvxrltl95Dlg : public q32::PVDialog {
 public:
  explicit PVvxrltl95Dlg(os::Hwnd parent);

 protected:
  void setupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
};

class PVvxrltl94Data : public q32::PVData {
 public:
  PVvxrltl94Data();
};

class PVvxrltl94Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl94Dlg(os::Hwnd parent);

 protected:
  bool validateKey() override;
  bool validateFields() override;
  void beforeStore(q32::PVData& data) override;
  void afterShow() override;
  bool fieldLeft(int id) override;
  void lookedUp(int id, double recno) override;
  std::intptr_t screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  bool logistics() const;
  void fill(const accounting::BillMatch& m);
  bool searchBy(int id);
  bool searchByInvoice();
  bool checkVariance();
  void fillOpenGrid();
  std::string payVariance();
};

}  // namespace ltl
