/*
 * Lists a freight bill's stored images in a grid, shows the current one in a picture control with
 * a note line under it, and adds or deletes images in the database. openImages trims the pro
 * number, refuses an empty or "AUTO" one, checks that the bill exists, and opens an MDI screen
 * under the key "SCANIMG" plus the pro number. Inside the dialog, fill rebuilds the grid and picks
 * a row by RECNO, and showCurrent reads and decodes the image of the current row. Add and Delete
 * both end in fill with the RECNO to show next. shown_ remembers the RECNO on display, so staying
 * on a row does not read its image again.
 */
#include "siblings/q32scan/window.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "q32015/screen.h"
#include "q32015/text.h"
#include "siblings/common/screens.h"
#include "siblings/common/support.h"
#include "siblings/common/users.h"
#include "siblings/q32scan/images.h"

namespace sib::scan {

namespace {

namespace iw = imageswin;

// Posted to the window after the person moves in the list or sorts it, so that the picture follows
// the current row (the grid tells only of the row being left, before it moves).
inline constexpr unsigned kShowCurrent = 0x0480;

// Built once as a static. The seventh grid column has width 0 and holds the RECNO that recnoAt
// reads through kRecnoColumn (6), so column order here must match that constant.
const os::DialogTemplate& imagesTemplate() {
  using os::GridColumn;
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate(kImagesCaption)
      .row().grid(iw::List, "Images",
                  {GridColumn{"File", 190, false, true}, GridColumn{"Format", 50, false, true},
                   GridColumn{"Pixels", 85, false, true}, GridColumn{"Size", 65, false, true},
                   GridColumn{"Added", 85, false, true}, GridColumn{"By", 70, false, true},
                   GridColumn{"", 0, true, true}},
                  os::ctl::ReadOnly)
            .picture(iw::Picture)
      .row().label(iw::Note, "")
      .row().button(iw::Add, "&Add").button(iw::Delete, "&Delete").button(os::btn::Close, "&Close");
  // clang-format on
  return t;
}

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

class PVscanImageDlg : public q32::PVDialog {
 public:
  PVscanImageDlg(os::Hwnd parent, std::string pro)
      : PVDialog(parent, imagesTemplate()), pro_(std::move(pro)) {}

 protected:
  void setupWindow() override {
    // -1 is passed as the RECNO to select, so the first row becomes current unless a row carries
    // that RECNO.
    fill(-1);
    q32::CenterDialog(HWindow());
  }

  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
    switch (msg) {
      case os::msg::Command:
        // Only button clicks are handled here; other notifications, and clicks of other ids such
        // as Close, go on to PVDialog.
        if (os::commandCode(wParam) != os::notify::Clicked) break;
        if (os::commandId(wParam) == iw::Add) {
          add();
          return 1;
        }
        if (os::commandId(wParam) == iw::Delete) {
          remove();
          return 1;
        }
        break;
      case os::msg::GridCellExit:
      // After posting, both cases break to PVDialog::dialogFunction, so the grid's own handling
      // still runs; the posted kShowCurrent is handled after the move has taken place.
      case os::msg::GridHeaderClick:  // sorting puts another image in the current row
        os::postMessage(HWindow(), kShowCurrent);
        break;
      case kShowCurrent:
        showCurrent();
        return 1;
      default:
        break;
    }
    return PVDialog::dialogFunction(msg, wParam, lParam);
  }

 private:
  void box(const std::string& text, const char* caption = kImagesCaption) {
    os::messageBox(HWindow(), text, caption, os::Buttons::Ok, os::Icon::Exclamation);
  }

  long long recnoAt(int row) const {
    // A cell that is not a number gives 0 through atoll.
    return std::atoll(os::gridCell(item(iw::List), row, iw::kRecnoColumn).c_str());
  }

  // Lists the bill's images and shows the one with `select` (the first when it is not there).
  void fill(long long select) {
    os::Hwnd grid = item(iw::List);
    os::gridClearRows(grid);
    // Reset so that showCurrent reloads the picture even when the same RECNO ends up current after
    // the rebuild.
    shown_ = -1;
    auto db = database();
    if (!db) return;
    q32::Failure f;
    auto rows = listImages(*db, kPackageLtl, kTypeFreightBill, pro_, f);
    // A failed listing is reported and then treated as an empty list, so the window still opens,
    // showing the no-images note with Delete disabled.
    if (!rows) {
      box(f.text(), "Sql Failure");
      rows.emplace();
    }
    // Stays 0 when no row matches select. For example, with RECNOs 7, 9 and 12 and select 9, the
    // row appended second becomes current, and with select -1 the first row does.
    int chosen = 0;
    for (const ImageRow& r : *rows) {
      int at = os::gridAppendRow(
          grid, {r.file, r.format, r.pixels, r.bytes, r.added, r.user, std::to_string(r.recno)});
      if (r.recno == select) chosen = at;
    }
    if (!rows->empty()) os::gridSetCurrent(grid, chosen, 0);
    os::enableWindow(item(iw::Delete), !rows->empty());
    showCurrent();
  }

