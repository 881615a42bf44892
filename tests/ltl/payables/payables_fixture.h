// A/P posting and payment authorization tests: the module on a database with every table, the
// payables and report stand-ins registered in-process from their libraries, a fixed today, and a
// small set of accounts, vendors, terms and customer invoices.
#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

#include "ltl/accounting/post_ap.h"
#include "os/modules.h"
#include "q32015/connection.h"
#include "q32015/dates.h"
#include "siblings/common/calllog.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace aptest {

// RTLD_NOW resolves every symbol at load; RTLD_GLOBAL lets libraries loaded later use them. A
// failed load is a non-fatal failure and gives nullptr; a missing name gives nullptr with no
// failure.
inline os::ProcAddress libraryFunction(const char* library, const char* name) {
  void* lib = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
  EXPECT_NE(lib, nullptr) << dlerror();
  return lib ? reinterpret_cast<os::ProcAddress>(dlsym(lib, name)) : nullptr;
}

// A vendor slot of a bill.
struct Slot {
  // A slot with an empty vendor is left out of the row by bill(); transap defaults to "0", meaning
  // not yet transferred.
  std::string vendor, amount, invoice, invDate, transap = "0";
};

// Answers the run's questions as told and counts them.
struct Answers : ltl::accounting::ApQuestions {
  // Both answers default to yes; each override counts its calls, so a test can check whether a
  // question was asked.
  bool postOthers = true, report = true;
  int askedErrors = 0, askedReport = 0;
  bool postDespiteErrors() override {
    ++askedErrors;
    return postOthers;
  }
  bool runReport() override {
    ++askedReport;
    return report;
  }
};

class PayablesTest : public ltltest::ScreenTest {
 protected:
  static constexpr const char* kToday = "03/31/2026";

