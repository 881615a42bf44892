// The demo data set: a few terminals, routes, customers, stops, bill reps, vendors and carriers,
// the configuration row, and zip code service rows for the zips the demo terminals serve.
//
// data/demo/<TABLE>.csv holds the rows of one table: a header of column names (a name ending in
// ":date" is a DATE column written MM/DD/YYYY), then one row per line. RECNO comes from the file
// when it has that column, else from the numbering service, as the screens take it.
// data/demo/zip-service.csv holds rules (state, 3-digit zip prefixes, serving terminal, service
// time, vendor, route, weekdays) applied to every zip of data/zipcodes/zipcodes.csv: each zip of a
// rule's state and prefixes becomes one VXRLTL98 row, and the zips of those states fill VXRZIP.
//
// Every value reaches SQL as a bound parameter; table and column names are checked identifiers.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "q32015/db.h"

namespace host {

struct DemoResult {
  bool ok = false;
  std::string error;
  std::vector<std::pair<std::string, long long>> rows;  // table, rows loaded, in load order
  long long rowsOf(std::string_view table) const;
};

// Loads the set in one transaction: all of it or nothing. Refused when the database already has
// a configuration row, so that demo rows never mix with a carrier's own.
DemoResult loadDemoData(q32::Database& db, const std::filesystem::path& dataDir);

}  // namespace host
