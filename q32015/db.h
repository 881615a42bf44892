// Databases: opening one from a URL, registering it under the host's instance
// handle, statements on it, transactions.
//
//   auto db = q32::Database::open("sqlite:/home/clerk/ltl.db");   // or postgresql://...
//   q32::installSchema(*db);                                       // schema.h
//   q32::registerDatabase(hostInstance, db);
//
// Every VXRSConnection and VXRConnection made with hostInstance then works on db.
// Results are read as text: dates as "MM/DD/YYYY", NULL as "", numbers as the engine
// writes them (floating results with up to 15 significant digits on both engines).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "q32015/dialect.h"
#include "q32015/quote.h"

namespace q32 {

// What a failed statement leaves behind: its text and the database's two error texts
// (a short code, then the message).
struct Failure {
  std::string statement;
  std::string code;
  std::string message;

  bool failed() const { return !code.empty() || !message.empty(); }
  void clear() {
    statement.clear();
    code.clear();
    message.clear();
  }
  // "%s\n%s\n\n%s": statement, code, message, as the failure box shows it.
  std::string text() const;
};

// One statement compiled for the engine; a SELECT's rows are read whole by execute().
class Statement {
 public:
  virtual ~Statement() = default;
  int paramCount() const { return params_; }
  // Runs with these values; false with the failure filled when it did not run.
  virtual bool execute(std::span<const Value> params, Failure& failure) = 0;
  // Moves to the next row of the result; false after the last.
  virtual bool next() = 0;
  virtual int columnCount() const = 0;
  // 0-based column of the current row, as text.
  virtual std::string_view text(int column) const = 0;
  virtual bool isNull(int column) const = 0;
  // Upper-case column name.
  virtual std::string columnName(int column) const = 0;
  // Rows inserted, updated or deleted by the last execute().
  virtual long long rowsChanged() const = 0;
  const std::string& sql() const { return sql_; }

 protected:
  std::string sql_;  // as given, in the suite dialect
  int params_ = 0;
};

// A failure made on purpose, for tests that prove an operation of several statements is
// all-or-nothing: the Nth statement run after injectFault (1 first; COMMIT counts as one), or
// the first whose text contains the pattern (case-insensitive), fails once. A dropped
// connection also loses the open transaction: every later statement of it and its COMMIT
// fail, and its work is gone (PostgreSQL: the server connection is really ended).
struct FaultPlan {
  enum class Effect { FailStatement, DropConnection };
  long long nth = 0;  // 0: by pattern only; no nth and no pattern: only count
  std::string pattern;
  Effect effect = Effect::FailStatement;
};

class Database : public std::enable_shared_from_this<Database> {
 public:
  // "sqlite:PATH" (created when missing), "postgresql://..." or "postgres://...".
  // Null with the failure filled when it cannot be opened.
  static std::shared_ptr<Database> open(std::string_view url, Failure* failure = nullptr);
  virtual ~Database() = default;

  virtual Engine engine() const = 0;
  const std::string& url() const { return url_; }

  // Compiles one statement of the suite dialect (native = escapes only). Null with
  // the failure filled when it is refused or does not compile. Transaction words
  // (BEGIN, COMMIT, ROLLBACK) are not statements here: use begin()/commit()/rollback().
  std::unique_ptr<Statement> prepare(std::string_view sql, Failure& failure, bool native = false);

  // Runs one statement with its values; rowsChanged is set when given.
  bool run(const Sql& sql, Failure& failure, long long* rowsChanged = nullptr);
  bool run(std::string_view sql, Failure& failure, long long* rowsChanged = nullptr);

  // Transactions nest: the outermost begin/commit is the real one, inner ones are
  // savepoints. A failed statement inside a transaction does not spoil it on either
  // engine; the caller decides whether to roll back.
  bool begin(Failure& failure);
  bool commit(Failure& failure);
  bool rollback(Failure& failure);
  int transactionDepth() const { return depth_; }
  // Statements inside a transaction are fenced so that one failing leaves the
  // transaction usable (PostgreSQL would spoil it). A caller that rolls back on any
  // failure may turn this off for speed.
  void setStatementFences(bool on) { fences_ = on; }

