/*
 * Prices a freight bill's grid of lines from database tables and builds its computed summary
 * lines: discount, minimum or maximum adjustment, subtotal, fuel surcharge and invoice total.
 * RateBill copies the bill and lines into a Run. rateLines checks classes, writes the class lines
 * into a per-connection temporary work table and reads them back highest class first, pricing each
 * line through LaneLookup and the external rater. When totals are on, it then calls totals, then
 * fuelLine or invoiceTotal, then BillAmountCheck. The public entry points work on copies and write
 * back only on success. ctx_ holds the rating type, customer flags, customer minimum and maximum
 * and the last total across calls.
 */
#include "ltl/rating/engine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <functional>

#include "ltl/rating/class_list.h"
#include "q32015/durability.h"
#include "q32015/quote.h"
#include "q32015/text.h"

namespace ltl::rating {

using q32::Decimal;

// ---- classes ----------------------------------------------------------------------------------

bool IsTariffClass(std::string_view cls) {
  // Exact, case-sensitive match; callers trim the class before asking.
  return std::find(kFreightClasses.begin(), kFreightClasses.end(), cls) != kFreightClasses.end();
}

// Yard "Y" and pallet "P" are line classes but not tariff classes: PriceYardOrPallet prices them
// per piece, and the rater never sees them.
bool IsLineClass(std::string_view cls) {
  return cls == "Y" || cls == "P" || IsTariffClass(cls);
}

std::optional<std::string_view> RateAsColumn(std::string_view cls) {
  // Parallel to kFreightClasses by index: the class at index i takes its rate-as value from column
  // i. kFreightClasses must keep the same order and have no more than 18 entries.
  static constexpr std::array<std::string_view, 18> kColumns = {
      "CLASS50",  "CLASS55",  "CLASS60",  "CLASS65",  "CLASS70",  "CLASS77",
      "CLASS85",  "CLASS92",  "CLASS100", "CLASS110", "CLASS125", "CLASS150",
      "CLASS175", "CLASS200", "CLASS250", "CLASS300", "CLASS400", "CLASS500"};
  for (size_t i = 0; i < kFreightClasses.size(); ++i)
    if (kFreightClasses[i] == cls) return kColumns[i];
  // Y, P and unknown classes give no column, so LaneLookup selects no rate-as value for them.
  return std::nullopt;
}

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One hundredth. It turns percents and per-hundredweight rates into amounts (10 × kCent = 10%),
// and it is the one-cent tolerance in BillAmountCheck.
const Decimal kCent = Decimal::fromUnits(1, 2);

// Every value comes back trimmed, so callers compare it directly with trimmed criteria. Rows and
// failure are cleared first, so a failed statement leaves no rows from an earlier call.
bool query(q32::Database& db, const q32::Sql& sql, Rows& rows, q32::Failure& failure) {
  failure.clear();
  rows.clear();
  auto st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure)) return false;
  while (st->next()) {
    std::vector<std::string> row;
    for (int i = 0; i < st->columnCount(); ++i) row.emplace_back(q32::trim(st->text(i)));
    rows.push_back(std::move(row));
  }
  return true;
}

bool exec(q32::Database& db, const q32::Sql& sql, q32::Failure& failure) {
  failure.clear();
  return db.run(sql, failure);
}

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

Decimal num(std::string_view text) {
  return Decimal::numval(text);
}

std::string money(const Decimal& d) {
  return d.format(2);
}

// The blank row at the end of the grid is marked by "NEW" in PIECES. Every recomputation removes
// it and invoiceTotal appends it again last.
bool isEntryRow(const BillLine& l) {
  return q32::trim(l.PIECES) == "NEW";
}

// "TOTAL" lines of older bills count with the summary lines.
bool isComputedLine(std::string_view descript) {
  return freight::isSummaryLine(descript) || descript == "TOTAL";
}

// The cast to unsigned char keeps isalpha defined for bytes above 127. A letter tells a code such
// as an accessorial apart from a piece count.
bool hasLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

bool isYardOrPallet(std::string_view cls) {
  return cls == "Y" || cls == "P";
}

// Erase-remove keeps the surviving lines in their grid order.
void removeWhere(std::vector<BillLine>& lines, const std::function<bool(const BillLine&)>& pred) {
  lines.erase(std::remove_if(lines.begin(), lines.end(), pred), lines.end());
}

// Only PIECES, DESCRIPT and TOTAL are set, with TOTAL at two places. The fuel line passes "FSC" as
// pieces so that later passes recognise it by its code.
BillLine summaryLine(std::string_view descript, const Decimal& amount, std::string pieces = {}) {
  BillLine l;
  l.PIECES = std::move(pieces);
  l.DESCRIPT = std::string(descript);
  l.TOTAL = money(amount);
  return l;
}

BillLine entryRow() {
  BillLine l;
  l.PIECES = "NEW";
  return l;
}

// "MM/DD/YYYY" parts, or nothing.
struct Mdy {
  std::string mm, dd, yyyy;
};
// Reads the ISO form YYYY-MM-DD by position: "2025-03-07" gives mm "03", dd "07", yyyy "2025".
// Anything not 10 characters long gives nothing.
std::optional<Mdy> splitDate(std::string_view date) {
  auto iso = q32::isoDate(date);
  if (!iso || iso->size() != 10) return std::nullopt;
  return Mdy{iso->substr(5, 2), iso->substr(8, 2), iso->substr(0, 4)};
}

// Local date in the same MM/DD/YYYY shape as a bill's pickup date, so splitDate reads it the same
// way. It is the fallback for building the tariff.
std::string today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return _Fmt("%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
}

// The sixteen searches, in order: which criterion each side uses.
enum class Side { Point, Zip, City, State };
// The first search that matches any lane wins. A specific pair, such as point to point, therefore
// beats a broader one, such as state to state, whatever the lane order. Within one search the
// lowest RECNO lane wins.
constexpr std::pair<Side, Side> kSearches[16] = {
    {Side::Point, Side::Point}, {Side::Point, Side::Zip},  {Side::Zip, Side::Point},
    {Side::Point, Side::City},  {Side::City, Side::Point}, {Side::Point, Side::State},
    {Side::State, Side::Point}, {Side::Zip, Side::Zip},    {Side::Zip, Side::City},
    {Side::City, Side::Zip},    {Side::Zip, Side::State},  {Side::State, Side::Zip},
    {Side::City, Side::City},   {Side::City, Side::State}, {Side::State, Side::City},
    {Side::State, Side::State}};

}  // namespace

