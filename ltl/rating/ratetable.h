// What the two customer rate-table screens share: the customer class-rate screen (PVvxrltl70Dlg,
// one table per customer) and the unit-rate screen (PVvxrltl75Dlg, one table per customer and unit
// type). Both keep a header in a form, an ordered list of lanes edited through a lane editor, fuel
// surcharge steps edited through a fuel editor, a read-only edit history and comments.
//
// Lanes and fuel steps live in the grids until Accept, which stores the header, rewrites the
// customer's lanes and fuel steps and adds a history row, all in one transaction. A grid row is
// edited by selecting it: the editor takes it and its Accept button reads "Update" until the edit
// is accepted, deleted or dropped by New.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "q32015/mywin.h"

namespace ltl {

namespace ratetable {
inline constexpr int Customer = 401;
inline constexpr int Name = 315;
inline constexpr int Tariff = 120;      // class rates: "Tarriff"
inline constexpr int GlobDisc = 121;    // class rates: "Default Discount %"
inline constexpr int MinChg = 122;      // "Default Minimun"
inline constexpr int MaxChg = 123;      // "Default Maximum"
inline constexpr int PayFsc = 124;      // "Use FSC Override"
inline constexpr int FscMonth = 125;    // "Monthly Re-Indexing"
inline constexpr int RevDate = 126;     // "Last Review Date"
inline constexpr int Unit = 130;        // unit rates: the header's unit type
inline constexpr int UnitList = 131;    // unit rates: the customer's unit types
inline constexpr int FirstClass = 501;  // class rates: 501 .. 518, classes 50 .. 500
// The pages below the header: rate lines (with the unit rates' price ladder on a page of its own),
// fuel surcharge, history.
inline constexpr int Pages = 140;

// Lane editor.
inline constexpr int OrgPnt = 201, OrgZip = 202, OrgSt = 203;
inline constexpr int DestPnt = 204, DestZip = 205, DestSt = 206;
inline constexpr int Discount = 207, LaneMin = 208, LaneMax = 209;
inline constexpr int OrgSource = 210, DestSource = 211;  // "Cust File" / "Stop File" toggles
inline constexpr int LaneAccept = 212, LaneDelete = 213, RateLineInfo = 214;
inline constexpr int OrgCity = 215, DestCity = 216;  // unit rates only
inline constexpr int Lanes = 105;

// Fuel surcharge editor.
inline constexpr int Price = 221, Fsc = 222, TrFsc = 223;
inline constexpr int FuelAccept = 224, FuelDelete = 225;
inline constexpr int FuelSteps = 106;

inline constexpr int History = 107;

// Price ladder of the selected lane (unit rates only).
inline constexpr int RateUnit = 251, NumUnits = 252, RateAmt = 253;
inline constexpr int LadderAccept = 254, LadderDelete = 255;
inline constexpr int Ladder = 108;
}  // namespace ratetable

// The 18 freight classes in order, as the class fields name them ("77.5"), and their columns
// ("CLASS77").
const std::vector<std::string>& freightClasses();
std::string classColumn(const std::string& freightClass);
// Whether a rate-as entry is allowed: empty, one of the 18 classes, "Y" or "P".
bool validRateAs(std::string_view value);

// The tables of one kind of rate table.
struct RateTableKind {
  bool unit = false;
  const char* header;                    // VXRLTL70 / VXRLTL75
  const char* lanes;                     // VXRLTL71 / VXRLTL76
  const char* fuel;                      // VXRLTL72 / VXRLTL77 (by customer)
  const char* history;                   // VXRLTL74 / VXRLT79
  const char* comments;                  // VXRLTL73 / VXRLTL78
  std::vector<std::string> laneColumns;  // the lane grid's columns, in grid order
};

class RateTableDlg : public q32::MyWin {
 public:
  RateTableDlg(os::Hwnd parent, const os::DialogTemplate& t, q32::RecordScreenDef def, RateTableKind kind,
               std::unique_ptr<q32::PVData> data);

  // Whether the screen was opened for one customer (the keyed launchers' key preset).
  bool openedForCustomer() const { return openedForCustomer_; }

 protected:
  // The key lanes, comments and history of the shown table are kept under: the customer, or
  // "customer*unit".
  virtual std::string tableKey() const;
  std::string customer() const;

