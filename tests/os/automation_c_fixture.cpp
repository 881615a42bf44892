// A small screen for the automation tests: a terminals form in an MDI child of a host frame, whose
// dialog procedure reacts as a real screen would (a validation box on leaving an empty reference,
// a question on Accept, a lookup dialog on Find, an input box on New, a popup menu on F2, a row
// confirmation in the grid, a blinking button on a timer) and logs what reached it.
#include <cstring>
#include <string>
#include <vector>

#include "os/automation.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "os/window.h"

extern "C" {
// Declared with C linkage so the C test can call these by their plain names; the handle returned
// is the MDI child frame, not the dialog inside it.
ltl_hwnd fixture_open_terminals(void);
int fixture_log(char* buf, size_t size);
void fixture_clear_log(void);
}

namespace {

using namespace os;

// One line per event the screen reports, kept for the whole process and emptied only by
// fixture_clear_log.
std::string g_log;

void log(const std::string& line) {
  // Each entry ends in a newline, so a caller can look for a whole event such as "exit 401 Enter"
  // with strstr.
  g_log += line + "\n";
}

// Built once on the first call and shared by every screen the fixture opens; the C test depends on
// these ids and flags: 401 is limited to 3 characters, 113 to digits, 373 is read-only and 130 is
// hidden.
const DialogTemplate& terminals() {
  // clang-format off
  static const DialogTemplate t = DialogTemplate("Terminals")
      .heading("Set Up Origin And Destination Terminals")
      .row().edit(401, "Reference", 3).edit(315, "Name", 80)
      .row().number(113, "Number of Doors", 15).check(159, "&Transfer Uncomleted Pickups")
      .row().combo(600, "Billing Type", {"PrePaid", "Collect", "3rd Party Billing"})
      .row().edit(373, "Vendor Name", 30).readOnly().edit(130, "Lease Amt", 10).hide()
      .row().grid(105, "Terminals", {{"Reference", 60}, {"Name", 200}})
      .hiddenField(171)
      .standardButtons(StandardButtons{"F&ind", "&Close", true});
  // clang-format on
  return t;
}

const DialogTemplate& lookup() {
  static const DialogTemplate t = DialogTemplate("Terminal File")
                                      .edit(401, "Reference", 3)
                                      .button(IdOk, "&OK")
                                      .button(IdCancel, "&Cancel");
  return t;
}

// Answers the messages the tests provoke; a return of 1 tells the dialog the message was handled,
// which on a field exit keeps the focus where it was.
std::intptr_t proc(Hwnd dlg, unsigned m, std::uintptr_t wp, std::intptr_t lp) {
  switch (m) {
    case msg::InitDialog:
      // Clearing first makes the grid hold exactly the two terminals plus the entry row, the three
      // rows the C test counts.
      gridClearRows(dlgItem(dlg, 105));
      gridAppendRow(dlgItem(dlg, 105), {"CLE", "Cleveland"});
      gridAppendRow(dlgItem(dlg, 105), {"TOL", "Toledo"});
      // Adds the trailing entry row after the data rows; the C test reads "NEW" from its first
      // cell at row 2.
      gridEnsureEntryRow(dlgItem(dlg, 105));
      // Timer 1 fires every 900 ms and drives the blinking in the msg::Timer branch below.
      setTimer(dlg, 1, 900);
      return 0;
    case msg::FieldExit: {
      // For this message lp carries a pointer to the FieldExit describing which field is being
      // left and by what key.
      auto& e = *reinterpret_cast<FieldExit*>(lp);
      log("exit " + std::to_string(e.id) + " " + keyName(e.cause));
      // Only an empty reference is refused; returning 1 after the box keeps the focus in 401,
      // which the C test checks with focus_of.
      if (e.id == 401 && itemText(dlg, 401).empty()) {
        messageBox(dlg, "Reference Number is required.", "Note");
        return 1;
      }
      return 0;
    }
    case msg::Key:
      // F2 opens the menu only when pressed in the Name field 315; lp is the control that had the
      // key.
      if (static_cast<Key>(wp) == Key::F2 && controlId(static_cast<Hwnd>(lp)) == 315) {
        static const std::vector<std::string> units{"PALLET", "DRUM", "BOX"};
        int i = desktop().popupMenu({"Select Type of Unit", units, dlg});
        // A negative index leaves the field as it was; with the menu scripted to index 1 the field
        // becomes "DRUM".
        if (i >= 0) setItemText(dlg, 315, units[static_cast<std::size_t>(i)]);
        return 1;
      }
      return 0;
    case msg::Command: {
      int id = commandId(wp);
      unsigned code = commandCode(wp);
      // Changes are logged before the click filter so typing shows as, for example, "changed 401"
      // even though the command is not handled.
      if (code == notify::Changed) log("changed " + std::to_string(id));
      if (code != notify::Clicked) return 0;
      if (id == btn::Accept) {
        Answer a = messageBox(dlg, "Print Freight Bill?", "Print", Buttons::YesNo, Icon::Question);
        // The answer is logged by name, so a Yes gives the line "print Yes" that the C test looks
        // for.
        log(std::string("print ") + answerName(a));
        return 1;
      }
      if (id == btn::Find) {
        std::string chosen;
        // chosen is captured by reference and filled only when OK is clicked in the lookup, before
        // runDialog returns.
        int r = runDialog(
            lookup(), dlg, [&](Hwnd h, unsigned mm, std::uintptr_t w, std::intptr_t) -> std::intptr_t {
              if (mm == msg::Command && commandId(w) == IdOk && commandCode(w) == notify::Clicked)
                chosen = itemText(h, 401);
              return 0;
            });
        // A Cancel leaves the reference field unchanged; an OK copies whatever the lookup held,
        // for example "TOL".
        if (r == IdOk) setItemText(dlg, 401, chosen);
        return 1;
      }
      if (id == btn::New) {
        // The box limits input to 10 characters; an empty result means the person cancelled, which
        // is written to the Name field as "cancelled".
        auto file = desktop().inputBox({"File Name", "Enter Import File Location/Name:", "", 10, dlg});
        setItemText(dlg, 315, file ? *file : "cancelled");
        return 1;
      }
      return 0;
    }
    case msg::GridKey: {
      auto& e = *reinterpret_cast<GridEvent*>(lp);
      // Delete is handled whether or not the row goes: a No answer still returns 1, and only Yes
      // deletes the row the key was pressed in.
      if (e.key == Key::Delete) {
        if (messageBox(dlg, "Delete This Row", "Confirm", Buttons::YesNo) == Answer::Yes)
          gridDeleteRow(e.grid, e.row);
        return 1;
      }
      return 0;
    }
    case msg::Timer: {
      Hwnd images = dlgItem(dlg, btn::Comments);
      // Toggles between empty and "Images": the first tick turns "Co&mments" into "", the second
      // into "Images", and so on.
      setControlText(images, controlText(images).empty() ? "Images" : "");
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

extern "C" ltl_hwnd fixture_open_terminals(void) {
  // An existing main frame is reused, so opening the screen twice puts both children under one
  // host.
  Hwnd host = mainFrame() ? mainFrame() : createHostFrame("LTL");
  CreateParams p;
  p.kind = Kind::Frame;
  p.className = "PVvxrltl87Dlg";
  p.text = "Terminals";
  p.parent = mdiClient(host);
  p.style = style::Child | style::Visible | style::Caption;
  Hwnd frame = createWindow(p);
  Hwnd dlg = createDialog(terminals(), frame, proc);
  // The dialog becomes the frame's client before the focus is set, so focusing the frame lands in
  // the first field, 401.
  setFrameClient(frame, dlg);
  setFocus(frame);
  return frame;
}

extern "C" int fixture_log(char* buf, size_t size) {
  // With no room to write, only the length is reported, so a caller can size its buffer first.
  if (size == 0 || !buf) return static_cast<int>(g_log.size());
  // Copies at most size - 1 bytes and always terminates: a 10-byte log with size 4 copies 3 bytes
  // and still returns 10, which lets the caller detect the cut.
  std::size_t n = std::min(g_log.size(), size - 1);
  std::memcpy(buf, g_log.data(), n);
  buf[n] = '\0';
  return static_cast<int>(g_log.size());
}

extern "C" void fixture_clear_log(void) {
  g_log.clear();
}
