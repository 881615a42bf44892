// ltl-desktop: the desktop host. Loads the LTL module beside it, opens the database and shows the
// module's screens in an MDI window.
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSize>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "apps/common/host.h"
#include "apps/common/module.h"
#include "apps/common/startup.h"
#include "apps/desktop/main_window.h"
#include "apps/desktop/qt_desktop.h"

namespace {

// Printed on --help, and after every usage error, which exits with status 2.
const char kUsage[] =
    "Usage: ltl-desktop [--database URL] [--screenshot EXPORT --output FILE.png [--size WxH]\n"
    "                   [--type ID=TEXT | --press ID]...]\n"
    "\n"
    "  --database URL      sqlite:PATH or postgresql://... (default: $LTL_DATABASE, else Database in\n"
    "                      the [Host] section of ltl.ini in the settings folder, else the embedded\n"
    "                      file $XDG_DATA_HOME/ltl/ltl.sqlite, made with the demo data on first use)\n"
    "  --screenshot EXPORT open the screen of a menu export (e.g. CreateTerminals), save a picture of\n"
    "                      its window to the --output file and exit; message boxes are answered with\n"
    "                      their default button. Works without a display: QT_QPA_PLATFORM=offscreen\n"
    "  --size WxH          with --screenshot: the main window at that size, and the picture of all of\n"
    "                      it (the screen as it opens in such a window)\n"
    "  --type ID=TEXT      with --screenshot, before the picture: type TEXT into the field ID of the\n"
    "                      screen and leave it with Tab, as a person would (a pro number loads a bill)\n"
    "  --press ID          with --screenshot, before the picture: press the button ID (Re-Calc ...);\n"
    "                      --type and --press are done in the order given\n"
    "  -h, --help          this text\n";

// Makes the desktop the os layer's desktop for the guard's lifetime and clears it at the end. The
// guard is declared after desk, so it is destroyed first.
struct DesktopGuard {
  explicit DesktopGuard(os::Desktop* d) { os::setDesktop(d); }
  ~DesktopGuard() { os::setDesktop(nullptr); }
};

}  // namespace

