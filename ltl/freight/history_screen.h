// Archived Freight Bills (launcher CreateArchivedFreightBills, PVvxrltlh1Dlg): one archived bill at
// a time from the history tables, found by pro number or through the bill search over VXRLTLH1,
// with its lines, comments and PO numbers; deleted under the same level and posting rules as a
// live bill.
#pragma once

#include <memory>
#include <string>

#include "q32015/db.h"
#include "q32015/screen.h"

namespace ltl {

namespace archived {
inline constexpr int BillNumber = 401, Find = 381, Delete = 384;
inline constexpr int PickupDate = 402, DelDate = 403, BillTo = 404, BillName = 405, ConName = 406,
                     ShipName = 407, ShipNum = 408, Trailer = 409, Manifest = 410, OrgTerm = 411,
                     DestTerm = 412, BillAmt = 413, InvAmt = 414, ArPosted = 415, ApReady = 416;
inline constexpr int Lines = 105, Comments = 106, PoNumbers = 107;
}  // namespace archived

const os::DialogTemplate& archivedBillsTemplate();

class PVvxrltlh1Dlg : public q32::PVDialog {
 public:
  explicit PVvxrltlh1Dlg(os::Hwnd parent);

  // Shows the archived bill of this pro number (the oldest copy); false when there is none.
  bool showBill(const std::string& pro);

 protected:
  void setupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  void find();
  void deleteBill();
  void clear();
  std::vector<std::vector<std::string>> read(const q32::Sql& sql);

  std::shared_ptr<q32::Database> db_;
  std::string shown_;  // pro number on the screen, "" when none
};

}  // namespace ltl