  // Failure injection (tests only; see FaultPlan). statementsSeen counts the statements run
  // since injectFault, so a test can learn how many an operation runs.
  void injectFault(FaultPlan plan);
  void clearFault();
  long long statementsSeen() const { return seen_; }
  bool faultFired() const { return fired_; }
  // The engines' hook, called as a statement is about to run: true, with the failure filled,
  // when it must fail.
  bool faultBefore(std::string_view sql, Failure& failure);

  // All use of the engine connection is under this lock.
  std::recursive_mutex& mutex() { return mutex_; }

  // Reserves `count` consecutive numbers of a counter atomically, for every process
  // on this database; returns the first. -1 with the failure filled on error.
  long long reserveNumbers(std::string_view counter, long long count, Failure& failure);

  // Numbers handed out by NextNum from the blocks this process holds.
  struct CounterBlock {
    long long next = 0, end = 0;
  };
  std::mutex& counterMutex() { return counterMutex_; }
  CounterBlock& counterBlock(const std::string& counter) { return blocks_[counter]; }

 protected:
  explicit Database(std::string url) : url_(std::move(url)) {}
  virtual std::unique_ptr<Statement> compile(const Translation& t, std::string_view original, Failure& failure) = 0;
  // Runs engine SQL that takes no values and returns no rows.
  virtual bool execRaw(const std::string& sql, Failure& failure) = 0;
  virtual long long reserveRaw(const std::string& counter, long long count, Failure& failure) = 0;
  // Rolls the outermost transaction back (engines may keep what must survive).
  virtual bool rollbackOuter(Failure& failure) = 0;
  // Rolls back to a savepoint and drops it.
  virtual bool rollbackTo(const std::string& savepoint, Failure& failure);
  virtual std::string beginSql() const { return "BEGIN"; }
  // Ends the engine's connection for real where it can (true); else the loss is modelled.
  virtual bool dropConnection() { return false; }

  std::string url_;
  std::recursive_mutex mutex_;
  int depth_ = 0;
  bool fences_ = true;

 private:
  std::atomic<bool> faultArmed_ = false;
  FaultPlan fault_;
  long long seen_ = 0;
  bool fired_ = false;
  std::atomic<bool> lost_ = false;  // a modelled dropped connection: the transaction's work is lost

  std::mutex counterMutex_;
  std::unordered_map<std::string, CounterBlock> blocks_;
};

// Commits on commit(), rolls back when it goes out of scope without one.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool ok() const { return active_; }  // false when begin failed
  bool commit();
  bool rollback();
  const Failure& failure() const { return failure_; }

 private:
  Database& db_;
  bool active_ = false;
  Failure failure_;
};

// The host's instance handle, whatever its type on this platform.
using InstanceHandle = const void*;

void registerDatabase(InstanceHandle instance, std::shared_ptr<Database> db);
void unregisterDatabase(InstanceHandle instance);
// The database registered under that instance, or null.
std::shared_ptr<Database> databaseFor(InstanceHandle instance);
// The database registered last (the host's): for the calls that name no instance,
// such as GetField1. Null when none is registered.
std::shared_ptr<Database> defaultDatabase();

// Opens the URL, creates or upgrades the schema from schemaDir (empty: the default
// folder) and registers the database under the instance. False with the failure.
bool openDatabase(InstanceHandle instance, std::string_view url, Failure& failure, std::string_view schemaDir = {});

// The URL with any password replaced by "***", for messages and logs.
std::string redactedUrl(std::string_view url);

}  // namespace q32

// The dialect translations for the engine of the database registered under the
// instance; empty when none is registered or the statement is refused.
std::string VXRParseSQL(q32::InstanceHandle instance, std::string_view sql);
std::string VXRParseNativeSQL(q32::InstanceHandle instance, std::string_view sql);
