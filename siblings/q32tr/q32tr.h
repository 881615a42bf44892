// Inside the trucking stand-in: its screens, shared by its exports.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "os/messages.h"
#include "q32015/screen.h"
#include "siblings/common/screens.h"
#include "siblings/common/support.h"
#include "siblings/q32tr/trucking.h"

namespace sib::trucking {

inline constexpr const char* kModule = "Q32TR.DLL";

// Shows the credit screen; 0 when the user allows the customer, 1 when not. note: the credit state.
int showCreditScreen(os::Hwnd parent, std::string_view customer, std::string_view context, std::string& note);

// Shows the stop file screen with fields filled from data (see trucking.h); the stored stop's
// reference, or nullopt when the user cancelled.
std::optional<std::string> createStop(os::Hwnd parent, std::string_view data, std::string& note);

using sib::openMdiScreen;

// The failure-code file (VXRTR37), record maintenance.
inline constexpr const char* kFailureCaption = "Failures";
namespace failure {
inline constexpr int Code = 401, Descript = 332;
}
int openFailureFile(os::Hwnd parent);

// The PO number search over VXRTRPO: bills (F), quotes (Q) and pickups (P) with a PO number that
// begins with the text typed; a row opens its document through the LTL module.
inline constexpr const char* kPoSearchCaption = "PO Number Search";
namespace posearch {
inline constexpr int PoNumber = 701, Bills = 702, Quotes = 703, Pickups = 704;
inline constexpr int List = 710;
inline constexpr int Search = 720, Open = 721;
// Columns: PO number, source text, document number, customer, name, pickup date, origin city,
// destination city, then the source letter and the document's RECNO (hidden).
inline constexpr int kDocumentColumn = 2, kSourceColumn = 8, kRecnoColumn = 9;
}  // namespace posearch
int openPoSearch(os::Hwnd parent);

}  // namespace sib::trucking
