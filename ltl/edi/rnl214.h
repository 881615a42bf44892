// "214 Messages Received" (launcher CreateRNL214, class PVvxrltl80Dlg): the EDI 214 messages the EDI
// component stored in VXRLTL80. A delivery ("DLVR") updates the delivery date of an existing bill;
// any other message opens a new freight bill in the entry screen, built from the message, and the
// message goes once that bill is saved.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ltl/freight/bill.h"
#include "ltl/freight/messages.h"
#include "q32015/db.h"
#include "q32015/screen.h"

namespace ltl {

namespace rnl214 {
inline constexpr int BillTo = 401, Trailer = 402;
inline constexpr int List = 105;
inline constexpr int Accept = 379, Delete = 384, Refresh = 385;
namespace col {
inline constexpr int Customer = 0, BillNumber = 1, Bol = 2, Shipper = 3, ShipCity = 4, Consignee = 5,
                     ConCity = 6, PuDate = 7, EstDel = 8, Status = 9, Recno = 10;
}
inline constexpr const char* kSection = "LTL_EDI_FBill";
inline constexpr const char* kDefaultBillTo = "19243";
inline constexpr const char* kDefaultTrailer = "90555";
inline constexpr const char* kGridSection = "RNL214";
inline constexpr unsigned kTimerId = 1;
inline constexpr unsigned kReloadMs = 60000;

// The pro number a new bill from a message of this partner gets: blank for "ODFL" (allocated at
// save), the partner's number for "HMES", else the number with its first character made "I".
std::string proNumberFor(const std::string& partner, const std::string& messageNumber);

// A new bill built from message `recno` (see the rules in the .cpp): what the entry screen is
// filled with. Messages (an invalid vendor) go to `messages`.
struct BillFromMessage {
  bool found = false;
  freight::FreightBill bill;
  std::vector<freight::BillLine> lines;
  std::vector<std::string> manifests;
};
BillFromMessage BuildBillFromMessage(q32::Database& db, double recno, const std::string& settingBillTo,
                                     const std::string& settingTrailer, freight::Messages& messages,
                                     q32::Failure& failure);

// Opens the entry screen on a new bill from message `recno`; the bill's save deletes the message
// and runs `used`. 1 when the screen opened.
int OpenBillFromMessage(os::Hwnd parent, q32::Database& db, double recno, const std::string& settingBillTo,
                        const std::string& settingTrailer, std::function<void()> used);
}  // namespace rnl214

const os::DialogTemplate& rnl214Template();

class PVvxrltl80Dlg : public q32::PVDialog {
 public:
  explicit PVvxrltl80Dlg(os::Hwnd parent);
  ~PVvxrltl80Dlg() override;

  // Reads the list again (the timer does every 60 seconds).
  void reload();
  bool acceptSelected();
  bool deleteSelected();

 protected:
  void setupWindow() override;
  void cleanupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  void keepSettings();
  int selectedRow() const;
  std::shared_ptr<q32::Database> db_;
  bool timer_ = false;
};

}  // namespace ltl
