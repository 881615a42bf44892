// The scanning module's images window for a freight bill: listing, showing, adding from a file
// and deleting the bill's images, kept in the database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ltl/platform/siblings.h"
#include "os/controls.h"
#include "os/driver.h"
#include "q32015/dates.h"
#include "siblings/common/users.h"
#include "siblings/q32scan/images.h"
#include "siblings/q32scan/window.h"
#include "tests/siblings/fixture.h"
#include "tests/support/fault_check.h"

namespace {

namespace fs = std::filesystem;
namespace iw = sib::scan::imageswin;
using os::Answer;

// Packed ARGB values with full alpha, matching the qRgb corner and the QColor fill used by image()
// below, as read back from the picture control.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Whole file as raw bytes, used to compare stored images byte for byte.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Bills 1001 and 1002 exist for every test; 9999 never does, which gives the "Not Found" case.
class ScanImages : public sibtest::SiblingDbTest {
 protected:
  void SetUp() override {
    sibtest::SiblingDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    frame_ = os::createHostFrame("Host", {});
    // The process id with a counter shared across the fixture's tests gives each test its own
    // folder within one run and across runs.
    static int n = 0;
    dir_ = fs::path(::testing::TempDir()) /
           ("scanimages-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::create_directories(dir_);
    // Bills go into VXRLTL81 only; the archived-bill case adds its own row to VXRLTLH1.
    exec({"INSERT INTO VXRLTL81 (BILLNUMBER,RECNO) VALUES ('1001',1)",
          "INSERT INTO VXRLTL81 (BILLNUMBER,RECNO) VALUES ('1002',2)"});
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
    sibtest::SiblingDbTest::TearDown();
  }

  // A blue image with a red top-left pixel, saved in the format asked.
  fs::path image(const std::string& name, int w, int h, const char* format = "PNG") {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(0, 0, 255));
    img.setPixel(0, 0, qRgb(255, 0, 0));
    fs::path p = dir_ / name;
    EXPECT_TRUE(img.save(QString::fromStdString(p.string()), format)) << name;
    return p;
  }
  // Noise does not compress: a file whose Base64 takes several parts.
  fs::path noise(const std::string& name, int side) {
    QImage img(side, side, QImage::Format_RGB32);
    // A fixed seed makes the noise, and so the file's size and part count, the same on every run.
    QRandomGenerator rng(7);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) img.setPixel(x, y, rng.generate() | 0xFF000000u);
    fs::path p = dir_ / name;
    EXPECT_TRUE(img.save(QString::fromStdString(p.string()), "PNG"));
    return p;
  }
  // Writes the bytes as given, so the content need not match the file name.
  fs::path file(const std::string& name, const std::string& bytes) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // Stores an image as "clerk" without opening the window and returns its record number, or 0
  // after failing the test.
  long long store(const std::string& package, const std::string& type, const std::string& link,
                  const fs::path& p) {
    std::string error;
    auto f = sib::scan::readImageFile(p, error);
    EXPECT_TRUE(f) << error;
    q32::Failure failure;
    // addImage is tried only when the file could be read, so one bad file gives one failure
    // instead of a crash.
    auto recno = f ? sib::scan::addImage(db(), package, type, link, *f, "clerk", failure) : std::nullopt;
    EXPECT_TRUE(recno) << failure.text();
    return recno.value_or(0);
  }

  // Returns what the module returns: in these tests 1 when a window opened and 0 when it was
  // refused or an existing one came forward.
  int open(const char* pro) {
    return sibtest::fn<ltl::sib::CreateScanImageProcFn>("Q32SCAN.DLL", "CreateScanImageProc")(frame_, pro);
  }
  // "file format pixels" of each listed image.
  static std::string listed(os::Driver& w) {
    // Columns 0 to 2 are file, format and pixels; rows are joined with ";", e.g. "front.png PNG 40
    // x 30;back.png PNG 20 x 10".
    auto g = w.grid(iw::List);
    std::string s;
    for (int r = 0; r < g.rows(); ++r)
      s += (r ? ";" : "") + g.cell(r, 0) + " " + g.cell(r, 1) + " " + g.cell(r, 2);
    return s;
  }
  // The count comes back as text, so tests compare with "0" and "2".
  std::string count(const char* table) { return scalar(std::string("SELECT COUNT(*) FROM ") + table); }

  os::Hwnd frame_ = 0;
  fs::path dir_;
};

