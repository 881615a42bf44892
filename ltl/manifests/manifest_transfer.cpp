/*
 * Runs the move of manifests to history for a typed date. It trims and parses the date, asks
 * manifestsThrough for the references dated through it, has the user confirm the count, then calls
 * moveToHistory once per reference under a progress window. Every early exit shows a message box
 * and returns the count moved so far, which is zero before the loop. At static initialization a
 * weakly declared setter, when linked, receives a callback that picks a database and runs the same
 * transfer.
 */
#include "ltl/manifests/manifest_transfer.h"

#include <functional>
#include <vector>

#include "ltl/host/module.h"
#include "ltl/manifests/manifest_service.h"
#include "os/desktop.h"
#include "q32015/dates.h"
#include "q32015/text.h"
#include "q32015/views.h"

namespace ltl::manifests {

int transferToHistory(os::Hwnd parent, q32::Database& db, const std::string& typed) {
  // Only the trimmed text is tested and parsed, so whitespace alone counts as no date.
  const std::string date(q32::trim(typed));
  if (date.empty()) {
    os::messageBox(parent, "Please Enter Date", "Tallowmere", os::Buttons::Ok, os::Icon::Exclamation);
    return 0;
  }
  auto showFailure = [&](const q32::Failure& f) {
    os::messageBox(parent, f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
  };
  // makeDate yields an empty result on text it cannot parse; the query is then given the parsed
  // date rendered by mdy(), not the typed text.
  const auto when = q32::makeDate(date);
  if (!when) {
    os::messageBox(parent, "Invalid Date", "Invalid Data", os::Buttons::Ok, os::Icon::Exclamation);
    return 0;
  }
  std::vector<std::string> refs;
  q32::Failure f;
  if (!manifestsThrough(db, when->mdy(), refs, f)) {
    showFailure(f);
    return 0;
  }
  if (refs.empty()) {
    os::messageBox(parent, "No Manifest's To transfer", "Tallowmere", os::Buttons::Ok, os::Icon::Information);
    return 0;
  }
  if (os::messageBox(parent,
                     _Fmt("%li Records Will Be Transfered To Manifest History File,\n Continue ?",
                          static_cast<long>(refs.size())),
                     "Confirm", os::Buttons::YesNo, os::Icon::Question) != os::Answer::Yes)
    return 0;
  // The count of manifests that moved feeds both the progress position and the return value, so a
  // cancel or failure mid-run still returns how many already went to history.
  int moved = 0;
  {
    // The inner block confines the progress object to the loop, ahead of the closing message.
    auto progress = os::desktop().openProgress("Transfer Manifests To History", parent);
    progress->setRange(0, static_cast<long>(refs.size()));
    for (const auto& ref : refs) {
      // Cancel is checked only between manifests; answering No clears the request and the loop
      // goes on with the current reference.
      if (progress->cancelRequested()) {
        if (os::messageBox(parent, "Cancel Operation?", "Confirm", os::Buttons::YesNo, os::Icon::Question) ==
            os::Answer::Yes)
          return moved;
        progress->clearCancel();
      }
      progress->setText(ref);
      if (!moveToHistory(db, ref, f)) {
        showFailure(f);
        return moved;
      }
      progress->setPosition(++moved);
    }
  }
  os::messageBox(parent, "Transfer To Manifest History Complete.", "Tallowmere", os::Buttons::Ok,
                 os::Icon::Information);
  return moved;
}

}  // namespace ltl::manifests

// The end-of-day screen runs this transfer in its manifest form. It takes the transfer through the
// pickups subsystem's hook, referred to weakly so that the manifests build on their own as well.
namespace ltl {
using ManifestTransfer = std::function<bool(os::Hwnd owner, const q32::Date& through)>;
[[gnu::weak]] void setManifestTransfer(ManifestTransfer transfer);
}  // namespace ltl

namespace {

// Runs once during static initialization. Under the weak declaration the setter's address is null
// when no definition is linked, and then nothing is registered and the flag is false.
[[maybe_unused]] const bool kTransferOffered = [] {
  if (!ltl::setManifestTransfer) return false;
  ltl::setManifestTransfer([](os::Hwnd owner, const q32::Date& through) {
    std::shared_ptr<q32::Database> db;
    // The database bound to the view module's instance is preferred and the default database is
    // the fallback; with neither, the callback returns false without a message.
    if (q32::InstanceHandle instance = q32::viewInstance(ltl::kViewModuleName))
      db = q32::databaseFor(instance);
    if (!db) db = q32::defaultDatabase();
    if (!db) return false;
    // The moved count is not passed back: once a database is found the callback returns true
    // whatever the transfer did.
    ltl::manifests::transferToHistory(owner, *db, through.mdy());
    return true;
  });
  return true;
}();

}  // namespace
