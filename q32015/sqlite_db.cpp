// SQLite: one file in WAL mode shared by several processes, the dialect's functions
// registered on each connection.
#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "q32015/db_engines.h"
#include "q32015/sqlfunc.h"

namespace q32::engines {

namespace {

// Milliseconds a call waits on a lock held by another connection or process before giving
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 30000;

std::string_view argText(sqlite3_value* v) {
  auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  // The length is taken after sqlite3_value_text so that it matches the converted text; a NULL
  // value gives an empty view.
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void resultText(sqlite3_context* ctx, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since `s` is a temporary that ends when the
  // function returns.
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

double argNumber(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    // Text, blobs and NULL all go through numval, so '7 lbs' gives 7 and NULL gives 0.
    default: return sqlfn::numval(argText(v));
  }
}

// NUMVAL of NULL is 0, not NULL.
void fnNumval(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_double(ctx, argNumber(argv[0])); }

void fnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // A NULL in any argument, width and decimals included, makes the whole result NULL.
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // The defaults match sqlfn::str, for the one- and two-argument registrations.
  int width = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
  int decimals = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
  resultText(ctx, sqlfn::str(argNumber(argv[0]), width, decimals));
}

void fnAbs(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: {
      sqlite3_int64 v = sqlite3_value_int64(argv[0]);
      // Negating INT64_MIN would overflow, so that one value comes back as the double
      // 9223372036854775808.
      if (v == INT64_MIN) return sqlite3_result_double(ctx, -static_cast<double>(v));
      return sqlite3_result_int64(ctx, v < 0 ? -v : v);
    }
    // Reals and text come back as a real: abs('-3x') reads the text through numval and gives 3.0.
    default: return sqlite3_result_double(ctx, std::fabs(argNumber(argv[0])));
  }
}

// One body serves q32_left and q32_right, and the side is picked at compile time.
template <bool Left>
void fnSide(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  long long n = sqlite3_value_int64(argv[1]);
  resultText(ctx, Left ? sqlfn::left(argText(argv[0]), n) : sqlfn::right(argText(argv[0]), n));
}

// How a result column is read back as text.
struct ColumnKind {
  // Plain covers declared types other than DATE and NUMERIC/DECIMAL with a size; Date is DATE;
  // Scaled is NUMERIC or DECIMAL with parentheses; Expression is a column with no declared type,
  // such as a computed one.
  enum { Plain, Date, Scaled, Expression } kind = Plain;
  int scale = 0;
};

ColumnKind kindOf(const char* decl) {
  if (!decl) return {ColumnKind::Expression, 0};
  std::string d(decl);
  for (auto& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (d == "DATE") return {ColumnKind::Date, 0};
  // A prefix test: "NUMERIC(10,2)" gives Scaled with scale 2, "NUMERIC(10)" gives Scaled with
  // scale 0, and a bare "NUMERIC" stays Plain.
  if (d.rfind("NUMERIC", 0) == 0 || d.rfind("DECIMAL", 0) == 0) {
    size_t open = d.find('(');
    if (open == std::string::npos) return {};
    size_t comma = d.find(',', open);
    return {ColumnKind::Scaled, comma == std::string::npos ? 0 : std::atoi(d.c_str() + comma + 1)};
  }
  return {};
}

bool isoDateText(std::string_view s) {
  // Only the YYYY-MM-DD shape is checked; month and day ranges are not.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

class SqliteDatabase;

class SqliteStatement final : public Statement {
 public:
  SqliteStatement(SqliteDatabase& db, sqlite3_stmt* st, std::string_view sql, int params);
  ~SqliteStatement() override;
  bool execute(std::span<const Value> params, Failure& failure) override;
  bool next() override {
    // Past the last row, cur_ rests at rows_, so valid() fails and text() returns empty.
    if (cur_ + 1 >= static_cast<long>(rows_)) {
      cur_ = static_cast<long>(rows_);
      return false;
    }
    ++cur_;
    return true;
  }
  int columnCount() const override { return ncols_; }
  std::string_view text(int c) const override {
    if (!valid(c)) return {};
    // Cells are stored row by row: index = row * ncols_ + column.
    return cells_[static_cast<size_t>(cur_) * static_cast<size_t>(ncols_) + static_cast<size_t>(c)];
  }
  bool isNull(int c) const override {
    if (!valid(c)) return true;
    return nulls_[static_cast<size_t>(cur_) * static_cast<size_t>(ncols_) + static_cast<size_t>(c)];
  }
  std::string columnName(int c) const override {
    if (c < 0 || c >= ncols_) return {};
    std::string n = names_[static_cast<size_t>(c)];
    // Names are upper-cased, so callers match them whatever case the statement used.
    for (auto& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return n;
  }
  long long rowsChanged() const override { return changes_; }

 private:
  bool valid(int c) const { return c >= 0 && c < ncols_ && cur_ >= 0 && cur_ < static_cast<long>(rows_); }
  std::string& cell(size_t index) {
    // cells_ and nulls_ grow together and never shrink, so buffers from an earlier execution are
    // overwritten in place and keep their capacity.
    if (index >= cells_.size()) {
      cells_.resize(index + 1);
      nulls_.resize(index + 1);
    }
    return cells_[index];
  }
  void readRow();

  SqliteDatabase& db_;
  sqlite3_stmt* st_;
  int ncols_;
  std::vector<ColumnKind> kinds_;
  std::vector<std::string> names_;
  std::vector<std::string> cells_;
  std::vector<char> nulls_;
  size_t rows_ = 0;
  long cur_ = -1;
  long long changes_ = 0;
};

class SqliteDatabase final : public Database {
 public:
  SqliteDatabase(sqlite3* db, std::string url) : Database(std::move(url)), db_(db) {}
  // sqlite3_close_v2 defers the real close while prepared statements remain unfinalized.
  ~SqliteDatabase() override { sqlite3_close_v2(db_); }
  Engine engine() const override { return Engine::SQLite; }
  sqlite3* handle() { return db_; }

  void fail(Failure& f, int rc, std::string_view statement) {
    f.statement = cleanText(statement);
    // The code comes from rc and the message from the connection's most recent error.
    f.code = sqlite3_errstr(rc);
    f.message = sqlite3_errmsg(db_);
  }

  bool setUp(Failure& f) {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    // DETERMINISTIC lets SQLite treat equal arguments as giving equal results; INNOCUOUS lets the
    // functions be used in views and triggers when trusted_schema is off.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Fn {
      const char* name;
      int args;
      void (*fn)(sqlite3_context*, int, sqlite3_value**);
    } fns[] = {{"numval", 1, fnNumval}, {"str", 1, fnStr},           {"str", 2, fnStr},
               {"str", 3, fnStr},       {"abs", 1, fnAbs},           {"q32_left", 2, fnSide<true>},
               {"q32_right", 2, fnSide<false>}};
    for (auto& fn : fns) {
      int rc = sqlite3_create_function_v2(db_, fn.name, fn.args, det, nullptr, fn.fn, nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        fail(f, rc, std::string("register ") + fn.name);
        return false;
      }
    }
    // WAL lets readers in other processes go on while one writes; case_sensitive_like makes LIKE
    // compare case exactly; the counter table holds the next number for each counter.
    return execRaw("PRAGMA journal_mode=WAL", f) && execRaw("PRAGMA synchronous=NORMAL", f) &&
           execRaw("PRAGMA case_sensitive_like=ON", f) &&
           execRaw(std::string("CREATE TABLE IF NOT EXISTS ") + kCounterTable +
                       " (COUNTER TEXT PRIMARY KEY, NEXTNUMBER INTEGER NOT NULL)",
                   f);
  }

  bool execRaw(const std::string& sql, Failure& f) override {
    // mutex_ comes from Database and serialises every use of the connection.
    std::lock_guard lock(mutex_);
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
    // The error text from sqlite3_exec is freed unused; fail() reads the connection's message
    // instead.
    sqlite3_free(msg);
    if (rc == SQLITE_OK) return true;
    fail(f, rc, sql);
    return false;
  }

 protected:
  std::unique_ptr<Statement> compile(const Translation& t, std::string_view original, Failure& f) override {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    // Only the first statement in t.sql is compiled; the tail is not looked at.
    int rc = sqlite3_prepare_v3(db_, t.sql.data(), static_cast<int>(t.sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                                &tail);
    if (rc != SQLITE_OK) {
      fail(f, rc, original);
      sqlite3_finalize(st);
      return nullptr;
    }
    if (!st) return nullptr;  // cannot happen: blank statements never get here
    // The translation counts its '?' marks; numbered or named placeholders make SQLite's count
    // differ, and the statement is refused with code "Dialect".
    if (sqlite3_bind_parameter_count(st) != t.params) {
      sqlite3_finalize(st);
      f.statement = cleanText(original);
      f.code = "Dialect";
      f.message = "placeholders other than '?' are not taken";
      return nullptr;
    }
    return std::make_unique<SqliteStatement>(*this, st, original, t.params);
  }

  // IMMEDIATE takes the write lock at the start, so another writer is waited for here (up to the
  // busy timeout) rather than part way through; rollbackOuter returns to q32_outer.
  std::string beginSql() const override { return "BEGIN IMMEDIATE; SAVEPOINT q32_outer"; }

  // Counter reservations live in the same file, so a rollback must not give the
  // numbers back: roll the work back to the savepoint taken at begin, write the
  // counters again and commit that.
  bool rollbackOuter(Failure& f) override {
    // With no counters reserved, a plain rollback is enough.
    if (pending_.empty()) return execRaw("ROLLBACK", f);
    bool ok = execRaw("ROLLBACK TO SAVEPOINT q32_outer", f);
    // Once ok is false, the remaining counters are not rewritten and the code falls through to the
    // full rollback.
    for (auto& [name, next] : pending_) ok = ok && setAtLeast(name, next, f);
    pending_.clear();
    if (ok && execRaw("COMMIT", f)) return true;
    Failure ignored;
    // The last resort drops everything, the counter writes included.
    execRaw("ROLLBACK", ignored);
    return false;
  }

  bool rollbackTo(const std::string& savepoint, Failure& f) override {
    bool ok = Database::rollbackTo(savepoint, f);
    // Here setAtLeast runs even after a failure; pending_ is kept because the outer transaction is
    // still open.
    for (auto& [name, next] : pending_) ok = setAtLeast(name, next, f) && ok;
    return ok;
  }

  long long reserveRaw(const std::string& counter, long long count, Failure& f) override {
    std::lock_guard lock(mutex_);
    long long first = bump(counter, count, f);
    if (first == -2) {  // a counter not seen before: start above the table's numbers
      long long start = startFor(counter);
      // ON CONFLICT DO NOTHING keeps a row another connection inserted first, and the second bump
      // then counts from that row.
      if (!insertCounter(counter, start, f)) return -1;
      first = bump(counter, count, f);
    }
    if (first < 0) return -1;
    // depth_ comes from Database; inside a transaction the highest next number per counter is
    // kept, so that reserving 3 from 10 records 13 for the rollbacks above to write back.
    if (depth_ > 0) {
      auto& p = pending_[counter];
      p = std::max(p, first + count);
    }
    return first;
  }

 private:
  // -2 when the counter has no row yet.
  long long bump(const std::string& counter, long long count, Failure& f) {
    // RETURNING NEXTNUMBER - ?1 gives the value before the update, the first number of the block:
    // with 10 stored and a count of 3, the row becomes 13 and 10 is returned.
    static const std::string sql = std::string("UPDATE ") + kCounterTable +
                                   " SET NEXTNUMBER = NEXTNUMBER + ?1 WHERE COUNTER = ?2 RETURNING NEXTNUMBER - ?1";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
      fail(f, rc, sql);
      sqlite3_finalize(st);
      return -1;
    }
    sqlite3_bind_int64(st, 1, count);
    sqlite3_bind_text(st, 2, counter.data(), static_cast<int>(counter.size()), SQLITE_STATIC);
    long long first = -2;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) first = sqlite3_column_int64(st, 0);
    if (rc != SQLITE_DONE) {
      fail(f, rc, sql);
      first = -1;
    }
    sqlite3_finalize(st);
    return first;
  }

  long long startFor(const std::string& counter) {
    // The name is pasted into the SQL text, so a name that is not a valid identifier just starts
    // at 1.
    if (!Ident::valid(counter)) return 1;
    // Only numbers count: a stray text RECNO sorts above them in SQLite.
    std::string sql = "SELECT MAX(RECNO) FROM " + counter + " WHERE typeof(RECNO) IN ('integer','real')";
    sqlite3_stmt* st = nullptr;
    long long start = 1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_type(st, 0) != SQLITE_NULL)
      start = static_cast<long long>(std::floor(sqlite3_column_double(st, 0))) + 1;
    sqlite3_finalize(st);
    // An empty table, or one whose largest RECNO is below 1, starts at 1.
    return std::max(start, 1LL);
  }

  bool insertCounter(const std::string& counter, long long start, Failure& f) {
    std::string sql = std::string("INSERT INTO ") + kCounterTable +
                      " (COUNTER, NEXTNUMBER) VALUES (?1, ?2) ON CONFLICT (COUNTER) DO NOTHING";
    return runCounterSql(sql, counter, start, f);
  }

  bool setAtLeast(const std::string& counter, long long next, Failure& f) {
    std::string sql = std::string("INSERT INTO ") + kCounterTable +
                      " (COUNTER, NEXTNUMBER) VALUES (?1, ?2) ON CONFLICT (COUNTER) DO UPDATE SET NEXTNUMBER = "
                      "MAX(NEXTNUMBER, excluded.NEXTNUMBER)";
    return runCounterSql(sql, counter, next, f);
  }

  bool runCounterSql(const std::string& sql, const std::string& counter, long long n, Failure& f) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(st, 1, counter.data(), static_cast<int>(counter.size()), SQLITE_STATIC);
      sqlite3_bind_int64(st, 2, n);
      rc = sqlite3_step(st);
    }
    // If prepare failed, rc still holds its error and the step is skipped, so both failures are
    // reported the same way.
    bool ok = rc == SQLITE_DONE;
    if (!ok) fail(f, rc, sql);
    sqlite3_finalize(st);
    return ok;
  }

  sqlite3* db_;
  std::map<std::string, long long> pending_;  // counters reserved in the open transaction
};

