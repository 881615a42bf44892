// The distance and weight rate matrix, screen "Rates" (launcher CreatePalletCharges): the one row
// of VXRLTL21 (the two adders and the date of the last edit) and the matrix rows of VXRLTL22 in a
// grid, one row per distance with a pallet and a no-pallet rate for each weight break. Only Accept
// and Close: there is no other record to move to.
//
// Accept stores everything in one transaction (a failure anywhere leaves the database as it was):
// the VXRLTL21 row (made when there is none), the pallet adder copied to the trucking module's
// VXRTR21 (RECNO 1) as "%.2f", the matrix replaced by the grid's rows renumbered 1, 2, 3 ... in grid
// order (rows with a blank distance, the "<NEW>" entry row and rows marked "d" are dropped), and
// today as the date of the last edit. The screen then reads everything again.
#pragma once

#include "q32015/mywin.h"

namespace ltl {

namespace ratematrix {
inline constexpr int AddPallet = 101;  // ADDPALLET "Additional Charge each Pallet"
inline constexpr int AddLb = 102;      // ADDLB "Additional Charge/lb/mile over 5000 lbs"
inline constexpr int LastDate = 103;   // LASTDATE "Date Last Edit", read-only
inline constexpr int Grid = 104;       // DISTANCE, then P150, N150 ... P5000, N5000
inline constexpr const char* kEntryMarker = "<NEW>";
}  // namespace ratematrix

const os::DialogTemplate& rateMatrixTemplate();

class PVvxrltl21Data : public q32::PVData {
 public:
  PVvxrltl21Data();
};

class PVvxrltl21Dlg : public q32::MyWin {
 public:
  explicit PVvxrltl21Dlg(os::Hwnd parent);

  // Accept: validates, stores everything and reads it back; false when nothing was stored (the
  // reason was shown).
  bool Store();
  // The storing part of Accept, one transaction: the screen as it stands, unchecked; false when
  // nothing was stored (the failure was shown).
  bool storeScreen();

 protected:
  void setupScreen() override;
  bool saveChanges() override { return Store(); }
  q32::Sql keyCondition() const override;
  std::intptr_t screenCommand(int id, unsigned code) override;

 private:
  void load();
  void loadGrid();
  bool validate();
  bool storeAll(q32::Database& db, q32::Failure& f);
};

}  // namespace ltl