// Only rows whose package, type and link match LTL, FB and the bill are listed, in the order they
// were added.
TEST_P(ScanImages, ListsOnlyTheBillsImagesAndShowsTheChosenOne) {
  store("LTL", "FB", "1001", image("front.png", 40, 30));
  store("LTL", "FB", "1001", image("back.png", 20, 10));
  store("LTL", "FB", "1002", image("other bill.png", 8, 8));
  store("TR", "FB", "1001", image("other package.png", 8, 8));
  store("LTL", "PU", "1001", image("other type.png", 8, 8));
  // A row without its bytes (written before images were kept in the database) is listed, not shown.
  exec({"INSERT INTO VXRSCAN (PACKAGE,TYPE,LINK,IMAGEFILE,RECNO) VALUES ('LTL','FB','1001','old.tif',900)"});

  // The first row is current on opening, so front.png (40 x 30) is shown.
  ASSERT_EQ(open("1001"), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.caption(), "Scanned Images - Freight Bill 1001");
  // The old row has empty format and pixel cells, which leaves two trailing spaces in its entry.
  EXPECT_EQ(listed(w), "front.png PNG 40 x 30;back.png PNG 20 x 10;old.tif  ");
  EXPECT_EQ(w.pictureSize(iw::Picture), (os::Size{40, 30}));
  // A red corner on a blue field shows the stored bytes were decoded, not only sized.
  EXPECT_EQ(os::picturePixel(w.control(iw::Picture), 0, 0), kRed);
  EXPECT_EQ(os::picturePixel(w.control(iw::Picture), 1, 1), kBlue);

  w.grid(iw::List).click(1, 0);
  EXPECT_EQ(w.pictureSize(iw::Picture), (os::Size{20, 10}));
  EXPECT_EQ(w.text(iw::Note), "back.png");
  // Moving down to the row without bytes clears the picture to 0 x 0 and puts the reason in the
  // note.
  w.grid(iw::List).key(os::Key::Down);
  EXPECT_EQ(w.pictureSize(iw::Picture), (os::Size{0, 0}));
  EXPECT_EQ(w.text(iw::Note), "old.tif cannot be shown: the image's data is missing or damaged");

  // Sorted by file name, the current row holds another image: the picture follows it.
  w.grid(iw::List).click(0, 0);
  // Sorting on column 0 moves back.png to row 0 while row 0 stays current, so the picture changes
  // to 20 x 10 without a new click.
  w.grid(iw::List).header(0);
  EXPECT_EQ(w.grid(iw::List).cell(0, 0), "back.png");
  EXPECT_EQ(w.pictureSize(iw::Picture), (os::Size{20, 10}));

  // The bill's window comes forward rather than a second one.
  EXPECT_EQ(open("1001"), 0);
  // The window's name is "SCANIMG" followed by the bill number; one match means the second open
  // only brought it forward.
  EXPECT_EQ(os::findWindows("SCANIMG1001").size(), 1u);
}

TEST_P(ScanImages, AddStoresTheFileInTheDatabaseAndShowsIt) {
  ASSERT_EQ(open("1002"), 1);
  os::Driver w = os::Driver::active();
  EXPECT_EQ(w.grid(iw::List).rows(), 0);
  EXPECT_EQ(w.text(iw::Note), "Freight Bill 1002 has no images.");
  EXPECT_FALSE(w.enabled(iw::Delete));

  // No file chosen in the dialog: pressing Add stores nothing.
  desk.expectFile(std::nullopt);  // the person thinks better of it
  w.press(iw::Add);
  EXPECT_EQ(count("VXRSCAN"), "0");

  const fs::path receipt = image("dock receipt.png", 40, 30);
  // The second argument is the title the file dialog must show.
  desk.expectFile(receipt.string(), "Add Image to Freight Bill 1002");
  w.press(iw::Add);
  ASSERT_EQ(w.grid(iw::List).rows(), 1);
  const std::vector<std::string> row = w.grid(iw::List).row(0);
  EXPECT_EQ(row.at(0), "dock receipt.png");
  EXPECT_EQ(row.at(1), "PNG");
  EXPECT_EQ(row.at(2), "40 x 30");
  // The size column is checked against the module's own size formatting of the file's length.
  EXPECT_EQ(row.at(3), sib::scan::sizeText(fs::file_size(receipt)));
  EXPECT_EQ(row.at(4), q32::Date::today().mdy());
  // Rows added through the window carry today's date and the current account, unlike store(),
  // which writes "clerk".
  EXPECT_EQ(row.at(5), sib::users::currentAccount());
  EXPECT_EQ(w.pictureSize(iw::Picture), (os::Size{40, 30}));
  EXPECT_EQ(os::picturePixel(w.control(iw::Picture), 0, 0), kRed);
  EXPECT_TRUE(w.enabled(iw::Delete));
  EXPECT_EQ(ltltest::flat(query("SELECT PACKAGE,TYPE,LINK,IMAGEFILE FROM VXRSCAN")),
            "LTL|FB|1002|dock receipt.png");

  // A large image is kept in several parts and comes back byte for byte.
  const fs::path page = noise("page.png", 180);
  // A 180 x 180 noise PNG is large enough that its Base64 needs more than one VXRSCAND row.
  desk.expectFile(page.string());
  w.press(iw::Add);
  ASSERT_EQ(w.grid(iw::List).rows(), 2);
  EXPECT_EQ(w.grid(iw::List).current().row, 1) << "the image added is the one shown";
  EXPECT_EQ(w.pictureSize(iw::Picture), (os::Size{180, 180}));
  // The record number is read from the grid's hidden record-number column.
  const long long recno = std::stoll(w.grid(iw::List).cell(1, iw::kRecnoColumn));
  // More than one part row for the record shows the image was split.
  EXPECT_GT(std::stoi(scalar("SELECT COUNT(*) FROM VXRSCAND WHERE SCANRECNO = " + std::to_string(recno))), 1);
  q32::Failure f;
  // imageBytes joins the parts back together; equality with the file proves nothing was lost or
  // reordered.
  EXPECT_EQ(sib::scan::imageBytes(db(), recno, f), readAll(page));
}

