/*
 * Opens a database from a URL, turns suite-dialect SQL into engine statements and keeps count of
 * nested transactions. prepare translates the text first. Text the translation classes as empty
 * becomes a statement that does nothing, and BEGIN, COMMIT and ROLLBACK text is sent back to
 * begin, commit and rollback, so transaction depth is counted in one place. Nested begins become
 * numbered savepoints, and depth_ counts the open levels. Transaction begins on construction and
 * rolls back on destruction unless commit or rollback ran first. A test fault plan can fail a
 * chosen statement and, optionally, drop the connection. A process-wide registry maps instance
 * handles to databases.
 */
#include "q32015/db.h"

#include <map>

#include "q32015/db_engines.h"
#include "q32015/schema.h"

namespace q32 {

std::string Failure::text() const { return statement + "\n" + code + "\n\n" + message; }

namespace {

// PACK and blank statements: nothing to run.
class EmptyStatement final : public Statement {
 public:
  explicit EmptyStatement(std::string_view sql) { sql_ = sql; }
  // Any parameter list is accepted and ignored.
  bool execute(std::span<const Value>, Failure&) override { return true; }
  bool next() override { return false; }
  int columnCount() const override { return 0; }
  std::string_view text(int) const override { return {}; }
  bool isNull(int) const override { return true; }
  std::string columnName(int) const override { return {}; }
  long long rowsChanged() const override { return 0; }
};

// BEGIN, COMMIT and ROLLBACK sent as statement text go to the transaction calls, so
// that nesting and the engines' own rules stay in one place.
class ControlStatement final : public Statement {
 public:
  // Keeps a reference to the database, so this statement must not outlive it.
  ControlStatement(Database& db, Translation::Kind kind, std::string_view sql) : db_(db), kind_(kind) { sql_ = sql; }
  bool execute(std::span<const Value>, Failure& failure) override {
    switch (kind_) {
      case Translation::Kind::Begin: return db_.begin(failure);
      case Translation::Kind::Commit: return db_.commit(failure);
      // prepare builds this statement only for Begin, Commit and Rollback, so the default case is
      // Rollback.
      default: return db_.rollback(failure);
    }
  }
  bool next() override { return false; }
  int columnCount() const override { return 0; }
  std::string_view text(int) const override { return {}; }
  bool isNull(int) const override { return true; }
  std::string columnName(int) const override { return {}; }
  long long rowsChanged() const override { return 0; }

