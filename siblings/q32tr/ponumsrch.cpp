// PO Number Search: the PO numbers of VXRTRPO that begin with the text typed, for freight bills
// (F), quotes (Q) and pickups (P) as the boxes choose. A row opens its document through the LTL
// module: a bill in the entry screen, a pickup in the pickup screen (or its history), a quote in
// the quotes screen.
#include <string>
#include <vector>

#include "ltl/platform/siblings.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "os/modules.h"
#include "os/user.h"
#include "q32015/screen.h"
#include "q32015/settings.h"
#include "q32015/text.h"
#include "siblings/q32tr/q32tr.h"

namespace sib::trucking {

namespace {

namespace ps = posearch;
// Key under which q32::settings keeps this grid's column sort. Header clicks store the sort under
// it, and each search re-applies that sort to its new rows.
inline constexpr const char* kGridName = "PoNumSrch";

// Built once, on the first call, and shared by every search window. The last two grid columns have
// no caption and zero width. They carry the source letter and the RECNO that open() reads through
// kSourceColumn and kRecnoColumn, so the column order here has to agree with those constants in
// q32tr.h.
const os::DialogTemplate& searchTemplate() {
  using os::GridColumn;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate(kPoSearchCaption)
      .row().edit(ps::PoNumber, "PO Number", 30)
            .check(ps::Bills, "Freight Bills").check(ps::Quotes, "Quotes").check(ps::Pickups, "Pickups")
            .button(ps::Search, "&Search", os::ctl::DefaultButton)
      .row().grid(ps::List, "Documents",
                  {GridColumn{"PO Number", 95, false, true}, GridColumn{"Source", 75, false, true},
                   GridColumn{"Number", 65, false, true}, GridColumn{"Customer", 65, false, true},
                   GridColumn{"Name", 120, false, true}, GridColumn{"PU Date", 80, false, true},
                   GridColumn{"Orig City", 85, false, true}, GridColumn{"Dest City", 85, false, true},
                   GridColumn{"", 0, true, true}, GridColumn{"", 0, true, true}},
                  os::ctl::ReadOnly)
      .row().button(ps::Open, "&Open").button(os::btn::Close, "&Close");
  // clang-format on
  return t;
}

// Turns the one-letter SOURCE into the text shown in the Source column, and shows any other value
// unchanged. open() compares against the raw letter, which is kept in a hidden column, never
// against this text.
std::string sourceText(const std::string& s) {
  if (s == "F") return "Freight Bill";
  if (s == "Q") return "Quote";
  if (s == "P") return "Pickup";
  return s;
}

// A function of the LTL module, asked of the host first as every module does.
template <class Fn>
Fn* ltlFunction(os::Hwnd parent, const char* name) {
  // Each name is tried in turn, first through the host window and then through the process's own
  // module lookup. The first module exporting the symbol wins; nullptr means none did.
  for (const char* module : {"VXRLTL.DLL", ltl::sib::kSelf, ltl::sib::kSelf32}) {
    os::ModuleHandle h = os::hostModuleHandle(parent, module);
    if (!h) h = os::getModuleHandle(module);
    if (!h) continue;
    if (auto p = os::getProc<Fn*>(h, name)) return p;
  }
  return nullptr;
}

class PVponumsrchDlg : public q32::PVDialog {
 public:
  explicit PVponumsrchDlg(os::Hwnd parent) : PVDialog(parent, searchTemplate()) {}

 protected:
  void setupWindow() override {
    // All three sources start checked, so a search with no box changed covers bills, quotes and
    // pickups.
    for (int c : {ps::Bills, ps::Quotes, ps::Pickups}) os::checkItem(HWindow(), c, true);
    q32::CenterDialog(HWindow());
    os::setFocus(item(ps::PoNumber));
  }

  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
    switch (msg) {
      case os::msg::Command:
        // Only button clicks are handled here; every other command notification falls through to
        // the base dialog.
        if (os::commandCode(wParam) != os::notify::Clicked) break;
        if (os::commandId(wParam) == ps::Search) {
          search();
          return 1;
        }
        if (os::commandId(wParam) == ps::Open) {
          open(os::gridCurrent(item(ps::List)).row);
          return 1;
        }
        break;
      case os::msg::GridHeaderClick: {
        auto* e = reinterpret_cast<os::GridEvent*>(lParam);
        // Returning 1 keeps the base dialog from also seeing the click. The sort stored here is
        // re-applied by applyGridSort after the next search.
        q32::settings::headerClicked(e->grid, kGridName, e->column);
        return 1;
      }
      case os::msg::GridDoubleClick: {
        auto* e = reinterpret_cast<os::GridEvent*>(lParam);
        // Double-clicks on any other grid are swallowed without effect.
        if (e->id == ps::List) open(e->row);
        return 1;
      }
      default:
        break;
    }
    return PVDialog::dialogFunction(msg, wParam, lParam);
  }

 private:
  void box(const std::string& text, const char* caption) {
    os::messageBox(HWindow(), text, caption, os::Buttons::Ok, os::Icon::Exclamation);
  }

