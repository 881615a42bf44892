/*
 * Maps the button, icon and answer enums to display names and to the answers each kind of box
 * offers, and keeps the one installed desktop in a function-local static. When none is installed,
 * desktop() falls back to a built-in headless desktop. The messageBox and beep shorthands forward
 * to whichever desktop is current at the moment of the call. WaitCursor keeps one shared nesting
 * count, so only the outermost of nested guards switches the cursor.
 */
#include "os/desktop.h"

#include "os/headless.h"

namespace os {

const char* buttonsName(Buttons b) {
  switch (b) {
    case Buttons::Ok:
      return "OK";
    case Buttons::OkCancel:
      return "OK/Cancel";
    case Buttons::YesNo:
      return "Yes/No";
    case Buttons::YesNoCancel:
      return "Yes/No/Cancel";
    case Buttons::RetryCancel:
      return "Retry/Cancel";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "?";
}

const char* iconName(Icon i) {
  switch (i) {
    case Icon::None:
      return "none";
    case Icon::Information:
      return "information";
    case Icon::Exclamation:
      return "exclamation";
    case Icon::Question:
      return "question";
    case Icon::Stop:
      return "stop";
  }
  return "?";
}

const char* answerName(Answer a) {
  switch (a) {
    case Answer::None:
      return "None";
    case Answer::Ok:
      return "OK";
    case Answer::Cancel:
      return "Cancel";
    case Answer::Retry:
      return "Retry";
    case Answer::Yes:
      return "Yes";
    case Answer::No:
      return "No";
  }
  return "?";
}

std::vector<Answer> answersOf(Buttons b) {
  switch (b) {
    case Buttons::Ok:
      return {Answer::Ok};
    case Buttons::OkCancel:
      return {Answer::Ok, Answer::Cancel};
    case Buttons::YesNo:
      return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel:
      return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::RetryCancel:
      return {Answer::Retry, Answer::Cancel};
  }
  // An out-of-range value is treated as a plain OK box, so offers(b, Answer::Ok) is true for it.
  return {Answer::Ok};
}

bool offers(Buttons b, Answer a) {
  for (Answer x : answersOf(b))
    if (x == a) return true;
  return false;
}

namespace {
Desktop*& installed() {
  static Desktop* d = nullptr;
  return d;
}
Desktop& builtIn() {
  // Never destroyed: windows torn down at exit may still tell the desktop about it.
  static HeadlessDesktop* d = new HeadlessDesktop();
  return *d;
}
int& waitDepth() {
  static int depth = 0;
  return depth;
}
}  // namespace

Desktop& desktop() {
  Desktop* d = installed();
  return d ? *d : builtIn();
}

// Returning the replaced desktop lets a caller put it back after a scoped swap.
Desktop* setDesktop(Desktop* d) {
  Desktop* old = installed();
  installed() = d;
  return old;
}

Answer messageBox(Hwnd owner, std::string_view text, std::string_view caption, Buttons buttons, Icon icon,
                  int defaultButton) {
  MessageBoxSpec box;
  box.text = std::string(text);
  box.caption = std::string(caption);
  box.buttons = buttons;
  box.icon = icon;
  box.defaultButton = defaultButton;
  box.owner = owner;
  return desktop().messageBox(box);
}

void beep() {
  desktop().beep();
}

WaitCursor::WaitCursor() {
  // Post-increment: only the guard that finds the depth at 0 turns the cursor on. With two nested
  // guards the depth goes 0→1 (on), then 1→2 (no call); destruction goes 2→1 (no call), then 1→0
  // (off). Each call goes to the desktop installed at that moment.
  if (waitDepth()++ == 0) desktop().setWaitCursor(true);
}

WaitCursor::~WaitCursor() {
  if (--waitDepth() == 0) desktop().setWaitCursor(false);
}

}  // namespace os
