// The trucking stand-in on both engines: the credit screen's answer, the stop file with its call
// back into the LTL module and web transfer (the EDI 210 writer has tests of its own).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ltl/platform/siblings.h"
#include "os/driver.h"
#include "siblings/q32tr/trucking.h"
#include "tests/siblings/fixture.h"

namespace {

using ltltest::flat;
using sibtest::fn;
namespace tr = sib::trucking;

// Each test in this suite runs once per engine through LTL_ENGINES at the end of the file, and
// each gets a fresh database from the fixture together with the fixture's `desk`, which plays out
// the dialogs a test queues.
class Trucking : public sibtest::SiblingDbTest {};

// ---- credit screen ----------------------------------------------------------------------------

TEST_P(Trucking, CreditScreenShowsTheStateAndWritesTheUsersDecision) {
  // Seeds one customer with a limit of 1000 and aging of 600 current and 500 in the third month.
  // MONTH1 is left blank, so the screen's figures can be traced from these two amounts alone.
  exec(
      {"INSERT INTO VXRAR50 (REFERENCE,NAME,RECNO) VALUES ('C100','ACME FREIGHT',1)",
       "INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('C100','1000',1)",
       "INSERT INTO VXRAR54 (REFERENCE,CURRENT,MONTH1,MONTH3,RECNO) VALUES ('C100','600.00','','500.00',1)"});
  // fn resolves the named export of the sibling library as the function type the LTL module
  // declares for it.
  auto show = fn<ltl::sib::ShowCreditScreenFn>("Q32TR.DLL", "ShowCreditScreen");
  os::Hwnd frame = os::createHostFrame("Host");
  // Each case pairs the way the dialog is left with the answer written to the buffer and the
  // return value. Allow gives "0" and 0, while Refuse and closing the window both give "1" and 1,
  // so closing counts as a refusal.
  struct Case {
    int button;
    const char* answer;
    int result;
  };
  for (Case c :
       {Case{tr::credit::Allow, "0", 0}, Case{tr::credit::Refuse, "1", 1}, Case{os::IdCancel, "1", 1}}) {
    SCOPED_TRACE(c.button);
    // The queued script runs while the dialog is open, so the text checks see the screen as the
    // user would and must end by leaving the dialog.
    desk.expectDialog(tr::kCreditCaption, [&](os::Driver& d) {
      EXPECT_EQ(d.text(tr::credit::Customer), "C100");
      EXPECT_EQ(d.text(tr::credit::Name), "ACME FREIGHT");
      EXPECT_EQ(d.text(tr::credit::Limit), "1000.00");
      // The balance is CURRENT plus the aging months, 600 + 500 = 1100. Available is limit minus
      // balance, 1000 - 1100 = -100, which is why the status reads over the limit.
      EXPECT_EQ(d.text(tr::credit::Balance), "1100.00");
      EXPECT_EQ(d.text(tr::credit::RecentBalance), "600.00");
      EXPECT_EQ(d.text(tr::credit::OlderBalance), "500.00");
      EXPECT_EQ(d.text(tr::credit::Available), "-100.00");
      EXPECT_EQ(d.text(tr::credit::Context), "LTL12345");
      EXPECT_EQ(d.text(tr::credit::Status), "Over Credit Limit");
      // IdCancel is reached by closing the dialog rather than by pressing a button on it.
      if (c.button == os::IdCancel)
        d.close();
      else
        d.press(c.button);
    });
    // Exactly the size the LTL module gives, on the heap: a write past it is caught.
    std::unique_ptr<char[]> answer(new char[ltl::sib::kCreditAnswerSize]{'X', 0});
    // The buffer starts as "X". After each call it must hold exactly the case's one-character
    // answer and its terminator.
    EXPECT_EQ(show(frame, "C100", "LTL12345", answer.get()), c.result);
    EXPECT_STREQ(answer.get(), c.answer);
  }
  // callsOf gathers the logged calls of this export across the three cases. The first is checked
  // in full: window handle, arguments with the buffer's incoming "X", result, answer written and
  // status shown.
  auto calls = sib::callsOf("ShowCreditScreen");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].line(), "Q32TR.DLL ShowCreditScreen(window " + std::to_string(frame) +
                                 ", \"C100\", \"LTL12345\", \"X\") -> 0, answer \"0\" [Over Credit Limit]");
}