  void search() {
    os::Hwnd grid = item(ps::List);
    // The grid is cleared before any check, so a refused or failed search never leaves rows from
    // an earlier PO number.
    os::gridClearRows(grid);
    const std::string po(q32::trim(itemText(ps::PoNumber)));
    if (po.empty()) {
      box("PO Number is Required", "Missing Data");
      os::setFocus(item(ps::PoNumber));
      return;
    }
    std::string sources;
    if (os::isItemChecked(HWindow(), ps::Bills)) sources += "F";
    if (os::isItemChecked(HWindow(), ps::Quotes)) sources += "Q";
    if (os::isItemChecked(HWindow(), ps::Pickups)) sources += "P";
    auto db = database();
    // With no database, or with no box checked, the search ends silently with an empty grid.
    if (!db || sources.empty()) return;
    std::string text =
        "SELECT PONUMBER,SOURCE,SOURCEREF,CUSTREF,CUSTNAME,PUDATE,ORIGCITY,DESTCITY,SOURCERCNO FROM VXRTRPO "
        "WHERE PONUMBER LIKE ? ESCAPE '\\' AND SOURCE IN (";
    // Values are bound in placeholder order: the LIKE pattern first, then one letter per checked
    // box.
    std::vector<q32::Value> values;
    // Wildcards typed are taken as they stand.
    values.emplace_back(q32::likeEscape(po) + "%");
    // Adds one placeholder per checked source. For example, Bills and Pickups checked give sources
    // "FP", the clause "IN (?,?)" and the values "F" and "P".
    for (std::size_t i = 0; i < sources.size(); ++i) {
      text += i ? ",?" : "?";
      values.emplace_back(std::string(1, sources[i]));
    }
    text += ") ORDER BY PONUMBER,SOURCE,SOURCEREF";
    q32::Failure f;
    auto st = db->prepare(text, f);
    // f collects the failure from either prepare or execute, so one message box reports both.
    if (!st || !st->execute(values, f)) {
      box(f.text(), "Sql Failure");
      return;
    }
    while (st->next()) {
      auto cell = [&](int c) { return std::string(q32::trim(st->text(c))); };
      // Each row gets ten cells: the eight visible query columns with SOURCE translated, then the
      // raw SOURCE letter and SOURCERCNO for the hidden columns. That is why cell(1) appears
      // twice.
      os::gridAppendRow(grid, {cell(0), sourceText(cell(1)), cell(2), cell(3), cell(4), cell(5), cell(6),
                               cell(7), cell(1), cell(8)});
    }
    q32::settings::applyGridSort(grid, kGridName);
    if (os::gridRowCount(grid) == 0) box("No Documents Found for PO Number " + po, "PO Number Search");
  }

  void open(int row) {
    os::Hwnd grid = item(ps::List);
    // A row outside the grid's current range is refused with a prompt to select a document.
    if (row < 0 || row >= os::gridRowCount(grid)) {
      box("Select a Document First", "Missing Data");
      return;
    }
    // Bills and pickups are opened by RECNO, quotes by their document number. A source other than
    // F, P or Q does nothing.
    const std::string source = os::gridCell(grid, row, ps::kSourceColumn);
    const std::string recno = os::gridCell(grid, row, ps::kRecnoColumn);
    const std::string number = os::gridCell(grid, row, ps::kDocumentColumn);
    if (source == "F") {
      // The function type given here is the one the symbol is called through, so it has to agree
      // with the LTL export. The int the bill viewer returns is not used.
      if (auto* view = ltlFunction<int(os::Hwnd, const char*)>(HWindow(), "_ViewFreightBill"))
        view(HWindow(), recno.c_str());
      else
        unknown();
    } else if (source == "P") {
      if (auto* view = ltlFunction<void(os::Hwnd, const char*)>(HWindow(), "ViewPickUps"))
        view(HWindow(), recno.c_str());
      else
        unknown();
    } else if (source == "Q") {
      openQuote(number);
    }
  }

  // The quotes screen shows a stored quote whose number is entered into a new quote, as every
  // record screen does with its key: the number is typed there and the field left.
  void openQuote(const std::string& number) {
    auto* create = ltlFunction<int(os::Hwnd)>(HWindow(), "CreateQuotes");
    if (!create) return unknown();
    // The MDI client is the parent of this screen's frame. The active child is read before and
    // after CreateQuotes, so the new quotes window can be told apart from whatever was active
    // already.
    os::Hwnd client = os::parent(os::screenFrame(HWindow()));
    os::Hwnd before = client ? os::mdiActive(client) : 0;
    create(HWindow());
    os::Hwnd quotes = client ? os::mdiActive(client) : 0;
    // With no MDI client, or no change of active child, the quotes screen is left as opened and
    // the number is not entered.
    if (!quotes || quotes == before) return;
    os::Hwnd key = 0;
    // Scans every window for an edit control with id kQuoteNumberId inside the quotes window; the
    // first match is used.
    for (os::Hwnd w : os::allWindows())
      if (os::isDescendant(quotes, w) && os::controlId(w) == kQuoteNumberId &&
          os::kind(w) == os::Kind::Edit) {
        key = w;
        break;
      }
    // When no such edit exists, the number is dropped without a message.
    if (!key) return;
    os::user::type(key, number);
    os::user::key(key, os::Key::Tab);
  }

  void unknown() {
    os::messageBox(HWindow(), "Unknown function call.", "Abort", os::Buttons::Ok, os::Icon::Exclamation);
  }

  // Control id of the quote number edit inside the quotes screen. It is found by scanning windows,
  // because that screen is not this dialog.
  static constexpr int kQuoteNumberId = 401;
};

}  // namespace

// openMdiScreen's result is passed through unchanged; the factory builds a new PVponumsrchDlg for
// the parent window it is given.
int openPoSearch(os::Hwnd parent) {
  return openMdiScreen(parent, "PVponumsrchDlg", kPoSearchCaption,
                       [](os::Hwnd p) { return std::make_unique<PVponumsrchDlg>(p); });
}

}  // namespace sib::trucking
