// Dialog templates and dialogs made from them.
//
// A template is the dialog resource of a screen: its title and heading, and its controls with their
// identifiers, kinds, labels, input limits and flags, laid out in rows (and, where wanted, in group
// boxes and on tab pages). It is plain data: the headless desktop creates windows from it, and the
// desktop host walks it to build real widgets.
//
//   static const DialogTemplate t = DialogTemplate("Terminals")
//       .heading("Set Up Origin And Destination Terminals")
//       .row().edit(401, "Reference", 3).edit(315, "Name", 80)
//       .row().check(159, "&Transfer Uncomleted Pickups")
//       .row().edit(373, "Vendor Name", 30).readOnly()
//       .hiddenField(171)
//       .standardButtons();
//
// A dialog made from a template is a window (Kind::Dialog) whose children are the controls, each a
// window carrying its identifier, so dlgItem(dialog, id) finds it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/window.h"

namespace os {

// Control flags.
namespace ctl {
inline constexpr std::uint32_t ReadOnly = 0x0001;    // edits: shown, not typed into; grids: no cell edits
inline constexpr std::uint32_t Hidden = 0x0002;      // created invisible
inline constexpr std::uint32_t Disabled = 0x0004;    // created disabled
inline constexpr std::uint32_t DigitsOnly = 0x0008;  // edits: the user can type digits only
inline constexpr std::uint32_t Password = 0x0010;    // edits: shown masked
inline constexpr std::uint32_t Multiline = 0x0020;   // edits: several lines
inline constexpr std::uint32_t Date = 0x0040;        // edits: holds a date (a renderer may offer a picker)
inline constexpr std::uint32_t DefaultButton = 0x0080;
inline constexpr std::uint32_t NewGroup = 0x0100;    // radio: starts a new group even after a radio
inline constexpr std::uint32_t GroupStart = 0x0200;  // set by the template on the first radio of a group
}  // namespace ctl

// Identifiers of the standard buttons of record-maintenance screens.
namespace btn {
inline constexpr int Accept = 379;
inline constexpr int New = 380;
inline constexpr int Find = 381;
inline constexpr int Next = 382;
inline constexpr int Previous = 383;
inline constexpr int Delete = 384;
inline constexpr int Close = IdCancel;  // 2
inline constexpr int Comments = 318;
}  // namespace btn

struct GridColumn {
  std::string heading;
  int width = 80;  // pixels; 0 hides nothing but draws nothing either
  bool hidden = false;
  bool readOnly = false;
  int limit = 0;  // characters a user may type into a cell; 0 = no limit
};

struct ControlTemplate {
  int id = 0;
  Kind kind = Kind::Label;
  std::string label;  // caption of labels, buttons, check boxes, radios, group boxes; field label otherwise
  int limit = 0;      // edits: characters; 0 = no limit
  std::uint32_t flags = 0;
  std::vector<std::string> items;   // combo and list entries; page labels of a tab control
  std::vector<GridColumn> columns;  // grids
  std::string entryMarker;          // grids: first cell of the entry row ("NEW"); empty = no entry row
  int row = 0;                      // layout row, 0 first
  int column = 0;                   // position within the row, 0 first
  int widthChars = 0;               // width hint in characters; 0 = chosen from the limit or label
  int group = -1;                   // index (in controls()) of the group box the control sits in, or -1
  int tab = -1;                     // index (in controls()) of the tab control the control sits on, or -1
  int page = -1;                    // page of that tab control
  int columnBlock = -1;             // layout only: the block of columns the control sits in (its first row)
  int columnIndex = -1;             // and its column there, 0 first
};

struct StandardButtons {
  std::string find = "F&ind";    // some screens say "&Find"
  std::string close = "&Close";  // some screens say "&Cancel"
  bool comments = false;         // 318 "Co&mments"
};

class DialogTemplate {
 public:
  explicit DialogTemplate(std::string title);

  DialogTemplate& heading(std::string text);
  DialogTemplate& row();  // starts a new layout row

  DialogTemplate& label(int id, std::string text);  // id 0 for fixed text nobody changes
  DialogTemplate& edit(int id, std::string label, int limit, std::uint32_t flags = 0);
  DialogTemplate& number(int id, std::string label, int limit, std::uint32_t flags = 0);  // digits only
  DialogTemplate& date(int id, std::string label, std::uint32_t flags = 0);               // 10 characters
  DialogTemplate& hiddenField(int id, int limit = 0);  // an invisible edit (record numbers, codes)
  DialogTemplate& check(int id, std::string label, std::uint32_t flags = 0);
  // Consecutive radios form one group; ctl::NewGroup starts another.
  DialogTemplate& radio(int id, std::string label, std::uint32_t flags = 0);
  DialogTemplate& combo(int id, std::string label, std::vector<std::string> items = {},
                        std::uint32_t flags = 0);
  DialogTemplate& list(int id, std::string label, std::vector<std::string> items = {},
                       std::uint32_t flags = 0);
  // Shows an image (os/controls.h: setPicture); it takes the room the window gives it.
  DialogTemplate& picture(int id, std::string label = {}, std::uint32_t flags = 0);
  DialogTemplate& button(int id, std::string caption, std::uint32_t flags = 0);
  // Editable grids end with an entry row whose first cell is "NEW"; ctl::ReadOnly makes a list grid
  // without one.
  DialogTemplate& grid(int id, std::string label, std::vector<GridColumn> columns, std::uint32_t flags = 0);
  DialogTemplate& entryMarker(std::string marker);  // of the last grid

