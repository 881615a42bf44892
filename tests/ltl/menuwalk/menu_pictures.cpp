// One picture per menu entry, taken in the desktop host: a new database with the demo data, every
// entry of the Maintenance and Setup menus picked in turn (Setup again with the other customer
// code, for the entries only it has), the window it opens saved and closed again. An entry that
// runs a batch is pictured by the box it ends with, a modal dialog by itself. The clerk at the
// screen answers every question with its default button, but lets no report print, and names a
// small zip file when asked for one. Then the windows the bill screen opens: the appointments, the
// customer display and the A/P invoice of a vendor leg (after its charge went to A/P).
//
//   QT_QPA_PLATFORM=offscreen menu_pictures FOLDER      (scripts/menu-pictures.sh)
//
// Prints a line per picture; exits 1 when an entry neither opened a window nor said anything.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "apps/common/host.h"
#include "apps/common/module.h"
#include "apps/desktop/main_window.h"
#include "apps/desktop/qt_desktop.h"
#include "apps/desktop/renderer.h"
#include "ltl/accounting/payauth_screen.h"
#include "ltl/freight/billscreen_ids.h"
#include "os/driver.h"
#include "os/paths.h"
#include "os/user.h"
#include "os/window.h"
#include "q32015/db.h"

namespace fs = std::filesystem;

namespace {

// The person at the screen, looking every few milliseconds for a question waiting.
class Clerk {
 public:
  Clerk() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
    timer_.start(15);
  }
  std::string zipFile;
  QPixmap lastBox;  // the last box or dialog seen, as it looked
  QString lastBoxText;

 private:
  void answer() {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m->findChild<QProgressBar*>()) return;  // a run in progress answers nothing
    lastBox = m->grab();
    if (auto* box = qobject_cast<QMessageBox*>(m)) {
      lastBoxText = box->text();
      QAbstractButton* b = box->defaultButton();
      // Reports would print: the clerk declines them.
      if (lastBoxText.contains("Report") || lastBoxText.contains("Print"))
        for (QAbstractButton* c : box->buttons())
          if (box->buttonRole(c) == QMessageBox::RejectRole || box->standardButton(c) == QMessageBox::No)
            b = c;
      if (b)
        b->click();
      else
        box->close();
      return;
    }
    lastBoxText = m->windowTitle();
    if (auto* edit = m->findChild<QLineEdit*>(); edit && m->windowTitle() == "File Name") {
      edit->setText(QString::fromStdString(zipFile));
      if (auto* d = qobject_cast<QDialog*>(m)) d->accept();
      return;
    }
    m->close();  // a dialog of its own: looked at, then closed
  }
  QTimer timer_;
};

