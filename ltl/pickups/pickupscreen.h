// The pickup screen (PVvxrltl1Dlg, "LTL Pickups"): one pickup request with its consignee lines,
// tracked through dispatch by its milestone dates. Opened by CreatePickUps, ViewPickUps and the
// pickup views. The same screen over the history tables is "Pick Up History" (PVvxrltl3Dlg), where
// nothing is stored.
//
// The screen gathers what the clerk types, applies the field rules, validates in a fixed order and
// stores the pickup through the pickup record's services (pickup_record.h) in one transaction.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ltl/host/screens.h"
#include "ltl/pickups/pickup_record.h"
#include "os/dialog.h"
#include "q32015/mywin.h"

namespace ltl {

namespace pickupscreen {
inline constexpr int PickupDate = 101;
inline constexpr int EntryTime = 102;
inline constexpr int EntryDate = 103;
inline constexpr int TakenBy = 104;
inline constexpr int ShipRef = 105;
inline constexpr int ShipFile = 106;  // the shipper lookup: "Cust Fi&le" / "Stop Fi&le"
inline constexpr int Name = 107;
inline constexpr int Address = 108;
inline constexpr int Address2 = 109;
inline constexpr int City = 110;
inline constexpr int State = 111;
inline constexpr int Zip = 112;
inline constexpr int Phone = 113;
inline constexpr int Contact = 114;
inline constexpr int Terms = 115;
inline constexpr int ReadyAt = 116;
inline constexpr int ShipHours = 117;
inline constexpr int Weight = 118;
inline constexpr int Pallets = 119;
inline constexpr int LoosePcs = 120;
inline constexpr int UnitWght = 121;
inline constexpr int Cd = 122;
inline constexpr int Carrier = 123;
inline constexpr int CarrierName = 124;
inline constexpr int VendRef = 125;
inline constexpr int Date1 = 130;
inline constexpr int Time1 = 131;
inline constexpr int Contact1 = 132;
inline constexpr int Date2 = 133;
inline constexpr int Time2 = 134;
inline constexpr int Driver = 135;
inline constexpr int Contact2 = 136;
inline constexpr int Date3 = 137;
inline constexpr int Time3 = 138;
inline constexpr int Contact3 = 139;
inline constexpr int Date5 = 140;
inline constexpr int Time5 = 141;
inline constexpr int LoadStatus = 142;
inline constexpr int Exception = 143;
inline constexpr int Date4 = 144;
inline constexpr int Time4 = 145;
inline constexpr int Contact4 = 146;
inline constexpr int Failure = 147;
inline constexpr int Edi = 148;
inline constexpr int EdiSent = 149;
inline constexpr int EdiRecvd = 150;
inline constexpr int EdiRecvd2 = 151;
inline constexpr int Consignee = 152;
inline constexpr int ConsFile = 153;  // the consignee lookup: "Cus&t File" / "S&top File"
inline constexpr int SearchPu = 154;
inline constexpr int Lines = 160;

inline constexpr int Print = 390;
inline constexpr int Comments = 318;
inline constexpr int CustInfo = 391;
inline constexpr int FreightBill = 392;
inline constexpr int ViewPickups = 393;

// Grid columns of a line.
namespace col {
inline constexpr int Name = 0;  // the carrier in carrier mode
inline constexpr int Phone = 1;
inline constexpr int City = 2;
inline constexpr int State = 3;
inline constexpr int Zip = 4;
inline constexpr int Terminal = 5;
inline constexpr int Weight = 6;
inline constexpr int Pallets = 7;
inline constexpr int PickupNum = 8;
inline constexpr int Invoice = 9;
inline constexpr int Recno = 10;
inline constexpr int Reference = 11;
inline constexpr int CustSrch = 12;
inline constexpr int LoosePcs = 13;
inline constexpr int UnitWght = 14;
inline constexpr int BolNum = 15;
inline constexpr int GlNum = 16;
inline constexpr int PoNumbers = 17;
}  // namespace col

const os::DialogTemplate& pickupTemplate(bool history);
}  // namespace pickupscreen

// The export the "Freight &Bill" button calls in this module by name; a test may name another to
// see the user told when it is missing. Empty restores it.
void setFreightFromPickupExport(std::string name);

class PVvxrltl1Dlg : public q32::SQLViewDlg, public RecordScreen {
 public:
  explicit PVvxrltl1Dlg(os::Hwnd parent, bool history = false);
  ~PVvxrltl1Dlg() override;

  bool changed() const { return changed_; }
  long long recno() const { return stored_ ? data_.RECNO : 0; }
  bool history() const { return history_; }

  // ---- commands, as the buttons run them ----
  bool Accept();
  bool NewPickup();  // with the save question
  bool Find();
  bool Next();
  bool Previous();
  bool DeletePickup();
  bool PrintPickup();
  bool Comments();
  bool MakeFreightBill();
  bool CustomerInfo();
  bool SearchPickupNumber();

  // Shows a stored pickup; false when there is none.
  bool showRecord(double recno) override;
  void reloadRecord() override;
  // The pickup views open a pickup here: unsaved changes are offered for saving first.
  bool displayPickup(double recno);

 protected:
  void setupWindow() override;
  bool canClose() override;
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  std::intptr_t onCommand(int id);
  std::intptr_t onFieldExit(const os::FieldExit& e);
  std::intptr_t onGridCellExit(const os::GridEvent& e);
  bool onGridDelete(const os::GridEvent& e);

  // Field rules; false keeps the focus in the field.
  bool pickupDateLeft();
  bool shipperLeft();
  bool zipLeft();
  bool terminalLeft();
  bool consigneeLeft();
  bool carrierLeft();
  bool vendorLeft();
  bool driverLeft();
  bool failureLeft();
  bool dateLeft(int id);

  bool validate();
  bool store(bool askEdi);
  bool offerEdi216();
  bool check216Prerequisites();
  bool offerSave();
  void clearToNew();
  void showPickup(const pickups::Pickup& p, const std::vector<pickups::PickupLine>& lines);
  void gather(pickups::Pickup& p, std::vector<pickups::PickupLine>& lines) const;
  void fillShipper(double recno);
  void addConsigneeLine(const std::string& reference);
  bool dateChanged() const;
  bool lookup(int id);
  void applyMode();
  void updateButtons();

  bool refuse(int id, const std::string& text, const std::string& caption);
  std::optional<bool> exists(const std::string& table, const std::string& value);
  std::vector<std::string> readRow(const q32::Sql& sql);
  void showFailure(const q32::Failure& f);
  std::string text(int id) const;
  void setText(int id, const std::string& value);
  void focus(int id);

  bool history_ = false;
  pickups::PickupSettings settings_;
  pickups::Pickup data_;  // as stored (or empty for a new pickup)
  bool stored_ = false;
  long long reservedRecno_ = 0;  // taken for the comments of a pickup not stored yet
  bool changed_ = false;
  std::string lastCreditChecked_;
  std::string lastUnitWeight_;
  std::unique_ptr<q32::OrderedFetch> browse_;
};

}  // namespace ltl