// Covers the status line when records are missing or unusable. Every case presses Refuse, so each
// call returns 1.
TEST_P(Trucking, CreditScreenStatesForCustomersWithoutRecords) {
  // C200 has a limit and aging with a MONTH2 amount, and C300 has a limit but no aging row. C400
  // has a limit that is not a number, and no rows exist at all for NOBODY.
  exec({"INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('C200','5000',1)",
        "INSERT INTO VXRAR54 (REFERENCE,CURRENT,MONTH2,RECNO) VALUES ('C200','100.00','50.00',1)",
        "INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('C300','5000',2)",
        "INSERT INTO VXRAR51 (REFERENCE,CREDITLMT,RECNO) VALUES ('C400','ask Bob',3)",
        "INSERT INTO VXRAR54 (REFERENCE,CURRENT,RECNO) VALUES ('C400','10.00',2)"});
  auto show = fn<ltl::sib::ShowCreditScreenFn>("Q32TR.DLL", "ShowCreditScreen");
  const std::pair<const char*, const char*> cases[] = {
      {"C200", "Within Credit Limit, with a balance over 60 days"},
      {"C400", "Credit limit is not a number"},
      {"C300", "No aging on file"},
      {"NOBODY", "No credit limit on file"},
  };
  for (auto [customer, status] : cases) {
    // The structured bindings are copied into init-captures, since capturing a structured binding
    // directly is not allowed before C++20.
    desk.expectDialog(tr::kCreditCaption, [&, status = status, customer = customer](os::Driver& d) {
      EXPECT_EQ(d.text(tr::credit::Status), status);
      if (std::string(customer) == "C400") {
        // A limit that is not a number is shown as stored, not reformatted with two decimals like
        // the 1000.00 in the first test.
        EXPECT_EQ(d.text(tr::credit::Limit), "ask Bob") << "shown as stored";
      }
      d.press(tr::credit::Refuse);
    });
    char answer[2] = "0";
    EXPECT_EQ(show(0, customer, "LTL", answer), 1);
  }
  // Nothing to show: no customer, or no buffer to answer in.
  char answer[2] = "0";
  // An empty customer returns -1 and still writes the refusal "1" into the buffer. A null buffer
  // returns -1 as well.
  EXPECT_EQ(show(0, "", "LTL", answer), -1);
  EXPECT_STREQ(answer, "1");
  EXPECT_EQ(show(0, "C200", "LTL", nullptr), -1);
}

// ---- stop file --------------------------------------------------------------------------------

// The LTL module's callback, registered in-process under the module's file name.
struct Finished {
  // These statics are shared by every test in the process. StopFile's SetUp resets calls and
  // reference, while window is only overwritten when the callback runs.
  static inline os::Hwnd window = 0;
  static inline std::string reference;
  static inline int calls = 0;
  static void FinishCreateTruckStopFileWithData(os::Hwnd w, const char* ref) {
    window = w;
    // A null reference is stored as "(null)", so a test can tell it apart from an empty one.
    reference = ref ? ref : "(null)";
    ++calls;
  }
};

// The callback module is registered per test and always unregistered in TearDown. A test that
// never registers it therefore finds no VXRLTL.DLL.
class StopFile : public Trucking {
 protected:
  void SetUp() override {
    Trucking::SetUp();
    Finished::calls = 0;
    Finished::reference.clear();
  }
  void TearDown() override {
    os::unregisterModule("VXRLTL.DLL");
    Trucking::TearDown();
  }
  void registerLtlModule() {
    // The callback is stored as an untyped ProcAddress under its export name. A zero result means
    // registration failed.
    ASSERT_NE(os::registerModule(
                  "VXRLTL.DLL",
                  {{"FinishCreateTruckStopFileWithData",
                    reinterpret_cast<os::ProcAddress>(&Finished::FinishCreateTruckStopFileWithData)}}),
              0);
  }
  // A host frame that answers 7000 from the module registry, as the hosts do.
  os::Hwnd hostFrame() {
    // Only moduleHandle is set, so the frame answers the sibling's module lookup from the
    // in-process registry. It finds VXRLTL.DLL only after registerLtlModule.
    os::HostCallbacks cb;
    cb.moduleHandle = [](std::string_view name) { return os::getModuleHandle(name); };
    return os::createHostFrame("Host", cb);
  }
};