SqliteStatement::SqliteStatement(SqliteDatabase& db, sqlite3_stmt* st, std::string_view sql, int params)
    : db_(db), st_(st), ncols_(sqlite3_column_count(st)) {
  // sql_ and params_ are members of Statement, and execute checks and reports with them.
  sql_ = sql;
  params_ = params;
  kinds_.reserve(static_cast<size_t>(ncols_));
  for (int c = 0; c < ncols_; ++c) {
    kinds_.push_back(kindOf(sqlite3_column_decltype(st, c)));
    const char* name = sqlite3_column_name(st, c);
    names_.emplace_back(name ? name : "");
  }
}

SqliteStatement::~SqliteStatement() {
  // Finalizing touches the shared connection, so it takes the same lock as execute.
  std::lock_guard lock(db_.mutex());
  sqlite3_finalize(st_);
}

void SqliteStatement::readRow() {
  size_t base = rows_ * static_cast<size_t>(ncols_);
  for (int c = 0; c < ncols_; ++c) {
    size_t index = base + static_cast<size_t>(c);
    std::string& out = cell(index);
    const ColumnKind& k = kinds_[static_cast<size_t>(c)];
    int type = sqlite3_column_type(st_, c);
    nulls_[index] = type == SQLITE_NULL;
    char buf[32];
    switch (type) {
      case SQLITE_NULL: out.clear(); break;
      case SQLITE_INTEGER: {
        long long v = sqlite3_column_int64(st_, c);
        // An integer in a scaled column is shown with its scale: 5 in NUMERIC(10,2) reads "5.00".
        if (k.kind == ColumnKind::Scaled && k.scale > 0) {
          out = sqlfn::fixed(static_cast<double>(v), k.scale);
        } else {
          auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
          out.assign(buf, static_cast<size_t>(end - buf));
        }
        break;
      }
      case SQLITE_FLOAT: {
        double v = sqlite3_column_double(st_, c);
        // Outside scaled columns a float is shown with 15 significant digits, so 0.1 + 0.2 reads
        // "0.3".
        out = k.kind == ColumnKind::Scaled ? sqlfn::fixed(v, k.scale) : sqlfn::g15(v);
        break;
      }
      default: {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
        std::string_view v(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st_, c)));
        // YYYY-MM-DD text in a DATE column or an expression column is rewritten as MM/DD/YYYY; any
        // other text stays as it was stored.
        if ((k.kind == ColumnKind::Date || k.kind == ColumnKind::Expression) && isoDateText(v)) {
          out.resize(10);
          std::memcpy(out.data(), v.data() + 5, 2);
          out[2] = '/';
          std::memcpy(out.data() + 3, v.data() + 8, 2);
          out[5] = '/';
          std::memcpy(out.data() + 6, v.data(), 4);
        } else {
          out.assign(v);
        }
      }
    }
  }
  ++rows_;
}