// Each of the four formats is saved under a .dat name, so only the content can tell the module
// what the file is.
TEST_P(ScanImages, EveryScannerFormatIsTakenByItsContent) {
  ASSERT_EQ(open("1001"), 1);
  os::Driver w = os::Driver::active();
  for (const char* format : {"PNG", "JPEG", "TIFF", "BMP"}) {
    // Named .dat: the content, not the name, tells what a file is.
    desk.expectFile(image(std::string("scan-") + format + ".dat", 16, 12, format).string());
    w.press(iw::Add);
  }
  // Rows keep the order of adding, each with its detected format and 16 x 12 size.
  EXPECT_EQ(listed(w),
            "scan-PNG.dat PNG 16 x 12;scan-JPEG.dat JPEG 16 x 12;scan-TIFF.dat TIFF 16 x 12;scan-BMP.dat BMP "
            "16 x 12");
  EXPECT_EQ(w.pictureSize(iw::Picture), (os::Size{16, 12}));
}

// Every refused file shows one message box, and afterwards neither table nor the list has a row.
TEST_P(ScanImages, WhatIsNotAnImageIsRefusedAndNothingWritten) {
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  const fs::path ico = dir_ / "logo.ico";
  ASSERT_TRUE(icon.save(QString::fromStdString(ico.string()), "ICO"));
  // Shared tail of the message for content that is not PNG, JPEG, TIFF or BMP: plain text, an
  // empty file, a cut PNG and an ICO.
  const std::string notImage =
      " is not an image that can be added.\nImages must be PNG, JPEG, TIFF or BMP files.";
  std::string halfPng = readAll(image("half.png", 64, 64));
  // The first 40 bytes of a real PNG: it starts like one but cannot be decoded.
  halfPng.resize(40);
  const struct {
    fs::path path;
    std::string message;
  } cases[] = {
      {file("notes.png", "Pickup at dock 4 after 3 pm\n"), "notes.png" + notImage},
      {file("empty.png", ""), "empty.png" + notImage},
      {file("half.png", halfPng), "half.png" + notImage},
      {ico, "logo.ico" + notImage},
      {file("huge.png", std::string(sib::scan::kMaxFileBytes + 1, 'x')),
       "huge.png cannot be added: it is larger than 8.0 MB."},
      {dir_ / "gone.png", "The file " + (dir_ / "gone.png").string() + " cannot be read."},
  };
  ASSERT_EQ(open("1001"), 1);
  os::Driver w = os::Driver::active();
  // Each case answers the file dialog with its path and expects exactly its message box, titled
  // "Scanned Images".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    desk.expectFile(c.path.string());
    desk.expectBox(c.message, "Scanned Images");
    w.press(iw::Add);
    EXPECT_EQ(count("VXRSCAN"), "0");
    EXPECT_EQ(count("VXRSCAND"), "0");
    EXPECT_EQ(w.grid(iw::List).rows(), 0);
  }
}

