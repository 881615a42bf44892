// Inside the trucking stand-in: its screens, shared by its exports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "os/messages.h"
#include "siblings/common/support.h"
#include "siblings/q32tr/trucking.h"

namespace sib::trucking {

inline constexpr const char* kModule = "Q32TR.DLL";

// Shows the credit screen; 0 when the user allows the customer, 1 when not. note: the credit state.
int showCreditScreen(os::Hwnd parent, std::string_view customer, std::string_view context, std::string& note);

// Shows the stop file screen with fields filled from data (see trucking.h); the stored stop's
// reference, or nullopt when the user cancelled.
std::optional<std::string> createStop(os::Hwnd parent, std::string_view data, std::string& note);

}  // namespace sib::trucking