std::string slug(const QString& label) {
  std::string out;
  for (QChar c : label.toLower()) {
    if (c.isLetterOrNumber())
      out += static_cast<char>(c.unicode());
    else if (!out.empty() && out.back() != '-')
      out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

// What the clerk does in a window before its picture, so that it shows something: a stored record
// looked up by its code, a search made.
struct Step {
  int id;
  const char* text;  // null: press the button
};
const std::map<QString, std::vector<Step>>& preparations() {
  static const std::map<QString, std::vector<Step>> m = {
      {"PO # Search", {{701, "AC"}, {720, nullptr}}},
      {"Failures", {{401, "DMG"}}},
      {"Terminals", {{401, "CLE"}}},
      {"Route File", {{401, "CLE1"}}},
  };
  return m;
}

class Walk {
 public:
  Walk(desk::MainWindow& w, Clerk& clerk, fs::path folder)
      : w_(w), clerk_(clerk), folder_(std::move(folder)) {}
  int failures = 0;
  std::set<QString> done;

  void settle() {
    for (int i = 0; i < 3; ++i) {
      os::processPosted();
      w_.renderer().sync();
      QCoreApplication::processEvents();
    }
  }

  void save(const QPixmap& p, const std::string& name, const QString& what) {
    std::string file = (folder_ / (name + ".png")).string();
    if (p.isNull() || !p.save(QString::fromStdString(file), "PNG")) {
      std::fprintf(stderr, "menu_pictures: %s: cannot write %s\n", what.toUtf8().constData(), file.c_str());
      ++failures;
      return;
    }
    std::printf("%s: %s (%dx%d)\n", what.toUtf8().constData(), file.c_str(), p.width(), p.height());
  }

  // The MDI children opened since `before`, newest last.
  std::vector<os::Hwnd> opened(const std::vector<os::Hwnd>& before) const {
    std::vector<os::Hwnd> out;
    for (os::Hwnd f : os::mdiChildren(os::mdiClient(w_.frame())))
      if (std::find(before.begin(), before.end(), f) == before.end()) out.push_back(f);
    return out;
  }

  // Saves the window and closes what was opened.
  bool picture(os::Hwnd f, const std::string& name, const QString& what) {
    QMdiSubWindow* sw = w_.renderer().subWindow(f);
    if (!sw) return false;
    w_.mdiArea()->setActiveSubWindow(sw);
    settle();
    save(sw->grab(), name, what);
    return true;
  }
  void closeAll() {
    w_.closeAll();
    settle();
  }

  void menu(QMenu* m, const char* prefix) {
    int n = 0;
    for (QAction* a : m->actions()) {
      ++n;
      const QString label = a->text().replace("&&", "&");
      if (done.count(label)) continue;
      done.insert(label);
      char number[16];
      std::snprintf(number, sizeof number, "%02d", n);
      const std::string name = std::string(prefix) + "-" + number + "-" + slug(label);
      const QString what = QString(prefix) + " > " + label;
      auto before = os::mdiChildren(os::mdiClient(w_.frame()));
      clerk_.lastBox = QPixmap();
      a->trigger();
      settle();
      auto now = opened(before);
      if (!now.empty()) {
        if (auto it = preparations().find(label); it != preparations().end()) {
          os::Driver w(now.front());
          for (const Step& step : it->second) {
            if (step.text) {
              w.type(step.id, step.text);
              w.leave(step.id, os::Key::Tab);
            } else {
              w.press(step.id);
            }
            settle();
          }
        }
        picture(now.front(), name, what);
      } else if (!clerk_.lastBox.isNull()) {
        save(clerk_.lastBox, name, what + " [" + clerk_.lastBoxText.simplified() + "]");
      } else {
        std::fprintf(stderr, "menu_pictures: %s opened nothing and said nothing\n",
                     what.toUtf8().constData());
        ++failures;
      }
      closeAll();
    }
  }

 private:
  desk::MainWindow& w_;
  Clerk& clerk_;
  fs::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: menu_pictures FOLDER\n");
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  fs::create_directories(folder);
  QApplication app(argc, argv);
  desk::QtDesktop desk;
  os::setDesktop(&desk);
  host::LtlModule module;
  host::Host h;

  // A database, drives and files of this run's own.
  const fs::path work =
      fs::temp_directory_path() / ("menu-pictures-" + std::to_string(QCoreApplication::applicationPid()));
  fs::remove_all(work);
  for (const char* d : {"C", "F/vxr/run32"}) fs::create_directories(work / d);
  os::mapDrive('C', work / "C");
  os::mapDrive('F', work / "F");
  std::ofstream(work / "C" / "CORVID.CSV") << "carrier,city,state,zip,delterm,servtime,intcode\n"
                                              "LTLX,Akron,OH,44399,CLE,1,CLE\n";
  std::ofstream(work / "zips.csv") << "zip,state,city,longitude,latitude\n99950,AK,Ketchikan,-131.6,55.3\n";
  auto opened = host::openHostDatabase("sqlite:" + (work / "demo.sqlite").string(), h.instance());
  if (!opened) {
    std::fprintf(stderr, "menu_pictures: %s\n", opened.error.c_str());
    return 1;
  }
  auto demo = host::loadDemoData(*opened.db, host::dataDirectory());
  std::string error;
  if (!demo.ok || !module.load(error)) {
    std::fprintf(stderr, "menu_pictures: %s%s\n", demo.error.c_str(), error.c_str());
    return 1;
  }
  int status = 0;
  {
    Clerk clerk;
    clerk.zipFile = (work / "zips.csv").string();
    desk::MainWindow window(h, module, desk);
    h.adoptModule(module);
    module.initialize(h.instance());
    window.buildMenus();
    window.setGeometry(0, 0, 1600, 1200);
    window.show();
    QApplication::setActiveWindow(&window);
    Walk walk(window, clerk, folder);

    walk.menu(window.maintenanceMenu(), "maintenance");
    walk.menu(window.setupMenu(), "setup");
    // The other customer code's setup menu has entries of its own.
    q32::Failure f;
    opened.db->run("UPDATE VXRLTL20 SET CUSTCODE = 'VOV' WHERE RECNO = 1", f);
    window.buildMenus();
    walk.menu(window.setupMenu(), "setup-vov");

    // The windows of the bill screen's buttons.
    auto before = os::mdiChildren(os::mdiClient(window.frame()));
    if (auto* fn = reinterpret_cast<int (*)(os::Hwnd)>(module.symbol("CreateAppointments")))
      fn(window.frame());
    walk.settle();
    if (auto now = walk.opened(before); !now.empty())
      walk.picture(now.front(), "appointments", "Appointments");
    walk.closeAll();
    if (auto* fn = reinterpret_cast<int (*)(os::Hwnd, const char*)>(module.symbol("CreateCustomersInfo")))
      fn(window.frame(), "ACME01");
    walk.settle();
    if (auto now = walk.opened(before); !now.empty())
      walk.picture(now.front(), "customer-display", "Customer Display");
    walk.closeAll();

    // The vendor charge of bill 100003 authorised and posted to A/P, then its leg's View.
    namespace bs = ltl::billscreen;
    window.launch("FBPMenu", "Payment Authorization");
    walk.settle();
    if (auto now = walk.opened(before); !now.empty()) os::Driver(now.front()).press(ltl::payauth::Post);
    walk.settle();
    walk.closeAll();
    if (auto* post =
            reinterpret_cast<int (*)(os::Hwnd, const char*, char*, int)>(module.symbol("PostApUnattended"))) {
      char summary[2000] = "";
      post(window.frame(), "12/31/2099", summary, sizeof summary);
      std::printf("A/P posting: %s\n", summary);
    }
    walk.settle();
    window.launch("_CreateNewerFreightBills", "Freight Bills");
    walk.settle();
    if (auto now = walk.opened(before); !now.empty()) {
      os::Driver bill(now.front());
      bill.type(bs::BillNumber, "100003");
      bill.leave(bs::BillNumber, os::Key::Tab);
      bill.selectTab(bs::Pages, 1);
      auto withBill = os::mdiChildren(os::mdiClient(window.frame()));
      bill.press(bs::legControl(1, bs::LegView));
      walk.settle();
      if (auto view = walk.opened(withBill); !view.empty())
        walk.picture(view.front(), "ap-invoice", "A/P Invoice");
      else
        ++walk.failures, std::fprintf(stderr, "menu_pictures: the vendor leg's View opened nothing\n");
    }
    walk.closeAll();
    status = walk.failures ? 1 : 0;
    window.closeAll();
  }
  module.terminate();
  os::setDesktop(nullptr);
  fs::remove_all(work);
  return status;
}
