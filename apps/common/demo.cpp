/*
 * Seeds an empty database with demo data and prepares a demo rate tariff. loadDemoData loads every
 * plain CSV of the demo folder into the table named by its file, then applies the .update.csv
 * files, then builds the zip service and zip tables from the service rules and the zip list, all
 * in one transaction. prepareDemoRates makes sure drive R: maps somewhere, writes the zips of the
 * served states and runs the tariffgen program to fill R:\RATES, skipping the run when the edition
 * already exists.
 */
#include "apps/common/demo.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "apps/common/csv.h"
#include "os/paths.h"
#include "os/process.h"
#include "os/profile.h"
#include "q32015/nextnum.h"
#include "q32015/quote.h"

namespace fs = std::filesystem;

namespace host {

// Linear search over the loaded tables; a table not loaded and a table loaded with no rows both
// give 0.
long long DemoResult::rowsOf(std::string_view table) const {
  for (auto& [name, count] : rows)
    if (name == table) return count;
  return 0;
}

namespace {

// A header name with its ":date" suffix removed; date marks values that are bound through
// Value::date.
struct Column {
  std::string name;
  bool date = false;
};

// A prepared INSERT of the given columns and RECNO.
class Inserter {
 public:
  // Columns A,B of table T prepare "INSERT INTO T (A,B,RECNO) VALUES (?,?,?)", so callers must
  // pass the values in column order with RECNO last.
  Inserter(q32::Database& db, const std::string& table, const std::vector<Column>& columns,
           std::string& error)
      : db_(db) {
    std::string sql = "INSERT INTO " + table + " (";
    std::string marks;
    for (auto& c : columns) {
      sql += c.name + ",";
      marks += "?,";
    }
    sql += "RECNO) VALUES (" + marks + "?)";
    stmt_ = db.prepare(sql, failure_);
    // On failure the object converts to false; insert may only be called on a prepared statement,
    // since stmt_ is null otherwise.
    if (!stmt_) error = "cannot prepare the insert into " + table + ": " + failure_.message;
  }
  explicit operator bool() const { return stmt_ != nullptr; }
  bool insert(const std::vector<q32::Value>& values, std::string& error) {
    if (stmt_->execute(values, failure_)) return true;
    // Falls back to the failure code when the engine gives no message.
    error = failure_.message.empty() ? failure_.code : failure_.message;
    return false;
  }

 private:
  q32::Database& db_;
  q32::Failure failure_;
  std::unique_ptr<q32::Statement> stmt_;
};

bool checkName(const std::string& name, const fs::path& file, std::string& error) {
  // Table and column names are pasted into SQL text, so only names that pass Ident::valid are
  // accepted.
  if (q32::Ident::valid(name)) return true;
  error = file.string() + ": \"" + name + "\" is not a table or column name";
  return false;
}

bool loadTable(q32::Database& db, const fs::path& file, DemoResult& result) {
  // The table is the file name without its extension, e.g. VXRAP50.csv loads table VXRAP50.
  std::string table = file.stem().string();
  if (!checkName(table, file, result.error)) return false;
  auto csv = readCsv(file, result.error);
  if (!csv) return false;

  std::vector<Column> columns;
  int recnoAt = -1;
  for (std::size_t i = 0; i < csv->header.size(); ++i) {
    std::string name = csv->header[i];
    bool date = false;
    // The suffix is stripped only when something precedes it: "DUE:date" becomes column DUE, a
    // bare ":date" stays as it is and then fails the name check.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ":date") == 0) {
      name.resize(name.size() - 5);
      date = true;
    }
    if (!checkName(name, file, result.error)) return false;
    // A RECNO column is left out of the column list; its value is bound last instead.
    if (name == "RECNO") {
      recnoAt = static_cast<int>(i);
      continue;
    }
    columns.push_back({name, date});
  }
  Inserter ins(db, table, columns, result.error);
  if (!ins) return false;

