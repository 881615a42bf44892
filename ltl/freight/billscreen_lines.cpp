// The line grid of the freight bill entry screen: Enter as Tab, the Delete and Insert questions,
// the entry row, "D" to end the entry of lines, accessorial codes, and rating when the clerk leaves
// a weight, a rate or an amount.
#include <cctype>

#include "ltl/freight/billscreen.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/money.h"
#include "q32015/text.h"

namespace ltl {

namespace ids = billscreen;
namespace col = billscreen::line;

namespace {

// Only these keys move the cursor onward; onGridKey acts on a pieces, description or weight cell
// only when one of them is pressed, so Left, Up and other keys fall through to the grid's own
// handling.
bool forwardKey(os::Key k) {
  return k == os::Key::Enter || k == os::Key::Tab || k == os::Key::Right || k == os::Key::Down;
}

// True as soon as any character is alphabetic: "12" gives false, while "5A" and "NEW" give true.
// The cast to unsigned char keeps isalpha defined for bytes above 127.
bool hasLetter(std::string_view s) {
  for (char c : s)
    if (std::isalpha(static_cast<unsigned char>(c))) return true;
  return false;
}

// Trimmed copy of a cell, so tests such as == "D" or empty() ignore padding.
std::string cell(os::Hwnd grid, int row, int column) {
  return std::string(q32::trim(os::gridCell(grid, row, column)));
}

}  // namespace

// Rows are skipped when they are the entry row, when isStoredGridRow rejects their pieces text, or
// when all seven visible columns are empty. The record number and unit type do not count toward a
// row being blank.
std::vector<freight::BillLine> PVvxrltl85Dlg::linesFromGrid() const {
  std::vector<freight::BillLine> lines;
  os::Hwnd g = item(ids::LinesGrid);
  for (int r = 0; r < os::gridRowCount(g); ++r) {
    if (os::gridIsEntryRow(g, r)) continue;
    freight::BillLine l;
    l.PIECES = cell(g, r, col::Pieces);
    if (!freight::isStoredGridRow(l.PIECES)) continue;
    l.HM = cell(g, r, col::Hm);
    l.DESCRIPT = cell(g, r, col::Descript);
    l.CLASS = cell(g, r, col::Class);
    l.WEIGHT = cell(g, r, col::Weight);
    l.CWT = cell(g, r, col::Cwt);
    l.TOTAL = cell(g, r, col::Total);
    // A total that parses is stored with two places ("12.5" becomes "12.50"). One that does not
    // parse is kept as typed.
    if (auto v = q32::Decimal::parse(l.TOTAL, true)) l.TOTAL = v->rounded(2).format(2);  // stored "%.2f"
    l.RECNO = freight::recnoOf(cell(g, r, col::Recno));
    // Without unit types the column is not read, so UNITTYPE keeps its default.
    if (generation_.unitTypes) l.UNITTYPE = cell(g, r, col::UnitType);
    bool blank = true;
    for (const std::string* s : {&l.PIECES, &l.HM, &l.DESCRIPT, &l.CLASS, &l.WEIGHT, &l.CWT, &l.TOTAL})
      blank = blank && s->empty();
    if (!blank) lines.push_back(std::move(l));
  }
  return lines;
}

// Replaces every row. A RECNO of 0 is shown as an empty cell, and the grid always ends with an
// entry row for the next line.
void PVvxrltl85Dlg::linesToGrid(const std::vector<freight::BillLine>& lines) {
  os::Hwnd g = item(ids::LinesGrid);
  os::gridClearRows(g);
  for (const auto& l : lines)
    os::gridAppendRow(
        g, {std::string(q32::trim(l.PIECES)), std::string(q32::trim(l.HM)),
            std::string(generation_.shown(q32::trim(l.DESCRIPT))), std::string(q32::trim(l.CLASS)),
            std::string(q32::trim(l.WEIGHT)), std::string(q32::trim(l.CWT)), std::string(q32::trim(l.TOTAL)),
            l.RECNO ? std::to_string(l.RECNO) : std::string(),
            generation_.unitTypes ? std::string(q32::trim(l.UNITTYPE)) : std::string()});
  os::gridEnsureEntryRow(g);
}

// Returns 1 when the key is handled here and 0 to let the grid act on it. Delete and Insert apply
// to the lines, PO and manifest grids; everything after them applies to the lines grid only.
std::intptr_t PVvxrltl85Dlg::onGridKey(const os::GridEvent& e) {
  if (e.id != ids::LinesGrid) {
    // PO numbers and manifests: the same Delete and Insert questions.
    if (e.id != ids::PoGrid && e.id != ids::ManifestGrid) return 0;
  }
  os::Hwnd g = e.grid;
  if (e.key == os::Key::Delete) {
    // With no row, or on the entry row, nothing is deleted, but the key is still consumed.
    if (e.row < 0 || os::gridIsEntryRow(g, e.row)) return 1;
    if (os::messageBox(HWindow(), "Delete This Row", "Confirm", os::Buttons::YesNo, os::Icon::Question) ==
        os::Answer::Yes) {
      os::gridDeleteRow(g, e.row);
      // Deleting the last real row must not leave the grid without a row to type into.
      os::gridEnsureEntryRow(g);
      changed_ = true;
    }
    return 1;
  }
  if (e.key == os::Key::Insert) {
    if (e.row < 0) return 1;
    if (os::messageBox(HWindow(), "Insert Row", "Confirm", os::Buttons::YesNo, os::Icon::Question) ==
        os::Answer::Yes) {
      // The blank row goes in at the current position, pushing the rest down, and the cursor moves
      // to its first column.
      os::gridInsertRow(g, e.row, {});
      os::gridSetCurrent(g, e.row, 0);
      changed_ = true;
    }
    return 1;
  }
  if (e.id != ids::LinesGrid || !forwardKey(e.key)) return 0;

  if (e.column == col::Pieces) {
    const std::string code = cell(g, e.row, col::Pieces);
    // "NEW" on a row other than the entry row is the placeholder added by accessorialLine. It is
    // cleared so a count can be typed, and the grid still moves on.
    if (code == "NEW" && !os::gridIsEntryRow(g, e.row)) {
      os::gridSetCell(g, e.row, col::Pieces, "");
      return 0;
    }
    if (code == "D" || code == "d") {
      endLineEntry();
      return 1;
    }
    // Any other code with a letter is tried as an accessorial. If pricing fails, 0 lets the grid
    // move on as usual.
    if (hasLetter(code) && code != "NEW" && accessorialLine(e.row)) return 1;
    return 0;  // the entry row becomes a line by the grid's own rule
  }
  if (e.column == col::Descript && (e.key == os::Key::Enter || e.key == os::Key::Tab)) {
    // Without class rating the class column is passed over.
    if (std::string(q32::trim(config_.rateBills)) == "0" ||
        ratingCtx_.ratingType == rating::RatingType::Unit) {
      os::gridSetCurrent(g, e.row, col::Weight);
      return 1;
    }
    return 0;
  }
  // When leaving a weight with rating on, the bill is re-rated, except on a deficit-weight line or
  // on a line with no class (unless the bill is unit-rated and auto-rated). totalsFlag_ is cleared
  // only for the length of this rateBill call.
  if (e.column == col::Weight && std::string(q32::trim(config_.rateBills)) != "0") {
    const std::string descript(generation_.engine(cell(g, e.row, col::Descript)));
    const bool unitAuto = ratingCtx_.ratingType == rating::RatingType::Unit && checked(ids::AutoRated);
    if (descript == freight::kDeficitWeight || (cell(g, e.row, col::Class).empty() && !unitAuto)) return 0;
    const int rowsBefore = os::gridRowCount(g);
    totalsFlag_ = false;
    rateBill(false);
    totalsFlag_ = true;
    // Rating can destroy the grid window. The key is then consumed and g is not touched again.
    if (!os::isWindow(g)) return 1;
    // Once the line has a rate, the cursor jumps to the next row's pieces. If rating added rows
    // and the next row is a deficit-weight line, that row is skipped: rating row 2 jumps to row 4
    // instead of row 3.
    if (q32::Decimal::numval(cell(g, e.row, col::Cwt)) > 0) {
      int next = e.row + 1;
      if (os::gridRowCount(g) > rowsBefore &&
          generation_.engine(cell(g, next, col::Descript)) == freight::kDeficitWeight)
        ++next;
      if (next < os::gridRowCount(g)) {
        os::gridSetCurrent(g, next, col::Pieces);
        return 1;
      }
    }
    return 0;
  }
  return 0;
}

// Leaving pieces offers unit types. Leaving a rate or an amount re-rates the bill, except on
// discount, subtotal, fuel surcharge and invoice total lines. Returns 1 only after rejecting an
// amount that is not a number.
std::intptr_t PVvxrltl85Dlg::onGridCellExit(const os::GridEvent& e) {
  if (e.id != ids::LinesGrid || e.row < 0) return 0;
  if (e.column == col::Pieces) {
    chooseUnitType(e.row);
    return 0;
  }
  if (e.column != col::Cwt && e.column != col::Total) return 0;
  os::Hwnd g = e.grid;
  const std::string descript(generation_.engine(cell(g, e.row, col::Descript)));
  if (descript == freight::kDiscount || descript == freight::kSubTotal ||
      descript == freight::kFuelSurcharge || descript == freight::kInvoiceTotal)
    return 0;
  const std::string amount = cell(g, e.row, col::Total);
  // An empty amount stays empty. A typed "7" becomes "7.00".
  if (!amount.empty()) {
    auto v = q32::Decimal::parse(amount, true);
    if (!v) {
      os::messageBox(HWindow(), "Amount Must Be a Number", "Invalid Data", os::Buttons::Ok,
                     os::Icon::Exclamation);
      return 1;
    }
    os::gridSetCell(g, e.row, col::Total, v->rounded(2).format(2));
  }
  // The typed rate goes into the line before rating, so the rating sees it.
  if (e.column == col::Cwt) applyTypedRate(e.row);
  // A bill never stored only has its amounts checked; a stored bill is rated in full.
  if (data_.bill.RECNO < 1)
    billAmountCheck(true);
  else
    rateBill(true);
  return 0;
}

// A piece count on a line of an auto-rated, unit-rated bill: the line is of one of the bill-to's
// unit types, taken at once when there is one, chosen from a menu when there are several.
void PVvxrltl85Dlg::chooseUnitType(int row) {
  // Returns without change when there are no unit types, when the bill is not unit-rated and
  // auto-rated, when pieces is unparsable or zero, or when there is no database.
  os::Hwnd g = item(ids::LinesGrid);
  if (!generation_.unitTypes) return;
  if (ratingCtx_.ratingType != rating::RatingType::Unit || !checked(ids::AutoRated)) return;
  auto pieces = q32::Decimal::parse(cell(g, row, col::Pieces));
  if (!pieces || pieces->isZero() || !db_) return;
  std::vector<std::string> units;
  q32::Failure f;
  q32::Sql sql = q32::Sql("SELECT DEFUNIT FROM VXRLTL75 WHERE REFERENCE = ?")
                     .bind(std::string(q32::trim(text(ids::BillTo))));
  auto st = db_->prepare(sql.text(), f);
  if (!st || !st->execute(sql.params(), f)) {
    showFailure(f);
    return;
  }
  while (st->next()) units.emplace_back(q32::trim(st->text(0)));
  if (units.empty()) return;
  int chosen = 0;
  // A single unit is taken at once. A menu answer outside the list, such as a dismissal, leaves
  // the row unchanged.
  if (units.size() > 1) {
    os::PopupMenuSpec menu;
    menu.title = "Select Type of Unit";
    menu.items = units;
    menu.owner = HWindow();
    chosen = os::desktop().popupMenu(menu);
    if (chosen < 0 || chosen >= static_cast<int>(units.size())) return;
  }
  os::gridSetCell(g, row, col::UnitType, units[static_cast<size_t>(chosen)]);
  // The description becomes the unit followed by "-", so SKID gives "SKID-".
  os::gridSetCell(g, row, col::Descript, units[static_cast<size_t>(chosen)] + "-");
  changed_ = true;
}

// "D" in the first column: the entry of lines is over.
void PVvxrltl85Dlg::endLineEntry() {
  os::Hwnd g = item(ids::LinesGrid);
  // Scanning bottom to top keeps row numbers not yet checked valid while rows are deleted. Every
  // "D" row goes, not only the current one.
  for (int r = os::gridRowCount(g) - 1; r >= 0; --r) {
    const std::string code = cell(g, r, col::Pieces);
    if (code == "D" || code == "d") os::gridDeleteRow(g, r);
  }
  os::gridEnsureEntryRow(g);
  changed_ = true;
  // The surcharge is offered only when its percent is nonzero. A yes applies it and rates;
  // otherwise the bill is rated with rateBill(true). The cursor ends at the discount either way.
  const bool surcharge = !q32::Decimal::numval(fuelSurchargePercent()).isZero();
  if (surcharge && os::messageBox(HWindow(), "Apply Fuel Surcharge", "Tallowmere", os::Buttons::YesNo,
                                  os::Icon::Question) == os::Answer::Yes) {
    applyFuelSurchargeAndRate();
    focusField(ids::Discount);
    return;
  }
  focusField(ids::Discount);
  rateBill(true);
}

// A letter code typed in the first column: an accessorial charge of VXRLTL84 becomes its line,
// priced by the rating engine; the cursor goes to its amount.
bool PVvxrltl85Dlg::accessorialLine(int row) {
  os::Hwnd g = item(ids::LinesGrid);
  // When pricing fails, false makes onGridKey hand the key back to the grid.
  if (!priceAccessorial(row)) return false;
  changed_ = true;
  // A code typed on the last row gets a "NEW" placeholder after it, which onGridKey clears when
  // the clerk moves on from it.
  if (row == os::gridRowCount(g) - 1) os::gridAppendRow(g, {"NEW"});
  os::gridEnsureEntryRow(g);
  // The cursor lands on the priced amount so the clerk can check or change it.
  os::gridSetCurrent(g, row, col::Total);
  return true;
}

}  // namespace ltl
