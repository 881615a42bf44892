// Every entry of both menus, picked in turn as a clerk picks them on the demo database: the module
// loaded by its suite name, its siblings found through the host, the catalogue read from the module
// itself. A screen entry must open one new window with its caption (closed again at once); a batch
// entry must run to its end, its questions answered as a careful clerk answers them, on a fresh copy
// of the demo data when it changes data. A catalogue entry this walk does not know fails, so none is
// passed over unseen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ltl/accounting/post_ar_screens.h"
#include "ltl/freight/archive.h"
#include "os/driver.h"
#include "os/headless.h"
#include "os/headless_gtest.h"
#include "os/modules.h"
#include "os/paths.h"
#include "os/window.h"
#include "q32015/text.h"
#include "siblings/q32tr/trucking.h"
#include "tests/ltl/menuwalk/demo_copies.h"
#include "tests/support/db_fixture.h"

namespace {

namespace fs = std::filesystem;
using os::Answer;

class MenuWalk;

// What one menu entry does when picked.
struct Expect {
  std::string title;                                // caption of the window it opens; "" for none
  std::function<void(MenuWalk&)> ask;               // the clerk's answers, scripted before the pick
  std::function<void(MenuWalk&, os::Driver&)> use;  // done in the window before it is closed
  std::function<void(MenuWalk&)> check;             // afterwards, on the data
  bool ownCopy = false;                             // changes data: runs on a fresh demo copy
};

Expect window(std::string title) {
  return Expect{std::move(title), {}, {}, {}, false};
}

class MenuWalk : public ::testing::TestWithParam<q32::Engine> {
 public:
  os::HeadlessDesktop desk;
  fs::path folder;

  std::string scalar(const std::string& sql) {
    q32::Failure f;
    auto st = current_->prepare(sql, f);
    if (!st || !st->execute({}, f)) {
      ADD_FAILURE() << sql << ": " << f.text();
      return "";
    }
    return st->next() ? std::string(q32::trim(st->text(0))) : "";
  }
  void run(const std::string& sql) {
    q32::Failure f;
    EXPECT_TRUE(current_->run(sql, f)) << sql << ": " << f.text();
  }
  void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  // The progress window of a batch was shown and has closed again.
  void expectProgressClosed() {
    ASSERT_NE(desk.lastProgress(), nullptr) << "no progress window";
    EXPECT_FALSE(desk.lastProgress()->open);
  }