  long long count = 0;
  for (auto& row : csv->rows) {
    std::vector<q32::Value> values;
    long long recno = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (static_cast<int>(i) == recnoAt) {
        // atoll gives 0 for a value that is not a number.
        recno = std::atoll(row[i].c_str());
        continue;
      }
      // values.size() counts the fields already taken, skipping RECNO, so it indexes the matching
      // entry of columns.
      bool date = columns[values.size()].date;
      values.push_back(date ? q32::Value::date(row[i]) : q32::Value(row[i]));
    }
    if (recnoAt < 0) {
      q32::Failure f;
      // Without a RECNO column each row draws its record number from nextNumber; a negative result
      // is a failure.
      recno = q32::nextNumber(db, table, 1, 100, f);
      if (recno < 0) {
        result.error = "no record number for " + table + ": " + f.message;
        return false;
      }
    }
    // The record number goes last, matching the RECNO placeholder of the prepared insert.
    values.emplace_back(recno);
    if (!ins.insert(values, result.error)) {
      // Rows are counted from 1 among the data rows, not by line of the file.
      result.error = file.string() + ": row " + std::to_string(count + 1) + ": " + result.error;
      return false;
    }
    ++count;
  }
  // The table's row count is recorded only after every row went in.
  result.rows.emplace_back(table, count);
  return true;
}

// <TABLE>.update.csv: the first column names the rows (a key such as BILLNUMBER), the others are set
// on them. Marks and states that belong to rows of another file are kept apart from those rows, so
// that the rows' own file only ever grows at its end.
bool updateTable(q32::Database& db, const fs::path& file, DemoResult& result) {
  // Two stems strip ".csv" and then ".update": VXRLTL01.update.csv names table VXRLTL01.
  std::string table = file.stem().stem().string();
  if (!checkName(table, file, result.error)) return false;
  auto csv = readCsv(file, result.error);
  if (!csv) return false;
  // A key column alone would leave the SET clause empty.
  if (csv->header.size() < 2) {
    result.error = file.string() + ": a key column and at least one column to set are needed";
    return false;
  }
  std::vector<Column> columns;
  for (std::string name : csv->header) {
    bool date = name.size() > 5 && name.compare(name.size() - 5, 5, ":date") == 0;
    if (date) name.resize(name.size() - 5);
    if (!checkName(name, file, result.error)) return false;
    columns.push_back({name, date});
  }
  std::string sql = "UPDATE " + table + " SET ";
  // Header BILLNUMBER,STATUS,DUE:date gives "UPDATE T SET STATUS = ?,DUE = ? WHERE BILLNUMBER =
  // ?".
  for (std::size_t i = 1; i < columns.size(); ++i) sql += (i > 1 ? "," : "") + columns[i].name + " = ?";
  sql += " WHERE " + columns[0].name + " = ?";
  q32::Failure f;
  auto st = db.prepare(sql, f);
  if (!st) {
    result.error = file.string() + ": " + f.message;
    return false;
  }
  long long line = 1;
  for (auto& row : csv->rows) {
    ++line;
    std::vector<q32::Value> values;
    for (std::size_t i = 1; i < row.size(); ++i)
      values.push_back(columns[i].date ? q32::Value::date(row[i]) : q32::Value(row[i]));
    // The key value is bound last, matching the placeholder of the WHERE clause.
    values.push_back(columns[0].date ? q32::Value::date(row[0]) : q32::Value(row[0]));
    // A key matching no row is an error like a failed statement, so a mistyped key cannot pass
    // unnoticed.
    if (!st->execute(values, f) || st->rowsChanged() == 0) {
      result.error = file.string() + ": line " + std::to_string(line) + ": " +
                     (f.failed() ? f.message : "no row with " + columns[0].name + " " + row[0]);
      return false;
    }
  }
  return true;
}

// "440-442 444" -> {440, 441, 442, 444}
std::set<int> prefixes(const std::string& text) {
  std::set<int> out;
  std::istringstream in(text);
  std::string part;
  while (in >> part) {
    auto dash = part.find('-');
    // A part that is not a number reads as 0; a reversed range such as "445-440" adds nothing.
    int from = std::atoi(part.substr(0, dash).c_str());
    int to = dash == std::string::npos ? from : std::atoi(part.substr(dash + 1).c_str());
    for (int p = from; p <= to; ++p) out.insert(p);
  }
  return out;
}