TEST_P(StopFile, StoresTheStopFromTheBillsDataAndCallsTheModuleBack) {
  registerLtlModule();
  os::Hwnd frame = hostFrame();
  // The reference starts blank because the data carries no reference field. The user types one,
  // plus a contact, before accepting.
  desk.expectDialog(tr::kStopCaption, [](os::Driver& d) {
    EXPECT_EQ(d.text(tr::stop::Reference), "");
    EXPECT_EQ(d.text(tr::stop::Name), "Zenith Mills");
    EXPECT_EQ(d.text(tr::stop::City), "Akron");
    EXPECT_EQ(d.text(tr::stop::Fax), "330-555-0102");
    d.type(tr::stop::Reference, "ZENITH");
    d.type(tr::stop::Contact, "Pat");
    d.press(tr::stop::Accept);
  });
  auto create = fn<ltl::sib::CreateStopFileWithDataFn>("Q32TR.DLL", "CreateStopFileWithData");
  // Eight tab-separated fields: name, address 1, address 2 (empty), city, state, zip, phone and
  // fax. A result of 1 means the stop was stored.
  EXPECT_EQ(create(frame, "Zenith Mills\t12 Mill St\t\tAkron\tOH\t44301\t330-555-0101\t330-555-0102"), 1);

  // Name and address go to VXRTR59, while phone, fax and the typed contact go to a separate
  // VXRTR59A row.
  EXPECT_EQ(flat(query("SELECT REFERENCE,NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE FROM VXRTR59")),
            "ZENITH|Zenith Mills|12 Mill St||Akron|OH|44301");
  // The contact row is linked by the stop's record number as text.
  EXPECT_EQ(flat(query("SELECT LINK,PHONE,FAX,CONTACT FROM VXRTR59A")),
            scalar("SELECT RECNO FROM VXRTR59") + "|330-555-0101|330-555-0102|Pat");
  // The callback runs once, with the typed reference and the same window the caller passed.
  EXPECT_EQ(Finished::calls, 1);
  EXPECT_EQ(Finished::reference, "ZENITH");
  EXPECT_EQ(Finished::window, frame);
}

