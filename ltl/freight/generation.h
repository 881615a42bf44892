// What sets the freight bill screens of the three generations apart. All three are one screen
// (PVvxrltl85Dlg and its code); a generation is this description plus the few overrides of its
// class (earlier_screens.cpp), so that a rule mended once is mended for every generation.
#pragma once

#include <string_view>
#include <utility>

#include "ltl/freight/bill.h"

namespace ltl::freight {

struct ScreenGeneration {
  // The tables the screen reads and writes its bills in: the live ones, or the history tables
  // (Archived Freight Bills), where a save touches nothing but the bill's own history rows.
  BillTables tables = kLiveTables;
  // Lines keep the unit type of unit-rated customers (VXRLTL82.UNITTYPE); the earlier screens
  // neither show nor store it.
  bool unitTypes = true;
  // First cell of the entry row of the editable grids.
  const char* entryMarker = "NEW";
  // The failure code may be one of the bill-to's partner codes (VXREDI04); else only VXRTR37.
  bool partnerFailureCodes = true;
  // Delete asks the configured user level (PASSLEV1) first.
  bool deleteLevelCheck = true;
  // Consignee and shipper lookups: the combined "Search Customers and/or Stops" window, or the
  // older "Customer File" / "Stop File" windows of the file the toggle names.
  bool combinedPartyLookup = true;
  // On loading a bill: its stored amounts are compared with its total line, and the clerk is asked
  // whether to write the line's amount into them.
  bool amountQuestionOnLoad = false;
  // After "Re-Calc" on a stored bill: the rated amounts may be written back, and the customer's
  // minimum charge is offered; the prerequisites of rating are told first.
  bool amountWriteBack = false;
  // The vendor lookups offer the interline vendors of the consignee's zip (VXRLTL98).
  bool zipVendorLookup = false;
  // The A/P "View" of a leg first looks for the invoice in A/P.
  bool viewChecksAp = false;
  // The fuel surcharge percent comes from the dated surcharge table VXRLTL40.
  bool datedFuelSurcharge = false;
  // Summary lines as the screen shows and stores them, for the words the rating engine uses.
  // Empty for the current words.
  std::pair<std::string_view, std::string_view> const* summaryWords = nullptr;
  int summaryWordCount = 0;

  // The word the screen uses for a summary line the rating engine wrote (and back).
  std::string_view shown(std::string_view engineWord) const;
  std::string_view engine(std::string_view shownWord) const;
};

const ScreenGeneration& currentGeneration();
const ScreenGeneration& secondGeneration();
const ScreenGeneration& firstGeneration();
// The second generation bound to the history tables.
const ScreenGeneration& archivedGeneration();

}  // namespace ltl::freight