// Builds the rows of two tables from the service rules and the zip list: a general row for each
// zip of a state some rule names, and a service row for each such zip that a rule's state and
// three-digit prefixes cover.
bool loadZipService(q32::Database& db, const fs::path& rulesFile, const fs::path& zipFile,
                    DemoResult& result) {
  auto rules = readCsv(rulesFile, result.error);
  if (!rules) return false;
  auto zips = readCsv(zipFile, result.error);
  if (!zips) return false;

  // Finds a column by exact name; a missing one sets the error and gives -1.
  auto at = [&](const CsvFile& f, const char* name, const fs::path& file) -> int {
    auto it = std::find(f.header.begin(), f.header.end(), name);
    if (it == f.header.end()) {
      result.error = file.string() + " has no column " + name;
      return -1;
    }
    return static_cast<int>(it - f.header.begin());
  };
  const char* ruleCols[] = {"STATE",  "PREFIXES", "CARRIER",  "DELTERM",  "INTCODE", "SERVTIME",
                            "VENDOR", "ROUTE",    "SERVDAYS", "WEEKDAYS", "DIRECT"};
  std::map<std::string, int> r;
  // Every rule column must exist; r maps each name to its index in the rules file.
  for (const char* c : ruleCols)
    if ((r[c] = at(*rules, c, rulesFile)) < 0) return false;
  int zZip = at(*zips, "zip", zipFile), zState = at(*zips, "state", zipFile),
      zCity = at(*zips, "city", zipFile), zLon = at(*zips, "longitude", zipFile),
      zLat = at(*zips, "latitude", zipFile);
  if (zZip < 0 || zState < 0 || zCity < 0 || zLon < 0 || zLat < 0) return false;

  // Vendor names are copied into the service rows, as the zip service screen does.
  std::map<std::string, std::string> vendorNames;
  {
    q32::Failure f;
    // Vendor names come from VXRAP50, which loadDemoData fills from its CSV before this runs.
    auto s = db.prepare("SELECT REFERENCE,NAME FROM VXRAP50", f);
    if (!s || !s->execute({}, f)) {
      result.error = "cannot read the vendors: " + f.message;
      return false;
    }
    while (s->next()) vendorNames[std::string(s->text(0))] = std::string(s->text(1));
  }

  struct Rule {
    std::vector<std::string> fields;
    std::set<int> prefixes;
  };
  std::vector<Rule> parsed;
  std::set<std::string> states;
  for (auto& row : rules->rows) {
    parsed.push_back({row, prefixes(row[r["PREFIXES"]])});
    states.insert(row[r["STATE"]]);
    // Only the length is checked; each of the five characters is copied into the matching weekday
    // column below.
    if (row[r["WEEKDAYS"]].size() != 5) {
      result.error = rulesFile.string() + ": WEEKDAYS must be five 0/1 flags, Monday first";
      return false;
    }
  }

  std::vector<std::vector<q32::Value>> service, general;
  for (auto& z : zips->rows) {
    const std::string& state = z[zState];
    // Zips of states that no rule names are left out of both tables.
    if (!states.count(state)) continue;
    general.push_back({z[zZip], z[zCity], state, z[zLon], z[zLat]});
    // The first three digits pick the prefix, e.g. zip 44012 gives 440.
    int prefix = std::atoi(z[zZip].substr(0, 3).c_str());
    for (auto& rule : parsed) {
      auto& f = rule.fields;
      if (f[r["STATE"]] != state || !rule.prefixes.count(prefix)) continue;
      const std::string& vendor = f[r["VENDOR"]];
      const std::string& days = f[r["WEEKDAYS"]];
      // The fields follow serviceCols in order, with NUMCHANGE 0; a vendor missing from VXRAP50
      // gets an empty name, since the map lookup inserts one.
      service.push_back({f[r["CARRIER"]], z[zCity], state, z[zZip], f[r["DELTERM"]], f[r["SERVTIME"]],
                         f[r["INTCODE"]], vendor, vendorNames[vendor], f[r["ROUTE"]], f[r["SERVDAYS"]],
                         std::string(1, days[0]), std::string(1, days[1]), std::string(1, days[2]),
                         std::string(1, days[3]), std::string(1, days[4]), f[r["DIRECT"]], 0LL});
      break;  // the first rule that covers a zip serves it
    }
  }

  auto load = [&](const std::string& table, const std::vector<Column>& cols,
                  std::vector<std::vector<q32::Value>>& rows) {
    Inserter ins(db, table, cols, result.error);
    if (!ins) return false;
    q32::Failure f;
    // One nextNumber call reserves record numbers for all rows of the table, and rows take first,
    // first+1, ... in order; an empty list calls nothing and inserts nothing.
    long long first = rows.empty() ? 0
                                   : q32::nextNumber(db, table, static_cast<long long>(rows.size()),
                                                     static_cast<long long>(rows.size()), f);
    if (first < 0) {
      result.error = "no record numbers for " + table + ": " + f.message;
      return false;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The record number is appended last, after the table's own columns, as the Inserter
      // expects.
      rows[i].emplace_back(first + static_cast<long long>(i));
      if (!ins.insert(rows[i], result.error)) {
        result.error = table + ": " + result.error;
        return false;
      }
    }
    result.rows.emplace_back(table, static_cast<long long>(rows.size()));
    return true;
  };
  std::vector<Column> serviceCols;
  for (const char* c :
       {"CARRIER", "CITY", "STATE", "ZIPCODE", "DELTERM", "SERVTIME", "INTCODE", "VENDOR", "VENDNAME",
        "ROUTE", "SERVDAYS", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "DIRECT", "NUMCHANGE"})
    serviceCols.push_back({c, false});
  std::vector<Column> generalCols;
  for (const char* c : {"ZIPCODE", "CITY", "STATE", "LONGITUDE", "LATITUDE"})
    generalCols.push_back({c, false});
  // The service table is loaded first; the general table is not loaded when it fails.
  return load("VXRLTL98", serviceCols, service) && load("VXRZIP", generalCols, general);
}

}  // namespace