  // Gives up as soon as the base setup skipped or failed fatally, so nothing global is changed for
  // a test that will not run.
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    q32::Date::setToday(q32::Date::fromMdy(kToday));
    sib::clearCalls();
    registerPayables();
    // The report module is rebuilt here, so a test starts with both report functions bound.
    os::unregisterModule("Q32LTLR.DLL");
    os::registerModule("Q32LTLR.DLL",
                       {{"DoApTransferReport", libraryFunction(Q32LTLR_LIBRARY, "DoApTransferReport")},
                        {"DoPayAuthRep", libraryFunction(Q32LTLR_LIBRARY, "DoPayAuthRep")}});
    // Among the seeded accounts, only 5100 has LEVEL 'M'. V300 has no account, V400's account 7777
    // has no VXRGEN1 row, and only V200 has terms (NET10, 10 days). Only V900 is flagged INTVENDOR
    // in VXRLTL29. Invoice PAID is closed and invoice OPEN is open.
    exec({
        "INSERT INTO VXRLTL20 (POSTACC,POSTDEPT,POSTLOC,SKIPAR,PAYVAR,RECNO) VALUES "
        "('2100','10','01','0','10',1)",
        "INSERT INTO VXRAP21 (PAYACC,PAYDEPT,PAYLOC,RECNO) VALUES ('2000','00','00',1)",
        "INSERT INTO Q3SP20 (POSTACC,POSTDEPT,POSTLOC,RECNO) VALUES ('2100','10','01',1)",
        "INSERT INTO Q3LOG20 (POSTACC,POSTDEPT,POSTLOC,RECNO) VALUES ('2100','10','01',1)",
        "INSERT INTO VXRGEN1 (ACCOUNT,DEPT,LOCATION,LEVEL,ACCLINK,RECNO) VALUES "
        "('2000','00','00','1','L2000',1)",
        "INSERT INTO VXRGEN1 (ACCOUNT,DEPT,LOCATION,LEVEL,ACCLINK,RECNO) VALUES "
        "('2100','10','01','1','L2100',2)",
        "INSERT INTO VXRGEN1 (ACCOUNT,DEPT,LOCATION,LEVEL,ACCLINK,RECNO) VALUES "
        "('5000','10','01','1','L5000',3)",
        "INSERT INTO VXRGEN1 (ACCOUNT,DEPT,LOCATION,LEVEL,ACCLINK,RECNO) VALUES "
        "('5100','10','01','M','L5100',4)",
        "INSERT INTO VXRGEN1 (ACCOUNT,DEPT,LOCATION,LEVEL,ACCLINK,RECNO) VALUES "
        "('9000','00','00','1','L9000',5)",
        "INSERT INTO VXRAP50 (REFERENCE,NAME,ACC1,DEPT1,LOC1,TERMSREF,RECNO) VALUES "
        "('V100','Valley Cartage','5000','10','01','',1)",
        "INSERT INTO VXRAP50 (REFERENCE,NAME,ACC1,DEPT1,LOC1,TERMSREF,RECNO) VALUES "
        "('V200','Ridge Lines','5100','10','01','NET10',2)",
        "INSERT INTO VXRAP50 (REFERENCE,NAME,ACC1,DEPT1,LOC1,TERMSREF,RECNO) VALUES ('V300','No "
        "Account','','','','',3)",
        "INSERT INTO VXRAP50 (REFERENCE,NAME,ACC1,DEPT1,LOC1,TERMSREF,RECNO) VALUES "
        "('V400','Bad Account','7777','10','01','',4)",
        "INSERT INTO VXRAP50 (REFERENCE,NAME,ACC1,DEPT1,LOC1,TERMSREF,RECNO) VALUES "
        "('V900','Sister Company','5000','10','01','',5)",
        "INSERT INTO VXRAP20 (REFERENCE,TYPE,DAYSDUE1,RECNO) VALUES ('NET10','1','10',1)",
        "INSERT INTO VXRLTL29 (REFERENCE,NAME,INTVENDOR,RECNO) VALUES ('V100','Valley Cartage','0',1)",
        "INSERT INTO VXRLTL29 (REFERENCE,NAME,INTVENDOR,RECNO) VALUES ('V200','Ridge Lines','0',2)",
        "INSERT INTO VXRLTL29 (REFERENCE,NAME,INTVENDOR,RECNO) VALUES ('V900','Sister Company','1',3)",
        "INSERT INTO VXRAR1 (INVOICENUM,CUSTREF,OPENCLOSED,RECNO) VALUES ('PAID','C100','C',1)",
        "INSERT INTO VXRAR1 (INVOICENUM,CUSTREF,OPENCLOSED,RECNO) VALUES ('OPEN','C100','O',2)",
    });
  }
  // Today is cleared before the base teardown, mirroring the order of SetUp.
  void TearDown() override {
    q32::Date::setToday(std::nullopt);
    ScreenTest::TearDown();
  }

  void registerPayables() {
    os::unregisterModule("Q32AP.DLL");
    os::registerModule("Q32AP.DLL", {{"SendDLLMessage", libraryFunction(Q32AP_LIBRARY, "SendDLLMessage")}});
  }

  // A date `days` before the fixed today.
  static std::string daysAgo(long days) { return q32::Date::fromMdy(kToday)->addDays(-days).mdy(); }

  // An A/P-ready bill of table (VXRLTL81 or Q3SP81) paid by its customer (statement "PAID").
  void bill(const std::string& number, std::vector<Slot> slots, const std::string& statnum = "PAID",
            const std::string& table = "VXRLTL81") {
    // ARREADY and APREADY are literal '1' and APPOSTED literal '0'; the other columns take binds.
    std::string cols = "BILLNUMBER,PICKUPDATE,BILLTO,STATNUM,ARREADY,APREADY,APPOSTED,RECNO";
    std::string marks = "?,?,?,?,'1','1','0',?";
    q32::Sql sql;
    // Slot i fills columns with suffix i+1, and a skipped slot keeps its number. For example,
    // {V100, {}, V200} writes VENDREF1 and VENDREF3.
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].vendor.empty()) continue;
      std::string n = std::to_string(i + 1);
      cols += ",VENDREF" + n + ",AMOUNT" + n + ",VENDINV" + n + ",INVDATE" + n + ",TRANSAP" + n;
      marks += ",?,?,?,?,?";
    }
    sql = q32::Sql("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")");
    // The binds follow the order of the marks. The pickup date is 60 days before today
    // (01/30/2026), and RECNO counts 1, 2, … over the bills of one test.
    sql.bind(number).bindDate(daysAgo(60)).bind("C100").bind(statnum).bind(++recno_);
    // Empty slots must be skipped here exactly as above, or the binds would no longer line up with
    // the marks.
    for (const Slot& s : slots) {
      if (s.vendor.empty()) continue;
      sql.bind(s.vendor).bind(s.amount).bind(s.invoice).bindDate(s.invDate).bind(s.transap);
    }
    VXRSConnection c(instance());
    // The fatal assert returns only from this helper, so a caller goes on after a failed insert.
    ASSERT_TRUE(c.ExecSQL(sql)) << c.FailureText();
  }

  // Each call builds a fresh posting on the shared messages and hands it a new silent progress for
  // every progress window it asks for.
  ltl::accounting::ApPostResult post(const std::string& due, Answers& answers) {
    ltl::accounting::ApPosting posting(db(), host, messages);
    return posting.Post(due, answers,
                        [](const char*) { return std::make_unique<ltl::accounting::SilentProgress>(); });
  }
  // Uses a default due date and throwaway answers, which say yes to both questions.
  ltl::accounting::ApPostResult post(const std::string& due = "04/30/2026") {
    Answers a;
    return post(due, a);
  }

  // Gathers a run and returns its rows "bill|slot|vendor|invoice|amount|error", then deletes them.
  std::string gathered() {
    ltl::accounting::ApPosting posting(db(), host, messages);
    ltl::accounting::SilentProgress p;
    auto g = posting.Gather(p);
    // This is non-fatal, so the rows are still read and the run deleted even if gathering failed.
    EXPECT_TRUE(g.ok);
    std::string out =
        rows(q32::Sql("SELECT BILLNUM,VENDNUM,VENDREF,INVNUM,VENDAMT,ERRORMSG FROM VXRLTLT2 WHERE LINK = "
                      "? ORDER BY RECNO")
                 .bind(g.run));
    // Deleting the run keeps its rows out of any later gather or post in the same test.
    posting.DeleteRun(g.run);
    return out;
  }
  std::string rows(const q32::Sql& sql) { return ltltest::flat(query(sql)); }
  using ScreenTest::rows;

  // Kept across every posting of a test, so a test can read everything that was said.
  ltl::freight::KeptMessages messages;
  int recno_ = 0;
};

}  // namespace aptest
