// The earlier generations of the freight bill screen, kept for the sites and the other modules
// that still open them. Each is the entry screen (billscreen.h) with the differences of its
// generation (generation.h) and the overrides below:
//
//   PVvxrltl83Dlg   second generation, "Freight Bills" (window key PVvxrltl83Dlga: interline);
//                   its own search window, printing through the one-invoice report, bills made
//                   from a pickup line.
//   PVvxrltlh1Dlg   the second generation bound to the history tables, "Archived Freight Bills":
//                   archived bills are looked at, corrected and deleted there, never made.
//   PVvxrltl81Dlg   first generation, page "&1  Main" of the tabbed screens "Freight Bills",
//   PVvxrltl82Dlg   "Interline Bills", "Transfer Recurring Bills" and "Freight Bill From Pickup";
//                   page "&2  Misc" holds the lines and amounts of the same bill. The main page
//                   owns the bill; the second page only shows its controls and hands what the
//                   clerk does there to the main page.
#pragma once

#include <string>

#include "ltl/freight/billscreen.h"
#include "q32015/screen.h"

namespace ltl {

// What both earlier generations do beyond the entry screen: bills made from a pickup line or a
// recurring template.
class EarlierBillScreen : public PVvxrltl85Dlg {
 public:
  bool NewBill() override;
  long long pickupLine() const { return pickupLine_; }
  const std::string& recurringTemplate() const { return template_; }

 protected:
  using PVvxrltl85Dlg::PVvxrltl85Dlg;

  // A new bill from pickup line `line` (VXRLTL2 RECNO); refused when the line has its bill.
  void startFromPickup(long long line);
  // A new bill from recurring template `number`.
  void startFromTemplate(const std::string& number);

  bool storeExtras(const freight::FreightBill& bill, bool created, freight::KeptMessages& kept,
                   q32::Failure& failure) override;
  void afterStoredExtras(const freight::FreightBill& bill, bool created) override;

  // The caption of the MDI frame around the screen, and its window key.
  std::string frameCaption() const;
  std::string frameKey() const;
  void switchToInterline();

 private:
  long long pickupLine_ = 0;
  std::string template_;
};

class PVvxrltl83Dlg : public EarlierBillScreen {
 public:
  explicit PVvxrltl83Dlg(os::Hwnd parent);
  bool PrintBill() override;

 protected:
  PVvxrltl83Dlg(os::Hwnd parent, std::string className, const freight::ScreenGeneration& generation);
  void afterOpen() override;
  void searchCommand() override;
};

class PVvxrltlh1Dlg : public PVvxrltl83Dlg {
 public:
  explicit PVvxrltlh1Dlg(os::Hwnd parent);

 protected:
  void setupWindow() override;
  void afterOpen() override {}  // no bills from pickups here
  void searchCommand() override;
};

class PVvxrltl81Dlg : public EarlierBillScreen {
 public:
  explicit PVvxrltl81Dlg(os::Hwnd parent);
  // The second page exists: the screen starts now that all its controls do.
  void pagesReady();
  // A message of the second page's controls, handled as if they were this page's.
  std::intptr_t fromSecondPage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

 protected:
  void setupWindow() override;
  void afterOpen() override;
  os::Hwnd controlRoot() const override;

 private:
  bool started_ = false;
};

class PVvxrltl82Dlg : public q32::VXRPropertyPage {
 public:
  explicit PVvxrltl82Dlg(os::Hwnd parent);

 protected:
  void setupWindow() override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  PVvxrltl81Dlg* mainPage() const;
};

}  // namespace ltl