 private:
  Database& db_;
  Translation::Kind kind_;
};

struct Registry {
  std::mutex mutex;
  // seq rises on every registration, so defaultDatabase can tell which entry is newest, even when
  // an instance is registered again.
  long long seq = 0;
  std::map<InstanceHandle, std::pair<long long, std::shared_ptr<Database>>> byInstance;
};

// A URL fit for a message: no password.
std::string redacted(std::string_view url) {
  std::string u = cleanText(url);
  size_t scheme = u.find("://");
  size_t at = u.find('@');
  if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
    size_t colon = u.find(':', scheme + 3);
    if (colon != std::string::npos && colon < at) u.replace(colon + 1, at - colon - 1, "***");
  }
  // Only the first "password=" is masked, up to the next '&', space or the end: "password=abc&x=1"
  // becomes "password=***&x=1".
  size_t pw = u.find("password=");
  if (pw != std::string::npos) {
    size_t end = u.find_first_of("& ", pw);
    u.replace(pw + 9, (end == std::string::npos ? u.size() : end) - pw - 9, "***");
  }
  return u;
}

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::shared_ptr<Database> Database::open(std::string_view url, Failure* failure) {
  Failure local;
  Failure& f = failure ? *failure : local;
  f.clear();
  // The failure names the open step. It is cleared again when the open succeeds.
  f.statement = "open";
  std::string u(url);
  std::shared_ptr<Database> db;
  if (u.rfind("sqlite:", 0) == 0) {
    std::string path = u.substr(7);
    if (path.rfind("//", 0) == 0) path = path.substr(2);  // sqlite:///abs/path
    if (path.empty()) {
      f.code = "URL";
      f.message = "no file named in " + u;
      return nullptr;
    }
    db = engines::openSqlite(path, u, f);
  } else if (u.rfind("postgresql://", 0) == 0 || u.rfind("postgres://", 0) == 0) {
    db = engines::openPostgres(u, f);
  } else {
    f.code = "URL";
    // The URL is redacted so that a password never reaches the message.
    f.message = "unknown database URL (expected sqlite:PATH or postgresql://...): " + redacted(u);
    return nullptr;
  }
  if (db) f.clear();
  return db;
}

std::unique_ptr<Statement> Database::prepare(std::string_view sql, Failure& failure, bool native) {
  failure.clear();
  Translation t = native ? translateNative(sql, engine()) : translate(sql, engine());
  if (!t.ok()) {
    failure.statement = cleanText(sql);
    failure.code = "Dialect";
    failure.message = t.error;
    return nullptr;
  }
  switch (t.kind) {
    case Translation::Kind::Empty: return std::make_unique<EmptyStatement>(sql);
    case Translation::Kind::Begin:
    case Translation::Kind::Commit:
    case Translation::Kind::Rollback: return std::make_unique<ControlStatement>(*this, t.kind, sql);
    case Translation::Kind::Statement: break;
  }
  // Only compile runs under the lock. The empty and control cases return before it, and the
  // control statements take the lock in the transaction calls when they run.
  std::lock_guard lock(mutex_);
  return compile(t, sql, failure);
}

bool Database::run(const Sql& sql, Failure& failure, long long* rowsChanged) {
  auto st = prepare(sql.text(), failure);
  if (!st) return false;
  // rowsChanged is written only on success; after a failure it keeps its old value.
  if (!st->execute(sql.params(), failure)) return false;
  if (rowsChanged) *rowsChanged = st->rowsChanged();
  return true;
}

bool Database::run(std::string_view sql, Failure& failure, long long* rowsChanged) {
  auto st = prepare(sql, failure);
  if (!st) return false;
  if (!st->execute({}, failure)) return false;
  if (rowsChanged) *rowsChanged = st->rowsChanged();
  return true;
}

void Database::injectFault(FaultPlan plan) {
  std::lock_guard lock(mutex_);
  fault_ = std::move(plan);
  faultArmed_ = true;
  // Counting starts again with each new plan, and a plan fires once at most.
  seen_ = 0;
  fired_ = false;
}

void Database::clearFault() {
  std::lock_guard lock(mutex_);
  faultArmed_ = false;
  fault_ = FaultPlan();
}

bool Database::faultBefore(std::string_view sql, Failure& failure) {
  // Returns without locking when no fault is planned and no connection is lost.
  if (!faultArmed_ && !lost_) return false;
  std::lock_guard lock(mutex_);
  if (lost_) {
    // After a drop inside a transaction, every statement fails until the transaction ends. When
    // depth_ is back to 0, the flag clears and statements run again.
    if (depth_ > 0) {
      failure.statement = cleanText(sql);
      failure.code = "08006";
      failure.message = "the connection was lost; the transaction's work is gone";
      return true;
    }
    lost_ = false;  // the next statement runs on a new connection
  }
  if (!faultArmed_) return false;
  ++seen_;
  if (fired_) return false;
  // nth counts the statements seen since injectFault, from 1: nth 3 fails the third one. Otherwise
  // the pattern matches as an upper-cased substring of the cleaned text.
  bool hit = fault_.nth > 0 && seen_ == fault_.nth;
  if (!hit && !fault_.pattern.empty()) {
    std::string a = cleanText(sql), b = fault_.pattern;
    for (auto* t : {&a, &b})
      for (auto& c : *t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    hit = a.find(b) != std::string::npos;
  }
  if (!hit) return false;
  fired_ = true;
  failure.statement = cleanText(sql);
  failure.code = "Injected";
  failure.message = "failure injected by a test";
  if (fault_.effect == FaultPlan::Effect::DropConnection) {
    failure.code = "08006";
    failure.message = "connection dropped by a test";
    // When dropConnection returns false inside a transaction, lost_ makes the following statements
    // fail as shown above.
    if (!dropConnection() && depth_ > 0) lost_ = true;
  }
  return true;
}

bool Database::begin(Failure& failure) {
  std::lock_guard lock(mutex_);
  failure.clear();
  // Depth 0 starts the real transaction. A deeper begin creates savepoint q32_sp<depth>, so the
  // second begin makes q32_sp1. depth_ rises only on success, so a failed begin needs no matching
  // commit.
  bool ok = depth_ == 0 ? execRaw(beginSql(), failure) : execRaw("SAVEPOINT q32_sp" + std::to_string(depth_), failure);
  if (ok) ++depth_;
  return ok;
}

bool Database::commit(Failure& failure) {
  std::lock_guard lock(mutex_);
  failure.clear();
  if (depth_ == 0) {
    failure.statement = "COMMIT";
    failure.code = "Transaction";
    failure.message = "no transaction is open";
    return false;
  }
  if (depth_ > 1) {
    // At depth 2 the innermost savepoint is q32_sp1, named when depth_ was 1.
    const std::string savepoint = "q32_sp" + std::to_string(depth_ - 1);
    bool ok = execRaw("RELEASE SAVEPOINT " + savepoint, failure);
    if (!ok) {
      // The caller's Transaction is closed either way: undo its work so that the enclosing
      // transaction, which now sees the failure, is the one left open.
      Failure ignored;
      rollbackTo(savepoint, ignored);
    }
    // The level is closed whether or not the release worked.
    --depth_;
    return ok;
  }
  // Checks the fault plan for the outer COMMIT. On a fault, depth_ and lost_ are reset so that no
  // transaction stays counted open.
  if (faultBefore("COMMIT", failure)) {  // the work is undone, as a failed COMMIT leaves it
    depth_ = 0;
    lost_ = false;
    Failure ignored;
    rollbackOuter(ignored);
    return false;
  }
  // depth_ drops to 0 before COMMIT runs, so even a failed commit leaves no level counted.
  depth_ = 0;
  if (execRaw("COMMIT", failure)) return true;
  Failure ignored;
  execRaw("ROLLBACK", ignored);  // leave no half-open transaction behind
  return false;
}

bool Database::rollback(Failure& failure) {
  std::lock_guard lock(mutex_);
  failure.clear();
  if (depth_ == 0) {
    failure.statement = "ROLLBACK";
    failure.code = "Transaction";
    failure.message = "no transaction is open";
    return false;
  }
  if (depth_ > 1) {
    // An inner rollback undoes the work back to the savepoint and releases it, leaving the outer
    // transaction open.
    bool ok = rollbackTo("q32_sp" + std::to_string(depth_ - 1), failure);
    --depth_;
    return ok;
  }
  depth_ = 0;
  // Clearing lost_ lets statements run again after a dropped connection.
  lost_ = false;
  return rollbackOuter(failure);
}

bool Database::rollbackTo(const std::string& savepoint, Failure& failure) {
  // The release runs only if the rollback to the savepoint worked.
  return execRaw("ROLLBACK TO SAVEPOINT " + savepoint, failure) && execRaw("RELEASE SAVEPOINT " + savepoint, failure);
}

long long Database::reserveNumbers(std::string_view counter, long long count, Failure& failure) {
  failure.clear();
  // A count below 1 reserves one number. The name is upper-cased, so "recno" and "RECNO" are the
  // same counter, and an empty name returns -1.
  if (count < 1) count = 1;
  std::string name = cleanText(counter);
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.empty()) {
    failure.statement = "NextNum";
    failure.code = "NextNum";
    failure.message = "no counter name";
    return -1;
  }
  return reserveRaw(name, count, failure);
}

// active_ is true only when begin worked, so after a failed begin the destructor has nothing to
// undo.
Transaction::Transaction(Database& db) : db_(db) { active_ = db_.begin(failure_); }

Transaction::~Transaction() {
  if (active_) {
    Failure ignored;
    db_.rollback(ignored);
  }
}

bool Transaction::commit() {
  if (!active_) return false;
  // active_ goes false before the call, so the destructor does not roll back again after a failed
  // commit, whose work commit has already undone.
  active_ = false;
  return db_.commit(failure_);
}

bool Transaction::rollback() {
  if (!active_) return false;
  active_ = false;
  return db_.rollback(failure_);
}

void registerDatabase(InstanceHandle instance, std::shared_ptr<Database> db) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // Registering an instance again replaces its entry and gives it a new sequence number, which
  // makes it the newest.
  r.byInstance[instance] = {++r.seq, std::move(db)};
}