// ---- configuration and context ----------------------------------------------------------------

bool LoadRatingConfig(q32::Database& db, RatingConfig& c, q32::Failure& failure) {
  // Reads the single row RECNO = 1. The assignments below rely on the column order of this SELECT.
  Rows rows;
  if (!query(
          db,
          q32::Sql("SELECT CONSEARCH,SHIPSEARCH,CUSTCODE,RATEBILLS,ARCATAGORY,FUELSRCHG,FUELSRCH2,FSCBARRIER,"
                   "SENDEMAIL FROM VXRLTL20 WHERE RECNO = 1"),
          rows, failure))
    return false;
  // Reset before copying, so a missing row leaves defaults rather than values from an earlier
  // load, and still counts as success.
  c = RatingConfig{};
  if (rows.empty()) return true;
  auto& r = rows[0];
  c.CONSEARCH = r[0], c.SHIPSEARCH = r[1], c.CUSTCODE = r[2], c.RATEBILLS = r[3], c.ARCATAGORY = r[4];
  c.FUELSRCHG = r[5], c.FUELSRCH2 = r[6], c.FSCBARRIER = r[7], c.SENDEMAIL = r[8];
  return true;
}

bool LoadBillToRating(q32::Database& db, std::string_view billTo, RatingContext& ctx, q32::Failure& failure) {
  Rows rows;
  if (!query(db,
             q32::Sql("SELECT FBILLRATE,FBRATETYPE FROM VXRAR50 WHERE REFERENCE = ?").bind(trimmed(billTo)),
             rows, failure))
    return false;
  // Reset only after the first statement succeeds, so a failed query leaves the earlier context as
  // it was. A customer without a row, or with FBILLRATE not "1", is class-rated and not
  // auto-rated.
  ctx.autoRated = ctx.fuelOverride = ctx.monthlyReindex = false;
  ctx.ratingType = RatingType::Class;
  if (rows.empty() || rows[0][0] != "1") return true;
  // FBRATETYPE "T" selects class rating; any other value selects unit rating. The rating type
  // picks which header table decides autoRated.
  ctx.ratingType = rows[0][1] == "T" ? RatingType::Class : RatingType::Unit;
  const char* sql = ctx.ratingType == RatingType::Class
                        ? "SELECT PAYFSC,FSCMONTH FROM VXRLTL70 WHERE REFERENCE = ?"
                        : "SELECT PAYFSC,FSCMONTH FROM VXRLTL75 WHERE REFERENCE = ?";
  // query clears rows, so a missing header row here means not auto-rated even though the first row
  // existed.
  if (!query(db, q32::Sql(sql).bind(trimmed(billTo)), rows, failure)) return false;
  ctx.autoRated = !rows.empty();
  if (!rows.empty()) {
    ctx.fuelOverride = rows[0][0] == "1";
    ctx.monthlyReindex = rows[0][1] == "1";
  }
  return true;
}

// The search code is "S" when the config flag is "1" and "C" otherwise. A point search matches a
// lane only when its ORGSRCH or DESTSRCH holds the same code.
LaneCriteria CriteriaForBill(const FreightBill& bill, const RatingConfig& config) {
  LaneCriteria c;
  c.orgPnt = trimmed(bill.SHIPPER);
  c.orgSrch = q32::trim(config.SHIPSEARCH) == "1" ? "S" : "C";
  c.orgCity = trimmed(bill.SHIPCITY);
  c.orgZip = trimmed(bill.SHIPZIP);
  c.orgSt = trimmed(bill.SHIPSTATE);
  c.destPnt = trimmed(bill.CONSIGNEE);
  c.destSrch = q32::trim(config.CONSEARCH) == "1" ? "S" : "C";
  c.destCity = trimmed(bill.CONCITY);
  c.destZip = trimmed(bill.CONZIP);
  c.destSt = trimmed(bill.CONSTATE);
  return c;
}

// Shows the statement's failure text and always returns false, so callers can write return
// sqlFailed(failure).
bool RatingEngine::sqlFailed(q32::Failure& failure) {
  prompts_.tell(failure.text(), "Sql Failure");
  return false;
}

// ---- lane lookup ------------------------------------------------------------------------------

