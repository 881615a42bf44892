// The trucking module's own screens opened from the LTL menus: the failure-code file and the PO
// number search, on both engines, with a stand-in for the LTL module's exports the search calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ltl/platform/siblings.h"
#include "os/controls.h"
#include "os/driver.h"
#include "q32015/screen.h"
#include "siblings/q32tr/q32tr.h"
#include "tests/siblings/fixture.h"

namespace {

using os::Answer;
namespace tr = sib::trucking;
namespace ps = sib::trucking::posearch;

// Every screen the search asks to open is appended here in call order; SetUp clears it, so each
// test starts empty and the order checks compare only that test's calls.
std::vector<std::string> g_opened;

// Exported from FAKELTL.DLL under "_ViewFreightBill"; it records "bill " plus the record number,
// so SOURCERCNO 17 becomes "bill 17".
extern "C" int fakeViewFreightBill(os::Hwnd, const char* recno) {
  g_opened.push_back(std::string("bill ") + recno);
  return 0;
}
// Exported under "ViewPickUps", with no leading underscore, and records "pickup 33" for record
// number 33.
extern "C" void fakeViewPickUps(os::Hwnd, const char* recno) {
  g_opened.push_back(std::string("pickup ") + recno);
}

// The quotes screen as far as the search needs it: a quote number field whose exit shows a quote.
class FakeQuotes : public q32::PVDialog {
 public:
  explicit FakeQuotes(os::Hwnd parent) : PVDialog(parent, tmpl()) {}

 protected:
  // On leaving field 401 it records "quote " plus that field's text, such as "quote Q500", then
  // passes every message on to the base dialog so normal field handling still runs.
  std::intptr_t dialogFunction(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
    if (msg == os::msg::FieldExit && static_cast<int>(wParam) == 401)
      g_opened.push_back("quote " + itemText(401));
    return PVDialog::dialogFunction(msg, wParam, lParam);
  }