// With two images, No leaves both; Yes removes the current one and shows the next; removing the
// last empties the window.
TEST_P(ScanImages, DeleteAsksFirstAndNoLeavesTheImage) {
  store("LTL", "FB", "1001", image("front.png", 40, 30));
  const long long back = store("LTL", "FB", "1001", noise("back.png", 180));
  ASSERT_EQ(open("1001"), 1);
  os::Driver w = os::Driver::active();

  // front.png is the current row on opening, so it is the one the question names.
  desk.expectBox("Delete the image front.png of Freight Bill 1001?", "Scanned Images", Answer::No);
  w.press(iw::Delete);
  EXPECT_EQ(w.grid(iw::List).rows(), 2);
  EXPECT_EQ(count("VXRSCAN"), "2");
  EXPECT_EQ(desk.transcript().back().defaultButton, 1) << "No is the default";

  desk.expectBox("Delete the image front.png of Freight Bill 1001?", "Scanned Images", Answer::Yes);
  w.press(iw::Delete);
  EXPECT_EQ(listed(w), "back.png PNG 180 x 180");
  // After front.png goes, back.png becomes current and is shown at 180 x 180.
  EXPECT_EQ(w.pictureSize(iw::Picture), (os::Size{180, 180})) << "the next image is shown";
  // Only the parts of the remaining image are left, so the deleted image's parts went with its
  // row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRSCAND WHERE SCANRECNO <> " + std::to_string(back)), "0");

  desk.expectBox("Delete the image back.png of Freight Bill 1001?", "Scanned Images", Answer::Yes);
  w.press(iw::Delete);
  EXPECT_EQ(count("VXRSCAN"), "0");
  EXPECT_EQ(count("VXRSCAND"), "0");
  EXPECT_EQ(w.pictureSize(iw::Picture), (os::Size{0, 0}));
  EXPECT_EQ(w.text(iw::Note), "Freight Bill 1001 has no images.");
  EXPECT_FALSE(w.enabled(iw::Delete));
}

// Adding and deleting each touch VXRSCAN and VXRSCAND; under both fault kinds either both tables
// change or neither does.
TEST_P(ScanImages, AddAndDeleteAreAllOrNothing) {
  std::string error;
  // The noise file is read once and reused, so every attempt stores the same multi-part bytes.
  auto page = sib::scan::readImageFile(noise("page.png", 180), error);
  ASSERT_TRUE(page) << error;
  for (auto effect : {q32::FaultPlan::Effect::FailStatement, q32::FaultPlan::Effect::DropConnection}) {
    SCOPED_TRACE(effect == q32::FaultPlan::Effect::FailStatement ? "failed statement" : "dropped connection");
    long long recno = 0;
    // The lambda reports success through its result and keeps the new record number for the delete
    // below.
    const long long statements = ltltest::expectAllOrNothing(
        db(), {"VXRSCAN", "VXRSCAND"},
        [&] {
          q32::Failure f;
          auto r = sib::scan::addImage(db(), "LTL", "FB", "1001", *page, "clerk", f);
          recno = r.value_or(0);
          return r.has_value();
        },
        effect);
    EXPECT_GE(statements, 4) << "the row, two parts or more, and the commit";
    // The delete runs on the record just added under the same kind of fault.
    ltltest::expectAllOrNothing(
        db(), {"VXRSCAN", "VXRSCAND"},
        [&] {
          q32::Failure f;
          return sib::scan::deleteImage(db(), recno, f);
        },
        effect);
  }
}

// An empty or "AUTO" number means an unsaved bill; 9999 is not in VXRLTL81. Each is refused with a
// box and no window.
TEST_P(ScanImages, NoWindowForAMissingOrUnknownBill) {
  const struct {
    const char* pro;
    const char* message;
  } cases[] = {
      {"", "No Freight Bill Number\nSave the freight bill before adding images."},
      {"AUTO", "No Freight Bill Number\nSave the freight bill before adding images."},
      {"9999", "Freight Bill 9999 Not Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pro);
    desk.expectBox(c.message, "Scanned Images");
    // A refused open returns 0 and leaves the frame's MDI client without children.
    EXPECT_EQ(open(c.pro), 0);
    EXPECT_TRUE(os::mdiChildren(os::mdiClient(frame_)).empty());
  }
  EXPECT_EQ(count("VXRSCAN"), "0");
  // Refused calls are still logged: three cases, three records.
  EXPECT_EQ(sib::callsOf("CreateScanImageProc").size(), 3u) << "each call is recorded";

  // An archived bill keeps its images.
  exec({"INSERT INTO VXRLTLH1 (BILLNUMBER,RECNO) VALUES ('0900',9)"});
  // The bill is found in the archive table VXRLTLH1 alone, and the window still opens.
  EXPECT_EQ(open("0900"), 1);
}

TEST_P(ScanImages, OnAVerySmallScreenTheWindowOpensInTheTopLeftCorner) {
  store("LTL", "FB", "1001", image("front.png", 40, 30));
  // 1002 opens first at the normal screen size, before the screen is made small for 1001.
  ASSERT_EQ(open("1002"), 1);  // a window before it: a later one would cascade below it
  desk.setScreenSize({640, 480});
  ASSERT_EQ(open("1001"), 1);
  // The window's screen frame is checked, and on a 640 x 480 screen it sits at 0, 0.
  const os::Rect r = os::windowRect(os::screenFrame(os::Driver::active().hwnd()));
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(os::Driver::active().pictureSize(iw::Picture), (os::Size{40, 30}));
}

LTL_ENGINES(ScanImages);

}  // namespace