std::optional<bool> RatingEngine::LaneLookup(std::string_view customer, LaneTerms& terms, std::string& cls,
                                             std::string& tariff, LaneCriteria& c, RatingType type,
                                             bool priceUnits, q32::Failure& failure) {
  // Gives nullopt on a failed statement and false when the customer has no header row. Otherwise
  // it gives true, even when no lane matched; the terms then come from the header. It may rewrite
  // cls (rate-as), tariff and c (shortened zips, unit price and amount).
  const bool classRating = type == RatingType::Class;
  const std::string cust = trimmed(customer);
  Rows rows;
  std::string laneRef = cust;
  std::string headMin, headMax, globDisc;
  if (classRating) {
    auto column = RateAsColumn(cls);
    std::string sql = "SELECT MINCHG,MAXCHG,GLOBDISC,TARIFF";
    if (column) sql += "," + std::string(*column);
    sql += " FROM VXRLTL70 WHERE REFERENCE= ?";
    if (!query(db_, q32::Sql(sql).bind(cust), rows, failure)) return std::nullopt;
    if (rows.empty()) return false;
    // h[4] exists only when a rate-as column was selected, hence the column check before reading
    // it.
    auto& h = rows[0];
    headMin = h[0], headMax = h[1], globDisc = h[2];
    // An empty rate-as field rates the class as itself.
    if (column && !h[4].empty()) cls = h[4];
    const std::string& t = h[3];
    // Any TARIFF value without "CURRENT" and at least 12 characters long becomes characters 5–8
    // plus 10–11. For a value shaped like "XXXXX2025-03" that gives "202503", the same YYYYMM
    // shape rateLines builds from the pickup date.
    if (t.find("CURRENT") == std::string::npos && t.size() >= 12) tariff = t.substr(5, 4) + t.substr(10, 2);
  } else {
    q32::Sql sql(c.unitType.empty()
                     ? "SELECT MINCHG,MAXCHG FROM VXRLTL75 WHERE REFERENCE= ? "
                     : "SELECT MINCHG,MAXCHG FROM VXRLTL75 WHERE REFERENCE= ? AND DEFUNIT = ?");
    sql.bind(cust);
    if (!c.unitType.empty()) sql.bind(trimmed(c.unitType));
    if (!query(db_, sql, rows, failure)) return std::nullopt;
    if (rows.empty()) return false;
    headMin = rows[0][0], headMax = rows[0][1];
    // Unit lanes are stored under the customer and unit type joined by "*": customer "1234" with
    // unit "PLT" reads lanes of "1234*PLT", and a blank unit reads "1234*".
    laneRef = cust + "*" + trimmed(c.unitType);
  }

  // The customer's lanes in entry order, searched here in the sixteen steps: one statement per
  // lookup rather than one per step and zip length. Columns: MINCHG, MAXCHRG, the third column,
  // then ORGPNT, ORGSRCH, ORGZIP, ORGST, DESTPNT, DESTSRCH, DESTZIP, DESTST (and the cities).
  const char* lanesSql =
      classRating ? "SELECT MINCHG,MAXCHRG,DISCOUNT,ORGPNT,ORGSRCH,ORGZIP,ORGST,DESTPNT,DESTSRCH,"
                    "DESTZIP,DESTST FROM VXRLTL71 WHERE REFERENCE = ? ORDER BY RECNO"
                  : "SELECT MINCHG,MAXCHRG,RECNO,ORGPNT,ORGSRCH,ORGZIP,ORGST,DESTPNT,DESTSRCH,"
                    "DESTZIP,DESTST,ORGCITY,DESTCITY FROM VXRLTL76 WHERE REFERENCE = ? ORDER BY RECNO";
  Rows lanes;
  if (!query(db_, q32::Sql(lanesSql).bind(laneRef), lanes, failure)) return std::nullopt;
  // Offsets from the end's first lane column: origin columns start at 3 and destination columns at
  // 7.
  enum Col { kPnt = 0, kSrch, kZip, kSt };
  // Whether a lane names this end as the search side asks; false when the criterion is empty.
  auto matches = [&](const std::vector<std::string>& lane, Side s, bool origin) {
    const size_t at = origin ? 3 : 7;
    const std::string& pnt = origin ? c.orgPnt : c.destPnt;
    const std::string& src = origin ? c.orgSrch : c.destSrch;
    const std::string& zip = origin ? c.orgZip : c.destZip;
    const std::string& city = origin ? c.orgCity : c.destCity;
    const std::string& st = origin ? c.orgSt : c.destSt;
    switch (s) {
      case Side::Point:
        // A point match needs both the lane's point name and its search code to equal the bill's.
        return !pnt.empty() && lane[at + kPnt] == q32::trim(pnt) && lane[at + kSrch] == q32::trim(src);
      case Side::Zip:
        return !zip.empty() && lane[at + kZip] == q32::trim(zip);
      case Side::City:  // class lanes have no city columns
        // Only unit lane rows carry ORGCITY and DESTCITY, at columns 11 and 12.
        return !classRating && !city.empty() && lane[origin ? 11 : 12] == q32::trim(city);
      case Side::State:
        return !st.empty() && lane[at + kSt] == q32::trim(st);
    }
    return false;
  };

  std::optional<std::vector<std::string>> found;
  // Each pass runs all sixteen searches over every lane. Then one zip is shortened and the pass
  // repeats. With 44101 and 45402: origin to 4410, destination to 4540, origin to 441, destination
  // to 454, then a last pass and stop. The shortened zips stay in c for the caller.
  for (;;) {
    for (auto [o, d] : kSearches) {
      for (const auto& lane : lanes)
        if (matches(lane, o, true) && matches(lane, d, false)) {
          found = lane;
          break;
        }
      if (found) break;
    }
    if (found) break;
    // Lanes may name zip prefixes: shorten the longer zip (the origin on a tie), never below 3.
    if (c.orgZip.size() <= 3 && c.destZip.size() <= 3) break;
    if (c.orgZip.size() >= c.destZip.size())
      c.orgZip.pop_back();
    else
      c.destZip.pop_back();
  }

  // Blank lane minimum or maximum falls back to the header's value. For class rating the third
  // column is the lane DISCOUNT, with a blank one falling back to GLOBDISC. For unit rating it is
  // the lane RECNO.
  terms.minimum = found ? (*found)[0] : std::string();
  terms.maximum = found ? (*found)[1] : std::string();
  std::string third = found ? (*found)[2] : std::string();
  if (terms.minimum.empty()) terms.minimum = headMin;
  if (terms.maximum.empty()) terms.maximum = headMax;
  if (classRating) {
    terms.discount = third.empty() ? globDisc : third;
  } else {
    terms.discount.clear();
    if (priceUnits && found) {
      // The price break is read for this lane and the bill's total unit count, ordered by size
      // descending, and the first row is taken. With breaks 1, 10 and 20 and 12 units, the 10
      // break applies; its RATEAMT 4.50 times this line's quantity 3 gives "13.50". Without a
      // break, unitPrice and unitAmount are left as they were.
      long long laneRecno = freight::recnoOf(third);
      if (!query(db_,
                 q32::Sql("SELECT RATEAMT FROM VXRUNIT WHERE ITEMRECNO = ? AND NUMUNITS <= ? ORDER BY "
                          "abs(NUMUNITS) DESC")
                     .bind(std::to_string(laneRecno))
                     .bind(c.numUnits),
                 rows, failure))
        return std::nullopt;
      if (!rows.empty()) {
        c.unitPrice = rows[0][0];
        c.unitAmount = money(num(c.unitPrice) * num(c.unitQuantity));
      }
    }
  }
  return true;
}

// ---- yard, pallet, accessorial and typed-rate lines -------------------------------------------