 private:
  // The template is built once in a function-local static and shared by every FakeQuotes instance.
  static const os::DialogTemplate& tmpl() {
    static const os::DialogTemplate t =
        os::DialogTemplate("Quotes").row().edit(401, "Quote #", 10).row().edit(402, "Rep", 5);
    return t;
  }
};

// Finds the MDI client of the parent's top-level window, hosts FakeQuotes in an MDI child there,
// activates it and reports success with 1.
extern "C" int fakeCreateQuotes(os::Hwnd parent) {
  os::Hwnd client = os::mdiClient(os::topLevel(parent));
  auto frame = std::make_unique<q32::PVmdiwinDlg>(client, "Quotes", std::make_unique<FakeQuotes>(parent));
  os::Hwnd f = q32::WindowObject::create(std::move(frame));
  os::mdiActivate(f);
  return 1;
}

class TruckingScreens : public sibtest::SiblingDbTest {
 protected:
  // The base SetUp runs first, and setup stops if that run was skipped or failed. Unregistering
  // before registering keeps a module left over from an earlier failed test from colliding with
  // the new one.
  void SetUp() override {
    sibtest::SiblingDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_opened.clear();
    os::unregisterModule("FAKELTL.DLL");
    os::registerModule("FAKELTL.DLL",
                       {{"_ViewFreightBill", reinterpret_cast<os::ProcAddress>(&fakeViewFreightBill)},
                        {"ViewPickUps", reinterpret_cast<os::ProcAddress>(&fakeViewPickUps)},
                        {"CreateQuotes", reinterpret_cast<os::ProcAddress>(&fakeCreateQuotes)}});
    os::HostCallbacks cb;
    // Only the name "VXRLTL.DLL" resolves, and it resolves to FAKELTL.DLL's handle; any other name
    // yields 0.
    cb.moduleHandle = [](std::string_view name) -> os::ModuleHandle {
      return name == "VXRLTL.DLL" ? os::getModuleHandle("FAKELTL.DLL") : 0;
    };
    frame_ = os::createHostFrame("Host", cb);
  }
  void TearDown() override {
    os::unregisterModule("FAKELTL.DLL");
    sibtest::SiblingDbTest::TearDown();
  }
  // Calls the named Q32TR.DLL export with the host frame, expects it to return 1, and drives
  // whichever window is active afterwards.
  os::Driver call(const char* function) {
    auto f = sibtest::fn<int(os::Hwnd)>("Q32TR.DLL", function);
    EXPECT_EQ(f(frame_), 1) << function;
    return os::Driver::active();
  }
  // The flattened rows join columns with '|', as the expected "NF|Consignee closed" shows.
  std::string rows(const std::string& sql) { return ltltest::flat(query(sql)); }
  os::Hwnd frame_ = 0;
};

TEST_P(TruckingScreens, FailureCodesAreAddedChangedAndDeleted) {
  os::Driver w = call("CreateFailure");
  EXPECT_EQ(w.caption(), "Failures");
  w.type(tr::failure::Code, "NF");
  w.type(tr::failure::Descript, "Consignee closed");
  // Button 379 saves the entry, which the following query confirms.
  w.press(379);
  EXPECT_EQ(rows("SELECT REFERENCE,DESCRIPT FROM VXRTR37"), "NF|Consignee closed");

  // Typing a stored code shows it to be changed; a code is required.
  w.type(tr::failure::Code, "NF");
  w.leave(tr::failure::Code);  // the stored code is shown
  EXPECT_EQ(w.text(tr::failure::Descript), "Consignee closed");
  w.type(tr::failure::Descript, "Consignee closed on arrival");
  w.press(379);
  EXPECT_EQ(rows("SELECT REFERENCE,DESCRIPT FROM VXRTR37"), "NF|Consignee closed on arrival");

  // Button 380 starts an empty entry. Saving it without a code raises the required box and leaves
  // the count at 1.
  w.press(380);
  w.type(tr::failure::Descript, "No code");
  desk.expectBox("Reference Number is required.", "Note");
  w.press(379);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRTR37"), "1");

  // The description typed at 107 is still unsaved, so 380 asks whether to save; answering No
  // discards it.
  desk.expectBox("Information has changed, Save Changes? ", "Changes", Answer::No);
  w.press(380);
  w.type(tr::failure::Code, "NF");
  w.leave(tr::failure::Code);
  // Button 384 deletes only after this confirmation is answered Yes.
  desk.expectBox("Item Will Be Deleted! Do You Wish To Continue? ", "Delete Item?", Answer::Yes);
  w.press(384);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM VXRTR37"), "0");

  // Asked again from the menu, the open file comes forward.
  auto f = sibtest::fn<int(os::Hwnd)>("Q32TR.DLL", "CreateFailure");
  // When the screen is already open, the second request returns 0 instead of 1.
  EXPECT_EQ(f(frame_), 0);
}

TEST_P(TruckingScreens, PoSearchFindsABillAQuoteAndAPickupByOnePoNumber) {
  // Three rows share PO-4711 with sources F, Q and P, and one row has PO-9. Searching "PO-47"
  // matches the three PO-4711 rows, but the grid lists them as bill, pickup, quote rather than in
  // insertion order.
  exec(
      {"INSERT INTO VXRTRPO (SOURCEREF,CUSTREF,CUSTNAME,SOURCE,SOURCERCNO,PONUMBER,RECNO) VALUES "
       "('1001','ACME01','Acme','F','17','PO-4711',1)",
       "INSERT INTO VXRTRPO (SOURCEREF,CUSTREF,CUSTNAME,SOURCE,SOURCERCNO,PONUMBER,RECNO) VALUES "
       "('Q500','ACME01','Acme','Q','5','PO-4711',2)",
       "INSERT INTO VXRTRPO (SOURCEREF,CUSTREF,CUSTNAME,SOURCE,SOURCERCNO,PONUMBER,RECNO) VALUES "
       "('P77','ACME01','Acme','P','33','PO-4711',3)",
       "INSERT INTO VXRTRPO (SOURCEREF,CUSTREF,CUSTNAME,SOURCE,SOURCERCNO,PONUMBER,RECNO) VALUES "
       "('1002','ZED','Zed','F','18','PO-9',4)"});
  os::Driver w = call("CreatePoNumSrch");
  EXPECT_EQ(w.caption(), "PO Number Search");

  desk.expectBox("PO Number is Required", "Missing Data");
  w.press(ps::Search);

  w.type(ps::PoNumber, "PO-47");
  w.press(ps::Search);
  auto g = w.grid(ps::List);
  ASSERT_EQ(g.rows(), 3);
  std::string sources;
  for (int r = 0; r < g.rows(); ++r) sources += g.cell(r, 1) + ";";
  EXPECT_EQ(sources, "Freight Bill;Pickup;Quote;");

  // Bills and pickups open by SOURCERCNO (17, 33); a quote opens by typing SOURCEREF Q500 into the
  // quote field.
  for (int r = 0; r < 3; ++r) g.doubleClick(r, 0);
  EXPECT_EQ(g_opened, (std::vector<std::string>{"bill 17", "pickup 33", "quote Q500"}));

  // The boxes choose the sources; a PO number nobody has is told.
  w.untick(ps::Bills);
  w.untick(ps::Pickups);
  w.press(ps::Search);
  EXPECT_EQ(w.grid(ps::List).rows(), 1);
  // The expected box is set up before the press that raises it.
  desk.expectBox("No Documents Found for PO Number XYZ", "PO Number Search");
  w.type(ps::PoNumber, "XYZ");
  w.press(ps::Search);
  EXPECT_EQ(w.grid(ps::List).rows(), 0);
}

TEST_P(TruckingScreens, WithoutTheLtlModuleTheUserIsTold) {
  exec({"INSERT INTO VXRTRPO (SOURCEREF,SOURCE,SOURCERCNO,PONUMBER,RECNO) VALUES ('1001','F','17','A1',1)"});
  // The module is removed after SetUp, so the search reports an unknown function and a
  // double-click opens nothing.
  os::unregisterModule("FAKELTL.DLL");
  os::Driver w = call("CreatePoNumSrch");
  w.type(ps::PoNumber, "A1");
  w.press(ps::Search);
  desk.expectBox("Unknown function call.", "Abort");
  w.grid(ps::List).doubleClick(0, 0);
  EXPECT_TRUE(g_opened.empty());
}

// Runs the whole suite once for each engine.
LTL_ENGINES(TruckingScreens);

}  // namespace
