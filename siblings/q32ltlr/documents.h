// The documents of the report module, each made from the database given only a number or a run.
// A document that names nothing comes back without pages and with a message saying what was not
// found; a failing statement comes back as an error.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "q32015/db.h"
#include "siblings/q32ltlr/consolidated.h"
#include "siblings/q32ltlr/layout.h"

namespace ltlr {

struct Made {
  std::unique_ptr<Document> doc;  // null when nothing was made
  std::string notFound;           // "Freight bill 100999 was not found."
  std::string error;              // a statement failed
  std::string kind;               // for the file name: "invoice", "manifest", ...
  std::string key;                // the number it was made for (checked before it names a file)
  int items = 0;                  // bills, rows or lines printed
};

// The carrier's name and address from the configuration row.
Carrier carrierOf(q32::Database& db);

// Freight bill invoices, one section each, by pro number (or by RECNO when byRecno).
Made invoices(q32::Database& db, const std::vector<std::string>& keys, bool byRecno = false);
// The bills carried on a manifest, one invoice each (those marked to print, or all when none is).
Made manifestBills(q32::Database& db, const std::string& manifest);
Made manifestReport(q32::Database& db, const std::string& manifest);
// criteria: "FROM=MM/DD/YYYY;TO=...;PRO=...;ORIG=...;DEST=...;TRACTOR=...;DRIVER=...;ROUTE=...;
// TYPES=DLC;HISTORY=1", every key optional (TYPES lists the checked types; all when absent).
Made manifestSearch(q32::Database& db, const std::string& criteria);
Made pickup(q32::Database& db, double recno);
Made pickupList(q32::Database& db, const std::string& start, const std::string& end,
                const std::string& driver, const std::string& origin, const std::string& destination,
                const std::string& state);
// filter: "MM/DD/YYYY,MM/DD/YYYY", the dates pickups were generated for from the repetitive
// pickup templates.
Made repetitivePickups(q32::Database& db, const std::string& filter);
Made arTransfer(q32::Database& db, const std::string& run, const std::string& title);
Made apTransfer(q32::Database& db, const std::string& run, const std::string& title);
// What a consolidated posting run did: each customer's invoice with its bills, or why it was not
// posted.
Made consolidatedPosting(q32::Database& db, const ConsolidatedRun& run);
// The open payment authorizations; a vendor reference narrows them to that vendor.
Made payAuthorizations(q32::Database& db, const std::string& vendor);
Made quote(q32::Database& db, const std::string& reference);

}  // namespace ltlr
