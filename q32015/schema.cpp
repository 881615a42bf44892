/*
 * Brings a database up to date from a folder of numbered .sql files. schemaFiles lists the files
 * and orders them by leading number. installSchemaFiles runs each file not yet listed in
 * SCHEMAVERSION inside its own transaction: it reads the file's leading marks, splits it into
 * statements with their starting lines, runs them, and records the file name before committing. A
 * file marked for another engine is recorded without running anything, and an optional file that
 * fails is skipped until a later run. Failures come back as a SchemaResult naming the file, line
 * and statement.
 */
#include "q32015/schema.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "q32015/connection.h"

#ifndef LTL_SCHEMA_DIR
#define LTL_SCHEMA_DIR "schema"
#endif

namespace q32 {

namespace fs = std::filesystem;

std::string SchemaResult::message() const {
  // A successful result has no message.
  if (ok) return {};
  std::string out;
  if (!file.empty()) {
    out += file;
    if (line) out.append(":").append(std::to_string(line));
    out += ": ";
  }
  out += failure.message;
  if (!failure.statement.empty()) out.append("\n").append(failure.statement);
  return out;
}

std::string defaultSchemaDir() {
  const char* env = std::getenv("LTL_SCHEMA_DIR");
  // An unset or empty variable falls back to the compile-time folder.
  return env && *env ? env : LTL_SCHEMA_DIR;
}

namespace {

// The number a schema file starts with; -1 for other files.
long long fileNumber(const std::string& name) {
  size_t i = 0;
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
  // Requires 1..12 digits followed by '-'. "012-accounts.sql" gives 12, while "12.sql",
  // "readme.sql" and a name starting with 13 digits give -1; twelve digits fit easily in long
  // long.
  if (i == 0 || i > 12 || i >= name.size() || name[i] != '-') return -1;
  if (name.size() < 4 || name.substr(name.size() - 4) != ".sql") return -1;
  return std::atoll(name.substr(0, i).c_str());
}

// applied carries the files already committed in this run, so the caller still learns what was
// done before the failure.
SchemaResult fail(std::string file, int line, Failure f, std::vector<std::string> applied = {}) {
  SchemaResult r;
  r.ok = false;
  r.applied = std::move(applied);
  r.file = std::move(file);
  r.line = line;
  r.failure = std::move(f);
  return r;
}

const char* kVersionTable = "CREATE TABLE IF NOT EXISTS SCHEMAVERSION (FILENAME CHAR(200), APPLIED DATE)";

std::set<std::string> appliedFiles(Database& db) {
  std::set<std::string> out;
  VXRSConnection c(db.shared_from_this());
  // If the query fails, the set stays empty, and each file is checked again inside its
  // transaction.
  if (c.ExecSQL("SELECT FILENAME FROM SCHEMAVERSION"))
    while (c.FetchNext()) out.insert(c.GetColumn(1));
  return out;
}

// Serialises schema work between processes for the rest of the transaction.
bool lockSchema(Database& db, Failure& f) {
  if (db.engine() != Engine::PostgreSQL) return true;  // BEGIN IMMEDIATE already holds the file
  // The advisory lock is transaction-scoped, so it is released when the transaction ends.
  return db.run(std::string_view("SELECT pg_advisory_xact_lock(3215016)"), f);
}

// The name an @engine mark gives the engine.
const char* engineTag(Engine e) {
  // Every engine other than PostgreSQL is tagged "sqlite".
  return e == Engine::PostgreSQL ? "postgresql" : "sqlite";
}

struct FencesOff {
  Database& db;
  // Turns fences off for one file's transaction and back on when the object leaves scope, early
  // returns included. It always restores true, not the earlier setting.
  explicit FencesOff(Database& d) : db(d) { db.setStatementFences(false); }
  ~FencesOff() { db.setStatementFences(true); }
};

// A trigger's body holds statements of its own, each ended by ';': the trigger itself ends only
// at the ';' after the END of its body.
bool insideTrigger(const std::string& cur) {
  std::istringstream words(cur);
  std::string create, trigger;
  words >> create >> trigger;
  auto upper = [](std::string w) {
    for (char& ch : w) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return w;
  };
  if (upper(create) != "CREATE" || upper(trigger) != "TRIGGER") return false;
  size_t e = cur.find_last_not_of(" \t\r\n");
  // cur holds the text before the ';'. A trigger whose text does not yet end in END is still open,
  // so the ';' belongs to its body: "CREATE TRIGGER t ... BEGIN UPDATE x SET a = 1" returns true.
  if (e == std::string::npos || e < 2 || upper(cur.substr(e - 2, 3)) != "END") return true;
  // An END preceded by a letter, digit or '_' is the tail of a longer word such as BACKEND, so the
  // trigger is still open.
  return e > 2 && (std::isalnum(static_cast<unsigned char>(cur[e - 3])) || cur[e - 3] == '_');
}

}  // namespace

std::vector<SchemaStatement> splitSchema(std::string_view text) {
  std::vector<SchemaStatement> out;
  std::string cur;
  int line = 1, startLine = 0;
  bool inString = false;
  auto finish = [&] {
    size_t a = cur.find_first_not_of(" \t\r\n");
    if (a != std::string::npos) {
      size_t b = cur.find_last_not_of(" \t\r\n");
      out.push_back({cur.substr(a, b - a + 1), startLine});
    }
    cur.clear();
    startLine = 0;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A "--" comment outside a string is dropped up to, but not including, its newline, so the
    // next pass still counts the line.
    if (!inString && c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    if (c == '\n') ++line;
    // A doubled quote inside a string toggles the state twice and leaves it unchanged, so 'it''s'
    // stays one string and a ';' within it never splits the statement.
    if (c == '\'') inString = !inString;
    if (!inString && c == ';') {
      // A statement ends at a ';' followed on its line only by blanks or a comment.
      size_t j = i + 1;
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r')) ++j;
      bool atEnd = j >= text.size() || text[j] == '\n' ||
                   (text[j] == '-' && j + 1 < text.size() && text[j + 1] == '-');
      // A ';' that ends a statement is not copied. A ';' followed by more text on its line, or
      // inside an open trigger, stays part of the statement.
      if (atEnd && !insideTrigger(cur)) {
        finish();
        continue;
      }
    }
    // startLine is the line of the statement's first non-blank character, which is the line
    // reported when the statement fails.
    if (startLine == 0 && !std::isspace(static_cast<unsigned char>(c))) startLine = line;
    cur += c;
  }
  // A last statement without a closing ';' is kept too; finish drops text that is only blanks.
  finish();
  return out;
}

SchemaFileOptions schemaFileOptions(std::string_view text) {
  SchemaFileOptions o;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) continue;
    line = line.substr(a);
    // Blank lines are skipped, but the first line that is not a comment ends the marks. With
    // several @engine marks, the last one counts.
    if (line.substr(0, 2) != "--") break;  // marks stand before the first statement
    std::istringstream words{std::string(line.substr(2))};
    std::string mark, value;
    words >> mark >> value;
    if (mark == "@engine") o.engine = value;
    if (mark == "@optional") o.optional = true;
  }
  return o;
}