// For the leak checker of sanitizer builds: what the font and message-bus libraries keep for the
// life of the process is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libdbus\n";
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ltl-desktop");

  QString database, screenshot, output, sizeText;
  std::vector<desk::MainWindow::ScreenStep> steps;
  QStringList args = QApplication::arguments();
  // Arguments are read in order; the first bad one ends the program with status 2, and --help
  // exits 0 as soon as it is reached.
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    // Consumes the next argument by advancing i; a flag given last gets an empty string.
    auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--database") {
      database = value();
    } else if (a == "--screenshot") {
      screenshot = value();
    } else if (a == "--output") {
      output = value();
    } else if (a == "--size") {
      sizeText = value();
    } else if (a == "--type" || a == "--press") {
      QString v = value();
      desk::MainWindow::ScreenStep step;
      bool number = false;
      // --type reads the ID before the first '=' and --press reads the whole value. "--type
      // 12=a=b" gives id 12 and text "a=b"; a --type without '=' is rejected.
      step.id = (a == "--type" ? v.section('=', 0, 0) : v).toInt(&number);
      if (a == "--type") {
        if (!v.contains('=')) number = false;
        step.text = v.section('=', 1).toStdString();
      }
      // IDs must be positive whole numbers, so "--press 0" or "--press ok" ends with status 2.
      if (!number || step.id <= 0) {
        std::fprintf(stderr, "ltl-desktop: %s wants %s\n\n%s", a.toUtf8().constData(),
                     a == "--type" ? "ID=TEXT" : "a control ID", kUsage);
        return 2;
      }
      steps.push_back(step);
    } else {
      std::fprintf(stderr, "ltl-desktop: unknown argument %s\n\n%s", a.toUtf8().constData(), kUsage);
      return 2;
    }
  }
  if (!steps.empty() && screenshot.isEmpty()) {
    std::fprintf(stderr, "ltl-desktop: --type and --press go with --screenshot\n\n%s", kUsage);
    return 2;
  }
  // Both set or both empty pass; either one alone is a usage error.
  if (screenshot.isEmpty() != output.isEmpty()) {
    std::fprintf(stderr, "ltl-desktop: --screenshot and --output go together\n\n%s", kUsage);
    return 2;
  }
  QSize size;
  if (!sizeText.isEmpty()) {
    QStringList wh = sizeText.split('x');
    // Text without exactly one 'x' leaves the size invalid, which fails the 320x240 minimum. "800"
    // is refused, as is "800x" (height 0), while "1024x768" passes.
    if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
    if (size.width() < 320 || size.height() < 240 || screenshot.isEmpty()) {
      std::fprintf(stderr, "ltl-desktop: --size WxH (at least 320x240) goes with --screenshot\n\n%s", kUsage);
      return 2;
    }
  }
  if (!screenshot.isEmpty() && !host::isExportName(screenshot.toStdString())) {
    std::fprintf(stderr, "ltl-desktop: \"%s\" is not an export name\n", screenshot.toUtf8().constData());
    return 2;
  }

  desk::QtDesktop desk;
  DesktopGuard guard(&desk);
  // Unattended means a screenshot run: the desktop answers message boxes itself.
  bool unattended = !screenshot.isEmpty();
  desk.setUnattended(unattended);
  QString platform = QGuiApplication::platformName();
  bool noDisplay = platform == "offscreen" || platform == "minimal";
  auto report = [&](const std::string& message) {
    std::fprintf(stderr, "ltl-desktop: %s\n", message.c_str());
    // A box is shown only in an interactive run on a real display; offscreen and minimal runs
    // print to stderr alone.
    if (!unattended && !noDisplay) QMessageBox::critical(nullptr, "LTL", QString::fromStdString(message));
  };

  // The module goes last: the host's windows and the main window close while it is loaded.
  host::LtlModule module;
  host::Host h;

  // Without --database, the configured choice decides both the URL and whether it is the default
  // file, which IfNewDefault needs before it loads the demo.
  host::DatabaseChoice choice =
      database.isEmpty() ? host::configuredDatabase() : host::DatabaseChoice{database.toStdString(), false};
  auto opened = host::startDatabase(choice, h.instance(), host::Demo::IfNewDefault);
  if (!opened) {
    report(opened.error);
    return 1;
  }
  // A demo failure is reported but does not stop the program, since the database is open.
  if (!opened.demoError.empty()) report("the demo data could not be loaded: " + opened.demoError);
  if (opened.demoLoaded) {
    std::fprintf(stderr, "ltl-desktop: new database %s with the demo data\n",
                 q32::redactedUrl(choice.url).c_str());
    if (!opened.ratesError.empty())
      std::fprintf(stderr, "ltl-desktop: the demo cannot rate bills: %s\n", opened.ratesError.c_str());
  }

  std::string error;
  if (!module.load(error)) {
    report(error);
    return 1;
  }
  // The window comes before startModule because its constructor creates the host frame that the
  // module is initialised under.
  desk::MainWindow window(h, module, desk);
  if (auto why = host::startModule(h, module); !why.empty()) {
    report(why);
    return 1;
  }
  // The menus come from the module's catalogue, which is read here, after Initialize has run.
  window.buildMenus();
  if (unattended) {
    // A picture shows the screen whole unless a window size is asked for.
    window.setGeometry(0, 0, size.isValid() ? size.width() : 1600, size.isValid() ? size.height() : 1200);
    window.show();
  } else {
    window.showInitial();
  }

  int status = 0;
  // A screenshot run never enters the event loop, and exits 1 when no picture was written.
  if (unattended)
    status = window.screenshot(screenshot.toStdString(), output, size.isValid(), steps) ? 0 : 1;
  else
    status = QApplication::exec();
  // Terminate runs while the window and the host still exist, after either the event loop or the
  // screenshot.
  module.terminate();
  return status;
}
