// Module-wide state: the presets through which an entry point hands a key to the screen it
// opens, the bill transfer slot, the bill kind and modes, and the registry of the current
// screen of each kind. Lives as long as the module is loaded; nothing of it is saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace q32 {
class WindowObject;
}

namespace ltl {

// A fixed-size text buffer (terminator included). A text that does not fit is refused and the
// buffer keeps its old value: a key cut short could open the wrong record.
template <size_t N>
class Preset {
 public:
  static constexpr size_t kSize = N;
  bool set(std::string_view text) {
    if (text.size() >= N || text.find('\0') != std::string_view::npos) return false;
    text.copy(buf_, text.size());
    buf_[text.size()] = '\0';
    return true;
  }
  void clear() { buf_[0] = '\0'; }
  bool empty() const { return buf_[0] == '\0'; }
  const char* c_str() const { return buf_; }
  std::string_view view() const { return buf_; }

 private:
  char buf_[N] = {};
};

// Kinds of screen an entry point or another screen may need to reach while it is open.
enum class ScreenKind {
  FreightBill,         // the current generation of the freight bill screen
  FreightBillEarlier,  // the earlier, tabbed generation
  Quotes,
  Pickup,
  PickupHistory,
  Messages214,
  ZipService,
  Count
};

struct ModuleState {
  uintptr_t moduleInstance = 0;
  uintptr_t connectionInstance = 0;

  Preset<50> keyPreset;
  Preset<100> viewBillPreset;
  Preset<50> newBillPreset;
  Preset<50> quotePreset;
  Preset<50> referencePreset;
  Preset<26> billTransferSlot;
  // The recurring template chosen on the transfer screen, read once by the "Transfer Recurring
  // Bills" screen it opens (and kept there for "More Bills For This Recurring Entry").
  Preset<50> recurringPreset;

  int billKind = 0;                // 1 ordinary bills, 2 interline bills
  int billFromRecord = 0;          // 1 when the bill is made from a pickup or a quote
  int billSearchMode = 0;          // 1 normal, 2 "Uncompleted Delivery"
  unsigned char endOfDayMode = 0;  // 0 end of day, 1 transfer manifests to history

  q32::WindowObject* current[static_cast<size_t>(ScreenKind::Count)] = {};

  // What Initialize resets: presets, the slot and the registry; bill kind, bill-from-record
  // flag and end-of-day mode keep their values.
  void initialize(uintptr_t connection);
};

ModuleState& state();

// The registry: a screen is recorded when it is created and removed when it goes, but only while
// the entry still names it, so that an older screen of the same kind closing does not unregister a
// newer one. registerScreen arranges the removal itself (the screen's destruction hook).
void registerScreen(ScreenKind kind, q32::WindowObject* screen);
void unregisterScreen(ScreenKind kind, const q32::WindowObject* screen);
q32::WindowObject* currentScreen(ScreenKind kind);
// The current screen of a kind as the interface an entry point needs (null when there is none or
// it does not offer that interface).
template <class T>
T* currentScreenAs(ScreenKind kind) {
  return dynamic_cast<T*>(currentScreen(kind));
}

// Runs a call with a preset set, emptying the preset when the call returns, as every preset
// entry point does. Returns 0 without calling when the text does not fit the preset.
template <size_t N, class F>
int withPreset(Preset<N>& preset, const char* text, F&& call) {
  if (!preset.set(text ? std::string_view(text) : std::string_view())) return 0;
  int result = call();
  preset.clear();
  return result;
}

}  // namespace ltl
