/*
 * Runs a modal search over the A/R customer file and the trucking stop file and returns the row
 * the user picks. A per-call object holds the start text, the fill flag and the choice, and its
 * message handler routes the dialog's events. The first Display is posted from initialisation so
 * the list fills once the window is up. Filling reads row by row while pumping events, so Cancel
 * and the guards in take and fill all depend on the shared fill flag. Leaving by a taken row or by
 * Cancel saves the column widths and the file choice.
 */
#include "ltl/framework/custstop.h"

#include <cctype>
#include <memory>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "q32015/db.h"
#include "q32015/quote.h"
#include "q32015/settings.h"
#include "q32015/text.h"

namespace ltl {
namespace {

namespace cs = custstop;

const os::DialogTemplate& custStopTemplate() {
  std::vector<os::GridColumn> cols = {{"Reference", 90},  {"Name", 200},      {"City", 120},
                                      {"State", 45},      {"Zip", 70},        {"Country", 70},
                                      {"Address 1", 160}, {"Address 2", 160}, {"File", 40}};
  for (auto& c : cols) c.readOnly = true;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Customer/Stop Search")
      .row().edit(cs::Ref, "Ref", 15).edit(cs::Name, "Name", 40).edit(cs::City, "City", 40)
      .row().radio(cs::Both, "Both").radio(cs::Customers, "Customers").radio(cs::Stops, "Stops")
            .button(cs::Display, "&Display").button(cs::Clear, "C&lear")
      .row().grid(cs::Grid, "custstopDataTable1", cols, os::ctl::ReadOnly)
      .row().button(cs::Ok, "&OK", os::ctl::DefaultButton).button(os::IdCancel, "&Cancel");
  // clang-format on
  return t;
}

char fileChoice(os::Hwnd dlg) {
  if (os::isItemChecked(dlg, cs::Customers)) return 'C';
  if (os::isItemChecked(dlg, cs::Stops)) return 'S';
  return 'B';
}

class PVcuststopDlg {
 public:
  explicit PVcuststopDlg(std::string start) : start_(std::move(start)) {}

  std::intptr_t proc(os::Hwnd dlg, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
    switch (m) {
      case os::msg::InitDialog:
        setup(dlg);
        return 1;
      case os::msg::Command:
        // Only button clicks are handled; other command notifications fall through to default
        // handling.
        if (os::commandCode(wp) != os::notify::Clicked) return 0;
        return command(dlg, os::commandId(wp));
      case os::msg::GridHeaderClick: {
        auto* e = reinterpret_cast<os::GridEvent*>(lp);
        // Heading clicks are handed to the settings helper under the grid's name, which keeps the
        // sort.
        q32::settings::headerClicked(e->grid, cs::kGridName, e->column);
        return 1;
      }
      case os::msg::GridDoubleClick:
        // A double click with no row under it (row below 0) is ignored.
        if (reinterpret_cast<os::GridEvent*>(lp)->row >= 0) take(dlg);
        return 1;
      case os::msg::GridKey:
        if (reinterpret_cast<os::GridEvent*>(lp)->key == os::Key::Enter) {
          take(dlg);
          return 1;
        }
        return 0;
      default:
        return 0;
    }
  }

  const std::optional<CustStopChoice>& choice() const { return choice_; }

 private:
  void setup(os::Hwnd dlg) {
    os::Hwnd grid = os::dlgItem(dlg, cs::Grid);
    q32::settings::applyGridWidths(grid, cs::kWidthSection);
    char which = q32::settings::custStopSearch();
    // Restores the last file choice; any value other than 'C' or 'S' selects Both.
    os::checkItem(dlg, which == 'C' ? cs::Customers : which == 'S' ? cs::Stops : cs::Both, true);
    std::string text = start_;
    // startTextIsName may rewrite the text (leading slash blanked, trimmed) before it goes into
    // Name; otherwise the text goes into Ref unchanged.
    os::setItemText(dlg, startTextIsName(text) ? cs::Name : cs::Ref, text);
    os::setFocus(os::dlgItem(dlg, cs::Ref));
    // Posted rather than called, so the first fill starts only after initialisation returns and
    // the window is shown.
    os::postMessage(dlg, os::msg::Command, os::makeCommand(cs::Display, os::notify::Clicked),
                    static_cast<std::intptr_t>(os::dlgItem(dlg, cs::Display)));
  }

  std::intptr_t command(os::Hwnd dlg, int id) {
    switch (id) {
      case cs::Display:
        fill(dlg);
        return 1;
      case cs::Clear:
        for (int f : {cs::Ref, cs::Name, cs::City}) os::setItemText(dlg, f, "");
        return 1;
      case cs::Ok:
      case os::IdOk:
        take(dlg);
        return 1;
      case os::IdCancel:
        // Cancel during a fill only clears the flag: the read loop stops at its next row and the
        // dialog stays open with what was read.
        if (filling_) {
          filling_ = false;  // the rows read so far stay
          return 1;
        }
        keepSettings(dlg);
        os::endDialog(dlg, os::IdCancel);
        return 1;
      default:
        return 0;
    }
  }

  void keepSettings(os::Hwnd dlg) {
    q32::settings::storeGridWidths(os::dlgItem(dlg, cs::Grid), cs::kWidthSection);
    q32::settings::saveCustStopSearch(fileChoice(dlg));
  }

