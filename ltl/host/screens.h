// How the launchers find the screens they open, and what entry points need of an open screen.
//
// Each screen's source file registers a factory under its class name, the name the launcher table
// gives it:
//
//   // ltl/framework/terminals.cpp
//   class PVvxrltl87Dlg : public q32::MyWin { ... explicit PVvxrltl87Dlg(os::Hwnd parent); ... };
//   LTL_REGISTER_SCREEN(PVvxrltl87Dlg);
//
// A launcher whose screen has no factory cannot create its window: it returns 0 and shows nothing.
// Batch operations that are exports of the module (ZipImport, CreditLimits, ...) are registered the
// same way by the subsystem that runs them (LTL_REGISTER_OPERATION).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/messages.h"
#include "q32015/screen.h"

namespace ltl {

// ---- screen factories ---------------------------------------------------------------------------
// Builds a screen object with the window the launcher was called with (or the MDI client, for the
// launchers that say so) as its parent. Its window is made by the launcher.
using ScreenFactory = std::function<std::unique_ptr<q32::PVDialog>(os::Hwnd parent)>;

// Registers a factory under a screen class name. False (and nothing changes) when the name is
// already taken: two screens claiming one name is a mistake to find at once.
bool registerScreenFactory(std::string_view className, ScreenFactory factory);
// The factory of a class name, or null.
const ScreenFactory* findScreenFactory(std::string_view className);
// Names with a factory, sorted.
std::vector<std::string> registeredScreens();

// Puts a factory in place for as long as it lives and restores what was there before (tests, and
// hosts that replace a screen). An empty factory hides the name's factory meanwhile.
class ScopedScreenFactory {
 public:
  ScopedScreenFactory(std::string className, ScreenFactory factory);
  ~ScopedScreenFactory();
  ScopedScreenFactory(const ScopedScreenFactory&) = delete;
  ScopedScreenFactory& operator=(const ScopedScreenFactory&) = delete;

 private:
  std::string name_;
  std::unique_ptr<ScreenFactory> previous_;
};

#define LTL_REGISTER_SCREEN(Class)                                                                 \
  [[maybe_unused]] static const bool ltl_screen_registered_##Class = ::ltl::registerScreenFactory( \
      #Class,                                                                                      \
      [](os::Hwnd parent) -> std::unique_ptr<q32::PVDialog> { return std::make_unique<Class>(parent); })

// ---- batch operations ---------------------------------------------------------------------------
// A batch operation run by an export: the parent window, and the export's second argument where it
// has one (CreateGenerat210s: 1 interactive, 0 unattended; 0 for the others).
using Operation = std::function<int(os::Hwnd parent, int flag)>;

bool registerOperation(std::string_view exportName, Operation operation);
const Operation* findOperation(std::string_view exportName);

class ScopedOperation {
 public:
  ScopedOperation(std::string exportName, Operation operation);
  ~ScopedOperation();
  ScopedOperation(const ScopedOperation&) = delete;
  ScopedOperation& operator=(const ScopedOperation&) = delete;

 private:
  std::string name_;
  std::unique_ptr<Operation> previous_;
};

#define LTL_REGISTER_OPERATION(ExportName, function)                         \
  [[maybe_unused]] static const bool ltl_operation_registered_##ExportName = \
      ::ltl::registerOperation(#ExportName, function)

// ---- what entry points need of open screens -----------------------------------------------------
// A screen an entry point can move to a stored record (the pickup and pickup history screens,
// ViewPickUps) or make read its record again (the quotes screen, UpdateQuote).
class RecordScreen {
 public:
  virtual ~RecordScreen() = default;
  // Shows the record with this RECNO (with its lines); false when there is none.
  virtual bool showRecord(double recno) = 0;
  // Reads the record shown again from the database.
  virtual void reloadRecord() = 0;
};

// A freight bill screen that asked the trucking module for a new stop (consignee or shipper side).
// When the user has stored the stop, FinishCreateTruckStopFileWithData hands its reference here:
// the screen puts it into the field of the side it asked for, labels the field's source
// "Stop File", reloads and validates the field as if the user had left it.
class StopFileClient {
 public:
  virtual ~StopFileClient() = default;
  virtual void stopFileCreated(std::string_view stopReference) = 0;
};

}  // namespace ltl
