// The LTL module and the sibling libraries together, the way a host joins them: the module asks
// the host (message 7000) for a sibling by its suite name and the host loads it from the module
// folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QColor>
#include <QImage>
#include <filesystem>

#include "ltl/accounting/post_ar_screens.h"
#include "ltl/platform/siblings.h"
#include "os/driver.h"
#include "siblings/q32scan/images.h"
#include "siblings/q32scan/window.h"
#include "siblings/q32tr/trucking.h"
#include "tests/siblings/fixture.h"

// For the leak checker of sanitizer builds: the report module prints through Qt, and what the font
// library keeps for the life of the process is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  // Each line names a library whose leaked allocations the leak checker will not report.
  return "leak:libfontconfig\nleak:libdbus\n";
}

namespace {

namespace tr = sib::trucking;

// SetUp loads and initializes the real VXRLTL.DLL. The host frame resolves sibling lookups with
// loadModule, so siblings come from disk rather than from an in-process registry.
class WithModule : public sibtest::SiblingDbTest {
 protected:
  void SetUp() override {
    sibtest::SiblingDbTest::SetUp();
    // If the base SetUp skipped or failed, the module is not loaded.
    if (IsSkipped() || HasFatalFailure()) return;
    module_ = sibtest::load("VXRLTL.DLL");
    ASSERT_NE(module_, 0);
    auto initialize = os::getProc<int (*)(const void*)>(module_, "Initialize");
    ASSERT_NE(initialize, nullptr);
    initialize(instance());
    os::HostCallbacks cb;
    cb.moduleHandle = [](std::string_view name) { return os::loadModule(name); };
    frame_ = os::createHostFrame("Host", cb);
  }
  template <class Fn>
  Fn* ltlExport(const char* name) {
    // A missing export records a failure naming it and returns null.
    Fn* p = os::getProc<Fn*>(module_, name);
    EXPECT_NE(p, nullptr) << name;
    return p;
  }

