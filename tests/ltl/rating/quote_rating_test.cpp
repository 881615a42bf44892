// A quote rates as a freight bill does: the same lines and total as the bill with the same parties,
// lines and date, through its own work table named by the sales rep; without a sales rep class
// rating stops with the quote's message and leaves the lines as they were.
#include <gtest/gtest.h>

#include "ltl/quotes/quote_record.h"
#include "tests/ltl/rating/rating_support.h"

namespace {

using namespace ratingtest;
using ltl::freight::BillLine;
using ltl::freight::FreightBill;

class QuoteRating : public RatingTest {
 protected:
  // The quote of the test bill: Cleveland to Columbus for ACME01, quoted on the bill's pickup date.
  ltl::quotes::Quote quote() {
    const FreightBill b = bill();
    ltl::quotes::Quote q;
    q.set("REFERENCE", "10000");
    q.set("SALESREP", "JS");
    q.set("QDATE", b.PICKUPDATE);
    q.set("BILLTO", b.BILLTO);
    for (const char* c : {"SHIPPER", "SHIPSRCH", "SHIPCITY", "SHIPSTATE", "SHIPZIP", "CONSIGNEE", "CONCITY",
                          "CONSTATE", "CONZIP"})
      q.set(c, *b.get(c));
    return q;
  }
};

TEST_P(QuoteRating, QuoteGetsTheLinesAndTotalOfTheSameBill) {
  const std::vector<BillLine> typed = {line("3", "Castings", "100", "900"), line("2", "Crates", "85", "450"),
                                       newRow()};
  // The bill, rated as the bill screen rates it.
  FreightBill b = bill();
  std::vector<BillLine> billLines = typed;
  {
    Wired w(db(), context, prompts, channelOptions());
    ASSERT_TRUE(w.engine.RateBill(b, billLines).done);
  }
  // The quote, with a context of its own as the quote screen keeps one.
  ltl::rating::RatingContext quoteContext;
  ltl::quotes::PrepareQuoteRating(quoteContext);
  q32::Failure f;
  ASSERT_TRUE(ltl::rating::LoadRatingConfig(db(), quoteContext.config, f)) << f.text();
  ASSERT_TRUE(ltl::rating::LoadBillToRating(db(), "ACME01", quoteContext, f)) << f.text();
  FreightBill q = ltl::quotes::BillForRating(quote());
  std::vector<BillLine> quoteLines = typed;
  {
    Wired w(db(), quoteContext, prompts, channelOptions());
    ASSERT_TRUE(w.engine.RateBill(q, quoteLines).done);
  }
  EXPECT_EQ(amounts(quoteLines), amounts(billLines));
  EXPECT_EQ(quoteLines, billLines);
  EXPECT_EQ(q.INVAMT, b.INVAMT);
  EXPECT_FALSE(b.INVAMT.empty());
  EXPECT_TRUE(prompts.said.empty());
  // The quote's own work table, by its sales rep, on this connection.
  EXPECT_NO_THROW(query("SELECT COUNT(*) FROM TMPQJS"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM TMPQJS"), "2");
}

TEST_P(QuoteRating, ClassRatingNeedsTheSalesRep) {
  ltl::rating::RatingContext quoteContext = context;
  ltl::quotes::PrepareQuoteRating(quoteContext);
  ltl::quotes::Quote qq = quote();
  qq.set("SALESREP", "");
  FreightBill q = ltl::quotes::BillForRating(qq);
  const std::vector<BillLine> typed = {line("3", "Castings", "100", "900"), newRow()};
  std::vector<BillLine> lines = typed;
  Wired w(db(), quoteContext, prompts, channelOptions());
  auto r = w.engine.RateBill(q, lines);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.focus, ltl::rating::Focus::BillRep);
  EXPECT_EQ(prompts.said, (std::vector<Said>{{"Salesrep is Needed for Class Rating", "Error", false}}));
  EXPECT_EQ(lines, typed);
}

LTL_ENGINES(QuoteRating);

}  // namespace