 protected:
  void SetUp() override {
    os::resetWindowSystem();
    previous_ = os::setDesktop(&desk);
    os::reportFailuresToGTest(desk);
    std::random_device rd;
    folder = fs::temp_directory_path() / ("menuwalk-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(folder / "settings");
    setenv("LTL_SETTINGS_DIR", (folder / "settings").c_str(), 1);
    // The EDI settings file and c:\corvid.csv live on drives of their own.
    for (char d : {'C', 'F'}) {
      fs::create_directories(folder / std::string(1, d));
      os::mapDrive(d, folder / std::string(1, d));
    }
    fs::create_directories(folder / "F" / "vxr" / "run32");

    std::string why;
    shared_ = menuwalk::DemoStore::copy(GetParam(), why);
    if (!shared_) {
      if (GetParam() == q32::Engine::PostgreSQL && !ltltest::pgConfigured() && !ltltest::pgRequired())
        GTEST_SKIP() << why;
      FAIL() << why;
    }
    use(shared_->db());

    module_ = os::loadModule("VXRLTL.DLL");
    ASSERT_NE(module_, 0) << os::moduleError();
    auto initialize = os::getProc<int (*)(const void*)>(module_, "Initialize");
    ASSERT_NE(initialize, nullptr);
    ASSERT_EQ(initialize(instance()), 1);
    os::HostCallbacks cb;
    cb.moduleHandle = [](std::string_view name) -> std::intptr_t { return os::loadModule(name); };
    host_ = os::createHostFrame("LTL", cb);
    client_ = os::mdiClient(host_);
  }

  void TearDown() override {
    for (const auto& e : desk.pendingScript()) ADD_FAILURE() << "scripted but never shown: " << e;
    os::resetWindowSystem();
    os::setDesktop(previous_);
    q32::unregisterDatabase(instance());
    own_.reset();
    shared_.reset();
    for (char d : {'C', 'F'}) os::unmapDrive(d);
    unsetenv("LTL_SETTINGS_DIR");
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // The label/export pairs of a catalogue section, as the module gives them now.
  std::vector<std::pair<std::string, std::string>> catalogue(const char* section) {
    auto what = os::getProc<const char* (*)(const char*)>(module_, "VXRWhatCanIDo");
    std::vector<std::pair<std::string, std::string>> out;
    if (!what) {
      ADD_FAILURE() << "no VXRWhatCanIDo";
      return out;
    }
    std::vector<std::string> fields;
    std::string text = what(section), field;
    for (char c : text) {
      if (c == ',') {
        fields.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    fields.push_back(field);
    EXPECT_EQ(fields.size() % 2, 0u) << section << ": " << text;
    for (size_t i = 0; i + 1 < fields.size(); i += 2) out.emplace_back(fields[i], fields[i + 1]);
    return out;
  }

  // Picks every entry of a section; returns the labels picked.
  std::vector<std::string> walk(const char* section, const std::map<std::string, Expect>& expected) {
    std::vector<std::string> seen;
    for (const auto& [label, exportName] : catalogue(section)) {
      seen.push_back(label);
      SCOPED_TRACE(std::string(section) + " > " + label + " (" + exportName + ")");
      auto it = expected.find(label);
      if (it == expected.end()) {
        ADD_FAILURE() << "the walk does not know this entry";
        continue;
      }
      pick(exportName, it->second);
    }
    return seen;
  }

  void pick(const std::string& exportName, const Expect& e) {
    auto launch = os::getProc<int (*)(os::Hwnd)>(module_, exportName);
    ASSERT_NE(launch, nullptr) << "the module has no export " << exportName;
    if (e.ownCopy) {
      std::string why;
      own_ = menuwalk::DemoStore::copy(GetParam(), why);
      ASSERT_TRUE(own_) << why;
      use(own_->db());
    }
    desk.clearTranscript();
    if (e.ask) e.ask(*this);
    auto before = os::mdiChildren(client_);
    launch(host_);
    std::vector<os::Hwnd> opened;
    for (os::Hwnd f : os::mdiChildren(client_))
      if (std::find(before.begin(), before.end(), f) == before.end()) opened.push_back(f);

    if (e.title.empty()) {
      EXPECT_TRUE(opened.empty()) << "opened a window: " << os::windowText(opened.front());
    } else if (opened.size() != 1) {
      ADD_FAILURE() << "opened " << opened.size() << " windows, not one captioned \"" << e.title << "\"";
    } else {
      os::Driver w(opened.front());
      EXPECT_EQ(w.caption(), e.title);
      if (e.use) e.use(*this, w);
      // Whatever the window opened in its turn goes first, then the window itself.
      for (os::Hwnd f : os::mdiChildren(client_))
        if (f != opened.front() && std::find(before.begin(), before.end(), f) == before.end())
          os::Driver(f).close();
      w.close();
      EXPECT_FALSE(os::isWindow(opened.front())) << "still open after Close";
    }
    for (const auto& p : desk.pendingScript()) ADD_FAILURE() << "the entry did not ask: " << p;
    desk.clearScript();
    if (e.check) e.check(*this);
    if (e.ownCopy) {
      use(shared_->db());
      own_.reset();
    }
  }

  os::ModuleHandle module_ = 0;
  os::Hwnd host_ = 0, client_ = 0;

 private:
  q32::InstanceHandle instance() const { return &instanceTag_; }
  void use(const std::shared_ptr<q32::Database>& db) {
    q32::unregisterDatabase(instance());
    q32::registerDatabase(instance(), db);
    current_ = db;
  }

  char instanceTag_ = 0;
  std::unique_ptr<menuwalk::DemoCopy> shared_, own_;
  std::shared_ptr<q32::Database> current_;
  os::Desktop* previous_ = nullptr;
};

// ---- the maintenance menu -----------------------------------------------------------------------

Expect setCreditLimits() {
  Expect e;
  e.ownCopy = true;
  e.ask = [](MenuWalk& t) {
    t.run("UPDATE VXRAR51 SET CREDITLMT = '0' WHERE REFERENCE = 'BUCK02'");
    // The clerk presses Cancel on the way and then decides to let it finish.
    t.desk.cancelProgressAt(1);
    t.desk
        .expectBox("This will set A/R Customer Credit Limits \nWhere Limit is Zero or Not Entered\nContinue?",
                   "Confirm", Answer::Yes)
        .expectBox("Cancel Operation?", "Confirm", Answer::No)
        .expectBox("Operation Completed", "Tallowmere");
  };
  e.check = [](MenuWalk& t) {
    t.expectProgressClosed();
    // Balance 588.71, nothing older: half as much again, rounded.
    EXPECT_EQ(t.scalar("SELECT CREDITLMT FROM VXRAR51 WHERE REFERENCE = 'BUCK02'"), "883");
  };
  return e;
}

Expect setEntryDates() {
  Expect e;
  e.ownCopy = true;
  e.ask = [](MenuWalk& t) {
    t.run("UPDATE VXRLTL81 SET ENTRYDATE = NULL WHERE BILLNUMBER = '100001'");
    t.desk
        .expectBox("This will set all empty freight bill entry dates \nto the AR invoice date (if found)?",
                   "Confirm", Answer::Yes)
        .expectBox("Operation Completed", "Tallowmere");
  };
  e.check = [](MenuWalk& t) {
    t.expectProgressClosed();
    // The date of the bill's A/R invoice.
    EXPECT_EQ(t.scalar("SELECT ENTRYDATE FROM VXRLTL81 WHERE BILLNUMBER = '100001'"), "02/06/2024");
  };
  return e;
}

Expect importServiceZips() {
  Expect e;
  e.ownCopy = true;
  e.ask = [](MenuWalk& t) {
    t.write(t.folder / "C" / "CORVID.CSV",
            "carrier,city,state,zip,delterm,servtime,intcode\n"
            "LTLX,Akron,OH,44399,CLE,1,CLE\n");
    t.desk.expectBox("This will import zipcode data from C:\\CORVID.CSV\nContinue?", "", Answer::Ok)
        .expectBox("Finished", "Tallowmere");
  };
  e.check = [](MenuWalk& t) {
    EXPECT_EQ(t.scalar("SELECT DELTERM FROM VXRLTL98 WHERE ZIPCODE = '44399'"), "CLE");
  };
  return e;
}

Expect importZips() {
  Expect e;
  e.ownCopy = true;
  e.ask = [](MenuWalk& t) {
    fs::path file = t.folder / "zips.csv";
    t.write(file, "zip,state,city,longitude,latitude\n99950,AK,Ketchikan,-131.6,55.3\n");
    t.desk.expectBox("This will import zipcode data\nContinue?", "", Answer::Ok)
        .expectInput(file.string(), "File Name")
        .expectBox("Finished", "Tallowmere");
  };
  e.check = [](MenuWalk& t) {
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM VXRZIP WHERE ZIPCODE = '99950'"), "1");
  };
  return e;
}

Expect generate210s() {
  Expect e;
  e.ownCopy = true;
  e.ask = [](MenuWalk& t) {
    t.desk
        .expectBox(
            "Generate 210's for Freight bills Marked as\r\nAR Posted and 210 not sent\r\nfor all "
            "Customers set as EDI 210 partners?",
            "Confirm", Answer::Yes)
        .expectBox("Finished", "Tallowmere");
  };
  // The A/R-posted bill of a 210 partner.
  e.check = [](MenuWalk& t) {
    EXPECT_EQ(t.scalar("SELECT EDI210SENT FROM VXRLTL81 WHERE BILLNUMBER = '100001'"), "1");
  };
  return e;
}

// The clerk archives the bills up to a pro number: the demo's first two.
Expect archive() {
  Expect e = window("Archive Freight Bills");
  e.ownCopy = true;
  e.use = [](MenuWalk& t, os::Driver& w) {
    t.desk.expectBox("2 Freight Bills will be Archived", "Confirm", Answer::Ok)
        .expectBox("Freight Bill Archiving Finished", "Tallowmere");
    w.type(ltl::archive::BillNumber, "100001");
    w.press(ltl::archive::Archive);
  };
  e.check = [](MenuWalk& t) {
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM VXRLTL81 WHERE BILLNUMBER IN ('100000','100001')"), "0");
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM VXRLTLH1 WHERE BILLNUMBER IN ('100000','100001')"), "2");
  };
  return e;
}

// The clerk goes on to A/R and posts the bills picked up through a date.
Expect postFreightBills() {
  Expect e = window("Post Freight Bills");
  e.ownCopy = true;
  e.use = [](MenuWalk& t, os::Driver& w) {
    w.press(ltl::postmenu::Receivable);
    os::Driver ar = os::Driver::find("PVvxrlt23Dlg", "Post To A/R");
    ASSERT_TRUE(ar);
    // Done: no report this time.
    t.desk.expectBox("Posting Finished\nRun Report ?", "Tallowmere", Answer::Cancel);
    ar.type(ltl::postar::ThroughDate, "02/12/2024");
    ar.press(ltl::postar::Post);
  };
  e.check = [](MenuWalk& t) {
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM VXRLTL81 WHERE ARPOSTED = '1'"), "5");
  };
  return e;
}

const std::map<std::string, Expect>& maintenance() {
  static const std::map<std::string, Expect> m = {
      {"Freight Bills", window("New Freight Bills")},
      {"Interline Bills", window("New Interline Freight Bills")},
      {"Recurring Bills", window("Recurring Menu")},
      {"Pickups", window("Pick Ups")},
      {"Post Freight Bills", postFreightBills()},
      {"View Pickups", window("View Pick Ups")},
      {"View Invoices", window("View Invoices")},
      {"End Of Day", window("End Of Day")},
      {"Search Pickup History", window("Pick Up History")},
      {"Pickup History", window("View Pick Up History")},
      {"Manifest", window("Manifest")},
      {"Manifest History", window("Manifest History")},
      {"Archive Manifests", window("Transfer Manifests to History")},
      {"Set Credit Limits", setCreditLimits()},
      {"Set Entry Date", setEntryDates()},
      {"View Freight Bills", window("Freight Bills")},
      {"PO # Search", window("PO Number Search")},
      {"Payment Authorization", window("Freight Bill Payments")},
      {"Tractor/Trailer Yard Check", window("Tractor/Trailer Yard Check")},
      {"FB Payments", window("FB Payments")},
      {"Manifest Search", window("Manifest Search")},
      {"Import Zipcode Service File", importServiceZips()},
      {"Non Service Days", window("Non Service Days")},
      {"View 214 Msgs", window("214 Messages Received")},
      {"Generate 210's", generate210s()},
      {"Archive", archive()},
      {"Repetitive Pickups", window("Repetitive Pickups")},
      {"Quotes", window("Quotes")},
      {"Import Zipcodes", importZips()},
      {"FB Audit", window("Audit Freight Bills")},
      {"Uncompleted Delivery", window("Freight Bill Search")},
  };
  return m;
}

// ---- the setup menu -----------------------------------------------------------------------------

// The stop file of the trucking module is a dialog of its own; the clerk looks and cancels.
Expect stopFile() {
  Expect e;
  e.ask = [](MenuWalk& t) {
    t.desk.expectDialog(sib::trucking::kStopCaption,
                        [](os::Driver& d) { d.press(sib::trucking::stop::Cancel); });
  };
  return e;
}

const std::map<std::string, Expect>& setup() {
  static const std::map<std::string, Expect> m = {
      {"StopFile", stopFile()},
      {"Terminals", window("Terminals")},
      {"Rates", window("Rates")},
      {"Customer Defaults", window("Customer Defaults")},
      {"Vendor Defaults", window("Vendor Defaults")},
      {"Route File", window("Route File")},
      {"User/Terminals", window("User / Terminal Restrictions")},
      {"Statement Categories", window("Customer A/R Statemnt Options")},
      {"Failures", window("Failures")},
      {"Carrier AP Discount Rating", window("Carrier A/P Discount Rating")},
      {"Zipcode Service File", window("Zipcode Service File")},
      {"Assessorial Charges", window("Assessorial Charges")},
      {"Service Types", window("Service Types")},
      {"Terminal Service Days", window("Terminal to Terminal Service Days")},
      {"Unit Setup", window("Units Setup File")},
      {"Configure", window("LTL Configure")},
  };
  return m;
}

// Every entry the table knows was in the menu walked, so that no expectation is left behind by a
// catalogue that changed.
void expectAllWalked(const std::map<std::string, Expect>& expected, const std::vector<std::string>& seen) {
  for (const auto& [label, e] : expected)
    EXPECT_NE(std::find(seen.begin(), seen.end(), label), seen.end()) << label << " is not in the menu";
}

TEST_P(MenuWalk, EveryMaintenanceEntryOpensItsWindowOrRunsToTheEnd) {
  auto seen = walk("MAINTAINANCE", maintenance());
  expectAllWalked(maintenance(), seen);
  EXPECT_EQ(seen.size(), 31u);

  // Not on the menus, but a batch of the same kind: removing duplicate history rows.
  SCOPED_TRACE("DD");
  Expect dd;
  dd.ownCopy = true;
  dd.ask = [](MenuWalk& t) {
    t.desk.expectBox("Delete Duplicate Freight Bill History Records?", "Confirm", Answer::Yes)
        .expectBox("Finished", "Tallowmere");
  };
  pick("DD", dd);
}

TEST_P(MenuWalk, EverySetupEntryOfEveryCustomerCodeOpensItsWindow) {
  // The demo carrier's code, then the other choice.
  ASSERT_NE(scalar("SELECT CUSTCODE FROM VXRLTL20 WHERE RECNO = 1"), "VOV");
  auto other = walk("SETUP", setup());
  EXPECT_EQ(other.size(), 15u);
  run("UPDATE VXRLTL20 SET CUSTCODE = 'VOV' WHERE RECNO = 1");
  auto vov = walk("SETUP", setup());
  EXPECT_EQ(vov.size(), 14u);
  other.insert(other.end(), vov.begin(), vov.end());
  // A new installation has no configuration row yet; its menu still opens every screen.
  run("DELETE FROM VXRLTL20");
  EXPECT_EQ(walk("SETUP", setup()).size(), 13u);
  expectAllWalked(setup(), other);
}

LTL_ENGINES(MenuWalk);

}  // namespace
