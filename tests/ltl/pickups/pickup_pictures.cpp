// Takes the pictures of the pickup screens in docs/screenshots on a fresh demo database:
//   ltl_pickup_pictures OUTDIR
// "Pick Ups" shows the first demo pickup with its two consignee lines; "View Pick Ups" lists the
// open pickups. Runs on Qt's offscreen platform.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "apps/common/host.h"
#include "apps/common/module.h"
#include "apps/desktop/main_window.h"
#include "apps/desktop/qt_desktop.h"
#include "os/driver.h"
#include "os/window.h"

// The standard LeakSanitizer hook. Leaks reported inside the fontconfig and dbus libraries are not
// reported as failures of this program.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libdbus\n";
}

namespace {

// Posted messages, renderer sync and Qt events are flushed before the grab, so the active MDI
// child is drawn with its current contents. Returns false when the active window has no Qt
// subwindow to grab.
bool picture(desk::MainWindow& window, const std::filesystem::path& file) {
  os::processPosted();
  window.renderer().sync();
  QCoreApplication::processEvents();
  os::Hwnd target = os::mdiActive(os::mdiClient(window.frame()));
  QMdiSubWindow* sw = window.renderer().subWindow(target);
  if (!sw) return false;
  window.mdiArea()->setActiveSubWindow(sw);
  QCoreApplication::processEvents();
  bool ok = sw->grab().save(QString::fromStdString(file.string()), "PNG");
  std::printf("%s: %s\n", file.string().c_str(), ok ? "saved" : "not saved");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  // The final 0 keeps a platform the caller already chose.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  desk::QtDesktop desk;
  os::setDesktop(&desk);
  desk.setUnattended(true);
  int status = 1;
  {
    host::LtlModule module;
    host::Host h;
    const auto db =
        std::filesystem::temp_directory_path() / ("pickup-pictures-" + std::to_string(::getpid()) + ".db");
    // Removes any file left under this name, so the demo data loads into an empty database.
    std::filesystem::remove(db);
    auto opened = host::openHostDatabase("sqlite:" + db.string(), h.instance());
    std::string error;
    if (!opened || !host::loadDemoData(*opened.db, host::dataDirectory()).ok || !module.load(error)) {
      std::fprintf(stderr, "cannot set up the demo: %s\n", error.c_str());
    } else {
      desk::MainWindow window(h, module, desk);
      h.adoptModule(module);
      module.initialize(h.instance());
      window.buildMenus();
      window.setGeometry(0, 0, 1600, 1200);
      window.show();
      auto view = reinterpret_cast<void (*)(os::Hwnd, const char*)>(module.symbol("ViewPickUps"));
      view(window.frame(), "1");
      bool ok = picture(window, out / "pick-ups.png");
      window.launch("CreateViewPickUps", "View Pickups");
      os::Driver::active().press(241);  // List
      // The first picture's result is combined after the second call, so both pictures are always
      // attempted and the status is 0 only when both saved.
      ok = picture(window, out / "view-pick-ups.png") && ok;
      window.closeAll();
      module.terminate();
      status = ok ? 0 : 1;
    }
    std::filesystem::remove(db);
  }
  // Cleared only after the block, so the window, module and host that used the desktop are already
  // destroyed.
  os::setDesktop(nullptr);
  return status;
}