bool RatingEngine::PriceYardOrPallet(const FreightBill& bill, std::vector<BillLine>& lines, int line,
                                     q32::Failure& failure) {
  // Out-of-range lines and non-Y/P classes are nothing to do and count as success. Only a failed
  // statement returns false.
  if (line < 0 || line >= static_cast<int>(lines.size())) return true;
  BillLine& l = lines[static_cast<size_t>(line)];
  std::string cls = trimmed(l.CLASS);
  if (!isYardOrPallet(cls)) return true;
  Rows rows;
  q32::Sql sql(cls == "Y" ? "SELECT YARDRATE FROM VXRLTL23 WHERE REFERENCE = ?"
                          : "SELECT PALLETRATE FROM VXRLTL23 WHERE REFERENCE = ?");
  if (!query(db_, sql.bind(trimmed(bill.CONSIGNEE)), rows, failure)) return sqlFailed(failure);
  // The rate is keyed by the consignee. For example, rate "12.50" with pieces "4" sets CWT "12.50"
  // and TOTAL "50.00".
  std::string rate = rows.empty() ? std::string() : rows[0][0];
  auto r = Decimal::parse(rate);
  auto pieces = Decimal::parse(l.PIECES);
  // Changed only when rate, pieces and amount are all there.
  if (!r || !pieces || rate.empty()) return true;
  l.CWT = rate;
  l.TOTAL = money(*r * *pieces);
  return true;
}

std::optional<bool> RatingEngine::isAccessorial(std::string_view code, q32::Failure& failure) {
  std::string c = trimmed(code);
  // Blank, FSC, NEW and letterless codes (plain piece counts) are never accessorials and cost no
  // query. Any other code is an accessorial exactly when VXRLTL84 has a row for it.
  if (c.empty() || c == "FSC" || c == "NEW" || !hasLetter(c)) return false;
  Rows rows;
  if (!query(db_, q32::Sql("SELECT REFERENCE FROM VXRLTL84 WHERE REFERENCE = ?").bind(c), rows, failure))
    return std::nullopt;
  return !rows.empty();
}

std::optional<bool> RatingEngine::PriceAccessorial(std::vector<BillLine>& lines, std::string_view code,
                                                   int position, q32::Failure& failure) {
  std::string c = trimmed(code);
  // False means not priced: FSC, a position outside the grid, or an unknown code. nullopt follows
  // a failed statement, after the prompt.
  if (c == "FSC" || position < 0 || position >= static_cast<int>(lines.size())) return false;
  Rows rows;
  if (!query(db_,
             q32::Sql("SELECT FLATAMT,BILLRATE,MINAMT,MAXAMT,DESCRIPT FROM VXRLTL84 WHERE REFERENCE = ?")
                 .bind(c),
             rows, failure)) {
    sqlFailed(failure);
    return std::nullopt;
  }
  if (rows.empty()) return false;
  const auto& a = rows[0];
  BillLine& l = lines[static_cast<size_t>(position)];
  // A blank BILLRATE makes a flat charge of FLATAMT.
  if (a[1].empty()) {
    l.DESCRIPT = a[4];
    l.TOTAL = money(num(a[0]));
    return true;
  }
  // The base is every row but the last (the entry row); computed totals are sums of the other
  // lines and would count them twice.
  Decimal base;
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (!isComputedLine(q32::trim(lines[i].DESCRIPT)) || lines[i].DESCRIPT == freight::kDiscount)
      base += num(lines[i].TOTAL);
  // Percent of the base, clamped, where a zero minimum or maximum means no limit. For example,
  // base 1000.00 at BILLRATE 3 gives 30.00, and MINAMT 35 raises it to 35.00.
  Decimal amount = (kCent * base) * num(a[1]);
  Decimal minimum = num(a[2]), maximum = num(a[3]);
  if (!minimum.isZero() && amount < minimum) amount = minimum;
  if (!maximum.isZero() && amount > maximum) amount = maximum;
  l.TOTAL = money(amount);
  l.DESCRIPT = a[4];
  return true;
}

// Prices a line from the rate typed into CWT. Y/P lines use rate × pieces; other lines use rate
// per hundredweight × weight, e.g. 25.00 × 1200 × 0.01 = 300.00. Rate markers MC, MIN and MAX and
// lettered PIECES codes are left alone.
bool RatingEngine::ApplyTypedRate(std::vector<BillLine>& lines, int line) {
  if (line < 0 || line >= static_cast<int>(lines.size())) return false;
  BillLine& l = lines[static_cast<size_t>(line)];
  std::string rate = trimmed(l.CWT), code = trimmed(l.PIECES);
  auto r = Decimal::parse(rate);
  if (!r) return false;
  if (isYardOrPallet(trimmed(l.CLASS))) {
    auto pieces = Decimal::parse(code);
    if (!pieces) return false;
    l.TOTAL = money(*r * *pieces);
    return true;
  }
  if (rate == "MC" || rate == "MIN" || rate == "MAX" || code == "D" || code == "d" || hasLetter(code))
    return false;
  auto weight = Decimal::parse(l.WEIGHT);
  if (!weight || trimmed(l.WEIGHT).empty()) return false;
  l.TOTAL = money(*r * *weight * kCent);
  return true;
}

// ---- totals -----------------------------------------------------------------------------------

bool RatingEngine::Totals(const FreightBill& bill, std::vector<BillLine>& lines, q32::Failure& failure) {
  // Works on a copy: a statement failure partway through leaves the caller's grid untouched.
  std::vector<BillLine> work = lines;
  if (!totals(bill, work, failure)) return false;
  lines = std::move(work);
  return true;
}

