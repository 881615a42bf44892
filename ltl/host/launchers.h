// The screen launchers: every Create... export that opens one screen of the module as an MDI child
// of the host, or brings the open one forward. One table (launchers.cpp) names for each export its
// form, window key, screen class and title; the exports and the algorithm below both follow it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ltl/host/state.h"
#include "os/messages.h"

namespace ltl {

enum class LaunchForm {
  Plain,                  // one window; brought forward when open; saved position
  Multi,                  // a new window on every call; the key only names the frame
  KeyPreset,              // one window per key preset value
  KeyPresetTail,          // one window per key preset value without its first character
  ReferenceKey,           // one window per reference preset value
  MultiKeyPreset,         // a new window on every call, its frame named by the key preset
  ArgumentKey,            // one window per key argument; parent is the MDI client; no saved position
  Registered,             // one window, recorded as the current screen of its kind; no saved position
  RegisteredArgumentKey,  // the same, one window per key argument
  Tabbed,                 // the earlier freight bill screens: a tab window with two pages
};

struct LauncherEntry {
  const char* exportName;
  LaunchForm form;
  const char* key;     // the fixed window key (Plain, Multi, Registered); null when it comes from elsewhere
  const char* screen;  // the screen class built (the first page for Tabbed)
  const char* title;   // the frame caption
  ScreenKind registerAs = ScreenKind::Count;  // Registered forms: which current screen it becomes
};

// The whole table, in the order of the export list.
const std::vector<LauncherEntry>& launcherTable();
const LauncherEntry* findLauncher(std::string_view exportName);

// Runs a launcher: `keyArgument` is the key of the ArgumentKey forms. Returns what the export
// returns: 1 when a window was created, 0 when one was brought forward, when creating it failed
// (no host frame, no factory for the screen, the window could not be made), or after a tabbed
// screen opened; 1 without a window for tabbed screens when resources are low.
int launch(const LauncherEntry& entry, os::Hwnd parent, std::string_view keyArgument = {});
int launch(std::string_view exportName, os::Hwnd parent, std::string_view keyArgument = {});

// The host's frame for a window of it (0 when there is none): the top-level window above it when
// that has an MDI client, else the application's main frame.
os::Hwnd hostFrameFor(os::Hwnd window);

// Second page of the tabbed freight bill screens.
inline constexpr const char* kTabbedSecondPage = "PVvxrltl82Dlg";

}  // namespace ltl
