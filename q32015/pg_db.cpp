// PostgreSQL through libpq: the dialect's functions are created in the database on
// first open, statements run with bound text values, numbering runs on a second
// connection so that it never waits for, or rolls back with, the caller's work.
#include <libpq-fe.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "q32015/db_engines.h"
#include "q32015/sqlfunc.h"

namespace q32::engines {

namespace {

// PostgreSQL's type OIDs for date, float4, float8 and bool; text() rewrites values of these types
// and passes every other type through unchanged.
constexpr unsigned kDateOid = 1082, kFloat4Oid = 700, kFloat8Oid = 701, kBoolOid = 16;

// The last function, named kDialectFunctions, marks a database that has them; bump
// that name when the definitions change.
constexpr const char* kFunctions = R"sql(
CREATE OR REPLACE FUNCTION numval(t text) RETURNS double precision
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $f$ SELECT COALESCE(substring(t FROM '^[ \t\r\n]*([+-]?([0-9]+[.]?[0-9]*|[.][0-9]+))')::double precision, 0) $f$;
CREATE OR REPLACE FUNCTION numval(x double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT COALESCE(x, 0) $f$;
CREATE OR REPLACE FUNCTION numval(x numeric) RETURNS double precision
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT COALESCE(x, 0)::double precision $f$;
CREATE OR REPLACE FUNCTION str(x double precision, w integer DEFAULT 10, d integer DEFAULT 0) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$
  SELECT CASE WHEN x IS NULL OR w IS NULL OR d IS NULL THEN NULL
    ELSE (SELECT CASE WHEN length(s) > greatest(w, 0) THEN repeat('*', greatest(w, 0)) ELSE lpad(s, w) END
          FROM (SELECT round(x::numeric, greatest(d, 0))::text AS s) q) END $f$;
CREATE OR REPLACE FUNCTION abs(t text) RETURNS double precision
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
  $f$ SELECT CASE WHEN t IS NULL THEN NULL ELSE abs(numval(t)) END $f$;
)sql";

// Installed on every session so that server notices are dropped instead of being printed by
// libpq's default processor.
void ignoreNotice(void*, const char*) {}

// Only trailing whitespace goes, such as the newline that ends libpq's messages; a null pointer
// gives an empty string.
std::string trimmed(const char* s) {
  std::string out = s ? s : "";
  while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
  return out;
}

// Takes the SQLSTATE and primary message from the result when there is one; with no result or no
// fields the code is "08000", the connection-exception class, and the message comes from the
// connection.
void fillFailure(Failure& f, PGconn* conn, const PGresult* res, std::string_view statement) {
  f.statement = cleanText(statement);
  const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  f.code = state ? state : "08000";
  f.message = primary ? trimmed(primary) : trimmed(PQerrorMessage(conn));
  if (f.message.empty()) f.message = "the server did not answer";
}

// A command without rows and a query with rows both count as success; any other status, errors
// included, is a failure.
bool okStatus(const PGresult* r) {
  auto s = PQresultStatus(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// Owns one PGresult and clears it on destruction. Copying is deleted; move-assignment swaps, so
// the old result goes to the temporary and is cleared when it dies.
struct Result {
  PGresult* r = nullptr;
  Result() = default;
  explicit Result(PGresult* p) : r(p) {}
  Result(const Result&) = delete;
  Result& operator=(Result&& o) noexcept {
    std::swap(r, o.r);
    return *this;
  }
  ~Result() { PQclear(r); }
};

// Runs on each new or reset connection. ISO output makes dates arrive as YYYY-MM-DD for text() to
// rewrite, and MDY makes bound dates such as 03/07/2015 read as month first.
bool sessionSettings(PGconn* c, Failure& f) {
  PQsetNoticeProcessor(c, ignoreNotice, nullptr);
  Result r(PQexec(c,
                  "SET client_encoding TO 'UTF8'; SET DateStyle TO 'ISO, MDY'; "
                  "SET standard_conforming_strings TO on; SET client_min_messages TO warning"));
  if (okStatus(r.r)) return true;
  fillFailure(f, c, r.r, "session settings");
  return false;
}

// PQconnectdb returns a connection object even when it fails, so both failure paths finish it; the
// caller gets null and owns nothing.
PGconn* connect(const std::string& url, Failure& f) {
  PGconn* c = PQconnectdb(url.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    f.code = "08001";
    f.message = trimmed(PQerrorMessage(c));
    PQfinish(c);
    return nullptr;
  }
  if (!sessionSettings(c, f)) {
    PQfinish(c);
    return nullptr;
  }
  return c;
}

class PgDatabase;

// A statement keeps its translated SQL and the result of its last run, which next() walks row by
// row. Its first run goes unnamed; its second prepares it on the server under a name from the
// database.
class PgStatement final : public Statement {
 public:
  PgStatement(PgDatabase& db, std::string engineSql, std::string_view sql, int params, bool hideRowid)
      : db_(db), engineSql_(std::move(engineSql)), hideRowid_(hideRowid) {
    sql_ = sql;
    params_ = params;
    // Leading spaces and parentheses are skipped, so "(SELECT" counts as a query; a statement
    // starting with WITH does not, so it is never sent again after a lost connection.
    size_t start = engineSql_.find_first_not_of(" \t\r\n(");
    query_ = start != std::string::npos && engineSql_.size() - start >= 6 &&
             strncasecmp(engineSql_.c_str() + start, "SELECT", 6) == 0;
  }
  ~PgStatement() override;
  bool execute(std::span<const Value> params, Failure& failure) override;
  bool next() override {
    // cur_ starts at -1. With 2 rows, calls move it to 0 and 1, and the third parks it at 2, where
    // valid() refuses every read.
    if (cur_ + 1 >= rows_) {
      cur_ = rows_;
      return false;
    }
    ++cur_;
    return true;
  }
  int columnCount() const override { return static_cast<int>(cols_.size()); }
  std::string_view text(int c) const override;
  bool isNull(int c) const override {
    if (!valid(c)) return true;
    // Column numbers go through cols_ to the result's field numbers, because a hidden rowid may be
    // skipped; a column or row out of range counts as null.
    return PQgetisnull(res_.r, cur_, cols_[static_cast<size_t>(c)].field);
  }
  std::string columnName(int c) const override {
    if (c < 0 || c >= columnCount()) return {};
    std::string n = PQfname(res_.r, cols_[static_cast<size_t>(c)].field);
    for (auto& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return n;
  }
  long long rowsChanged() const override { return changes_; }

 private:
  // The result's field number and type OID of one visible column.
  struct Col {
    int field;
    unsigned type;
  };
  bool valid(int c) const { return res_.r && c >= 0 && c < columnCount() && cur_ >= 0 && cur_ < rows_; }

  PgDatabase& db_;
  std::string engineSql_;
  bool hideRowid_;
  bool query_ = false;  // a SELECT, safe to send again
  std::string name_;  // server-side name once prepared
  // The connection generation name_ was prepared in; a different one means the server no longer
  // has it.
  long long generation_ = 0;
  // How many times the statement was sent; the second send is the one that prepares it.
  int runs_ = 0;
  Result res_;
  std::vector<Col> cols_;
  int rows_ = 0, cur_ = -1;
  long long changes_ = 0;
  // Backs converted values, so a view returned by text() holds only until the next text() call on
  // this statement.
  mutable std::string scratch_;
  // The bound values as text and the pointer array handed to libpq; a null pointer binds SQL NULL.
  std::vector<std::string> values_;
  std::vector<const char*> ptrs_;
};

// Statements run on the main connection under mutex_; counters use a second connection made on
// first need.
class PgDatabase final : public Database {
 public:
  PgDatabase(PGconn* conn, std::string url) : Database(std::move(url)), conn_(conn) {}
  ~PgDatabase() override {
    PQfinish(conn_);
    if (counterConn_) PQfinish(counterConn_);
  }
  Engine engine() const override { return Engine::PostgreSQL; }
  PGconn* conn() { return conn_; }

  // The functions may come from any schema on the search path; the counters belong
  // to the first one.
  bool setUp(Failure& f) {
    // Asks whether the marker function exists anywhere on the search path and the counters table
    // in the current schema; if the check fails, both count as missing.
    const std::string marker(kDialectFunctions);
    const std::string check = "SELECT to_regprocedure('" + marker +
                              "()') IS NOT NULL, "
                              "to_regclass(quote_ident(current_schema()) || '.q32counters') IS NOT NULL";
    Result has(PQexec(conn_, check.c_str()));
    bool haveFunctions = false, haveCounters = false;
    if (okStatus(has.r) && PQntuples(has.r) == 1) {
      // libpq returns booleans as the text "t" or "f".
      haveFunctions = PQgetvalue(has.r, 0, 0)[0] == 't';
      haveCounters = PQgetvalue(has.r, 0, 1)[0] == 't';
    }
    if (haveFunctions && haveCounters) return true;
    // Several processes may open a new database at once: one creates, the others wait.
    std::string sql = "BEGIN; SELECT pg_advisory_xact_lock(3215015); ";
    if (!haveFunctions)
      sql += std::string(kFunctions) + "CREATE OR REPLACE FUNCTION " + marker +
             "() RETURNS integer LANGUAGE sql IMMUTABLE AS $f$ SELECT 1 $f$;";
    sql += "CREATE TABLE IF NOT EXISTS q32counters (counter text COLLATE \"C\" PRIMARY KEY, nextnumber bigint NOT NULL); COMMIT;";
    Result r(PQexec(conn_, sql.c_str()));
    if (!okStatus(r.r)) {
      fillFailure(f, conn_, r.r, "creating the dialect's functions");
      // The failed batch leaves the transaction aborted, so it is ended before returning.
      Result ignored(PQexec(conn_, "ROLLBACK"));
      return false;
    }
    return true;
  }

  bool execRaw(const std::string& sql, Failure& f) override {
    std::lock_guard lock(mutex_);
    Result r(PQexec(conn_, sql.c_str()));
    if (okStatus(r.r)) return true;
    fillFailure(f, conn_, r.r, sql);
    return false;
  }

  // Runs a statement; inside a transaction it is fenced by a savepoint so that its
  // failure leaves the transaction usable, as on SQLite.
  template <class Call>
  PGresult* run(Call&& call) {
    // Outside a transaction, or with fences_ off, the statement runs bare.
    if (depth_ == 0 || !fences_) return call();
    Result sp(PQexec(conn_, "SAVEPOINT q32_stmt"));
    PGresult* r = call();
    // A failure rolls back only this statement; both ways the savepoint is released so that none
    // pile up. The savepoint commands' own results are not checked.
    Result end(PQexec(conn_, okStatus(r) ? "RELEASE SAVEPOINT q32_stmt"
                                         : "ROLLBACK TO SAVEPOINT q32_stmt; RELEASE SAVEPOINT q32_stmt"));
    return r;
  }

  // Names run q32_1, q32_2 and on, and are not reset by a reconnect.
  std::string nextName() { return "q32_" + std::to_string(++named_); }

  // A connection lost between statements (server restart, network) is made again
  // once; statements prepared on the old one are prepared anew. Not inside a
  // transaction: its work is gone with the connection and must fail.
  bool reconnect() {
    // Returns false for a live connection or an open transaction, so callers send nothing again; a
    // reset connection gets the session settings again, and the new generation makes every
    // statement prepare afresh.
    if (PQstatus(conn_) == CONNECTION_OK || depth_ > 0) return false;
    PQreset(conn_);
    Failure ignored;
    if (PQstatus(conn_) != CONNECTION_OK || !sessionSettings(conn_, ignored)) return false;
    ++generation_;
    // The server lost these names with the old connection, so there is nothing left to deallocate.
    unused_.clear();
    return true;
  }
  long long generation() const { return generation_; }
  // Server-side statements are dropped in batches, before the next one is made.
  void dropLater(std::string name) {
    std::lock_guard lock(mutex_);
    unused_.push_back(std::move(name));
  }
  void dropUnused() {
    // Held back while a transaction is open, since a failing DEALLOCATE there would abort the
    // caller's work; its result is ignored.
    if (unused_.empty() || depth_ > 0) return;
    std::string sql;
    for (auto& n : unused_) sql += "DEALLOCATE " + n + ";";
    unused_.clear();
    Result r(PQexec(conn_, sql.c_str()));
  }

 protected:
  std::unique_ptr<Statement> compile(const Translation& t, std::string_view original, Failure&) override {
    // Nothing is sent yet: the first run goes unnamed in one round trip, a second
    // one prepares it on the server.
    return std::make_unique<PgStatement>(*this, t.sql, original, t.params, t.hideRowid);
  }

  bool rollbackOuter(Failure& f) override { return execRaw("ROLLBACK", f); }

  // Ends this session's own server process; reports success when the connection is gone or the
  // statement came back failed.
  bool dropConnection() override {
    std::lock_guard lock(mutex_);
    Result r(PQexec(conn_, "SELECT pg_terminate_backend(pg_backend_pid())"));
    return PQstatus(conn_) != CONNECTION_OK || !okStatus(r.r);
  }

  // The counter connection runs outside the caller's transaction, so a reserved range stays used
  // whatever the caller later commits or rolls back.
  long long reserveRaw(const std::string& counter, long long count, Failure& f) override {
    std::lock_guard lock(counterConnMutex_);
    if (!counterConn_ && !(counterConn_ = connect(url_, f))) return -1;
    long long first = bump(counter, count, f);
    // bump clears counterConn_ only when the connection itself is lost; a statement error on a
    // live connection fails at once.
    if (first == -1 && !counterConn_) {  // the connection was lost: once more on a new one
      if (!(counterConn_ = connect(url_, f))) return -1;
      first = bump(counter, count, f);
    }
    // No row for the counter yet. If another process inserts it first, ON CONFLICT keeps that row
    // and the bump goes on from it.
    if (first == -2) {
      long long start = startFor(counter);
      std::string n = std::to_string(start);
      const char* vals[] = {counter.c_str(), n.c_str()};
      Result r(PQexecParams(counterConn_,
                            "INSERT INTO q32counters (counter, nextnumber) VALUES ($1, $2) "
                            "ON CONFLICT (counter) DO NOTHING",
                            2, nullptr, vals, nullptr, nullptr, 0));
      if (!okStatus(r.r)) {
        fillFailure(f, counterConn_, r.r, "NextNum " + counter);
        return -1;
      }
      first = bump(counter, count, f);
    }
    // Any negative result, a second -2 included, comes back as -1.
    return first < 0 ? -1 : first;
  }

 private:
  // One UPDATE raises the counter and returns its value from before. With nextnumber 158 and count
  // 100 the row becomes 258 and 158 is returned; the row lock keeps concurrent ranges apart. -2
  // means no row, -1 a failure.
  long long bump(const std::string& counter, long long count, Failure& f) {
    std::string n = std::to_string(count);
    const char* vals[] = {counter.c_str(), n.c_str()};
    Result r(PQexecParams(counterConn_,
                          "UPDATE q32counters SET nextnumber = nextnumber + $2::bigint WHERE counter = $1 "
                          "RETURNING nextnumber - $2::bigint",
                          2, nullptr, vals, nullptr, nullptr, 0));
    if (!okStatus(r.r)) {
      fillFailure(f, counterConn_, r.r, "NextNum " + counter);
      if (PQstatus(counterConn_) != CONNECTION_OK) {
        PQfinish(counterConn_);
        counterConn_ = nullptr;
      }
      return -1;
    }
    if (PQntuples(r.r) == 0) return -2;
    return std::atoll(PQgetvalue(r.r, 0, 0));
  }

  // The name goes into the statement text only when Ident::valid accepts it. A missing or empty
  // table, or a failing query, gives 1; MAX(RECNO) of 57.3 gives floor 57, so the start is 58.
  long long startFor(const std::string& counter) {
    if (!Ident::valid(counter)) return 1;
    std::string sql = "SELECT floor(MAX(RECNO)) FROM " + counter;
    Result r(PQexec(counterConn_, sql.c_str()));
    if (!okStatus(r.r) || PQntuples(r.r) != 1 || PQgetisnull(r.r, 0, 0)) return 1;
    return std::max(1LL, std::atoll(PQgetvalue(r.r, 0, 0)) + 1);
  }

  PGconn* conn_;
  // Null until the first reservation, and again after bump finds the connection lost.
  PGconn* counterConn_ = nullptr;
  std::mutex counterConnMutex_;
  long long named_ = 0;
  long long generation_ = 0;
  // Server-side statement names waiting for DEALLOCATE.
  std::vector<std::string> unused_;
};

// The server statement is only queued for dropping, since a transaction may be open now.
PgStatement::~PgStatement() {
  if (!name_.empty()) db_.dropLater(name_);
}

// The date branch turns 2015-03-07 into 03/07/2015; any other date text, such as infinity, passes
// through unchanged. Booleans become "1" or "0".
std::string_view PgStatement::text(int c) const {
  if (!valid(c)) return {};
  const Col& col = cols_[static_cast<size_t>(c)];
  if (PQgetisnull(res_.r, cur_, col.field)) return {};
  const char* v = PQgetvalue(res_.r, cur_, col.field);
  size_t n = static_cast<size_t>(PQgetlength(res_.r, cur_, col.field));
  switch (col.type) {
    case kDateOid:
      if (n == 10 && v[4] == '-') {  // YYYY-MM-DD -> MM/DD/YYYY
        scratch_.assign(10, '/');
        std::memcpy(scratch_.data(), v + 5, 2);
        std::memcpy(scratch_.data() + 3, v + 8, 2);
        std::memcpy(scratch_.data() + 6, v, 4);
        return scratch_;
      }
      break;
    case kFloat4Oid:
    case kFloat8Oid:
      scratch_ = sqlfn::g15(std::strtod(v, nullptr));
      return scratch_;
    case kBoolOid:
      return v[0] == 't' ? "1" : "0";
    default: break;
  }
  return {v, n};
}

// The last result, rows and change count are reset first, so a failed run leaves nothing from the
// one before.
bool PgStatement::execute(std::span<const Value> params, Failure& failure) {
  failure.clear();
  std::lock_guard lock(db_.mutex());
  res_ = Result();
  cols_.clear();
  rows_ = 0;
  cur_ = -1;
  changes_ = 0;
  if (static_cast<int>(params.size()) != params_) {
    failure.statement = cleanText(sql_);
    failure.code = "Bind";
    failure.message = std::to_string(params_) + " values expected, " + std::to_string(params.size()) + " given";
    return false;
  }
  if (db_.faultBefore(sql_, failure)) return false;
  values_.resize(params.size());
  ptrs_.resize(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const Value& v = params[i];
    std::string& s = values_[i];
    ptrs_[i] = nullptr;
    switch (v.kind()) {
      // The pointer stays null, which libpq sends as NULL.
      case Value::Kind::Null: continue;
      case Value::Kind::Integer: s = std::to_string(v.integer()); break;
      case Value::Kind::Real: {
        double d = v.real();
        // A whole real such as 42.0 goes as "42"; the bound keeps the cast within long long.
        // Others use %.17g, which gives back the same double, e.g. 0.1 as 0.10000000000000001.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) {
          s = std::to_string(static_cast<long long>(d));
        } else {
          char buf[40];
          std::snprintf(buf, sizeof buf, "%.17g", d);
          s = buf;
        }
        break;
      }
      case Value::Kind::Text:
        if (isCleanText(v.text())) s.assign(v.text());
        else s = cleanText(v.text());
        break;
      case Value::Kind::Date: s.assign(v.text()); break;
      case Value::Kind::Invalid:
        failure.statement = cleanText(sql_);
        failure.code = "Bind";
        failure.message = "value " + std::to_string(i + 1) + ": " + v.text();
        return false;
    }
    ptrs_[i] = s.c_str();
  }
  // A connection known to be lost is made again before anything is sent (not inside a
  // transaction, whose work went with it).
  if (PQstatus(db_.conn()) != CONNECTION_OK) db_.reconnect();
  PGconn* conn = db_.conn();
  const int n = static_cast<int>(params.size());
  // With no parameters libpq gets a null array.
  const char* const* vals = n ? ptrs_.data() : nullptr;
  auto send = [&] {
    // The name was prepared on a lost connection; capping runs_ at 1 makes this very send prepare
    // it again.
    if (generation_ != db_.generation()) {  // prepared on a connection since lost
      name_.clear();
      runs_ = std::min(runs_, 1);
      generation_ = db_.generation();
    }
    // The first execute sends unnamed (runs_ 0 to 1); the second (runs_ 1 to 2) prepares. If
    // preparing fails, name_ stays empty and runs_ is past 1, so it stays unnamed from then on.
    if (runs_++ == 1 && name_.empty()) {
      // Run a second time: worth preparing on the server.
      db_.dropUnused();
      std::string name = db_.nextName();
      Result prep(PQprepare(conn, name.c_str(), engineSql_.c_str(), n, nullptr));
      if (okStatus(prep.r)) name_ = std::move(name);
    }
    return db_.run([&] {
      return name_.empty() ? PQexecParams(conn, engineSql_.c_str(), n, nullptr, vals, nullptr, nullptr, 0)
                           : PQexecPrepared(conn, name_.c_str(), n, vals, nullptr, nullptr, 0);
    });
  };
  PGresult* r = send();
  // A table changed under a statement prepared on the server ("cached plan must not
  // change result type"): the failed run changed nothing, so prepare it anew.
  if (!okStatus(r) && !name_.empty() && PQstatus(conn) == CONNECTION_OK) {
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    // 0A000 is the SQLSTATE of the changed-result-type error; with runs_ at 1 the resend prepares
    // under a new name.
    if (state && std::strcmp(state, "0A000") == 0) {
      PQclear(r);
      db_.dropLater(std::move(name_));
      name_.clear();
      runs_ = 1;
      r = send();
    }
  }
  // After a lost connection only a query is sent again: a change may have been made
  // before the answer was lost, and must not be made twice.
  if (!okStatus(r) && PQstatus(conn) != CONNECTION_OK && db_.reconnect() && query_) {
    PQclear(r);
    r = send();
  }
  res_ = Result(r);
  // res_ holds the failed result until fillFailure has read its fields, then frees it.
  if (!okStatus(r)) {
    fillFailure(failure, conn, r, sql_);
    res_ = Result();
    return false;
  }
  rows_ = PQntuples(r);
  const char* status = PQcmdStatus(r);
  // Only these commands report a row count: "UPDATE 3" gives 3, while a SELECT leaves 0.
  if (std::strncmp(status, "INSERT", 6) == 0 || std::strncmp(status, "UPDATE", 6) == 0 ||
      std::strncmp(status, "DELETE", 6) == 0)
    changes_ = std::atoll(PQcmdTuples(r));
  int fields = PQnfields(r);
  cols_.reserve(static_cast<size_t>(fields));
  for (int c = 0; c < fields; ++c) {
    // When the translation asks for it, a result column named rowid is left out, so the other
    // columns keep their numbers.
    if (hideRowid_ && std::strcmp(PQfname(r, c), "rowid") == 0) continue;
    cols_.push_back({c, PQftype(r, c)});
  }
  return true;
}

}  // namespace

// Connects, then makes the dialect's functions and counters table on first open; if that fails the
// database object is released, which finishes the connection.
std::shared_ptr<Database> openPostgres(const std::string& url, Failure& f) {
  PGconn* c = connect(url, f);
  if (!c) return nullptr;
  auto db = std::make_shared<PgDatabase>(c, url);
  if (!db->setUp(f)) return nullptr;
  return db;
}

}  // namespace q32::engines