  void setupScreen() override;
  bool validateFields() override;
  void beforeStore(q32::PVData& data) override;
  bool storeChildren(q32::Database& db, const q32::PVData& data, q32::Failure& failure) override;
  void afterSaved(const q32::PVData& data) override;
  void afterShow() override;
  bool fieldLeft(int id) override;
  std::intptr_t screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
  std::intptr_t screenCommand(int id, unsigned code) override;

  // Hooks of the two kinds.
  // The customer was entered and has no header to show: a new table is entered for it.
  virtual void newTableFor(const std::string& customer) {}
  // Looks for the customer's stored header; true when one was shown.
  virtual bool showStoredTable(const std::string& customer) = 0;
  // Further rows written with the header inside the save's transaction.
  virtual bool storeMore(q32::Database& db, const q32::PVData& data, q32::Failure& failure) { return true; }
  // A row of the lane grid was selected (-1: none); the ladder follows it.
  virtual void laneSelected(int row) {}
  // Pending edits beyond lanes and fuel steps (the ladder), applied before a save.
  virtual bool applyPendingMore() { return true; }
  // A row chosen in a grid the base does not edit itself (-1: none).
  virtual void gridRowChosen(int grid, int row) {}
  // After Accept stored the table.
  virtual void afterAccept() {}

  // Customer entry: load the customer's table, or start one for it (its name from the customer
  // file); with `search` an unknown reference opens the customer search.
  void enterCustomer(bool search);
  void showCustomerName();
  // The lanes, fuel steps and history kept under the customer, into the grids.
  void loadGrids();
  void clearEditors();
  bool wasNew() const { return wasNew_; }
  double savedRecno() const { return savedRecno_; }
  bool lastExitForward() const { return lastExitForward_; }
  void enableFscMonth();
  // Brings the page of a control forward and puts the focus there.
  void focusOn(int id);

 private:
  struct Editor {
    int grid;
    int accept;
    int remove;
    int selected = -1;  // the grid row in the editor, -1 when adding
  };
  Editor* editorOf(int grid);
  void selectRow(Editor& e, int row);
  void endEdit(Editor& e);
  bool laneAccept();
  void laneToEditor(int row);
  void laneDelete();
  bool fuelAccept();
  void fuelDelete();
  void toggleSource(int button);
  void setSource(int button, char source);
  char source(int button) const;
  void pointLeft(int id);
  void rateLineInfo();
  std::string endDescription(bool origin);
  void loadLanes(q32::Database& db);
  bool storeLanes(q32::Database& db, const std::string& key, q32::Failure& f);
  bool storeFuel(q32::Database& db, const std::string& customer, q32::Failure& f);
  bool storeHistory(q32::Database& db, const std::string& key, q32::Failure& f);

  RateTableKind kind_;
  Editor lanes_{ratetable::Lanes, ratetable::LaneAccept, ratetable::LaneDelete};
  Editor fuel_{ratetable::FuelSteps, ratetable::FuelAccept, ratetable::FuelDelete};
  char orgDefault_ = 'C', destDefault_ = 'C';
  char orgSource_ = 'C', destSource_ = 'C';
  std::string laneRecno_;  // the record number of the lane in the editor (unit lanes keep theirs)
  bool openedForCustomer_ = false;
  bool lastExitForward_ = true;
  bool wasNew_ = false;
  double savedRecno_ = 0;
  bool entering_ = false;  // customer entry under way (no re-entry from the fields it fills)
  std::string editUser_;   // who saves, for the history row

 protected:
  // The lane editor's row in progress (for the ladder).
  std::string laneRecnoInEditor() const { return laneRecno_; }
  int selectedLane() const { return lanes_.selected; }
  const RateTableKind& kind() const { return kind_; }
};

// Normal text of the editors' Accept buttons; "Update" while a grid row is in the editor.
inline constexpr const char* kEditorAccept = "Accept";
inline constexpr const char* kEditorUpdate = "Update";

// A record number read from a table ("12", "12.0") as "%.0f"; "" for none.
std::string recnoCell(std::string_view text);
// A stored number as entered: trailing zeros of a decimal part dropped ("10.0000" -> "10").
std::string plainNumber(std::string_view text);

}  // namespace ltl