bool RatingEngine::totals(const FreightBill& bill, std::vector<BillLine>& lines, q32::Failure& failure) {
  // Every computed line is dropped, the fuel line included, and rebuilt from the remaining lines.
  // A fuel line must be added again by fuelLine.
  removeWhere(lines, [](const BillLine& l) {
    std::string_view d = q32::trim(l.DESCRIPT);
    return isEntryRow(l) || d == freight::kDiscount || d == freight::kFuelSurcharge ||
           d == freight::kInvoiceTotal || d == "TOTAL" || d == freight::kSubTotal ||
           d == freight::kMinimumAdjustment || d == freight::kMaximumAdjustment;
  });
  const std::string discountText = trimmed(bill.DISCOUNT);
  // A leading '$' makes the discount a flat amount ("$25" takes 25.00 off). Otherwise it is a
  // percent of the base ("10" takes 10%).
  const bool flat = !discountText.empty() && discountText[0] == '$';
  const Decimal percent = flat ? Decimal() : num(discountText);

  Decimal lineTotal, base;
  for (BillLine& l : lines) {
    std::string code = trimmed(l.PIECES);
    // "A" lines count in the total but never in the discount base.
    if (code == "A") {
      lineTotal += num(l.TOTAL);
      continue;
    }
    if (code == "FSC") {
      // With a percent discount, the fuel line is reduced in place by the same percent: 100.00 at
      // 10 becomes 90.00.
      if (!flat)
        l.TOTAL = money(num(l.TOTAL) - percent * kCent * num(l.TOTAL));
      else
        base += num(l.TOTAL);
      lineTotal += num(l.TOTAL);
      continue;
    }
    auto acc = isAccessorial(code, failure);
    if (!acc) return sqlFailed(failure);
    lineTotal += num(l.TOTAL);
    // Accessorial lines count in the total but are not discounted.
    if (!*acc) base += num(l.TOTAL);
  }
  // For example, base 800.00 at 10 gives 80.00, written on the discount line as "-80.00". A
  // negative discount is written as a positive amount.
  Decimal discount = flat ? num(discountText.substr(1)) : kCent * base * percent;
  discount = discount.rounded(2);
  if (!discountText.empty()) {
    BillLine d = summaryLine(freight::kDiscount, Decimal());
    d.TOTAL = discount.isNegative() ? money(-discount) : "-" + money(discount);
    lines.push_back(std::move(d));
  }
  Decimal net = lineTotal - discount, adjustment;
  // Only auto-rated customers get an adjustment, and the maximum is checked first; zero means no
  // limit. For example, net 90.00 with minimum 125.00 adds 35.00, and the subtotal becomes 125.00.
  if (ctx_.autoRated) {
    if (!ctx_.customerMaximum.isZero() && net > ctx_.customerMaximum) {
      adjustment = -(net - ctx_.customerMaximum);
      lines.push_back(summaryLine(freight::kMaximumAdjustment, adjustment));
    } else if (!ctx_.customerMinimum.isZero() && net < ctx_.customerMinimum) {
      adjustment = ctx_.customerMinimum - net;
      lines.push_back(summaryLine(freight::kMinimumAdjustment, adjustment));
    }
  }
  lines.push_back(summaryLine(freight::kSubTotal, net + adjustment));
  return true;
}

// ---- fuel surcharge ---------------------------------------------------------------------------

std::optional<Decimal> RatingEngine::FuelSurchargePercent(const FreightBill& bill, bool truckload,
                                                          q32::Failure& failure) {
  Rows rows;
  // Three sources, in order. First, for auto-rated customers with fuel override and a readable
  // pickup date, a fuel price and the customer's tier table. Second, the dated CHARGE on or before
  // pickup. Third, the configured FUELSRCHG. Missing prices or tiers give zero; failed statements
  // give nullopt.
  auto date = splitDate(bill.PICKUPDATE);
  if (ctx_.autoRated && ctx_.fuelOverride && date) {
    std::string mdy = date->mm + "/" + date->dd + "/" + date->yyyy;
    // Monthly reindex takes the first fuel price on or after the first of the pickup month (pickup
    // 03/17/2025 binds 03/01/2025). Otherwise it takes the latest price on or before the pickup
    // date.
    q32::Sql price =
        ctx_.monthlyReindex
            ? q32::Sql("SELECT NATAVERAGE FROM VXRLTL40 WHERE CHRGDATE >= ? ORDER BY CHRGDATE")
                  .bindDate(date->mm + "/01/" + date->yyyy)
            : q32::Sql("SELECT NATAVERAGE FROM VXRLTL40 WHERE CHRGDATE <= ? ORDER BY CHRGDATE DESC")
                  .bindDate(mdy);
    if (!query(db_, price, rows, failure)) return std::nullopt;
    if (rows.empty() || rows[0][0].empty()) return Decimal();
    Decimal fuelPrice = num(rows[0][0]);
    const bool unit = ctx_.ratingType == RatingType::Unit;
    // The tier is the row with the highest PRICE not above the fuel price. Truckload reads TRFSC,
    // otherwise FSC; unit customers use VXRLTL77, class customers VXRLTL72.
    const char* sql = truckload ? (unit ? "SELECT TRFSC FROM VXRLTL77 WHERE NUMVAL(PRICE) <= ? AND REFERENCE "
                                          "= ? ORDER BY NUMVAL(PRICE) DESC"
                                        : "SELECT TRFSC FROM VXRLTL72 WHERE NUMVAL(PRICE) <= ? AND REFERENCE "
                                          "= ? ORDER BY NUMVAL(PRICE) DESC")
                                : (unit ? "SELECT FSC FROM VXRLTL77 WHERE NUMVAL(PRICE) <= ? AND REFERENCE = "
                                          "? ORDER BY NUMVAL(PRICE) DESC"
                                        : "SELECT FSC FROM VXRLTL72 WHERE NUMVAL(PRICE) <= ? AND REFERENCE = "
                                          "? ORDER BY NUMVAL(PRICE) DESC");
    if (!query(db_, q32::Sql(sql).bind(fuelPrice.toDouble()).bind(trimmed(bill.BILLTO)), rows, failure))
      return std::nullopt;
    return rows.empty() ? Decimal() : num(rows[0][0]);
  }
  if (date) {
    if (!query(db_,
               q32::Sql("SELECT CHARGE FROM VXRLTL40 WHERE CHRGDATE <= ? ORDER BY CHRGDATE DESC")
                   .bindDate(date->mm + "/" + date->dd + "/" + date->yyyy),
               rows, failure))
      return std::nullopt;
    // A blank or missing dated charge falls through to the configured percent.
    if (!rows.empty() && !rows[0][0].empty()) return num(rows[0][0]);
  }
  return num(ctx_.config.FUELSRCHG);
}

bool RatingEngine::FuelSurchargeLine(FreightBill& bill, std::vector<BillLine>& lines, bool offerTruckload,
                                     q32::Failure& failure) {
  // The bill and lines are written back only when both the fuel line and the optional full rating
  // succeed.
  std::vector<BillLine> work = lines;
  FreightBill b = bill;
  if (!fuelLine(b, work, offerTruckload, failure)) return false;
  if (!ctx_.totalsOn) {  // Invoice Total ends by rating the bill
    RatingResult r = RateBill(b, work);
    if (!r.done) {
      failure = r.failure;
      return false;
    }
  }
  lines = std::move(work);
  bill = std::move(b);
  return true;
}