bool SqliteStatement::execute(std::span<const Value> params, Failure& failure) {
  failure.clear();
  std::lock_guard lock(db_.mutex());
  rows_ = 0;
  cur_ = -1;
  changes_ = 0;
  sqlite3* h = db_.handle();
  // The count is checked before the reset, so on a mismatch the previous bindings stay.
  if (static_cast<int>(params.size()) != params_) {
    failure.statement = cleanText(sql_);
    failure.code = "Bind";
    failure.message = std::to_string(params_) + " values expected, " + std::to_string(params.size()) + " given";
    return false;
  }
  if (db_.faultBefore(sql_, failure)) return false;
  // Every parameter is bound below, so the previous values need no clearing.
  sqlite3_reset(st_);
  // reserve() with the full count, made before the first push_back, means later pushes never
  // reallocate, so the pointers into earlier entries stay valid until the step.
  std::vector<std::string> cleaned;  // converted texts live until the statement is done
  for (size_t i = 0; i < params.size(); ++i) {
    const Value& v = params[i];
    int at = static_cast<int>(i) + 1;
    int rc = SQLITE_OK;
    switch (v.kind()) {
      case Value::Kind::Null: rc = sqlite3_bind_null(st_, at); break;
      case Value::Kind::Integer: rc = sqlite3_bind_int64(st_, at, v.integer()); break;
      case Value::Kind::Real: {
        double d = v.real();
        // A whole number binds as one, so a text column gets "5" and not "5.0".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
          rc = sqlite3_bind_int64(st_, at, static_cast<sqlite3_int64>(d));
        else
          rc = sqlite3_bind_double(st_, at, d);
        break;
      }
      case Value::Kind::Text:
      case Value::Kind::Date: {
        const std::string* s = &v.text();
        if (!isCleanText(*s)) {
          cleaned.reserve(params.size());
          cleaned.push_back(cleanText(*s));
          s = &cleaned.back();
        }
        // SQLITE_STATIC needs no copy, because both the value's text and `cleaned` outlive the
        // step and the reset below.
        rc = sqlite3_bind_text(st_, at, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        break;
      }
      case Value::Kind::Invalid:
        failure.statement = cleanText(sql_);
        failure.code = "Bind";
        failure.message = "value " + std::to_string(at) + ": " + v.text();
        // Bindings already made are cleared, so none of this execution's values are left on the
        // statement.
        sqlite3_clear_bindings(st_);
        return false;
    }
    if (rc != SQLITE_OK) {
      db_.fail(failure, rc, sql_);
      sqlite3_clear_bindings(st_);
      return false;
    }
  }
  // The difference, taken while the lock is held, counts the rows this execution changed on this
  // connection.
  sqlite3_int64 before = sqlite3_total_changes64(h);
  int rc;
  while ((rc = sqlite3_step(st_)) == SQLITE_ROW) readRow();
  bool ok = rc == SQLITE_DONE;
  if (!ok) {
    db_.fail(failure, rc, sql_);
    // A failed step drops the rows read so far, so no partial result can be read.
    rows_ = 0;
  }
  changes_ = sqlite3_total_changes64(h) - before;
  // The reset ends the statement's run so that it holds no lock after execute returns.
  sqlite3_reset(st_);
  return ok;
}

}  // namespace

std::shared_ptr<Database> openSqlite(const std::string& path, const std::string& url, Failure& f) {
  sqlite3* h = nullptr;
  // NOMUTEX leaves the connection without SQLite's own mutex, so the class's mutex serialises its
  // use; CREATE makes the file when it is missing.
  int rc = sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    f.code = sqlite3_errstr(rc);
    // A handle may exist even when opening failed, and its message is then the more specific one.
    f.message = h ? sqlite3_errmsg(h) : "cannot open " + path;
    sqlite3_close_v2(h);
    return nullptr;
  }
  auto db = std::make_shared<SqliteDatabase>(h, url);
  // If setUp fails, the last shared_ptr goes away and the destructor closes the handle.
  if (!db->setUp(f)) return nullptr;
  return db;
}

}  // namespace q32::engines