  void take(os::Hwnd dlg) {
    // Refused while filling, because take can be reached through events processed inside the read
    // loop.
    if (filling_) return;
    os::Hwnd grid = os::dlgItem(dlg, cs::Grid);
    int row = os::gridCurrent(grid).row;
    // No current row, or one past the last row, beeps and keeps the dialog open.
    if (row < 0 || row >= os::gridRowCount(grid)) {
      os::beep();
      return;
    }
    CustStopChoice c;
    c.reference = q32::trim(os::gridCell(grid, row, 0));
    c.name = q32::trim(os::gridCell(grid, row, 1));
    // Only "S" in the source column means a stop; anything else is reported as a customer.
    c.source = os::gridCell(grid, row, cs::kSourceColumn) == "S" ? 'S' : 'C';
    choice_ = c;
    keepSettings(dlg);
    os::endDialog(dlg, os::IdOk);
  }

  // Reads one file's rows into the grid until done or the fill flag is cleared.
  bool read(os::Hwnd dlg, q32::Database& db, const char* table, const char* source) {
    std::string sql =
        std::string("SELECT REFERENCE,NAME,CITY,STATE,ZIPCODE,COUNTRY,ADDRESS1,ADDRESS2 FROM ") + table +
        " WHERE RECNO > 0";
    std::vector<q32::Value> params;
    auto prefix = [&](int id, const char* column) {
      std::string v(q32::trim(os::itemText(dlg, id)));
      if (v.empty()) return;
      // Both sides are uppercased, so case is ignored; the value is escaped and gets a trailing %,
      // making it a prefix match: Name "ab" binds "AB%".
      sql += std::string(" AND UPPER(") + column + ") LIKE ? ESCAPE '\\'";
      params.emplace_back(q32::upper(q32::likeEscape(v)) + "%");
    };
    prefix(cs::Ref, "REFERENCE");
    prefix(cs::Name, "NAME");
    prefix(cs::City, "CITY");
    sql += " ORDER BY REFERENCE";
    q32::Failure f;
    std::unique_ptr<q32::Statement> st = db.prepare(sql, f);
    // A prepare or execute failure is shown with the database's text and stops the fill.
    if (!st || !st->execute(params, f)) {
      os::messageBox(dlg, f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
      return false;
    }
    os::Hwnd grid = os::dlgItem(dlg, cs::Grid);
    // Stops when Cancel cleared the flag, when the dialog was destroyed during event processing,
    // or when the rows run out.
    while (filling_ && os::isWindow(dlg) && st->next()) {
      std::vector<std::string> cells;
      // Cells are right-trimmed only; the ninth cell records the file.
      for (int c = 0; c < 8; ++c) cells.emplace_back(q32::trimRight(st->text(c)));
      cells.emplace_back(source);
      os::gridAppendRow(grid, std::move(cells));
      // Lets the user press Cancel while the list fills.
      os::desktop().processEvents();
    }
    return true;
  }

  void fill(os::Hwnd dlg) {
    // Guards against a second Display arriving through the event pump of a running fill.
    if (filling_) return;
    os::Hwnd grid = os::dlgItem(dlg, cs::Grid);
    os::gridClearRows(grid);
    std::shared_ptr<q32::Database> db = q32::defaultDatabase();
    // Without a database the grid is simply left empty.
    if (!db) return;
    os::WaitCursor wait;
    filling_ = true;
    char which = fileChoice(dlg);
    bool ok = true;
    if (which != 'S') ok = read(dlg, *db, "VXRAR50", "C");
    // With Both, stops are read after customers, and only when the customer read succeeded and was
    // not cancelled.
    if (ok && which != 'C' && filling_) read(dlg, *db, "VXRTR59", "S");
    filling_ = false;
    // The dialog may have closed during the fill, and its grid must not be touched then.
    if (!os::isWindow(dlg)) return;
    // The saved sort is applied once all rows are in, and the first row is made current so that
    // Enter or OK takes it.
    q32::settings::applyGridSort(grid, cs::kGridName);
    if (os::gridRowCount(grid) > 0) os::gridSetCurrent(grid, 0, 0);
  }

  std::string start_;
  bool filling_ = false;
  std::optional<CustStopChoice> choice_;
};

}  // namespace

const char* sourceLabel(char source) {
  return source == 'S' ? "Stop File" : "Cust File";
}

bool startTextIsName(std::string& text) {
  std::string s = text;
  // A leading "/" is blanked before trimming, so "/AB" is the name "AB"; "A1" and "12X" are not
  // names, and "X" is too short.
  if (!s.empty() && s[0] == '/') s[0] = ' ';
  s = std::string(q32::trim(s));
  bool name = s.size() >= 2 && !std::isdigit(static_cast<unsigned char>(s[0])) &&
              !std::isdigit(static_cast<unsigned char>(s[1]));
  // The text is changed only when it is a name; otherwise the caller's text is left as given.
  if (name) text = s;
  return name;
}

std::optional<CustStopChoice> searchCustomersAndStops(os::Hwnd parent, std::string_view startText,
                                                      std::string_view title) {
  PVcuststopDlg window{std::string(startText)};
  // The window shows the title its caller gives it.
  std::string caption(title.empty() ? std::string_view("Customer/Stop Search") : title);
  auto proc = [&window, caption](os::Hwnd dlg, unsigned m, std::uintptr_t wp,
                                 std::intptr_t lp) -> std::intptr_t {
    // The caption is set before the handler runs its own initialisation.
    if (m == os::msg::InitDialog) os::setWindowText(dlg, caption);
    return window.proc(dlg, m, wp, lp);
  };
  // Only take ends the dialog with OK, and it always sets the choice first.
  if (os::runDialog(custStopTemplate(), parent, proc) != os::IdOk) return std::nullopt;
  return window.choice();
}

}  // namespace ltl