  void showCurrent() {
    os::Hwnd grid = item(iw::List);
    const int row = os::gridCurrent(grid).row;
    if (row < 0 || row >= os::gridRowCount(grid)) {
      os::clearPicture(item(iw::Picture));
      setItemText(iw::Note, "Freight Bill " + pro_ + " has no images.");
      shown_ = -1;
      return;
    }
    const long long recno = recnoAt(row);
    // Moving between columns of one row posts kShowCurrent as well; this check keeps the same
    // image from being read again.
    if (recno == shown_) return;
    // Set before the load, so an image that fails is not retried on each later move within its
    // row.
    shown_ = recno;
    const std::string name = os::gridCell(grid, row, 0);
    auto db = database();
    q32::Failure f;
    std::string why;
    // No database or a failed read leaves bytes empty, and decoding runs only on bytes that were
    // read. The note then gives the decode reason, or else the failure's message, or its full text
    // when the message is empty.
    std::optional<std::string> bytes = db ? imageBytes(*db, recno, f) : std::nullopt;
    std::optional<os::Image> image = bytes ? decodeImage(*bytes, why) : std::nullopt;
    if (!image) {
      // The list stays usable: one damaged image must not keep the others from being seen.
      os::clearPicture(item(iw::Picture));
      setItemText(iw::Note, name + " cannot be shown: " +
                                (bytes               ? why
                                 : f.message.empty() ? f.text()
                                                     : f.message));
      return;
    }
    os::setPicture(item(iw::Picture), std::move(*image));
    setItemText(iw::Note, name);
  }

  void add() {
    os::FileDialogSpec spec;
    spec.title = "Add Image to Freight Bill " + pro_;
    spec.filter = "Images (*.png *.jpg *.jpeg *.tif *.tiff *.bmp);;All Files (*)";
    spec.owner = HWindow();
    std::optional<std::string> path = os::desktop().openFileName(spec);
    // A cancelled dialog or a blank path ends quietly.
    if (!path || trimmed(*path).empty()) return;
    std::string error;
    std::optional<ImageFile> file = readImageFile(*path, error);
    if (!file) {
      box(error);
      return;
    }
    auto db = database();
    if (!db) return;
    q32::Failure f;
    // The new image's RECNO comes back and is passed to fill, so the added image becomes the one
    // shown.
    auto recno = addImage(*db, kPackageLtl, kTypeFreightBill, pro_, *file, users::currentAccount(), f);
    if (!recno) {
      box(f.text(), "Sql Failure");
      return;
    }
    fill(*recno);
  }

  void remove() {
    os::Hwnd grid = item(iw::List);
    const int row = os::gridCurrent(grid).row;
    if (row < 0 || row >= os::gridRowCount(grid)) {
      box("Select an Image First", "Missing Data");
      return;
    }
    const std::string name = os::gridCell(grid, row, 0);
    if (os::messageBox(HWindow(), "Delete the image " + name + " of Freight Bill " + pro_ + "?",
                       kImagesCaption, os::Buttons::YesNo, os::Icon::Question, 1) != os::Answer::Yes)
      return;
    // The image after the deleted one is shown next, else the one before.
    const int count = os::gridRowCount(grid);
    // Read from the grid while it still holds the row being deleted. With RECNOs 7, 9 and 12,
    // deleting 9 gives 12 and deleting 12 gives 9. Deleting the only row gives -1, so fill shows
    // the no-images note.
    const long long then = row + 1 < count ? recnoAt(row + 1) : row > 0 ? recnoAt(row - 1) : -1;
    auto db = database();
    if (!db) return;
    q32::Failure f;
    if (!deleteImage(*db, recnoAt(row), f)) {
      box(f.text(), "Sql Failure");
      return;
    }
    fill(then);
  }

  std::string pro_;
  // -1 while no image is on display.
  long long shown_ = -1;
};

// A bill on file now or in the history tables: an archived bill keeps its images.
std::optional<bool> billExists(q32::Database& db, const std::string& pro, q32::Failure& f) {
  // The history query runs only when the current table has no row. A failed prepare or execute
  // gives nullopt, so the caller reports an SQL failure instead of "Not Found".
  for (const char* sql : {"SELECT RECNO FROM VXRLTL81 WHERE BILLNUMBER = ?",
                          "SELECT RECNO FROM VXRLTLH1 WHERE BILLNUMBER = ?"}) {
    auto st = db.prepare(sql, f);
    if (!st || !st->execute(std::vector<q32::Value>{q32::Value(pro)}, f)) return std::nullopt;
    if (st->next()) return true;
  }
  return false;
}

}  // namespace

int openImages(os::Hwnd parent, std::string_view proNumber) {
  const std::string pro = trimmed(proNumber);
  // Returns 0, so each refusal below is a single return of the warning.
  auto warn = [&](const std::string& text) {
    os::messageBox(parent, text, kImagesCaption, os::Buttons::Ok, os::Icon::Exclamation);
    return 0;
  };
  if (pro.empty() || pro == "AUTO")
    return warn("No Freight Bill Number\nSave the freight bill before adding images.");
  auto db = database();
  if (!db) return warn("No database is open.");
  q32::Failure f;
  auto found = billExists(*db, pro, f);
  if (!found) {
    os::messageBox(parent, f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    return 0;
  }
  if (!*found) return warn("Freight Bill " + pro + " Not Found");
  const std::string title = std::string(kImagesCaption) + " - Freight Bill " + pro;
  return openMdiScreen(parent, "SCANIMG" + pro, title.c_str(),
                       [&](os::Hwnd p) { return std::make_unique<PVscanImageDlg>(p, pro); });
}

}  // namespace sib::scan