  // Group box around the controls added until endGroup().
  DialogTemplate& group(std::string label, int id = 0);
  DialogTemplate& endGroup();
  // Layout only: side-by-side columns, each a stack of rows (and group boxes) of its own, from
  // columns() through nextColumn() to endColumns(); at the top level of the dialog.
  DialogTemplate& columns();
  DialogTemplate& nextColumn();
  DialogTemplate& endColumns();
  // Tab control: the controls added after page() sit on that page until the next page() or endTabs().
  DialogTemplate& tabs(int id);
  DialogTemplate& page(std::string label);
  DialogTemplate& endTabs();

  // 379 "&Accept", 380 "&New", 381 "F&ind", 382 "Ne&xt", 383 "&Previous", 384 "&Delete", 2 "&Close"
  // in a row of their own; Next, Previous and Delete start disabled.
  DialogTemplate& standardButtons(const StandardButtons& options = {});

  // Modifiers of the control added last.
  DialogTemplate& readOnly();
  DialogTemplate& hide();
  DialogTemplate& disable();
  DialogTemplate& digitsOnly();
  DialogTemplate& widthChars(int chars);
  DialogTemplate& defaultButton();

  const std::string& title() const { return title_; }
  const std::string& headingText() const { return heading_; }
  const std::vector<ControlTemplate>& controls() const { return controls_; }
  const ControlTemplate* find(int id) const;  // first control with this id (id != 0)
  int rowCount() const { return row_ + 1; }
  // Controls of one layout row in order (group boxes and tab controls included).
  std::vector<const ControlTemplate*> rowControls(int row) const;
  // Problems a dialog cannot be made with: repeated identifiers, a page outside tabs, an unclosed
  // group... Empty when the template is sound.
  std::vector<std::string> problems() const;

 private:
  ControlTemplate& add(Kind kind, int id, std::string label, std::uint32_t flags);
  ControlTemplate* last();

  std::string title_;
  std::string heading_;
  std::vector<ControlTemplate> controls_;
  int row_ = 0;
  int nextColumn_ = 0;
  int openGroup_ = -1;
  int openTabs_ = -1;
  int openPage_ = -1;
  int openColumns_ = -1;  // the block's first row
  int column_ = -1;
  std::vector<std::string> errors_;
};

// ---- dialogs -----------------------------------------------------------------------------------
// A modeless dialog (for example the client of an MDI child frame). The procedure gets InitDialog
// (lParam = param) once the controls exist; unless it handles InitDialog (nonzero) or moves the
// focus itself, the focus goes to the first tab stop. Returns 0 when the template has problems()
// (lastError() tells which).
Hwnd createDialog(const DialogTemplate& t, Hwnd parent, WndProc proc = {}, std::intptr_t param = 0,
                  std::string_view className = {});
// A modal dialog: created, run by the installed desktop until endDialog, destroyed. The owner's
// top-level window is disabled meanwhile. Returns the code passed to endDialog (IdCancel when the
// dialog could not be made or nobody ended it).
int runDialog(const DialogTemplate& t, Hwnd owner, WndProc proc = {}, std::intptr_t param = 0);
// Modal: ends the run with code. Modeless: destroys the dialog (and its frame).
bool endDialog(Hwnd dlg, int code);
bool isModal(Hwnd dlg);
bool dialogEnded(Hwnd dlg);
int dialogResult(Hwnd dlg);

Hwnd dlgItem(Hwnd dlg, int id);       // a direct child with this identifier
Hwnd findControl(Hwnd root, int id);  // any descendant; a visible one is preferred
Hwnd ownerDialog(Hwnd h);             // the nearest dialog at or above h
const DialogTemplate* dialogTemplate(Hwnd dlg);
const ControlTemplate* controlTemplate(Hwnd control);

// Tab order: the dialog's controls in template order that can take the focus now (visible, enabled,
// not read-only; one radio per group). nextTabStop wraps around.
std::vector<Hwnd> tabStops(Hwnd dlg);
Hwnd nextTabStop(Hwnd dlg, Hwnd from, bool forward = true);

// The MDI child frame or top-level dialog around h is destroyed (the screen closes).
bool destroyScreen(Hwnd h);

}  // namespace os
