// The demo data set holds a payment authorization that goes all the way to an A/P invoice.
#include <gtest/gtest.h>

#include "ltl/accounting/payauth.h"
#include "ltl/accounting/post_ap.h"
#include "tests/ltl/payables/payables_fixture.h"

#ifdef LTL_HOSTCORE
#include "apps/common/database.h"
#include "apps/common/demo.h"

namespace {

// Uses the plain screen fixture, not PayablesTest, so the only data present is what the demo load
// writes.
class DemoPayables : public ltltest::ScreenTest {};

TEST_P(DemoPayables, TheOpenAuthorizationBecomesAnInvoice) {
  // Loads the demo data set into the fixture's database; the fatal assert below stops the test
  // before anything global is changed.
  auto loaded = host::loadDemoData(db(), host::dataDirectory());
  ASSERT_TRUE(loaded.ok) << loaded.error;
  // Only EXPECTs follow from here, so the reset of today and the unregistering at the end always
  // run.
  q32::Date::setToday(q32::Date::fromMdy("03/31/2026"));
  os::unregisterModule("Q32AP.DLL");
  os::registerModule("Q32AP.DLL",
                     {{"SendDLLMessage", aptest::libraryFunction(Q32AP_LIBRARY, "SendDLLMessage")}});
  ltl::freight::KeptMessages messages;
  ltl::accounting::SilentProgress progress;
  // Exactly one authorization is expected to post, which is the demo's open one.
  auto auth = ltl::accounting::PostPaymentAuthorizations(db(), progress, messages);
  EXPECT_EQ(auth.posted, 1);
  ltl::accounting::ApPosting posting(db(), host, messages);
  aptest::Answers answers;
  // The run is told to skip its report; askedErrors staying at zero shows that no error question
  // came up.
  answers.report = false;
  auto r = posting.Post("04/30/2026", answers,
                        [](const char*) { return std::make_unique<ltl::accounting::SilentProgress>(); });
  EXPECT_EQ(r.invoices, 1);
  EXPECT_EQ(answers.askedErrors, 0);
  EXPECT_TRUE(messages.said.empty());
  // The one invoice, with columns joined by "|": vendor HOOSXP, invoice HX-240301 for 175.00 on
  // bill 100003, paid from account 2000.
  EXPECT_EQ(ltltest::flat(query("SELECT REFERENCE,INVREF,INVAMT,BILLNUMBER,PAYACC FROM VXRAP1")),
            "HOOSXP|HX-240301|175.00|100003|2000");
  EXPECT_EQ(ltltest::flat(query("SELECT ACCOUNT FROM VXRAP2")), "5150");
  // The bill's first vendor slot is marked as transferred, and the bill as A/P posted.
  EXPECT_EQ(ltltest::flat(query("SELECT TRANSAP1,APPOSTED FROM VXRLTL81 WHERE BILLNUMBER = '100003'")),
            "1|1");
  q32::Date::setToday(std::nullopt);
  os::unregisterModule("Q32AP.DLL");
}

LTL_ENGINES(DemoPayables);

}  // namespace

#endif
