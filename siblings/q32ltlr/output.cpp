/*
 * Sends a finished document to the freight bill printer named in the profile when the desktop
 * lists it, otherwise writes a PDF, either to the file a caller set or to a new timestamped name
 * in the reports folder. Three strings under one mutex hold shared state: the caller's output
 * file, read at each deliver, and the last place a document went, which lastDelivered reports.
 * When the printer refuses a document the PDF is still written, and the result's where begins with
 * the printer's failure. A PDF in the reports folder is opened in a viewer only when canOpenViewer
 * allows it.
 */
#include "siblings/q32ltlr/output.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QPrinter>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>

#include "os/desktop.h"
#include "os/paths.h"
#include "os/profile.h"
#include "q32015/settings.h"

namespace fs = std::filesystem;

namespace ltlr {

namespace {

// Guards both strings below; every reader and writer takes it, so each sees a whole string.
std::mutex stateMutex;
std::string outputPath;
std::string lastPath;

// The desktop host shows what it saved; hosts without a display (and tests) do not.
bool canOpenViewer() {
  // Null when the running application has no GUI part, and then no viewer is opened.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return false;
  QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal" &&
         QCoreApplication::applicationName() != "ltl-reports";
}

}  // namespace

void setOutputFile(std::string path) {
  std::lock_guard lock(stateMutex);
  outputPath = std::move(path);
}

std::string outputFile() {
  std::lock_guard lock(stateMutex);
  return outputPath;
}

std::string lastDelivered() {
  std::lock_guard lock(stateMutex);
  return lastPath;
}

fs::path reportsFolder() {
  return os::settingsDirectory() / "reports";
}

// Each character is cleaned separately, so a key "12/34 A" becomes "12_34_A". The extra < 0x80
// test also turns any byte of a non-ASCII character into '_', whatever the locale's isalnum says.
std::string fileNameFor(const std::string& kind, const std::string& key) {
  auto safe = [](std::string t) {
    for (char& c : t)
      if (!(std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) &&
          c != '-' && c != '_')
        c = '_';
    return t;
  };
  // The key is cut before it is cleaned, so a 60-character key gives 40 characters. An empty key
  // leaves out the "-key" part (see the check below).
  std::string k = safe(key.substr(0, 40));
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  // The stamp only goes down to the second, so two documents of one kind and key in the same
  // second get the same name; deliver then adds "~2", "~3" and so on.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string name = safe(kind.empty() ? "report" : kind);
  if (!k.empty()) name += "-" + k;
  return name + "-" + stamp + ".pdf";
}

Delivered deliver(const Made& made) {
  Delivered d;
  if (!made.doc) {
    d.error = "there is no document";
    return d;
  }
  // Read once, so a setOutputFile during this delivery does not change where it goes.
  std::string file = outputFile();
  std::string failedPrinter;
  if (file.empty()) {
    std::string printer = os::getProfileString("FreightBills", "DefPrinter", "", q32::settings::kLocalFile);
    auto printers = os::desktop().printers();
    // The profile's printer must also be in this desktop's list; a name this machine lacks, or an
    // empty one, goes on to the folder.
    if (!printer.empty() && std::find(printers.begin(), printers.end(), printer) != printers.end()) {
      std::string why;
      if (!ensureGraphics(why)) {
        d.error = why;
        return d;
      }
      QPrinter device(QPrinter::HighResolution);
      device.setPrinterName(QString::fromStdString(printer));
      device.setFullPage(true);
      device.setDocName(QString::fromStdString(made.kind + " " + made.key));
      if (made.doc->paint(device, why)) {
        d.ok = true;
        d.where = "printer " + printer;
        d.pages = made.doc->pageCount();
        std::lock_guard lock(stateMutex);
        lastPath = d.where;
        return d;
      }
      // The printer refused it: the document is kept as a file rather than lost.
      failedPrinter = "printer " + printer + " failed (" + why + "); ";
    }
    fs::path folder = reportsFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
      d.error = "the reports folder " + folder.string() + " cannot be made" + (ec ? ": " + ec.message() : "");
      return d;
    }
    std::string name = fileNameFor(made.kind, made.key);
    // Drops ".pdf" (4 characters) so a "~n" can go before it.
    std::string stem = name.substr(0, name.size() - 4);
    fs::path path = folder / name;
    // Tries name~2.pdf up to name~999.pdf after the plain name.
    for (int n = 2; fs::exists(path, ec) && n < 1000; ++n)
      path = folder / (stem + "~" + std::to_string(n) + ".pdf");
    file = path.string();
  }
  std::string why;
  // A caller-set file is written as given; no folder is made for it.
  if (!made.doc->writePdf(file, why)) {
    d.error = why;
    return d;
  }
  d.ok = true;
  d.where = failedPrinter + file;
  d.pages = made.doc->pageCount();
  {
    std::lock_guard lock(stateMutex);
    lastPath = file;
  }
  if (outputFile().empty() && canOpenViewer())
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
  return d;
}

}  // namespace ltlr
