// The demo data set: a few terminals, routes, customers, stops, bill reps, vendors and carriers,
// the configuration row, and zip code service rows for the zips the demo terminals serve.
//
// data/demo/<TABLE>.csv holds the rows of one table: a header of column names (a name ending in
// ":date" is a DATE column written MM/DD/YYYY), then one row per line. RECNO comes from the file
// when it has that column, else from the numbering service, as the screens take it.
// data/demo/<TABLE>.update.csv sets columns on rows loaded before: its first column is the key that
// names a row (a row it does not find is an error), the others are the values set. All inserts go
// first.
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
  bool notEmpty = false;  // refused: the database has a configuration row already
  std::vector<std::pair<std::string, long long>> rows;  // table, rows loaded, in load order
  long long rowsOf(std::string_view table) const;
};

// Loads the set in one transaction: all of it or nothing. Refused when the database already has
// a configuration row, so that demo rows never mix with a carrier's own.
DemoResult loadDemoData(q32::Database& db, const std::filesystem::path& dataDir);

// The demo rates class lines against tariff edition "MARS 500" 2025/01 in the rate directory
// R:\RATES\ (RATEPATH of the demo configuration). The rate directory must be writable (the
// rating writes its request and batch files there), so it lives in the workstation's settings
// folder, not among the shipped data: unless drive R: is mapped already, it is mapped in the
// [Drives] section of ltl.ini to <settings folder>/drive-r. A missing edition is generated there
// by tariffgen (looked for beside the running program, then in programFolders, then on PATH) from
// the zip codes of the states the demo serves (those of zip-service.csv), once; zips elsewhere are
// told as invalid by the rater. An edition already there is left alone.
struct DemoRates {
  bool ok = false;
  std::string error;
  std::filesystem::path edition;  // the edition folder on this machine
};
DemoRates prepareDemoRates(const std::filesystem::path& dataDir,
                           const std::vector<std::filesystem::path>& programFolders = {});

}  // namespace host