  os::ModuleHandle module_ = 0;
  os::Hwnd frame_ = 0;
};

TEST_P(WithModule, TheModulesCreditCheckGetsTheCreditScreensAnswer) {
  // C100 has a limit of 100. EXEMPT is listed in VXRLTL23 with an override.
  exec({"INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('C100','100',1)",
        "INSERT INTO VXRLTL23 (REFERENCE,TYPE,OVERRIDE,RECNO) VALUES ('EXEMPT','C','1',1)"});
  auto display = ltlExport<int(os::Hwnd, const char*, const char*, char*)>("DisplayCreditScreen");
  desk.expectDialog(tr::kCreditCaption, [](os::Driver& d) {
    EXPECT_EQ(d.text(tr::credit::Customer), "C100");
    d.press(tr::credit::Refuse);
  });
  char answer[ltl::sib::kCreditAnswerSize] = "0";
  // The module passes the screen's outcome through: Refuse gives 1 and "1".
  EXPECT_EQ(display(frame_, "C100", "LTL", answer), 1);
  EXPECT_STREQ(answer, "1");
  // An exempt customer never reaches the credit screen.
  EXPECT_EQ(display(frame_, "EXEMPT", "LTL", answer), 0);
  // The exempt customer gets 0, with "0" written over the earlier answer, and the log shows the
  // credit screen ran only once.
  EXPECT_STREQ(answer, "0");
  EXPECT_EQ(sib::callsOf("ShowCreditScreen").size(), 1u);
}

TEST_P(WithModule, AStopMadeFromABillIsHandedBackToTheModule) {
  auto create = ltlExport<int(os::Hwnd, const char*)>("CreateTruckStopFileWithData");
  desk.expectDialog(tr::kStopCaption, [](os::Driver& d) {
    d.type(tr::stop::Reference, "NEWSTOP");
    d.press(tr::stop::Accept);
  });
  // The data has eight fields, so the reference is typed in the dialog. The call log notes that
  // the module's own callback was invoked.
  EXPECT_EQ(create(frame_, "New Stop\t1 Main St\t\tAkron\tOH\t44301\t\t"), 1);
  EXPECT_EQ(scalar("SELECT NAME FROM VXRTR59 WHERE REFERENCE = 'NEWSTOP'"), "New Stop");
  EXPECT_NE(
      sibtest::onlyCall("CreateStopFileWithData").note.find("called back FinishCreateTruckStopFileWithData"),
      std::string::npos);
}

TEST_P(WithModule, TheModulesTableCopyReachesTheTrucking2Module) {
  auto copy = ltlExport<int(os::Hwnd, const char*, const char*, const char*)>("VXRCreateFileLTL");
  // The new LIMITS2 table takes rows with VXRAR51's columns.
  EXPECT_EQ(copy(frame_, "LIMITS2", "VXRAR51", ""), 1);
  exec({"INSERT INTO LIMITS2 (REFERENCE,CREDITLMT,RECNO) VALUES ('C1','5',1)"});
  EXPECT_EQ(scalar("SELECT CREDITLMT FROM LIMITS2"), "5");
}

TEST_P(WithModule, ConsolidatedPostingFromThePostingScreenInvoicesEachCustomerOnce) {
  exec({"INSERT INTO VXRLTL20 (ARTRANDATE,RECNO) VALUES ('0',1)",
        "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('C100','Acme Freight',1)",
        "INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('C200','Beta Supply',2)",
        "INSERT INTO VXRAR59 (REFERENCE,DESCRIPT,RECNO) VALUES ('4000','Freight',1)"});
  // Two bills for C100 (10.00 + 20.00) and one for C200 (5.00), all ready and unposted.
  // Consolidated posting should give one invoice per customer, C100 at 30.00 and C200 at 5.00.
  const char* bills[][3] = {{"1001", "C100", "10.00"}, {"1002", "C100", "20.00"}, {"2001", "C200", "5.00"}};
  int recno = 0;
  for (auto& b : bills)
    exec({std::string("INSERT INTO VXRLTL81 (BILLNUMBER,BILLTO,BILLNAME,BILLAMT,ARACCOUNT,ARREADY,ARPOSTED,"
                      "PICKUPDATE,RECNO) VALUES ('") +
          b[0] + "','" + b[1] + "','" + b[1] + "','" + b[2] + "','4000','1','0',{03/02/2026}," +
          std::to_string(++recno) + ")"});
  // The report of what was posted goes to a file of the test's own.
  const std::filesystem::path pdf =
      std::filesystem::temp_directory_path() / ("consolidated-" + std::to_string(getpid()) + ".pdf");
  // The reports module is pointed at the test's own file and reset with output(nullptr) after
  // posting. The file existing afterwards shows the report ran.
  auto output = os::getProc<int (*)(const char*)>(sibtest::load(ltl::sib::kReports), "LTLR_SetOutputFile");
  ASSERT_NE(output, nullptr);
  output(pdf.c_str());

  ASSERT_EQ(ltlExport<int(os::Hwnd)>("CreatePostAr")(frame_), 1);
  // Driver::active attaches to the posting screen that CreatePostAr left open.
  os::Driver w = os::Driver::active();
  w.type(ltl::postar::ThroughDate, "03/31/2026");
  w.press(ltl::postar::Consolidated);
  output(nullptr);

  EXPECT_EQ(ltltest::flat(query("SELECT CUSTREF,INVAMT FROM VXRAR1 ORDER BY CUSTREF")),
            "C100|30.00;C200|5.00");
  // Three detail lines, one per bill, and every bill marked posted.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRAR2"), "3");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL81 WHERE ARPOSTED = '1'"), "3");
  EXPECT_TRUE(std::filesystem::exists(pdf));
  std::filesystem::remove(pdf);
}

TEST_P(WithModule, TheBillScreensImagesButtonOpensTheBillsImages) {
  exec(
      {"INSERT INTO VXRLTL81 (BILLNUMBER,RECNO,BILLTO,CONSRCH,SHIPSRCH) VALUES "
       "('5000',50,'ACME01','C','C')"});
  // A 30 by 20 white PNG is made, read back, stored as an image of freight bill 5000, and then
  // deleted. The viewer must show it from the database.
  const std::filesystem::path png = std::filesystem::path(::testing::TempDir()) / "with-module-receipt.png";
  QImage receipt(30, 20, QImage::Format_ARGB32);
  receipt.fill(QColor(Qt::white));
  ASSERT_TRUE(receipt.save(QString::fromStdString(png.string()), "PNG"));
  std::string error;
  auto file = sib::scan::readImageFile(png, error);
  ASSERT_TRUE(file) << error;
  q32::Failure f;
  ASSERT_TRUE(sib::scan::addImage(db(), "LTL", "FB", "5000", *file, "clerk", f)) << f.text();
  std::filesystem::remove(png);

  // The bill is opened by its record number, 50, passed as text.
  ASSERT_EQ(ltlExport<int(os::Hwnd, const char*)>("ViewNewerFreightBill")(frame_, "50"), 1);
  os::Driver bill = os::Driver::active();
  constexpr int kImages = 386;  // the bill screen's "Ima&ges"
  // Advancing the clock puts the blinking images button at a moment when its caption is blank.
  desk.advanceTime(900);
  EXPECT_EQ(bill.text(kImages), "") << "a bill with images blinks";
  bill.press(kImages);
  os::Driver images = os::Driver::active();
  EXPECT_EQ(images.caption(), "Scanned Images - Freight Bill 5000");
  // The list's first row shows the stored file name, and the picture shows its 30 by 20 size.
  EXPECT_EQ(images.grid(sib::scan::imageswin::List).cell(0, 0), "with-module-receipt.png");
  EXPECT_EQ(images.pictureSize(sib::scan::imageswin::Picture), (os::Size{30, 20}));
}

LTL_ENGINES(WithModule);

}  // namespace