bool RatingEngine::fuelLine(FreightBill& bill, std::vector<BillLine>& lines, bool offer,
                            q32::Failure& failure) {
  // Subtotal, discount and adjustment lines are kept here; only the fuel line, the invoice total
  // and the entry row are rebuilt.
  removeWhere(lines, [](const BillLine& l) {
    std::string_view d = q32::trim(l.DESCRIPT);
    return isEntryRow(l) || d == freight::kFuelSurcharge || d == freight::kInvoiceTotal || d == "TOTAL";
  });
  Decimal base, weight;
  // The base is the discount line plus every non-"A", non-accessorial line total. Adjustment lines
  // have blank PIECES, so they count too. Weight sums every non-"A" line.
  for (const BillLine& l : lines) {
    std::string_view d = q32::trim(l.DESCRIPT);
    if (d == freight::kInvoiceTotal) break;
    if (d == "TOTAL" || d == freight::kSubTotal) continue;
    if (d == freight::kDiscount) {
      base += num(l.TOTAL);
      continue;
    }
    std::string code = trimmed(l.PIECES);
    if (code == "A") continue;
    weight += num(l.WEIGHT);
    auto acc = isAccessorial(code, failure);
    if (!acc) return sqlFailed(failure);
    if (!*acc) base += num(l.TOTAL);
  }
  const Decimal truckloadPercent = num(ctx_.config.FUELSRCH2);
  std::optional<Decimal> percent;
  // The clerk is asked only when truckload is offered, the weight reaches FSCBARRIER and FUELSRCH2
  // is nonzero. A yes takes the customer's truckload tier when it has a fuel override, and the
  // flat FUELSRCH2 otherwise.
  if (offer && weight >= num(ctx_.config.FSCBARRIER) && !truckloadPercent.isZero() &&
      prompts_.ask("Do you want to apply Truckload FSC", kStandardCaption)) {
    percent =
        ctx_.autoRated && ctx_.fuelOverride ? FuelSurchargePercent(bill, true, failure) : truckloadPercent;
  } else {
    percent = FuelSurchargePercent(bill, false, failure);
  }
  if (!percent) return sqlFailed(failure);
  // For example, base 1000.00 at 18.5 gives 185.00. PIECES "FSC" lets totals recognise the line by
  // its code.
  BillLine fsc = summaryLine(freight::kFuelSurcharge, kCent * base * *percent, "FSC");
  lines.push_back(std::move(fsc));
  invoiceTotal(lines);
  return true;
}

// ---- invoice total and bill amount ------------------------------------------------------------

void RatingEngine::invoiceTotal(std::vector<BillLine>& lines) {
  // The total adds every line except the subtotal, which would count the lines it sums twice. It
  // therefore equals the subtotal plus the fuel surcharge. Pieces add only parseable counts on
  // non-computed lines.
  removeWhere(lines, [](const BillLine& l) {
    return isEntryRow(l) || q32::trim(l.DESCRIPT) == freight::kInvoiceTotal;
  });
  Decimal total, pieces;
  for (const BillLine& l : lines) {
    std::string_view d = q32::trim(l.DESCRIPT);
    if (d != freight::kSubTotal) total += num(l.TOTAL);
    if (!isComputedLine(d)) {
      if (auto p = Decimal::parse(l.PIECES)) pieces += *p;
    }
  }
  // Its pieces cell holds the bill's total pieces.
  lines.push_back(summaryLine(freight::kInvoiceTotal, total, pieces.toString()));
  // Appended last, so the grid always ends with the blank entry row.
  lines.push_back(entryRow());
}

bool RatingEngine::InvoiceTotal(FreightBill& bill, std::vector<BillLine>& lines, q32::Failure& failure) {
  // Same copy-then-commit order as FuelSurchargeLine: the grid changes only if rating, when it
  // runs, succeeds.
  std::vector<BillLine> work = lines;
  invoiceTotal(work);
  if (!ctx_.totalsOn) {
    FreightBill b = bill;
    RatingResult r = RateBill(b, work);
    if (!r.done) {
      failure = r.failure;
      return false;
    }
    bill = std::move(b);
  }
  lines = std::move(work);
  return true;
}

void RatingEngine::BillAmountCheck(FreightBill& bill, const std::vector<BillLine>& lines, bool update) {
  // The total leaves out the invoice total and subtotal and is rounded to cents. INVAMT always
  // takes it.
  Decimal total;
  for (const BillLine& l : lines) {
    std::string_view d = q32::trim(l.DESCRIPT);
    if (d != freight::kInvoiceTotal && d != freight::kSubTotal) total += num(l.TOTAL);
  }
  total = total.rounded(2);
  if (update) {
    bill.INVAMT = money(total);
    // A new bill takes the total directly. An unposted existing bill with a positive total asks
    // only when the stored amount and the previous total both differ by more than a cent, so the
    // same total is not asked about twice.
    if (bill.RECNO <= 1) {
      bill.BILLAMT = money(total);
    } else if (total > Decimal(0) && q32::trim(bill.ARPOSTED) != "1") {
      Decimal billAmt = num(bill.BILLAMT);
      auto differs = [&](const Decimal& a) {
        Decimal diff = a - total;
        if (diff.isNegative()) diff = -diff;
        return diff > kCent;
      };
      if (differs(billAmt) && differs(ctx_.lastTotal) &&
          prompts_.ask(_Fmt("Change Bill Amt from %s to %s?", money(billAmt).c_str(), money(total).c_str()),
                       "Confirm Bill Amt Change"))
        bill.BILLAMT = money(total);
    }
  }
  // Recorded even without update, so the next check compares against this total.
  ctx_.lastTotal = total;
  bill.INVAMT = money(total);
}

// ---- rating the bill --------------------------------------------------------------------------

struct RatingEngine::Run {
  // Working copies: the caller's bill and lines change only when the run completes.
  FreightBill bill;
  std::vector<BillLine> lines;
  RatingResult result;
};

