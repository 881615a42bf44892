// Takes the picture of a delivery manifest for docs/screenshots: the desktop host on a new
// database with the demo data, the manifest screen opened on demo manifest 500 (three pros of the
// demo bills), its window saved as PNG.
//
//   QT_QPA_PLATFORM=offscreen LTL_MODULE_DIR=build/ci/bin manifest_picture docs/screenshots/manifest.png
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <cstdio>
#include <filesystem>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "apps/common/host.h"
#include "apps/common/module.h"
#include "apps/desktop/main_window.h"
#include "apps/desktop/qt_desktop.h"
#include "apps/desktop/renderer.h"
#include "os/desktop.h"
#include "os/window.h"

namespace fs = std::filesystem;

// Returns 2 on a wrong argument count and 1 when the database, the demo data, the module or the
// picture fails. It returns 0 only after the PNG has been written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: manifest_picture FILE.png\n");
    return 2;
  }
  QApplication app(argc, argv);
  desk::QtDesktop desk;
  desk.setUnattended(true);
  os::setDesktop(&desk);
  host::LtlModule module;
  host::Host h;
  // The database file lives in the temp directory. It is removed before opening, so the demo data
  // loads into an empty database, and removed again before returning.
  const fs::path file = fs::temp_directory_path() / "manifest-picture.sqlite";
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
  // Stays 1 unless every step down to the PNG save succeeds.
  int status = 1;
  {
    // The inner scope ends the window's lifetime before the module is terminated and the desktop
    // is cleared.
    desk::MainWindow window(h, module, desk);
    h.adoptModule(module);
    module.initialize(h.instance());
    window.buildMenus();
    window.setGeometry(0, 0, 1600, 1200);
    window.show();
    // Demo manifest 500 is record 2.
    using ViewFn = int (*)(os::Hwnd, const char*);
    // The export is looked up by name and cast to its two-argument form. A null lookup, or a zero
    // return from the view, skips the picture.
    auto view = reinterpret_cast<ViewFn>(module.symbol("CreateViewManifest"));
    if (view && view(window.frame(), "2")) {
      // Syncing the renderer and processing events lets the newly opened manifest get its
      // sub-window before that sub-window is looked up.
      window.renderer().sync();
      QCoreApplication::processEvents();
      os::Hwnd target = os::mdiActive(os::mdiClient(window.frame()));
      if (QMdiSubWindow* sw = window.renderer().subWindow(target)) {
        window.mdiArea()->setActiveSubWindow(sw);
        QCoreApplication::processEvents();
        // Grabs only the manifest's sub-window, not the whole main window.
        QPixmap picture = sw->grab();
        if (picture.save(argv[1], "PNG")) {
          std::printf("saved %s (%dx%d)\n", argv[1], picture.width(), picture.height());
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
