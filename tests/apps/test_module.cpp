// A small module with the LTL module's entry points, for testing the hosts on their own: a
// catalogue, a plain launcher that opens an MDI child through the window system, a question box,
// a batch export with the interactive flag, and an export that reads the host's database.
#include <cstdint>
#include <string>
#include <string_view>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "os/window.h"
#include "q32015/connection.h"

namespace {

const void* g_instance = nullptr;

const os::DialogTemplate& screenTemplate() {
  static const os::DialogTemplate t = os::DialogTemplate("Test Screen")
                                          .heading("A screen of the test module")
                                          .row()
                                          .edit(401, "Reference", 3)
                                          .edit(315, "Name", 40)
                                          .standardButtons();
  return t;
}

// The plain launcher form: bring an open window of the key forward, or build a new one.
int launch(os::Hwnd w, const char* key, const char* caption) {
  os::Hwnd client = os::mdiClient(os::topLevel(w));
  if (!client) return 0;
  if (os::mdiBringForward(client, key) > 0) return 0;
  os::CreateParams p;
  p.kind = os::Kind::Frame;
  p.className = key;
  p.parent = client;
  p.style = os::style::Caption | os::style::SysMenu | os::style::MinimizeBox;
  os::Hwnd frame = os::createWindow(p);
  if (!frame) return 0;
  os::Hwnd dlg = os::createDialog(screenTemplate(), frame);
  if (!dlg) {
    os::destroyWindow(frame);
    return 0;
  }
  os::setFrameClient(frame, dlg);
  os::setWindowText(frame, caption);
  os::showWindow(frame, true);
  os::setFocus(frame);
  os::hostStatusText(w, std::string("Opened ") + caption);
  return 1;
}

}  // namespace

extern "C" {

int Initialize(const void* instance) {
  g_instance = instance;
  return 1;
}

int Terminate(int) {
  return 1;
}

const char* VXRWhatCanIDo(const char* section) {
  std::string_view s = section ? section : "";
  if (s == "MAINTAINANCE")
    return "Test Screen,CreateTestScreen,Ask,AskQuestion,Count,CountTerminals,Not Here,CreateNotHere";
  if (s == "SETUP") return "Setup Screen,CreateSetupScreen";
  return "";
}

int CreateTestScreen(os::Hwnd w) {
  return launch(w, "TestScreenKey", "Test Screen");
}

int CreateSetupScreen(os::Hwnd w) {
  return launch(w, "SetupScreenKey", "Setup Screen");
}

// Answers with the button pressed; the default is the second button, No.
int AskQuestion(os::Hwnd w) {
  return static_cast<int>(
      os::messageBox(w, "Continue?", "Question", os::Buttons::YesNo, os::Icon::Question, 1));
}

// The interactive flag and the host's setting "RetrieveTranConnOne", so a test sees both.
int CreateGenerat210s(os::Hwnd w, int interactive) {
  return interactive * 100 + static_cast<int>(os::hostSetting(w, "RetrieveTranConnOne"));
}

// Rows of the terminals table, read through a connection on the instance Initialize was given.
int CountTerminals(os::Hwnd) {
  VXRSConnection c(g_instance, 1, 0);
  if (!c.ExecSQL("SELECT COUNT(*) FROM VXRLTL87") || !c.FetchNext()) return -1;
  return std::stoi(c.GetColumn(1));
}

// A menu entry whose screen this installation does not have: nothing opens, nothing is said.
int CreateNotHere(os::Hwnd) {
  return 0;
}

// Called by the suite under the module's other name.
int CreateFreight3(os::Hwnd) {
  return 33;
}

}  // extern "C"