// A current line of class Y or P prices just that line. Any other line rates the whole bill. A
// stopped run leaves the bill and lines as they were, and its result carries the focus for the
// clerk.
RatingResult RatingEngine::RateBill(FreightBill& bill, std::vector<BillLine>& lines, int currentLine) {
  Run run{bill, lines, {}};
  const RatingContext before = ctx_;
  if (currentLine >= 0 && currentLine < static_cast<int>(lines.size()) &&
      isYardOrPallet(trimmed(lines[static_cast<size_t>(currentLine)].CLASS))) {
    if (!PriceYardOrPallet(run.bill, run.lines, currentLine, run.result.failure)) return run.result;
    run.result.done = true;
  } else if (!rateLines(run)) {
    ctx_ = before;  // a stopped run changes nothing
    return run.result;
  }
  bill = std::move(run.bill);
  lines = std::move(run.lines);
  return run.result;
}

bool RatingEngine::rateLines(Run& run) {
  FreightBill& bill = run.bill;
  std::vector<BillLine>& lines = run.lines;
  RatingResult& result = run.result;
  q32::Failure& failure = result.failure;
  // Class checks and the work table apply unless RATEBILLS is "0".
  const bool classOn = q32::trim(ctx_.config.RATEBILLS) != "0";
  const bool unitAuto = ctx_.ratingType == RatingType::Unit && ctx_.autoRated;

  // Deficit weight lines are dropped because the run adds a new one from the rater's last answer.
  removeWhere(lines, [](const BillLine& l) { return q32::trim(l.DESCRIPT) == freight::kDeficitWeight; });

  // The work table is named by the bill rep, so only a plain name will do; it is a temporary table
  // of this connection, so that ratings on other workstations with the same rep cannot drop it.
  const std::string rep = trimmed(bill.BILLREP);
  if (!rep.empty() && !ValidBillRep(rep)) {
    prompts_.tell("Invalid Bill Rep", "Invalid Data");
    result.focus = Focus::BillRep;
    return false;
  }
  const q32::Ident table(ctx_.workTablePrefix + rep);
  // The DELETE and DROP fail when the table does not exist yet; their failures are discarded on
  // purpose.
  q32::Failure ignored;
  {
    // Dropping and making the work table change the catalog: one commit for both, and one that
    // need not wait for the disk (a temporary table means nothing after a crash). Committed one
    // statement at a time, they made a clerk's bill wait for the disk a dozen times on PostgreSQL.
    q32::Transaction tx(db_);
    if (tx.ok()) q32::relaxCommit(db_, ignored);
    db_.run(q32::Sql::format("DELETE FROM %s", table), ignored);
    db_.run(q32::Sql::format("DROP TABLE %s", table), ignored);
    // CLASS is stored as text and sorted later through NUMVAL. POSITION holds the line's index in
    // the grid.
    if (!exec(db_, q32::Sql::format("CREATE TEMPORARY TABLE %s (CLASS CHAR(10),POSITION CHAR(3))", table),
              failure))
      return sqlFailed(failure);
    if (tx.ok() && !tx.commit()) {
      failure = tx.failure();
      return sqlFailed(failure);
    }
  }

  // Total pieces over all unit lines (blank class, not computed, not the entry row). Every unit
  // line is priced at this count's break: lines of 5 and 7 are both priced at the 12-unit break.
  long long numUnits = 0;
  if (unitAuto)
    for (const BillLine& l : lines)
      if (trimmed(l.CLASS).empty() && !isComputedLine(q32::trim(l.DESCRIPT)) && !isEntryRow(l))
        numUnits += num(l.PIECES).toLong();

  bool hadFuelLine = false, anyClass = false;
  Decimal totalWeight;
  for (size_t i = 0; i < lines.size(); ++i) {
    BillLine& l = lines[i];
    const std::string_view d = q32::trim(l.DESCRIPT);
    if (d == freight::kFuelSurcharge) hadFuelLine = true;
    const std::string cls = trimmed(l.CLASS);
    // Stops at the first bad line with the grid focused there, so the clerk sees which line to
    // correct.
    if (classOn) {
      if (!cls.empty() && !IsLineClass(cls)) {
        prompts_.tell(kValidClassesText, "Invalid Class");
        result.focus = Focus::LineGrid;
        result.focusLine = static_cast<int>(i);
        return false;
      }
      if (!cls.empty() && !isYardOrPallet(cls) && num(l.WEIGHT).isZero()) {
        prompts_.tell("Need Weight To Calculate", kStandardCaption);
        result.focus = Focus::LineGrid;
        result.focusLine = static_cast<int>(i);
        return false;
      }
      // Only classes that read as a positive number enter the work table.
      if (num(cls) > Decimal(0)) {
        if (!exec(db_,
                  q32::Sql::format("INSERT INTO %s (CLASS,POSITION) VALUES (?,?)", table)
                      .bind(cls)
                      .bind(_Fmt("%zu", i)),
                  failure))
          return sqlFailed(failure);
        anyClass = true;
      }
    }
    // Shipment weight: the rater gets this sum for every class line, not the line's own weight.
    if (!isComputedLine(d)) totalWeight += num(l.WEIGHT);
    // Unit lines are priced at once from the lane's unit price. A customer without unit lanes is
    // told so, and the line keeps its values.
    if (cls.empty() && unitAuto && !isComputedLine(d) && !isEntryRow(l) && num(l.PIECES) > Decimal(0)) {
      LaneCriteria c = CriteriaForBill(bill, ctx_.config);
      c.unitType = trimmed(l.UNITTYPE);
      c.unitQuantity = trimmed(l.PIECES);
      c.numUnits = numUnits;
      LaneTerms terms;
      std::string lineClass = cls, tariff;
      auto has = LaneLookup(bill.BILLTO, terms, lineClass, tariff, c, RatingType::Unit, true, failure);
      if (!has) return sqlFailed(failure);
      if (!*has) {
        prompts_.tell("This Customer Has no Entry in Customer Unit Rates File", kStandardCaption);
      } else {
        l.CWT = c.unitPrice;
        l.TOTAL = c.unitAmount;
      }
    }
  }

  // Both zips and the rep are required only when some class line will be rated.
  if (anyClass) {
    struct Needed {
      const std::string& value;
      std::string text;
      Focus focus;
    } needed[] = {{bill.CONZIP, "Consignee Zip Code Needed for Class Rating", Focus::ConsigneeZip},
                  {bill.SHIPZIP, "Shipper Zip Code Needed for Class Rating", Focus::ShipperZip},
                  {bill.BILLREP, ctx_.repNeededText, Focus::BillRep}};
    for (auto& n : needed)
      if (q32::trim(n.value).empty()) {
        prompts_.tell(n.text, kStandardCaption);
        result.focus = n.focus;
        return false;
      }
  }

  auto pickup = splitDate(bill.PICKUPDATE);
  if (!pickup) pickup = splitDate(today());
  // Default tariff YYYYMM from the pickup date, or today's when the pickup date does not read.
  // LaneLookup may replace it.
  std::string tariff = pickup->yyyy + pickup->mm;
  const std::string weightText = money(totalWeight);

  Rows positions;
  // Lines are rated highest class first (e.g. 100, 85, 70), not in grid order.
  if (!query(db_, q32::Sql::format("SELECT POSITION FROM %s ORDER BY NUMVAL(CLASS) DESC", table), positions,
             failure))
    return sqlFailed(failure);

  // Index of the last grid line before the entry row. That line receives the shipment's minimum
  // charge.
  const size_t lastData = !lines.empty() && isEntryRow(lines.back()) ? lines.size() - 2 : lines.size() - 1;
  Decimal largestMinimum;
  bool anyRated = false;
  std::optional<RaterAnswer> last;
  size_t lastRated = 0;
  std::string lastClass;
  for (const auto& row : positions) {
    size_t at = static_cast<size_t>(std::atoll(row[0].c_str()));
    if (at >= lines.size()) continue;
    BillLine& l = lines[at];
    std::string lineClass = trimmed(l.CLASS);
    if (isYardOrPallet(lineClass)) continue;
    std::string rateAs = lineClass;
    // For auto-rated customers the lanes give the rate-as class and tariff. The discount fills
    // only a blank bill discount, and the minimum and maximum go to ctx_ for totals.
    if (ctx_.autoRated) {
      LaneCriteria c = CriteriaForBill(bill, ctx_.config);
      c.unitType = trimmed(l.UNITTYPE);
      LaneTerms terms;
      auto has = LaneLookup(bill.BILLTO, terms, rateAs, tariff, c, ctx_.ratingType, false, failure);
      if (!has) return sqlFailed(failure);
      if (!*has) {
        prompts_.tell(_Fmt("This Customer Has no Entry in Customer %s Rates File",
                           ctx_.ratingType == RatingType::Unit ? "Unit" : "Tariff"),
                      kStandardCaption);
      } else {
        if (q32::trim(bill.DISCOUNT).empty()) bill.DISCOUNT = terms.discount;
        if (rateAs != lineClass && l.DESCRIPT.find(": Rated as Class") == std::string::npos)
          l.DESCRIPT += " : Rated as Class " + rateAs;
        ctx_.customerMinimum = num(terms.minimum);
        ctx_.customerMaximum = num(terms.maximum);
      }
    }
    RaterCall call{rateAs, weightText, trimmed(bill.CONZIP), trimmed(bill.SHIPZIP), tariff, rep};
    // No answer clears the line's rate and total, and rating moves on to the next class.
    last = rater_.rate(call, prompts_);
    anyRated = true;
    lastRated = at;
    lastClass = rateAs;
    if (!last) {
      l.CWT.clear();
      l.TOTAL.clear();
      continue;
    }
    l.CWT = last->rate;
    if (last->rate == "MC") {
      Decimal charge = num(last->charge);
      // The largest minimum charge is taken among the lines rated so far, in class order.
      if (charge > largestMinimum) largestMinimum = charge;
      // One minimum for the shipment: the last line of the grid carries the largest.
      l.TOTAL = at == lastData ? money(largestMinimum) : last->charge;
    } else if (!num(last->rate).isZero()) {
      // Rate per hundredweight × line weight: 30.25 × 500 × 0.01 = 151.25.
      l.TOTAL = money(num(last->rate) * num(l.WEIGHT) * kCent);
    } else {
      l.TOTAL.clear();
    }
  }

  // Only the last rater answer is used. The deficit line goes right after the last rated line and
  // takes its class.
  if (anyRated && last && !last->deficitRate.empty()) {
    BillLine deficit;
    deficit.DESCRIPT = std::string(freight::kDeficitWeight);
    deficit.CLASS = lastClass;
    deficit.WEIGHT = last->deficitWeight;
    deficit.CWT = last->deficitRate;
    deficit.TOTAL = last->deficitCharge;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastRated + 1), std::move(deficit));
  }

  // With no class line rated, terms are still looked up under class "50" and the first unit type
  // in the grid, so the discount and the minimum and maximum still apply.
  if (!anyRated && ctx_.autoRated) {
    LaneCriteria c = CriteriaForBill(bill, ctx_.config);
    for (const BillLine& l : lines)
      if (!trimmed(l.UNITTYPE).empty()) {
        c.unitType = trimmed(l.UNITTYPE);
        break;
      }
    LaneTerms terms;
    std::string cls = "50";
    auto has = LaneLookup(bill.BILLTO, terms, cls, tariff, c, ctx_.ratingType, false, failure);
    if (!has) return sqlFailed(failure);
    if (!*has) {
      prompts_.tell(_Fmt("This Customer Has no Entry in Customer %s Rates File",
                         ctx_.ratingType == RatingType::Unit ? "Unit" : "Tariff"),
                    kStandardCaption);
    } else {
      if (q32::trim(bill.DISCOUNT).empty()) bill.DISCOUNT = terms.discount;
      ctx_.customerMinimum = num(terms.minimum);
      ctx_.customerMaximum = num(terms.maximum);
    }
  }

  // totals drops the fuel line. fuelLine adds it back and builds the invoice total itself;
  // otherwise invoiceTotal alone closes the grid before the bill amount is updated.
  if (ctx_.totalsOn) {
    if (!totals(bill, lines, failure)) return false;
    if (hadFuelLine) {
      if (!fuelLine(bill, lines, true, failure)) return false;
    } else {
      invoiceTotal(lines);
    }
    BillAmountCheck(bill, lines, true);
  }
  result.done = true;
  return true;
}

}  // namespace ltl::rating
