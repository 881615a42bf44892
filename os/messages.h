// Window messages, notification codes and keys of the window system.
//
// Numbers of the classic messages follow the platform the module was written for, so that code
// which reasons about message numbers (for example a dialog procedure that passes over messages
// 10 and 31 before binding itself) behaves the same here. Messages of our own start at 0x0500.
#pragma once

#include <cstdint>

namespace os {

using Hwnd = std::uintptr_t;  // window handle; 0 is "no window"; never reused within a process

namespace msg {
inline constexpr unsigned Create = 0x0001;     // sent once after a non-dialog window exists
inline constexpr unsigned Destroy = 0x0002;    // the window is being destroyed (children still exist)
inline constexpr unsigned Move = 0x0003;       // position changed
inline constexpr unsigned Size = 0x0005;       // size changed
inline constexpr unsigned SetFocus = 0x0007;   // the window got the focus; wParam = window that lost it
inline constexpr unsigned KillFocus = 0x0008;  // the window lost the focus; wParam = window that gets it
inline constexpr unsigned Enable = 0x000A;     // wParam = 1 enabled, 0 disabled
inline constexpr unsigned Close = 0x0010;      // the user asks to close (default: see defWindowProc)
inline constexpr unsigned Show = 0x0018;       // wParam = 1 shown, 0 hidden
inline constexpr unsigned CancelMode = 0x001F;
inline constexpr unsigned NcDestroy = 0x0082;   // last message a window receives; owners free objects here
inline constexpr unsigned InitDialog = 0x0110;  // dialog and its controls exist; lParam = creation parameter
inline constexpr unsigned Command = 0x0111;     // wParam = id | code << 16; lParam = control handle
inline constexpr unsigned Timer = 0x0113;       // wParam = timer id

// Our own, sent to the dialog that owns the control concerned.
inline constexpr unsigned Key = 0x0500;        // a key in a control; wParam = Key, lParam = control.
                                               // Nonzero result: consumed, no default handling.
inline constexpr unsigned FieldExit = 0x0501;  // the user leaves a field; wParam = id, lParam = FieldExit*.
                                               // Nonzero result keeps the focus in the field.
inline constexpr unsigned GridKey = 0x0502;    // key in a grid; wParam = id, lParam = GridEvent*.
                                               // Nonzero result: consumed, no default move.
inline constexpr unsigned GridCellExit = 0x0503;     // leaving the current cell; lParam = GridEvent*.
                                                     // Nonzero result keeps the current cell.
inline constexpr unsigned GridCellEdited = 0x0504;   // the user changed a cell; lParam = GridEvent*
inline constexpr unsigned GridHeaderClick = 0x0505;  // lParam = GridEvent* (column set, row -1).
                                                     // Default: sort by it (toggle on repeat).
inline constexpr unsigned GridDoubleClick = 0x0506;  // lParam = GridEvent*

// Host messages, answered by the host's top-level frame (see hostModuleHandle and friends).
inline constexpr unsigned HostModuleHandle =
    7000;                                         // lParam = const char* module file name; result handle or 0
inline constexpr unsigned HostStatusText = 7001;  // lParam = const char* text
inline constexpr unsigned HostSetting = 7002;     // lParam = const char* setting name; result value
}  // namespace msg

// Notification codes carried in the high word of a Command's wParam. A control sends several kinds
// (a check box clicked sends Clicked, then Changed), so a procedure always looks at the code as
// well as the identifier.
namespace notify {
inline constexpr unsigned Clicked = 0;           // button pressed, check box or radio button clicked
inline constexpr unsigned Focus = 0x0100;        // the control got the focus
inline constexpr unsigned Unfocus = 0x0200;      // the control lost the focus
inline constexpr unsigned Changed = 0x0300;      // the USER changed the control's value (never a program)
inline constexpr unsigned SelChange = 0x0400;    // the user chose another list entry or tab page
inline constexpr unsigned DoubleClick = 0x0500;  // list entry double-clicked
}  // namespace notify

inline constexpr std::uintptr_t makeCommand(int id, unsigned code) {
  return (static_cast<std::uintptr_t>(code) << 16) | (static_cast<std::uintptr_t>(id) & 0xFFFFu);
}
inline constexpr int commandId(std::uintptr_t wParam) {
  return static_cast<int>(wParam & 0xFFFFu);
}
inline constexpr unsigned commandCode(std::uintptr_t wParam) {
  return static_cast<unsigned>((wParam >> 16) & 0xFFFFu);
}

// Standard command identifiers.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;  // also the "&Close" button of every screen

// Keys a user can press. The values are those of the C automation API (automation.h).
enum class Key : int {
  None = 0,
  Enter = 1,
  Tab = 2,
  ShiftTab = 3,
  Escape = 4,
  Left = 5,
  Right = 6,
  Up = 7,
  Down = 8,
  Delete = 9,
  Insert = 10,
  Home = 11,
  End = 12,
  PageUp = 13,
  PageDown = 14,
  Space = 15,
  F1 = 21,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Click = 100,  // not a key: the cause of a field exit when the user clicked elsewhere
};

const char* keyName(Key k);

// What a field exit carries (lParam of msg::FieldExit).
struct FieldExit {
  int id = 0;             // identifier of the control left
  Hwnd control = 0;       // the control left
  Key cause = Key::None;  // Enter, Tab, ShiftTab or Click
  Hwnd target = 0;        // with Click: the window clicked
  // Forward is Enter or Tab: the user moves on rather than back.
  bool forward() const { return cause == Key::Enter || cause == Key::Tab; }
};

// What grid messages carry.
struct GridEvent {
  int id = 0;
  Hwnd grid = 0;
  int row = -1;
  int column = -1;
  Key key = Key::None;  // GridKey, GridCellExit: the key (or Click) concerned
};

}  // namespace os
