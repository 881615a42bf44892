// The manifest screen (PVvxrltl50Dlg, "LTL Manifests") and its read-only history form
// (PVvxrltl52Dlg): one manifest with its pro numbers, kept with the record-maintenance pattern.
//
// Pros are entered in the row above the list: a pro typed there (or chosen with "/") is looked up
// in the LTL and then the logistics bills and added to the list, or replaces the line chosen for
// editing. From a stored manifest the screen writes the delivery date and driver back into the
// bills ("Freight &Bills", delivery manifests) and makes a trip sheet ("&Trip Sheet"), after which
// the manifest is read-only.
#pragma once

#include <string>
#include <vector>

#include "ltl/manifests/manifest_service.h"
#include "q32015/mywin.h"

namespace ltl {

namespace manifest_ids {
inline constexpr int Reference = 401, EntDate = 402, BillRep = 403, Tractor = 404, Driver = 405;
inline constexpr int Trailer1 = 406, Trailer2 = 407, Trailer3 = 408;
inline constexpr int Delivery = 410, LineHaul = 411, DockCheck = 412;
inline constexpr int Converter = 413, Converter2 = 414, OrigTerm = 415, OrigTime = 416, DestTerm = 417;
inline constexpr int DestTime = 418, Hours = 419, Miles = 420, Stops = 421, Cwt = 422, PerStop = 423;
inline constexpr int PerCwt = 424, Transferred = 425, TripNumber = 426, Closer = 427, CloseDate = 428;
inline constexpr int CloseTime = 429, BegHub = 430, EndHub = 431, TotHub = 432, DrvRoute = 433;
inline constexpr int TotalWeight = 434, TotalPieces = 435;
// The pro entry row.
inline constexpr int Pro = 440, Hm = 441, Pieces = 442, Weight = 443, Consignee = 444, City = 445;
inline constexpr int Failure = 446, Pickup = 447, Collect = 448, Exceptions = 449, PrintBill = 450;
inline constexpr int Lines = 460;
// Buttons besides the pattern's.
inline constexpr int Print = 470, TripSheet = 471, FreightBills = 472, PrintFreightBills = 473;
inline constexpr int Comments = 318;
// Columns of the line list.
enum Column {
  cPro,
  cHm,
  cPieces,
  cWeight,
  cConsignee,
  cCity,
  cCollect,
  cFb,
  cFailure,
  cException,
  cPrint,
  cPickup
};
}  // namespace manifest_ids

class PVvxrltl50Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl50Dlg(os::Hwnd parent, bool history = false);

  bool history() const { return history_; }
  bool transferred() const;
  const std::vector<manifests::Line>& lines() const { return lines_; }

  // ---- commands, as the buttons run them ----
  bool Accept();
  bool DeliveryUpdate();
  bool MakeTripSheet();
  bool PrintManifest();
  bool PrintFreightBills();
  // The pro typed in the entry row; "/" first opens the bill lookup.
  bool EnterPro();

 protected:
  void setupScreen() override;
  bool validateKey() override;
  void beforeStore(q32::PVData& d) override;
  bool storeChildren(q32::Database& db, const q32::PVData& d, q32::Failure& failure) override;
  void afterSaved(const q32::PVData& d) override;
  void afterShow() override;
  bool fieldLeft(int id) override;
  std::intptr_t screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
  std::intptr_t screenCommand(int id, unsigned code) override;

 private:
  manifests::Header header() const;
  bool exists(const char* table, int id, const char* text);
  void showType(const std::string& type);
  void showLines();
  void showTotals();
  void clearEntry();
  void editLine(int row);
  manifests::Line entryLine() const;
  bool writeBackEditedLine();
  void protect();
  bool hubsValid();
  void webTransfer(const char* kind, const std::string& source, const std::string& customer,
                   const std::string& number, double recno);

  bool history_ = false;
  std::vector<manifests::Line> lines_;
  int editing_ = -1;  // the line shown in the entry row for editing, -1 for a new one
  double savedRecno_ = 0;
};

}  // namespace ltl
