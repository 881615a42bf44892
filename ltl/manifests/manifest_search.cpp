/*
 * Builds the Manifest Search list screen from a dialog template of criteria fields, type check
 * boxes, a read-only grid and buttons. The constructor hands the grid, its ini section and the
 * "&Search" button to ListScreen. RunSearch reads the fields into a SearchCriteria and calls
 * manifests::searchManifests, with a stop callback tied to the "&Stop" button. It then fills the
 * grid with each manifest plus two zero-width cells, its RECNO and a history mark. OpenRow reads
 * those two cells back to pick the manifest or history viewer, and "&Print" sends the same
 * criteria as key=value text to the report module.
 */
#include "ltl/manifests/manifest_search.h"

#include "ltl/host/exports.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/manifests/manifest_reports.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/text.h"

namespace ltl {

namespace {

namespace ms = manifest_search;

// Built once, on the first call, and kept in a function-local static. The last two zero-width grid
// columns are read back by OpenRow at kRecnoColumn (8) and kHistoryColumn (9), so their places
// must not move.
const os::DialogTemplate& searchTemplate() {
  using os::GridColumn;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Manifest Search")
      .row().edit(ms::DateFrom, "Date From", 10, os::ctl::Date).edit(ms::DateTo, "Date To", 10, os::ctl::Date)
            .edit(ms::Pro, "Pro #", 11).edit(ms::OrigTerm, "Orig Term", 3).edit(ms::DestTerm, "Dest Term", 3)
      .row().edit(ms::Tractor, "Tractor", 6).edit(ms::Driver, "Driver", 6).edit(ms::Route, "Driver Route", 6)
      .row().check(ms::Delivery, "Delivery").check(ms::LineHaul, "Line Haul").check(ms::DockCheck, "Dock Check")
            .check(ms::History, "History")
      .row().grid(ms::List, "Manifests",
                  {GridColumn{"Manifest #", 90, false, true}, GridColumn{"Date", 80, false, true},
                   GridColumn{"Type", 40, false, true}, GridColumn{"Orig Term", 60, false, true},
                   GridColumn{"Dest Term", 60, false, true}, GridColumn{"Tractor", 70, false, true},
                   GridColumn{"Driver", 70, false, true}, GridColumn{"Driver Route", 80, false, true},
                   GridColumn{"", 0, true, true}, GridColumn{"", 0, true, true}},
                  os::ctl::ReadOnly)
      .row().button(ms::Search, "&Search", os::ctl::DefaultButton).button(ms::Stop, "&Stop", os::ctl::Disabled)
            .button(ms::Print, "&Print").button(os::btn::Close, "&Close");
  // clang-format on
  return t;
}

std::string text(const q32::PVDialog& d, int id) {
  // Trimming makes a field of blanks count as empty, so it adds no clause to the search and no
  // pair to criteriaText.
  return std::string(q32::trim(d.itemText(id)));
}

}  // namespace

PVvxrltl97Dlg::PVvxrltl97Dlg(os::Hwnd parent)
    : ListScreen(parent, searchTemplate(),
                 {.grid = ms::List,
                  .section = ms::kGridName,
                  .fillButton = ms::Search,
                  .viewModule = kViewModuleName}) {}

void PVvxrltl97Dlg::setupWindow() {
  ListScreen::setupWindow();
  // All three manifest types start checked and History unchecked, so an untouched form searches
  // every current manifest.
  for (int c : {ms::Delivery, ms::LineHaul, ms::DockCheck}) os::checkItem(HWindow(), c, true);
  q32::CenterDialog(HWindow());
  os::setFocus(item(ms::DateFrom));
}

manifests::SearchCriteria PVvxrltl97Dlg::criteria() const {
  manifests::SearchCriteria c;
  c.dateFrom = text(*this, ms::DateFrom);
  c.dateTo = text(*this, ms::DateTo);
  c.pro = text(*this, ms::Pro);
  c.origTerm = text(*this, ms::OrigTerm);
  c.destTerm = text(*this, ms::DestTerm);
  c.tractor = text(*this, ms::Tractor);
  c.driver = text(*this, ms::Driver);
  c.route = text(*this, ms::Route);
  c.delivery = os::isItemChecked(HWindow(), ms::Delivery);
  c.lineHaul = os::isItemChecked(HWindow(), ms::LineHaul);
  c.dockCheck = os::isItemChecked(HWindow(), ms::DockCheck);
  c.history = os::isItemChecked(HWindow(), ms::History);
  return c;
}

std::string PVvxrltl97Dlg::criteriaText() const {
  const manifests::SearchCriteria c = criteria();
  std::string s;
  auto add = [&](const char* key, const std::string& value) {
    // Empty values are left out, and the separator goes in only after the first pair. For example,
    // pro 123 and driver D1 give "PRO=123;DRIVER=D1".
    if (!value.empty()) s += std::string(s.empty() ? "" : ";") + key + "=" + value;
  };
  add("FROM", c.dateFrom);
  add("TO", c.dateTo);
  add("PRO", c.pro);
  add("ORIG", c.origTerm);
  add("DEST", c.destTerm);
  add("TRACTOR", c.tractor);
  add("DRIVER", c.driver);
  add("ROUTE", c.route);
  std::string types = std::string(c.delivery ? "D" : "") + (c.lineHaul ? "L" : "") + (c.dockCheck ? "C" : "");
  // TYPES is always written, even with no letters; a blank form with nothing checked gives just
  // "TYPES=".
  s += std::string(s.empty() ? "" : ";") + "TYPES=" + types;
  if (c.history) s += ";HISTORY=1";
  return s;
}

int PVvxrltl97Dlg::RunSearch() {
  // The grid is cleared before the guards, so a refused search still leaves an empty list rather
  // than stale rows.
  os::gridClearRows(grid());
  if (!db() || searching_) return 0;
  if (!checkDates({ms::DateFrom, ms::DateTo})) return 0;
  std::vector<manifests::SearchRow> rows;
  q32::Failure f;
  searching_ = true;
  // Reset here so that a Stop pressed during an earlier search does not end this one at once.
  stopAsked_ = false;
  // "&Stop" is enabled only while the search runs and is disabled again on every path out of it.
  os::enableWindow(item(ms::Stop), true);
  bool ok;
  {
    os::WaitCursor wait;
    // "&Stop" sets the flag the search looks at between rows.
    ok = manifests::searchManifests(*db(), criteria(), rows, f, [&] { return stopAsked_; });
  }
  searching_ = false;
  os::enableWindow(item(ms::Stop), false);
  // On failure the grid stays empty; sqlFailure reports the failing statement.
  if (!ok) {
    sqlFailure(f);
    return 0;
  }
  std::vector<Row> shown;
  for (const auto& r : rows)
    shown.push_back({r.REFERENCE, r.ENTDATE, r.MNFSTTYPE, r.ORIGTERM, r.DESTTERM, r.TRACTOR, r.DRIVER,
                     r.DRVROUTE, r.RECNO, r.history ? "H" : ""});
  fill(shown);
  // A single hit opens at once, but the list is still filled so the manifest can be reopened from
  // it.
  if (rows.size() == 1) OpenRow(0);
  // After a stop this is the number of manifests found before the stop, not an error.
  return static_cast<int>(rows.size());
}

bool PVvxrltl97Dlg::OpenRow(int row) {
  if (!validRow(row)) return false;
  const std::string recno = os::gridCell(grid(), row, ms::kRecnoColumn);
  const bool history = os::gridCell(grid(), row, ms::kHistoryColumn) == "H";
  // The history mark picks the history viewer; a non-zero result from either Create call counts as
  // opened.
  return (history ? CreateViewManifestHistory(HWindow(), recno.c_str())
                  : CreateViewManifest(HWindow(), recno.c_str())) != 0;
}

std::intptr_t PVvxrltl97Dlg::evCommand(int id, unsigned code, os::Hwnd) {
  if (code != os::notify::Clicked) return 0;
  switch (id) {
    case ms::Stop:
      // Only raises the flag; searchManifests checks it after each listed manifest and then
      // returns what it has.
      stopAsked_ = true;
      return 1;
    case ms::Print:
      manifests::callReport(HWindow(), "DoManifestSearch", criteriaText());
      return 1;
    default:
      return 0;
  }
}

LTL_REGISTER_SCREEN(PVvxrltl97Dlg);

}  // namespace ltl
