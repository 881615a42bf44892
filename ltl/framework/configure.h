// The LTL configuration screen (launcher CreateConfigure, "LTL Configure"): the module-wide settings
// row of VXRLTL20 (always RECNO 1), with the fuel price history (VXRLTL40) and the tariff editions
// (VXRLTL25) in two grids, and this workstation's freight bill printer (vxrlocal.ini, section
// "FreightBills", key "DefPrinter"). Only OK and Close: there is no other record to move to.
//
// What OK stores, in one transaction (a failure anywhere leaves the database as it was):
//   - the row RECNO 1, created when it is missing (a new installation), with the derived columns
//     set from the choice controls. The numbering counters (NEXTNUM ...) are written only when the
//     user changed them here: bills and pickups claim them by compare-and-set while the screen is
//     open, and writing back the value shown at opening would hand the same numbers out twice;
//   - the grid rows: the rows this screen read are deleted by RECNO and every row kept in the grid
//     is inserted again (its RECNO kept, a new one from NextNum for a new row). Rows another user
//     added meanwhile are not touched; nothing of VXRLTL20 is;
//   - the mail password sealed (ltl/framework/secret.h), never as typed.
// Then the printer choice is written, and when the configuration code changed, the per-code cache
// table VXR is dropped: carrier-specific code keeps what it derives from the code there and builds
// it again when it is missing. The restart message is shown only when the drop succeeded (no table,
// nothing cached, nothing to restart for).
#pragma once

#include <string>
#include <vector>

#include "q32015/mywin.h"

namespace ltl {

namespace configure {
// Choice controls behind the derived columns.
inline constexpr int ConsCustomer = 138;  // "Consignee Search": "Customer File" (CONSEARCH "0")
inline constexpr int ConsStop = 139;      //                     "Stop File" (CONSEARCH "1")
inline constexpr int ShipCustomer = 140;  // "Shipper Search" (SHIPSEARCH)
inline constexpr int ShipStop = 141;
inline constexpr int BillFormat = 142;      // "Freight Bill Format" (BILLFORMAT, position in the list)
inline constexpr int ManifestFormat = 143;  // "Manifest Format" (MANIFESTFM)
inline constexpr int RateBills = 145;       // "Rate Freight Bills" (RATEBILLS)
inline constexpr int BillDate = 146;        // "A/R Invoice Date": "Freight Bill Date" (ARTRANDATE "0")
inline constexpr int TransferDate = 147;    //                    "Transfer Date" (ARTRANDATE "1")
inline constexpr int CreditChecks = 148;    // CREDITTYPE
inline constexpr int StoreCredit = 149;     // STRCREDIT
inline constexpr int Printer = 150;         // "Freight Bill Printer (Barcode Mode)"
inline constexpr int FuelGrid = 151;  // "VXRLTL20DataTable1": CHRGDATE, CHARGE, NATAVERAGE, REGAVERAGE, RECNO
inline constexpr int TariffGrid = 152;    // "VXRLTL20DataTable2": RATEYEAR, RATEMONTH, RECNO
inline constexpr int Ok = 379;            // "&OK"
inline constexpr int MailPassword = 183;  // shown masked; MAILPWORD holds it sealed
inline constexpr int OwnVendor = 184;     // OWNVENDOR: the carrier's own vendor code
}  // namespace configure

const os::DialogTemplate& configureTemplate();

class PVvxrltl20Data : public q32::PVData {
 public:
  PVvxrltl20Data();
};

class PVvxrltl20Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl20Dlg(os::Hwnd parent);

  // OK: validates and stores everything; false when nothing was stored (the reason was shown).
  bool Store();

 protected:
  void setupScreen() override;
  void afterShow() override;
  bool saveChanges() override { return Store(); }
  q32::Sql keyCondition() const override;
  std::intptr_t screenCommand(int id, unsigned code) override;
  std::intptr_t screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  // The two grids by index: 0 fuel prices, 1 tariff editions.
  void load();
  void loadGrid(int which);
  void loadMailPassword();
  void fillPrinters();
  bool validate();
  bool validateGrid(int which);
  bool sealPassword(std::string& stored);
  bool storeGrid(q32::Database& db, int which, q32::Failure& f);
  void afterStored();
  void accountLookup();

  bool rowExists_ = false;                      // the row RECNO 1 was there when the screen read it
  std::string codeAtOpening_;                   // CUSTCODE as read
  std::vector<std::string> countersAtOpening_;  // the counters as read, in counter order
  bool trackPickupsAtOpening_ = false;
  std::string storedPassword_;              // MAILPWORD as read (sealed)
  std::string passwordShown_;               // the clear password put on the screen
  bool passwordOpened_ = true;              // false when the stored one could not be opened
  std::string reportedPassword_;            // the stored value last reported unreadable
  std::vector<std::string> gridRecnos_[2];  // the RECNO of each grid row read ("" for none)
};

}  // namespace ltl