DemoResult loadDemoData(q32::Database& db, const fs::path& dataDir) {
  DemoResult result;
  fs::path demo = dataDir / "demo";
  {
    q32::Failure f;
    auto s = db.prepare("SELECT COUNT(*) FROM VXRLTL20", f);
    if (!s || !s->execute({}, f) || !s->next()) {
      result.error = "cannot read the configuration table: " + f.message;
      return result;
    }
    // The count comes back as text; any configuration row means the database is not empty and
    // nothing is loaded.
    if (std::atoll(std::string(s->text(0)).c_str()) > 0) {
      result.notEmpty = true;
      result.error =
          "the database already has a configuration row; demo data goes only into an empty database";
      return result;
    }
  }
  std::vector<fs::path> files;
  std::error_code ec;
  // zip-service.csv is loaded separately by loadZipService; .update.csv files end in .csv and stay
  // in the list.
  for (auto& entry : fs::directory_iterator(demo, ec))
    if (entry.path().extension() == ".csv" && entry.path().filename() != "zip-service.csv")
      files.push_back(entry.path());
  if (ec || files.empty()) {
    result.error = "no demo data in " + demo.string();
    return result;
  }
  // Sorting by path fixes the load order by file name.
  std::sort(files.begin(), files.end());

  q32::Transaction tx(db);
  if (!tx.ok()) {
    result.error = "cannot start a transaction: " + tx.failure().message;
    return result;
  }
  // A stem of name.update.csv ends in ".update".
  auto isUpdate = [](const fs::path& f) { return f.stem().extension() == ".update"; };
  // Every plain table goes in before any update, so updates find the rows they key on.
  for (auto& file : files)
    if (!isUpdate(file) && !loadTable(db, file, result)) return result;
  for (auto& file : files)
    if (isUpdate(file) && !updateTable(db, file, result)) return result;
  // Runs last, after VXRAP50 has been loaded for the vendor names.
  if (!loadZipService(db, demo / "zip-service.csv", dataDir / "zipcodes" / "zipcodes.csv", result))
    return result;
  if (!tx.commit()) {
    result.error = "cannot commit the demo data: " + tx.failure().message;
    return result;
  }
  // ok is set only after the commit succeeded.
  result.ok = true;
  return result;
}

