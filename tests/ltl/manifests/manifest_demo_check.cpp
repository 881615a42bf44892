// The demo manifests on both engines: every pro is a demo bill, every file a manifest names is in
// the demo data (so the manifest saves as it is), and the stored totals are what the screen
// computes from the lines.
#include <gtest/gtest.h>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "apps/common/host.h"
#include "ltl/host/exports.h"
#include "ltl/manifests/manifest_screen.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace {

namespace id = ltl::manifest_ids;

class DemoManifests : public ltltest::ScreenTest {};

TEST_P(DemoManifests, CarryDemoBillsWithTheirTotals) {
  auto demo = host::loadDemoData(db(), host::dataDirectory());
  ASSERT_TRUE(demo.ok) << demo.error;
  EXPECT_EQ(ltltest::flat(query("SELECT REFERENCE,MNFSTTYPE FROM VXRLTL50 ORDER BY RECNO")), "499|L;500|D");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL51 WHERE LINK = '500'"), "3");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL51 WHERE PRONUM NOT IN (SELECT BILLNUMBER FROM VXRLTL81)"),
            "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM VXRLTL51 L WHERE NOT EXISTS (SELECT 1 FROM VXRLTLMN M WHERE "
                   "M.BILLNUMBER = L.PRONUM AND M.MANIFEST = L.LINK)"),
            "0");
  for (const char* recno : {"1", "2"}) {
    SCOPED_TRACE(recno);
    ASSERT_EQ(CreateViewManifest(host, recno), 1);
    os::Driver w = os::Driver::find(recno);
    auto stored = query(std::string("SELECT PICKUPS,CWT,PUAMT,CWTAMT FROM VXRLTL50 WHERE RECNO = ") + recno);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(w.text(id::Stops), stored[0][0]);
    EXPECT_EQ(w.text(id::Cwt), stored[0][1]);
    EXPECT_EQ(w.text(id::PerStop), stored[0][2]);
    EXPECT_EQ(w.text(id::PerCwt), stored[0][3]);
    // Saved again unchanged: every reference it names is valid.
    w.press(os::btn::Accept);
    EXPECT_EQ(desk.boxes(), std::vector<os::Box>{});
  }
}

LTL_ENGINES(DemoManifests);

}  // namespace