// With nine fields the first one is the reference, so the dialog opens with "DUP", which already
// exists.
TEST_P(StopFile, NineFieldsBringTheReferenceAndTheUserMayStillRefuseToStore) {
  registerLtlModule();
  exec({"INSERT INTO VXRTR59 (REFERENCE,NAME,RECNO) VALUES ('DUP','Existing',1)"});
  desk.expectDialog(tr::kStopCaption, [&](os::Driver& d) {
    EXPECT_EQ(d.text(tr::stop::Reference), "DUP");
    EXPECT_EQ(d.text(tr::stop::Name), "Other Co");
    // Each box is queued before the press that raises it. A duplicate reference is refused first,
    // then an emptied one, after which focus returns to Reference.
    desk.expectBox("Reference Must Be Unique", "Duplication");
    d.press(tr::stop::Accept);
    d.type(tr::stop::Reference, "");
    desk.expectBox("Reference is Required", "Missing Data");
    d.press(tr::stop::Accept);
    EXPECT_EQ(d.focusId(), tr::stop::Reference);
    d.press(tr::stop::Cancel);
  });
  auto create = fn<ltl::sib::CreateStopFileWithDataFn>("Q32TR.DLL", "CreateStopFileWithData");
  // Cancelling returns 0, stores nothing (the seeded row stays the only one) and skips the
  // callback. The call log records the call as cancelled.
  EXPECT_EQ(create(hostFrame(), "DUP\tOther Co\t\t\tAkron\tOH\t44301\t\t"), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR59"), "1");
  EXPECT_EQ(Finished::calls, 0);
  EXPECT_EQ(sibtest::onlyCall("CreateStopFileWithData").result, "0, cancelled");
}

// No registerLtlModule here, so the host frame finds no module to call back.
TEST_P(StopFile, WithoutTheModulesCallbackTheStopIsKeptAndTheUserTold) {
  desk.expectDialog(tr::kStopCaption, [](os::Driver& d) {
    d.type(tr::stop::Reference, "S1");
    d.press(tr::stop::Accept);
  });
  // The missing callback is reported in a box, yet the stop stays stored and the call still
  // returns 1.
  desk.expectBox("Unknown function call.", "Abort");
  auto create = fn<ltl::sib::CreateStopFileWithDataFn>("Q32TR.DLL", "CreateStopFileWithData");
  // A single field gives only the name. With no phone, fax or contact, no VXRTR59A row is made.
  EXPECT_EQ(create(hostFrame(), "Name Only"), 1);
  EXPECT_EQ(flat(query("SELECT REFERENCE,NAME FROM VXRTR59")), "S1|Name Only");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR59A"), "0");  // no phone, fax or contact
}

// CreateStopFile takes no data, so the dialog opens empty. The callback never runs, even with the
// module registered.
TEST_P(StopFile, ThePlainStopFileStoresWithoutCallingBack) {
  registerLtlModule();
  desk.expectDialog(tr::kStopCaption, [](os::Driver& d) {
    EXPECT_EQ(d.text(tr::stop::Name), "");
    d.type(tr::stop::Reference, "S2");
    d.type(tr::stop::Name, "Typed In");
    d.press(tr::stop::Accept);
  });
  EXPECT_EQ(fn<ltl::sib::CreateStopFileFn>("Q32TR.DLL", "CreateStopFile")(hostFrame()), 1);
  EXPECT_EQ(flat(query("SELECT REFERENCE,NAME FROM VXRTR59")), "S2|Typed In");
  EXPECT_EQ(Finished::calls, 0);
}

// ---- web transfer -----------------------------------------------------------------------------

TEST_P(Trucking, WebTransferSettingComesFromTheDatabase) {
  // The setting lives in VXRTR77 and is read back on every get. A set returns 1 when it is
  // written.
  auto get = fn<ltl::sib::GetWebTransferSettingFn>("Q32TR.DLL", "GetWebTransferSetting");
  auto set = fn<int(int)>("Q32TR.DLL", "SetWebTransferSetting");
  // With no settings row get returns 0. The first set creates the row and later sets update it, so
  // exactly one row remains.
  EXPECT_EQ(get(0), 0);  // no settings row
  EXPECT_EQ(set(1), 1);
  EXPECT_EQ(get(0), 1);
  EXPECT_EQ(set(0), 1);
  EXPECT_EQ(get(0), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR77"), "1");
}

TEST_P(Trucking, TransferStatusMarksEachDocumentOnceUntilSent) {
  auto mark = fn<ltl::sib::UpdateTripSheetTransferStatusFn>("Q32TR.DLL", "UpdateTripSheetTransferStatus");
  // Arguments: window, kind, document number, sub-number and document record number. The sixth and
  // seventh land in FLAG1 and FLAG2.
  EXPECT_EQ(mark(0, "F", "1001", "", 17, 0, 1), 1);
  EXPECT_EQ(mark(0, "T", "T500", "2", 18, 1, 0), 1);
  // While the earlier F 1001 row is unsent, marking it again updates that row (FLAG1 becomes 1)
  // instead of adding another.
  EXPECT_EQ(mark(0, "F", "1001", "", 17, 1, 1), 1);  // still waiting: marked again
  EXPECT_EQ(
      flat(query("SELECT KIND,DOCNUMBER,SUBNUMBER,DOCRECNO,FLAG1,FLAG2,SENT FROM VXRTR78 ORDER BY KIND")),
      "F|1001||17|1|1|0;T|T500|2|18|1|0|0");
  // Every mark stamps both a date and a time.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR78 WHERE MARKDATE IS NULL OR MARKTIME = ''"), "0");

  exec({"UPDATE VXRTR78 SET SENT = '1' WHERE KIND = 'F'"});
  // Once the row is SENT, marking the same document adds a second row, bringing the table to
  // three.
  EXPECT_EQ(mark(0, "F", "1001", "", 17, 0, 0), 1);  // sent before: a new mark
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR78 WHERE KIND = 'F'"), "2");

  // An unknown kind, an empty document number, or a null kind or number returns 0 and writes
  // nothing.
  for (auto [kind, number] :
       {std::pair<const char*, const char*>{"X", "1001"}, {"F", ""}, {nullptr, "1"}, {"F", nullptr}})
    EXPECT_EQ(mark(0, kind, number, "", 1, 0, 0), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRTR78"), "3");
}

// Instantiates each suite once per engine.
LTL_ENGINES(Trucking);
LTL_ENGINES(StopFile);

}  // namespace