// Produces the demo tariff: the states of the service rules decide which zips go to the generator,
// whose output goes under R:\RATES.
DemoRates prepareDemoRates(const fs::path& dataDir, const std::vector<fs::path>& programFolders) {
  DemoRates result;
  std::set<std::string> states;
  {
    auto rules = readCsv(dataDir / "demo" / "zip-service.csv", result.error);
    if (!rules) return result;
    auto at = std::find(rules->header.begin(), rules->header.end(), "STATE");
    if (at == rules->header.end()) {
      result.error = "zip-service.csv has no column STATE";
      return result;
    }
    // STATE is found by name, so the rules file may order its columns freely.
    for (auto& row : rules->rows) states.insert(row[static_cast<size_t>(at - rules->header.begin())]);
  }
  // When R: maps nowhere it is pointed at drive-r in the settings folder through the [Drives]
  // section of ltl.ini, and the drive map is reloaded so resolvePath below sees it.
  if (!os::driveRoot('R')) {
    fs::path settings = os::settingsDirectory();
    fs::path root = settings / "drive-r";
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) {
      result.error = "cannot create " + root.string() + ": " + ec.message();
      return result;
    }
    std::string error;
    if (!os::writeProfileString("Drives", "R", root.string(), (settings / "ltl.ini").string(), &error)) {
      result.error = "cannot map drive R: in " + (settings / "ltl.ini").string() + ": " + error;
      return result;
    }
    os::reloadDriveMap();
  }
  os::PathResult rates = os::resolvePath("R:\\RATES");
  if (!rates) {
    result.error = rates.error;
    return result;
  }
  std::error_code ec;
  fs::create_directories(rates.path, ec);
  result.edition = rates.path / "MARS500-202501-R01";
  // An edition.txt already there means the tariff exists, so the generator is not run again.
  if (fs::exists(result.edition / "edition.txt", ec)) {
    result.ok = true;
    return result;
  }
  // The zips of the served states, for the generator.
  fs::path zips = rates.path / "demo-zipcodes.csv";
  {
    auto all = readCsv(dataDir / "zipcodes" / "zipcodes.csv", result.error);
    if (!all) return result;
    auto at = std::find(all->header.begin(), all->header.end(), "state");
    if (at == all->header.end()) {
      result.error = "zipcodes.csv has no column state";
      return result;
    }
    size_t stateAt = static_cast<size_t>(at - all->header.begin());
    std::ofstream out(zips, std::ios::trunc);
    // Quotes a field that holds a comma, quote or newline and doubles its quotes, e.g. say "hi"
    // becomes "say ""hi""", so parseCsvLine reads it back unchanged.
    auto write = [&](const std::vector<std::string>& fields) {
      for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        if (i) out << ",";
        if (f.find_first_of(",\"\n") == std::string::npos) {
          out << f;
          continue;
        }
        out << '"';
        for (char c : f) out << (c == '"' ? "\"\"" : std::string(1, c));
        out << '"';
      }
      out << "\n";
    };
    write(all->header);
    for (auto& row : all->rows)
      if (states.count(row[stateAt])) write(row);
    // The stream state is checked once after all writes, so a failure at any point is reported.
    if (!out) {
      result.error = "cannot write " + zips.string();
      return result;
    }
  }
  std::vector<fs::path> folders;
  // The program's own folder is searched before programFolders; when /proc/self/exe cannot be
  // read, only programFolders are searched.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(exe.parent_path());
  folders.insert(folders.end(), programFolders.begin(), programFolders.end());
  auto tariffgen = os::findProgram("tariffgen", folders);
  if (!tariffgen) {
    result.error = "tariffgen was not found beside the program or on PATH";
    return result;
  }
  os::ProcessOptions options;
  options.stdoutFile = rates.path / "tariffgen.log";
  options.stderrFile = rates.path / "tariffgen.err";
  // Output and errors go to files in the rates folder, and the run is limited to ten minutes.
  auto run = os::runProcess({tariffgen->string(), "--zipcodes", zips.string(), "--rates", rates.path.string(),
                             "--name", "MARS 500", "--year", "2025", "--month", "01", "--release", "01"},
                            std::chrono::minutes(10), options);
  // Success needs a normal exit with status 0 and the edition.txt the run should have written; any
  // of these missing is a failure.
  if (!run.exited || run.exitCode != 0 || !fs::exists(result.edition / "edition.txt", ec)) {
    result.error = "tariffgen could not write the demo tariff into " + rates.path.string() +
                   (run.error.empty() ? " (see tariffgen.err there)" : ": " + run.error);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace host
