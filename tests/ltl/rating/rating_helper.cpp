// Rates a one-line bill again and again from a process of its own, as another workstation
// would, and prints each result as "<rate> <amount> <deficit weight>" on a line.
//   ltl_rating_helper URL BILLREP SHIPZIP CLASS WEIGHT COUNT BATCHDOS-FOLDER MODULE-FOLDER
// The drive map comes from the environment (LTL_DRIVE_R).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ltl/rating/engine.h"

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: %s URL BILLREP SHIPZIP CLASS WEIGHT COUNT BATCHDOS-FOLDER MODULE-FOLDER\n",
                 argv[0]);
    return 2;
  }
  q32::Failure f;
  auto db = q32::Database::open(argv[1], &f);
  if (!db) {
    std::fprintf(stderr, "%s\n", f.text().c_str());
    return 1;
  }
  ltl::rating::RatingContext ctx;
  if (!ltl::rating::LoadRatingConfig(*db, ctx.config, f) ||
      !ltl::rating::LoadBillToRating(*db, "ACME01", ctx, f)) {
    std::fprintf(stderr, "%s\n", f.text().c_str());
    return 1;
  }
  ltl::rating::FileRaterChannel::Options o;
  o.programFolders = {argv[7]};
  o.moduleBatchFolder = argv[8];
  ltl::rating::FileRaterChannel channel(o);
  ltl::rating::BatchRater rater(*db, channel);
  ltl::rating::KeptPrompts prompts;
  ltl::rating::RatingEngine engine(*db, ctx, rater, prompts);
  int count = std::atoi(argv[6]);
  for (int i = 0; i < count; ++i) {
    ltl::freight::FreightBill bill;
    bill.PICKUPDATE = "05/15/2006";
    bill.BILLREP = argv[2];
    bill.BILLTO = "ACME01";
    bill.SHIPZIP = argv[3];
    bill.SHIPSTATE = "OH";
    bill.CONZIP = "43215";
    bill.CONSTATE = "OH";
    std::vector<ltl::freight::BillLine> lines(2);
    lines[0].PIECES = "1";
    lines[0].DESCRIPT = "Freight";
    lines[0].CLASS = argv[4];
    lines[0].WEIGHT = argv[5];
    lines[1].PIECES = "NEW";
    auto r = engine.RateBill(bill, lines);
    for (auto& s : prompts.said) std::fprintf(stderr, "%s [%s]\n", s.text.c_str(), s.caption.c_str());
    prompts.said.clear();
    std::string deficit = lines.size() > 1 && lines[1].DESCRIPT == "Deficit Weight" ? lines[1].WEIGHT : "-";
    std::printf("%s %s %s%s\n", lines[0].CWT.c_str(), lines[0].TOTAL.c_str(), deficit.c_str(),
                r.done ? "" : " STOPPED");
  }
  return 0;
}
