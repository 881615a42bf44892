// The dispatch lists "View Pick Ups" (PVvxrltl25Dlg) and "View Pick Up History" (PVvxrltl35Dlg),
// and the "End Of Day" screen (PVvxrltl5Dlg) that moves picked-up pickups to history or, opened as
// "Transfer Manifests to History", runs the manifest transfer.
#pragma once

#include <functional>
#include <string>

#include "os/window.h"
#include "q32015/dates.h"

namespace ltl {

namespace pickupviews {
inline constexpr int StartDate = 201;
inline constexpr int EndDate = 202;
inline constexpr int Driver = 203;
inline constexpr int Origin = 204;
inline constexpr int Destination = 205;
inline constexpr int Shipper = 206;
inline constexpr int ShipperName = 207;
inline constexpr int ShipperCity = 208;
inline constexpr int NotAssigned = 211;
inline constexpr int Assigned = 212;
inline constexpr int ExpPickup = 213;
inline constexpr int PickedUp = 214;
inline constexpr int Delivered = 215;
inline constexpr int All = 216;
inline constexpr int Rows = 220;
inline constexpr int TotalPallets = 231;
inline constexpr int TotalWeight = 232;
inline constexpr int List = 241;
inline constexpr int Print = 242;
inline constexpr int RecnoColumn = 12;  // of the list grid

inline constexpr int ThroughDate = 301;  // end of day
}  // namespace pickupviews

// The manifest transfer the end-of-day screen runs in its manifest form: the owner window and the
// through date; true when it ran. Put in place by the manifests subsystem; without one the screen
// says the transfer is not available.
using ManifestTransfer = std::function<bool(os::Hwnd owner, const q32::Date& through)>;
void setManifestTransfer(ManifestTransfer transfer);

}  // namespace ltl
