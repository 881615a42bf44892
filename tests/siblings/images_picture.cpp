// Takes the picture of the images window for docs/screenshots: the desktop host on a new database
// with the demo data, the images of demo bill 100001 opened as the bill screen's "Ima&ges" opens
// them, the window saved as PNG.
//
//   QT_QPA_PLATFORM=offscreen LTL_MODULE_DIR=build/ci/bin images_picture docs/screenshots/images.png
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
#include "ltl/platform/siblings.h"
#include "os/desktop.h"
#include "os/modules.h"
#include "os/window.h"

namespace fs = std::filesystem;

// Exits with 2 unless exactly one argument, the PNG path, is given; with 1 when the database, the
// demo data or the module cannot be set up, when the images window does not open, or when the save
// fails; and with 0 only after the picture is saved.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: images_picture FILE.png\n");
    return 2;
  }
  QApplication app(argc, argv);
  desk::QtDesktop desk;
  desk.setUnattended(true);
  os::setDesktop(&desk);
  host::LtlModule module;
  host::Host h;
  const fs::path file = fs::temp_directory_path() / "images-picture.sqlite";
  // Any database left by an earlier run is removed first so the demo data goes into a new file; a
  // missing file is not an error here.
  fs::remove(file);
  auto opened = host::openHostDatabase("sqlite:" + file.string(), h.instance());
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error.c_str());
    return 1;
  }
  auto demo = host::loadDemoData(*opened.db, host::dataDirectory());
  std::string error;
  // Short-circuit order: the module is loaded only if the demo data loaded, so at most one of the
  // two printed texts is filled.
  if (!demo.ok || !module.load(error)) {
    std::fprintf(stderr, "%s%s\n", demo.error.c_str(), error.c_str());
    return 1;
  }
  // Stays 1 on every path except the successful save below.
  int status = 1;
  {
    // The window lives in this block so that it is destroyed before the module is terminated and
    // the desktop is unset.
    desk::MainWindow window(h, module, desk);
    h.adoptModule(module);
    module.initialize(h.instance());
    window.buildMenus();
    window.setGeometry(0, 0, 1600, 1200);
    window.show();
    auto* open =
        os::getProc<ltl::sib::CreateScanImageProcFn*>(os::loadModule("Q32SCAN.DLL"), "CreateScanImageProc");
    if (open && open(window.frame(), "100001") == 1) {
      // The active MDI child right after a successful open is taken as the images window.
      os::Hwnd target = os::mdiActive(os::mdiClient(window.frame()));
      // The renderer is synced and Qt events processed so that the window's Qt sub-window exists
      // before it is looked up.
      window.renderer().sync();
      QCoreApplication::processEvents();
      if (QMdiSubWindow* sw = window.renderer().subWindow(target)) {
        // Activating the sub-window needs another round of events before its grab shows the
        // activated window.
        window.mdiArea()->setActiveSubWindow(sw);
        QCoreApplication::processEvents();
        QPixmap picture = sw->grab();
        if (picture.save(argv[1], "PNG")) {
          std::printf("saved %s (%dx%d)\n", argv[1], picture.width(), picture.height());
          status = 0;
        }
      }
    } else {
      std::fprintf(stderr, "the images window did not open: %s\n", os::moduleError().c_str());
    }
    window.closeAll();
  }
  module.terminate();
  os::setDesktop(nullptr);
  // The temporary database is removed whether or not the picture was saved.
  fs::remove(file);
  return status;
}
