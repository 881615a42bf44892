/*
 * Keeps the single ModuleState as a function-local static created on first use, and keeps the
 * screen slots indexed by the numeric ScreenKind value.
 */
#include "ltl/host/state.h"

#include "q32015/screen.h"

namespace ltl {

void ModuleState::initialize(uintptr_t connection) {
  connectionInstance = connection;
  keyPreset.clear();
  viewBillPreset.clear();
  newBillPreset.clear();
  quotePreset.clear();
  referencePreset.clear();
  billTransferSlot.clear();
  recurringPreset.clear();
  billSearchMode = 1;
  for (auto& s : current) s = nullptr;
}

ModuleState& state() {
  static ModuleState s;
  return s;
}

void registerScreen(ScreenKind kind, q32::WindowObject* screen) {
  state().current[static_cast<size_t>(kind)] = screen;
  // The destroy hook captures only the kind. Registering null just empties the slot and installs
  // no hook.
  if (screen) screen->whenDestroyed([kind](q32::WindowObject* gone) { unregisterScreen(kind, gone); });
}

void unregisterScreen(ScreenKind kind, const q32::WindowObject* screen) {
  auto& slot = state().current[static_cast<size_t>(kind)];
  if (slot == screen) slot = nullptr;
}

q32::WindowObject* currentScreen(ScreenKind kind) {
  return state().current[static_cast<size_t>(kind)];
}

}  // namespace ltl
