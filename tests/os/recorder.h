// A dialog procedure for tests: records what reaches it as short lines ("exit 401 Enter",
// "changed 401", "command 379", "gridkey 105 Delete 2,0"...) and lets a test react to messages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "os/controls.h"
#include "os/dialog.h"
#include "os/messages.h"
#include "os/window.h"

namespace os::testing {

// Collects a log of the messages that reach a dialog and holds optional reactions to them. The
// procedure from proc() captures this, so the Recorder must outlive every window that is given
// that procedure.
struct Recorder {
  // Holds one entry per logged message, in arrival order. Tests compare it whole, so the text
  // formats written below are part of what the tests expect.
  std::vector<std::string> log;
  // Optional reactions; return nonzero to mark the message handled.
  std::function<std::intptr_t(const FieldExit&)> onExit;
  // Called for every Command message after its log line, whatever the notification code, including
  // codes that log nothing.
  std::function<std::intptr_t(int id, unsigned code)> onCommand;
  std::function<std::intptr_t(const GridEvent&)> onGridKey;
  std::function<std::intptr_t(const GridEvent&)> onCellExit;
  std::function<std::intptr_t(Key, Hwnd)> onKey;
  // Returns nothing, unlike the other reactions: a Timer message is answered with 1 whether or not
  // this is set.
  std::function<void(unsigned id)> onTimer;
  // Focus notifications are logged only when this is set, so tests that leave it off never see
  // focus lines.
  bool recordFocus = false;
  // When set, each Key message is logged as "key <name> in <control id>". onKey runs either way.
  bool recordKeys = false;

  WndProc proc() {
    return [this](Hwnd h, unsigned m, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
      switch (m) {
        case msg::InitDialog:
          log.push_back("init");
          return 0;
        case msg::FieldExit: {
          // lp is taken as a pointer to a FieldExit. The grid cases below read lp the same way as
          // a GridEvent.
          auto& e = *reinterpret_cast<FieldExit*>(lp);
          // Example: leaving field 401 with Enter towards control 379 logs "exit 401 Enter ->
          // 379". With no target the arrow part is left out.
          log.push_back("exit " + std::to_string(e.id) + " " + keyName(e.cause) +
                        (e.target ? " -> " + std::to_string(controlId(e.target)) : ""));
          return onExit ? onExit(e) : 0;
        }
        case msg::Command: {
          int id = commandId(wp);
          unsigned code = commandCode(wp);
          // Only these notification codes are logged. Any other code logs nothing but still
          // reaches onCommand.
          if (code == notify::Changed) log.push_back("changed " + std::to_string(id));
          if (code == notify::Clicked) log.push_back("command " + std::to_string(id));
          if (code == notify::SelChange) log.push_back("selchange " + std::to_string(id));
          if (code == notify::DoubleClick) log.push_back("dblclick " + std::to_string(id));
          if (recordFocus && code == notify::Focus) log.push_back("focus " + std::to_string(id));
          return onCommand ? onCommand(id, code) : 0;
        }
        case msg::Key:
          if (recordKeys)
            log.push_back(std::string("key ") + keyName(static_cast<Key>(wp)) + " in " +
                          std::to_string(controlId(static_cast<Hwnd>(lp))));
          // wp carries the key and lp the handle of the control it was pressed in.
          return onKey ? onKey(static_cast<Key>(wp), static_cast<Hwnd>(lp)) : 0;
        case msg::GridKey: {
          auto& e = *reinterpret_cast<GridEvent*>(lp);
          // Example: Delete on row 2, column 0 of grid 105 logs "gridkey 105 Delete 2,0".
          log.push_back("gridkey " + std::to_string(e.id) + " " + keyName(e.key) + " " + cell(e));
          return onGridKey ? onGridKey(e) : 0;
        }
        case msg::GridCellExit: {
          auto& e = *reinterpret_cast<GridEvent*>(lp);
          log.push_back("cellexit " + std::to_string(e.id) + " " + keyName(e.key) + " " + cell(e));
          return onCellExit ? onCellExit(e) : 0;
        }
        case msg::GridCellEdited: {
          auto& e = *reinterpret_cast<GridEvent*>(lp);
          // Edited, header click and double click have no reaction hook. They are only logged and
          // answered with 0.
          log.push_back("edited " + std::to_string(e.id) + " " + cell(e));
          return 0;
        }
        case msg::GridHeaderClick: {
          auto& e = *reinterpret_cast<GridEvent*>(lp);
          log.push_back("header " + std::to_string(e.id) + " " + std::to_string(e.column));
          return 0;
        }
        case msg::GridDoubleClick: {
          auto& e = *reinterpret_cast<GridEvent*>(lp);
          log.push_back("celldbl " + std::to_string(e.id) + " " + cell(e));
          return 0;
        }
        case msg::Timer:
          // wp is the timer id, so timer 1 logs "timer 1".
          log.push_back("timer " + std::to_string(wp));
          if (onTimer) onTimer(static_cast<unsigned>(wp));
          return 1;
        default:
          (void)h;
          return 0;
      }
    };
  }

  // Empties only the log; reactions and flags stay as they were set.
  void clear() { log.clear(); }

 private:
  // Formats a grid position as "row,column", so row 2, column 0 gives "2,0".
  static std::string cell(const GridEvent& e) {
    return std::to_string(e.row) + "," + std::to_string(e.column);
  }
};

}  // namespace os::testing
