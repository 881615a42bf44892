// Takes the picture of a rated quote for the documentation, without a display:
//   ltl_quote_picture OUTPUT.png [QUOTE]
// A fresh demo database in a scratch settings folder, the desktop host's main window, the quotes
// screen opened from its menu entry, the quote (default 10001) chosen from the quote list and rated
// with the Rate button as a clerk does. The rated lines are printed, one a line.
#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "apps/common/host.h"
#include "apps/common/module.h"
#include "apps/desktop/main_window.h"
#include "apps/desktop/qt_desktop.h"
#include "apps/desktop/renderer.h"
#include "ltl/quotes/quotescreen_ids.h"
#include "os/controls.h"
#include "os/driver.h"
#include "os/window.h"

// LeakSanitizer reads this hook for its suppressions, so leaks reported from stacks inside the
// fontconfig and D-Bus libraries that Qt loads do not fail the run.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libdbus\n";
}

// Exits 2 on a usage error and 1 when the database or demo setup fails; otherwise status stays 1
// unless the picture was grabbed and saved as PNG.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace qs = ltl::quotescreen;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [QUOTE]\n", argv[0]);
    return 2;
  }
  const std::string output = fs::absolute(argv[1]).string();
  const std::string wanted = argc > 2 ? argv[2] : "10001";
  // The scratch folder is named by process id, so runs at the same time keep separate settings and
  // demo databases; QT_QPA_PLATFORM is set without overwrite, so a platform the caller chose is
  // kept.
  fs::path home = fs::temp_directory_path() / ("ltl-quote-picture-" + std::to_string(::getpid()));
  fs::create_directories(home);
  ::setenv("LTL_SETTINGS_DIR", home.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

  QApplication app(argc, argv);
  desk::QtDesktop desk;
  os::setDesktop(&desk);
  desk.setUnattended(true);
  int status = 1;
  {
    host::LtlModule module;
    host::Host h;
    const std::string url = "sqlite:" + (home / "demo.sqlite").string();
    auto opened = host::openHostDatabase(url, h.instance());
    if (!opened) {
      std::fprintf(stderr, "%s\n", opened.error.c_str());
      return 1;
    }
    auto demo = host::loadDemoData(*opened.db, host::dataDirectory());
    // Rates are prepared only when the demo data loaded; otherwise an empty value of the same type
    // is used, and the check below prints all three error texts.
    auto rates =
        demo.ok ? host::prepareDemoRates(host::dataDirectory()) : decltype(host::prepareDemoRates({})){};
    std::string error;
    if (!demo.ok || !rates.ok || !module.load(error)) {
      std::fprintf(stderr, "setup: %s %s %s\n", demo.error.c_str(), rates.error.c_str(), error.c_str());
      return 1;
    }
    desk::MainWindow window(h, module, desk);
    h.adoptModule(module);
    module.initialize(h.instance());
    window.buildMenus();
    window.setGeometry(0, 0, 1600, 1200);
    window.show();
    if (window.launch("CreateQuotes", "Quotes")) {
      os::Driver w = os::Driver::find("PVvxrltlq1Dlg");
      auto list = w.grid(qs::ListGrid);
      // Every row whose quote column equals the wanted number is opened from the list page (tab 2)
      // with a double click; if none matches, the quote the screen already shows is rated.
      for (int r = 0; r < list.rows(); ++r)
        if (list.cell(r, qs::list::Quote) == wanted) {
          w.selectTab(qs::Pages, 2);
          list.doubleClick(r, 0);
        }
      // Back to the first page so that Rate and the lines grid act on the chosen quote.
      w.selectTab(qs::Pages, 0);
      w.press(qs::Rate);
      auto lines = w.grid(qs::LinesGrid);
      for (int r = 0; r < lines.rows(); ++r) {
        std::string row;
        // Only the first seven line columns are printed, comma-joined.
        for (int c = 0; c < 7; ++c) row += (c ? "," : "") + lines.cell(r, c);
        std::printf("%s\n", row.c_str());
      }
      std::printf("invamt %s discount %s\n", w.text(qs::InvAmt).c_str(), w.text(qs::Discount).c_str());
      // Syncing the renderer and processing events lets the Qt widgets reflect the rated screen
      // before the grab.
      window.renderer().sync();
      QCoreApplication::processEvents();
      // The active MDI child of the frame is mapped to its Qt subwindow; with none found, no
      // picture is taken and status stays 1.
      os::Hwnd frame = os::mdiActive(os::mdiClient(window.frame()));
      if (QMdiSubWindow* sw = window.renderer().subWindow(frame)) {
        window.mdiArea()->setActiveSubWindow(sw);
        QCoreApplication::processEvents();
        QPixmap picture = sw->grab();
        if (!picture.isNull() && picture.save(QString::fromStdString(output), "PNG")) {
          std::printf("saved %s (%dx%d)\n", output.c_str(), picture.width(), picture.height());
          status = 0;
        }
      }
    }
    window.closeAll();
    module.terminate();
  }
  // The desktop is cleared after all its users are gone, then the scratch folder goes with its
  // database.
  os::setDesktop(nullptr);
  fs::remove_all(home);
  return status;
}