void unregisterDatabase(InstanceHandle instance) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.byInstance.erase(instance);
}

std::shared_ptr<Database> databaseFor(InstanceHandle instance) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byInstance.find(instance);
  return it != r.byInstance.end() ? it->second.second : nullptr;
}

std::shared_ptr<Database> defaultDatabase() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // A linear scan for the highest sequence number; null when nothing is registered.
  const std::pair<long long, std::shared_ptr<Database>>* best = nullptr;
  for (auto& [instance, entry] : r.byInstance)
    if (!best || entry.first > best->first) best = &entry;
  return best ? best->second : nullptr;
}

std::string redactedUrl(std::string_view url) { return redacted(url); }

bool openDatabase(InstanceHandle instance, std::string_view url, Failure& failure, std::string_view schemaDir) {
  auto db = Database::open(url, &failure);
  if (!db) return false;
  // The schema is installed before registration, so a database whose schema fails is released with
  // its pointer and never registered.
  auto result = installSchema(*db, schemaDir);
  if (!result.ok) {
    failure = result.failure;
    return false;
  }
  registerDatabase(instance, std::move(db));
  return true;
}

}  // namespace q32

std::string VXRParseSQL(q32::InstanceHandle instance, std::string_view sql) {
  auto db = q32::databaseFor(instance);
  // Empty text when no database is registered for the instance.
  return db ? VXRParseSQL(sql, db->engine()) : std::string();
}

std::string VXRParseNativeSQL(q32::InstanceHandle instance, std::string_view sql) {
  auto db = q32::databaseFor(instance);
  return db ? VXRParseNativeSQL(sql, db->engine()) : std::string();
}
