/*
 * Builds a description for each screen generation once, on first use. Each starts as a copy of the
 * defaults with its own flags changed; the archived one is a copy of the second with the history
 * tables. The summary line words are mapped both ways between the rating engine and what a
 * generation shows.
 */
#include "ltl/freight/generation.h"

#include "ltl/freight/bill.h"

namespace ltl::freight {

namespace {

// The first screens wrote their computed lines in capitals, and bills stored then still carry them.
constexpr std::pair<std::string_view, std::string_view> kOlderWords[] = {
    {kInvoiceTotal, "TOTAL"},
    {kDeficitWeight, "DEFICIT WEIGHT"},
    {kDiscount, "DISCOUNT"},
    {kMinimumAdjustment, "MINIMUM CHARGE"},
};

}  // namespace

std::string_view ScreenGeneration::shown(std::string_view engineWord) const {
  // A linear scan of the pairs; a word with no pair, and every word when the table is empty, maps
  // to itself. For example, the first generation shows kInvoiceTotal as "TOTAL", and
  // engine("TOTAL") gives kInvoiceTotal back.
  for (int i = 0; i < summaryWordCount; ++i)
    if (summaryWords[i].first == engineWord) return summaryWords[i].second;
  return engineWord;
}

std::string_view ScreenGeneration::engine(std::string_view shownWord) const {
  for (int i = 0; i < summaryWordCount; ++i)
    if (summaryWords[i].second == shownWord) return summaryWords[i].first;
  return shownWord;
}

const ScreenGeneration& currentGeneration() {
  static const ScreenGeneration g;
  return g;
}

const ScreenGeneration& secondGeneration() {
  static const ScreenGeneration g = [] {
    ScreenGeneration s;
    s.unitTypes = false;
    s.amountWriteBack = true;
    s.zipVendorLookup = true;
    s.viewChecksAp = true;
    return s;
  }();
  return g;
}

const ScreenGeneration& archivedGeneration() {
  static const ScreenGeneration g = [] {
    // Copies the second generation, so any flag changed there carries over here too.
    ScreenGeneration s = secondGeneration();
    s.tables = kHistoryTables;
    return s;
  }();
  return g;
}

const ScreenGeneration& firstGeneration() {
  static const ScreenGeneration g = [] {
    ScreenGeneration s;
    s.unitTypes = false;
    s.entryMarker = "<NEW>";
    s.partnerFailureCodes = false;
    s.deleteLevelCheck = false;
    s.combinedPartyLookup = false;
    s.amountQuestionOnLoad = true;
    s.datedFuelSurcharge = true;
    s.summaryWords = kOlderWords;
    s.summaryWordCount = static_cast<int>(std::size(kOlderWords));
    return s;
  }();
  return g;
}

}  // namespace ltl::freight