std::vector<fs::path> schemaFiles(const fs::path& dir) {
  std::vector<std::pair<long long, fs::path>> found;
  std::error_code ec;
  // A folder that cannot be read sets ec and yields no files instead of throwing.
  for (auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file()) continue;
    long long n = fileNumber(e.path().filename().string());
    if (n >= 0) found.emplace_back(n, e.path());
  }
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) {
    // Numbers sort numerically, so "2-b.sql" comes before "10-a.sql". Equal numbers, such as
    // "5-a.sql" and "05-b.sql", fall back to the file name.
    return a.first != b.first ? a.first < b.first : a.second.filename() < b.second.filename();
  });
  std::vector<fs::path> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

SchemaResult installSchemaFiles(Database& db, const std::vector<fs::path>& files) {
  SchemaResult result;
  Failure f;
  if (!db.run(std::string_view(kVersionTable), f)) {
    // Another process may be creating it this moment; the per-file step retries.
    if (db.engine() == Engine::SQLite) return fail({}, 0, f);
  }
  // A snapshot taken once. Files applied by another process after this point are caught by the
  // check made under the lock.
  std::set<std::string> done = appliedFiles(db);
  for (auto& path : files) {
    std::string name = path.filename().string();
    if (done.count(name)) continue;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      Failure e;
      e.code = "Schema";
      e.message = "cannot read " + path.string();
      return fail(name, 0, e, result.applied);
    }
    std::stringstream buf;
    buf << in.rdbuf();
    const SchemaFileOptions options = schemaFileOptions(buf.str());
    const bool native = !options.engine.empty();
    // Another engine's file is recorded with nothing run, so every file is recorded once.
    const bool otherEngine = native && options.engine != engineTag(db.engine());
    // Statements are split only for files this engine will run.
    auto statements = otherEngine ? std::vector<SchemaStatement>() : splitSchema(buf.str());

    Transaction tx(db);
    if (!tx.ok()) return fail(name, 0, tx.failure(), result.applied);
    FencesOff fast(db);
    // The lock is taken before the SCHEMAVERSION check so that, on PostgreSQL, only one process at
    // a time can find a file missing and apply it. The table is created again in case the first
    // attempt lost a race.
    if (!lockSchema(db, f) || !db.run(std::string_view(kVersionTable), f))
      return fail(name, 0, f, result.applied);
    {
      VXRSConnection c(db.shared_from_this());
      if (!c.ExecSQL(Sql("SELECT FILENAME FROM SCHEMAVERSION WHERE FILENAME = ?").bind(name)))
        return fail(name, 0, c.LastFailure(), result.applied);
      // Leaves the transaction without committing; so far it has only locked and read.
      if (c.FetchNext()) continue;  // another process applied it meanwhile
    }
    int failedLine = 0;
    for (auto& st : statements) {
      // native is true for files carrying an @engine mark and is handed to prepare with each
      // statement.
      auto compiled = db.prepare(st.text, f, native);
      if (!compiled || !compiled->execute({}, f)) {
        failedLine = st.line;
        break;
      }
    }
    if (failedLine && options.optional) {
      // Rolled back when tx goes; tried again at the next open.
      result.skipped.push_back(name + ":" + std::to_string(failedLine) + ": " + f.message);
      continue;
    }
    // A required file that fails stops the run. Its statements stay uncommitted, and the files
    // applied before it stay recorded.
    if (failedLine) return fail(name, failedLine, f, result.applied);
    // The file is recorded in the same transaction as its statements, so both commit together or
    // neither does.
    if (!db.run(Sql("INSERT INTO SCHEMAVERSION (FILENAME, APPLIED) VALUES (?, TODAY())").bind(name), f))
      return fail(name, 0, f, result.applied);
    if (!tx.commit()) return fail(name, 0, tx.failure(), result.applied);
    result.applied.push_back(name);
  }
  return result;
}

SchemaResult installSchema(Database& db, std::string_view dir) {
  // An empty dir selects defaultSchemaDir.
  fs::path folder(dir.empty() ? defaultSchemaDir() : std::string(dir));
  std::error_code ec;
  // A missing folder is reported with no file name, so message() prints only the failure text.
  if (!fs::is_directory(folder, ec)) {
    Failure e;
    e.code = "Schema";
    e.message = "no schema folder " + folder.string();
    return fail({}, 0, e);
  }
  return installSchemaFiles(db, schemaFiles(folder));
}

}  // namespace q32
