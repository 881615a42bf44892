// Moving old manifests to history, as the end-of-day screen's manifest form runs it
// ("Transfer Manifests to History", "&Transfer Manifests Through Date").
#pragma once

#include <string>

#include "os/window.h"
#include "q32015/db.h"

namespace ltl::manifests {

// Moves every manifest dated through `date` (as typed) to history with the questions, progress and
// closing message of the end-of-day screen. Each manifest (header and lines) moves in its own
// transaction: a failure stops the run with the manifests moved so far in history and the rest,
// the failed one included, still current. Cancel in the progress window asks "Cancel Operation?"
// and, answered Yes, stops between two manifests. Returns how many manifests were moved.
int transferToHistory(os::Hwnd parent, q32::Database& db, const std::string& date);

}  // namespace ltl::manifests
