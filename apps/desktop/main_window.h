// The desktop host's main window: an MDI area showing the module's screens, menus built from the
// module's catalogue, the status line the module writes to (message 7001).
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/host.h"
#include "apps/common/module.h"
#include "apps/desktop/qt_desktop.h"
#include "apps/desktop/renderer.h"

class QMdiArea;
class QMenu;

namespace desk {

class MainWindow : public QMainWindow {
 public:
  // Creates the host's main frame in the window system and shows its MDI children here.
  MainWindow(host::Host& host, host::LtlModule& module, QtDesktop& desktop);
  ~MainWindow() override;

  Renderer& renderer() { return *renderer_; }
  QMdiArea* mdiArea() const { return area_; }
  os::Hwnd frame() const { return frame_; }

  // The "Maintenance" and "Setup" menus from the sections "MAINTAINANCE" and "SETUP".
  void buildMenus();
  // Shows the window for the first time: within the screen's available area, maximised on a
  // small screen.
  void showInitial();
  QMenu* maintenanceMenu() const { return maintenance_; }
  QMenu* setupMenu() const { return setup_; }
  // The customer rate-table screens, which the catalogue does not list.
  QMenu* ratesMenu() const { return rates_; }
  // The Window menu: Cascade, Tile, Close All and the open windows (filled as it opens).
  QMenu* windowMenu() const { return window_; }
  void fillWindowMenu();
  // Closes every screen as its close box would; false when one stays open.
  bool closeAll();

  // Calls a menu export with the main frame, as a menu choice does; nullopt when the module has
  // no such export (the person is told).
  std::optional<int> launch(const std::string& exportName, const QString& label);
  // Opens the screen of an export and saves a picture of its window; false (with the reason on
  // standard error) when the export is missing, opens no window or the file cannot be written.
  // With wholeWindow, the picture is of the main window with the screen in it.
  // `presses`: buttons (by identifier) pressed in the new screen before the picture, as a user would.
  bool screenshot(const std::string& exportName, const QString& file, bool wholeWindow = false,
                  const std::vector<int>& presses = {});

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void fillMenu(QMenu* menu, const char* section);
  void tellClientSize();

  host::Host& host_;
  host::LtlModule& module_;
  QtDesktop& desktop_;
  QMdiArea* area_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  os::Hwnd frame_ = 0;
  QMenu* maintenance_ = nullptr;
  QMenu* setup_ = nullptr;
  QMenu* rates_ = nullptr;
  QMenu* window_ = nullptr;
  QTimer clock_;
  QElapsedTimer elapsed_;
  std::uint64_t clockBase_ = 0;
};

}  // namespace desk
