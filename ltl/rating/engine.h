// The freight bill rating engine: rates a bill's lines from the bill-to's rate tables and the
// batch rater, and writes the computed lines (Deficit Weight, Discount, Minimum or Maximum Charge
// Adjustment, Sub Total, Fuel Surcharge, Invoice Total) and the bill's amounts.
//
// A service over plain values: the bill header, its line list as the screen's grid holds it (the
// "NEW" entry row last) and a rating context kept by the caller between calls. It never opens a
// window: messages and Yes/No questions go to RatingPrompts, and where the user's attention is
// needed the result names the field for the screen to focus. The bill screen, the quote screen,
// the earlier bill screens and batch jobs call the same code.
//
// Each operation works on copies and hands its changes back only when it ends normally: a run
// stopped by bad input (a class that is not a class, a line without weight, a missing zip or bill
// rep) or by a failed statement leaves the bill and its lines exactly as they were. A batch rater
// failure is not a stop: that line is left with an empty rate and amount and rating goes on.
//
// All arithmetic is exact decimal; amounts are written "%.2f" rounded half away from zero.
// Values reach SQL only as bound parameters; table and column names come from fixed lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ltl/freight/bill.h"
#include "ltl/rating/batchrater.h"
#include "ltl/rating/prompts.h"
#include "q32015/db.h"
#include "q32015/money.h"

namespace ltl::rating {

using freight::BillLine;
using freight::FreightBill;

// The configuration the engine reads: "SELECT CONSEARCH,SHIPSEARCH,CUSTCODE,RATEBILLS,ARCATAGORY,
// FUELSRCHG,FUELSRCH2,FSCBARRIER,SENDEMAIL FROM VXRLTL20 WHERE RECNO = 1".
struct RatingConfig {
  std::string CONSEARCH, SHIPSEARCH, CUSTCODE, RATEBILLS, ARCATAGORY, FUELSRCHG, FUELSRCH2, FSCBARRIER,
      SENDEMAIL;
};
bool LoadRatingConfig(q32::Database& db, RatingConfig& config, q32::Failure& failure);

enum class RatingType { Class = 1, Unit = 2 };

// What the engine keeps per bill screen between calls.
struct RatingContext {
  RatingType ratingType = RatingType::Class;
  bool autoRated = false;       // "Auto Rated" check box
  bool fuelOverride = false;    // the customer table's PAYFSC is "1"
  bool monthlyReindex = false;  // the customer table's FSCMONTH is "1"
  q32::Money customerMinimum;   // 0 = none; set by each lane lookup of a run
  q32::Money customerMaximum;
  q32::Money lastTotal;  // the last bill total computed, for the bill amount check
  bool totalsOn = true;  // the screen turns it off around a call that asks for rating only
  RatingConfig config;
  // The quote screen rates with its own work table and names its sales rep.
  std::string workTablePrefix = "TMP";
  std::string repNeededText = "Bill rep is Needed for Class Rating";
};

// Fills the context for a bill-to as the bill screen does when the bill-to is entered: rating type
// from FBRATETYPE ("T" class, else unit) when FBILLRATE is "1", the fuel flags from the customer's
// rate header, and "Auto Rated" when the customer rates automatically and has a table of its type.
bool LoadBillToRating(q32::Database& db, std::string_view billTo, RatingContext& context,
                      q32::Failure& failure);

// The lane criteria record (each text up to 49 characters in the screens).
struct LaneCriteria {
  std::string orgPnt, orgSrch, orgCity, orgZip, orgSt;
  std::string destPnt, destSrch, destCity, destZip, destSt;
  std::string unitQuantity;
  std::string unitPrice;   // out
  std::string unitAmount;  // out, "%.2f"
  std::string unitType;
  long long numUnits = 0;
};
// Origin = shipper, destination = consignee; point sources "S" when SHIPSEARCH / CONSEARCH is 1.
LaneCriteria CriteriaForBill(const FreightBill& bill, const RatingConfig& config);

// The lane's terms as found (text as stored; header defaults where the lane has none).
struct LaneTerms {
  std::string minimum, maximum, discount;
};

// Where the screen puts the focus after a stopped run.
enum class Focus { None, LineGrid, ConsigneeZip, ShipperZip, BillRep };

struct RatingResult {
  bool done = false;  // false: stopped; the bill and its lines are as they were
  Focus focus = Focus::None;
  int focusLine = -1;    // with Focus::LineGrid
  q32::Failure failure;  // a failed statement (already told as "Sql Failure")
};

class RatingEngine {
 public:
  RatingEngine(q32::Database& db, RatingContext& context, BatchRater& rater, RatingPrompts& prompts)
      : db_(db), ctx_(context), rater_(rater), prompts_(prompts) {}

  // Rates the bill: a current line of class "Y" or "P" is priced as a yard or pallet line and
  // nothing else is done; otherwise every line is rated and, while the totals flag is on, Totals,
  // the fuel surcharge step (when the bill had a "Fuel Surcharge" line) or Invoice Total, and the
  // bill amount check follow.
  RatingResult RateBill(FreightBill& bill, std::vector<BillLine>& lines, int currentLine = -1);

  // The lane search in the customer's table of the given type. True when the customer has one;
  // the class becomes the rate-as class and the tariff the table's edition (class rating); zips
  // of the criteria may come back shortened. Nullopt after a failed statement.
  std::optional<bool> LaneLookup(std::string_view customer, LaneTerms& terms, std::string& cls,
                                 std::string& tariff, LaneCriteria& criteria, RatingType type,
                                 bool priceUnits, q32::Failure& failure);

  // Yard ("Y") or pallet ("P") line: rate from the consignee's defaults, amount = rate x pieces.
  bool PriceYardOrPallet(const FreightBill& bill, std::vector<BillLine>& lines, int line,
                         q32::Failure& failure);
  // The code typed in a line's first column: true when it is an accessorial, and the line at
  // `position` is priced from VXRLTL84. Nullopt after a failed statement.
  std::optional<bool> PriceAccessorial(std::vector<BillLine>& lines, std::string_view code, int position,
                                       q32::Failure& failure);
  // A typed rate: amount = rate x weight x 0.01 (class lines) or rate x pieces (yard and pallet
  // lines). False when the line takes no amount from its rate.
  static bool ApplyTypedRate(std::vector<BillLine>& lines, int line);

  bool Totals(const FreightBill& bill, std::vector<BillLine>& lines, q32::Failure& failure);
  bool FuelSurchargeLine(FreightBill& bill, std::vector<BillLine>& lines, bool offerTruckload,
                         q32::Failure& failure);
  std::optional<q32::Decimal> FuelSurchargePercent(const FreightBill& bill, bool truckload,
                                                   q32::Failure& failure);
  // With the totals flag off, Invoice Total ends by rating the bill.
  bool InvoiceTotal(FreightBill& bill, std::vector<BillLine>& lines, q32::Failure& failure);
  void BillAmountCheck(FreightBill& bill, const std::vector<BillLine>& lines, bool update);

 private:
  struct Run;
  bool rateLines(Run& run);
  bool totals(const FreightBill& bill, std::vector<BillLine>& lines, q32::Failure& failure);
  bool fuelLine(FreightBill& bill, std::vector<BillLine>& lines, bool offer, q32::Failure& failure);
  void invoiceTotal(std::vector<BillLine>& lines);
  std::optional<bool> isAccessorial(std::string_view code, q32::Failure& failure);
  bool sqlFailed(q32::Failure& failure);

  q32::Database& db_;
  RatingContext& ctx_;
  BatchRater& rater_;
  RatingPrompts& prompts_;
};

}  // namespace ltl::rating
