/*
 * Builds the user/terminal restrictions screen over table VXRLTL26, keyed by USER rather than a
 * reference. Parallel arrays of column names and control ids drive the five terminal slots, so the
 * field table, lookups and template are all built in loops over indexes 0 to 4. describe fills a
 * slot's read-only description from the terminal file VXRLTL87. It runs when a terminal field is
 * left, and again for each slot that passes validation. Comments are kept in a separate table
 * keyed by the user and are opened from the Comments button.
 */
#include "ltl/framework/userterms.h"

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "os/controls.h"
#include "q32015/comment.h"
#include "q32015/lookup.h"
#include "q32015/text.h"

namespace ltl {
namespace {

using q32::FieldKind;
namespace ut = userterm;

// Index i pairs with userterm::Terminals[i] and Descriptions[i], so the arrays must stay in the
// same order.
const char* const kTerminalColumns[5] = {"TERMINAL", "TERMINAL2", "TERMINAL3", "TERMINAL4", "TERMINAL5"};
const char* const kDescColumns[5] = {"TERMDESC", "TERMDESC2", "TERMDESC3", "TERMDESC4", "TERMDESC5"};

const std::vector<q32::Field>& userFields() {
  static const std::vector<q32::Field> f = [] {
    // There are 15 fields in all: USER, five terminal and description pairs, two flags and the
    // bill number range.
    std::vector<q32::Field> v = {{"USER", ut::User, 20, "User"}};
    for (int i = 0; i < 5; ++i) {
      v.push_back({kTerminalColumns[i], ut::Terminals[i], 3, "Terminal"});
      v.push_back({kDescColumns[i], ut::Descriptions[i], 80, "Description"});
    }
    v.push_back({"RESTRICTPU", ut::RestrictPickups, 0, "Restrict For Pickups", FieldKind::Check});
    v.push_back({"RESTRICTFB", ut::RestrictBills, 0, "Restrict For Freight Bills", FieldKind::Check});
    v.push_back({"STARTNUM", ut::StartNum, 15, "Starting Bill Number"});
    v.push_back({"ENDNUM", ut::EndNum, 15, "Ending Bill Number"});
    return v;
  }();
  return f;
}

q32::RecordScreenDef userDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL26";
  d.module = kViewModuleName;
  d.fields = userFields();
  d.keyColumn = "USER";
  d.orderColumn = "USER";
  d.keyId = ut::User;
  d.keyLabel = "User";
  d.form = q32::ValidationForm::Labelled;
  d.findTitle = "Users";
  d.findSpec = "USER,User,30,0";
  d.findStatement = "SELECT USER,STR(RECNO) FROM VXRLTL26";
  d.lookups = {lookups::users(ut::User)};
  // Each of the five terminal fields gets its own terminal file lookup.
  for (int id : ut::Terminals) d.lookups.push_back(lookups::terminalFile(id));
  d.keyedChildren = {{ut::kCommentTable, "LINK"}};  // the user's comments
  return d;
}

}  // namespace

const os::DialogTemplate& userTerminalTemplate() {
  static const os::DialogTemplate t = [] {
    os::DialogTemplate d("User / Terminal Restrictions");
    d.row().edit(ut::User, "User", 20).button(q32::lookupButtonId(ut::User), "...");
    // Only the first terminal row carries the Terminals label.
    for (int i = 0; i < 5; ++i)
      d.row()
          .edit(ut::Terminals[i], i == 0 ? "Terminals" : "", 3)
          .button(q32::lookupButtonId(ut::Terminals[i]), "...")
          .edit(ut::Descriptions[i], "", 80)
          .readOnly();
    d.row()
        .check(ut::RestrictPickups, "Restrict For &Pickups")
        .check(ut::RestrictBills, "Restrict For &Freight Bills");
    d.row().edit(ut::StartNum, "Starting Bill Number", 15).edit(ut::EndNum, "Ending Bill Number", 15);
    d.hiddenField(q32::kRecnoId);
    d.standardButtons(os::StandardButtons{"F&ind", "&Close", true});
    return d;
  }();
  return t;
}

PVvxrltl26Data::PVvxrltl26Data() : PVData(userFields()) {}

PVvxrltl26Dlg::PVvxrltl26Dlg(os::Hwnd parent)
    : MyWin(parent, userTerminalTemplate(), userDef(), std::make_unique<PVvxrltl26Data>()) {}

void PVvxrltl26Dlg::setupScreen() {
  for (int id : ut::Descriptions) os::setReadOnly(item(id), true);
}

void PVvxrltl26Dlg::describe(int index) {
  int id = ut::Terminals[index];
  std::string terminal(q32::trim(itemText(id)));
  setItemText(id, terminal);
  std::string name;
  // A blank terminal, no database, or an unknown reference leaves the description empty.
  if (!terminal.empty() && database())
    name = q32::getField(*database(), "VXRLTL87", "REFERENCE", terminal, "NAME").value_or("");
  setItemText(ut::Descriptions[index], q32::trim(name));
}

bool PVvxrltl26Dlg::fieldLeft(int id) {
  for (int i = 0; i < 5; ++i)
    if (ut::Terminals[i] == id) describe(i);
  return true;
}

bool PVvxrltl26Dlg::validateFields() {
  for (int i = 0; i < 5; ++i) {
    int id = ut::Terminals[i];
    std::string terminal(q32::trim(itemText(id)));
    // Blank slots are skipped, so terminals need not fill the slots in order.
    if (terminal.empty()) continue;
    auto found = exists("VXRLTL87", "REFERENCE", terminal);
    if (!found) return false;
    // Refuses at the first invalid slot and focuses it; slots after it are not checked.
    if (!*found) return refuse(id, "Invalid Terminal", "Invalid Data", os::Icon::Exclamation);
    describe(i);
  }
  return true;
}

std::intptr_t PVvxrltl26Dlg::screenCommand(int id, unsigned) {
  if (id != os::btn::Comments) return 0;
  // Comments need a stored record; for an unsaved one the click is still reported as handled but
  // does nothing.
  if (data().stored()) DoComment(HWindow(), ut::kCommentTable, data().get("USER"), 0);
  return 1;
}

LTL_REGISTER_SCREEN(PVvxrltl26Dlg);

}  // namespace ltl
