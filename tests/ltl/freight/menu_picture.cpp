// Takes the picture of a window the menus open, for docs/screenshots: the desktop host on a new
// database with the demo data, the export called as the menu calls it, the window saved as PNG.
// Two demo bills are marked for review first, so that the audit window has something to show; the
// PO number search is shown with a search made.
//
//   QT_QPA_PLATFORM=offscreen LTL_MODULE_DIR=build/ci/bin menu_picture Audit docs/screenshots/audit.png
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <string>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "apps/common/host.h"
#include "apps/common/module.h"
#include "apps/desktop/main_window.h"
#include "apps/desktop/qt_desktop.h"
#include "apps/desktop/renderer.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "os/user.h"
#include "os/window.h"
#include "q32015/db.h"

namespace fs = std::filesystem;

namespace {

// What a user does in the window before the picture is taken.
void prepareWindow(const std::string& exportName, os::Hwnd frame) {
  if (exportName != "POSearch") return;
  for (os::Hwnd w : os::allWindows()) {
    if (!os::isDescendant(frame, w)) continue;
    if (os::controlId(w) == 701 && os::kind(w) == os::Kind::Edit) os::user::type(w, "AC");
  }
  for (os::Hwnd w : os::allWindows())
    if (os::isDescendant(frame, w) && os::controlId(w) == 720 && os::kind(w) == os::Kind::Button)
      os::user::click(w);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: menu_picture EXPORT FILE.png\n");
    return 2;
  }
  const std::string exportName = argv[1];
  QApplication app(argc, argv);
  desk::QtDesktop desk;
  desk.setUnattended(true);
  os::setDesktop(&desk);
  host::LtlModule module;
  host::Host h;
  const fs::path file = fs::temp_directory_path() / "menu-picture.sqlite";
  fs::remove(file);
  auto opened = host::openHostDatabase("sqlite:" + file.string(), h.instance());
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error.c_str());
    return 1;
  }
  auto demo = host::loadDemoData(*opened.db, host::dataDirectory());
  std::string error;
  if (!demo.ok || !module.load(error)) {
    std::fprintf(stderr, "%s%s\n", demo.error.c_str(), error.c_str());
    return 1;
  }
  q32::Failure f;
  opened.db->run("UPDATE VXRLTL81 SET FBAUDIT = '1', FBRATE = '1' WHERE BILLNUMBER = '100002'", f);
  opened.db->run("UPDATE VXRLTL81 SET FBHOLD = '1', FBOVER = '1' WHERE BILLNUMBER = '100005'", f);
  int status = 1;
  {
    desk::MainWindow window(h, module, desk);
    h.adoptModule(module);
    module.initialize(h.instance());
    window.buildMenus();
    window.setGeometry(0, 0, 1600, 1200);
    window.show();
    using LaunchFn = int (*)(os::Hwnd);
    using CustomerFn = int (*)(os::Hwnd, const char*);
    auto launch = reinterpret_cast<LaunchFn>(module.symbol(exportName));
    if (launch) {
      // The customer display is opened for a customer, as the bill screen's "&View Cust" does.
      if (exportName == "CreateCustomersInfo")
        reinterpret_cast<CustomerFn>(module.symbol(exportName))(window.frame(), "MOTR04");
      else
        launch(window.frame());
      os::Hwnd target = os::mdiActive(os::mdiClient(window.frame()));
      prepareWindow(exportName, target);
      window.renderer().sync();
      QCoreApplication::processEvents();
      if (QMdiSubWindow* sw = window.renderer().subWindow(target)) {
        window.mdiArea()->setActiveSubWindow(sw);
        QCoreApplication::processEvents();
        QPixmap picture = sw->grab();
        if (picture.save(argv[2], "PNG")) {
          std::printf("saved %s (%dx%d)\n", argv[2], picture.width(), picture.height());
          status = 0;
        }
      }
    }
    window.closeAll();
  }
  module.terminate();
  os::setDesktop(nullptr);
  fs::remove(file);
  return status;
}
