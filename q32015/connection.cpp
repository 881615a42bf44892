/*
 * Cursor holds the state both connection classes share: the database, the one current statement,
 * whether FetchNext left it on a row, the rows changed and the last Failure. VXRSConnection
 * prepares and executes in one step through run. VXRConnection splits that into PrepareSQL, then
 * BindParam and ExecuteSQL, and keeps the bound values in params_ between executions. Each new
 * statement first resets the row flag, the change count and the failure, so nothing from the
 * previous statement reaches a reader. Column accessors take numbers from 1 and pass the statement
 * numbers from 0.
 */
#include "q32015/connection.h"

#include <algorithm>
#include <cstring>

namespace q32 {

Cursor::Cursor(InstanceHandle instance) : db_(databaseFor(instance)) {}
Cursor::Cursor(std::shared_ptr<Database> db) : db_(std::move(db)) {}

bool Cursor::notConnected(std::string_view sql) {
  failure_.statement = cleanText(sql);
  failure_.code = "Connection";
  failure_.message = "no database is open for this connection";
  return false;
}

bool Cursor::FetchNext() {
  // Without a statement this reports no row. Once next() returns false, onRow_ stays false, so
  // column reads return empty until a new statement runs.
  onRow_ = stmt_ && stmt_->next();
  return onRow_;
}

int Cursor::ColumnCount() const { return stmt_ ? stmt_->columnCount() : 0; }

std::string_view Cursor::ColumnText(int n) const {
  if (!fetched() || n < 1) return {};
  return stmt_->text(n - 1);
}

// The buffer is cleared first, so a false return still leaves an empty string. Text is cut to
// length-1 characters: with length 5 and "ABCDEFG", "ABCD" and a NUL are written.
bool Cursor::GetColumn(int n, char* buffer, int length) const {
  if (!buffer || length < 1) return false;
  buffer[0] = '\0';
  if (!fetched() || n < 1 || n > stmt_->columnCount()) return false;
  std::string_view v = stmt_->text(n - 1);
  size_t k = std::min(v.size(), static_cast<size_t>(length - 1));
  std::memcpy(buffer, v.data(), k);
  buffer[k] = '\0';
  return true;
}

// No statement, no current row or a column number below 1 all count as NULL.
bool Cursor::IsNull(int n) const { return !fetched() || n < 1 || stmt_->isNull(n - 1); }

std::string Cursor::ColumnName(int n) const { return stmt_ && n >= 1 ? stmt_->columnName(n - 1) : std::string(); }

}  // namespace q32

VXRSConnection::VXRSConnection(q32::InstanceHandle instance, int, int) : Cursor(instance) {}
VXRSConnection::VXRSConnection(std::shared_ptr<q32::Database> db) : Cursor(std::move(db)) {}

bool VXRSConnection::ExecSQL(std::string_view sql) {
  // One empty vector serves every call without parameters, because run takes them by reference.
  static const std::vector<q32::Value> none;
  return run(sql, none);
}

bool VXRSConnection::ExecSQL(const q32::Sql& sql) { return run(sql.text(), sql.params()); }

bool VXRSConnection::run(std::string_view text, const std::vector<q32::Value>& params) {
  onRow_ = false;
  changed_ = 0;
  failure_.clear();
  // The old statement is dropped before the new one is prepared, so a failed prepare leaves no
  // earlier rows readable.
  stmt_.reset();
  if (!db_) return notConnected(text);
  stmt_ = db_->prepare(text, failure_);
  if (!stmt_) return false;
  if (!stmt_->execute(params, failure_)) return false;
  changed_ = stmt_->rowsChanged();
  return true;
}

VXRConnection::VXRConnection(q32::InstanceHandle instance, int, int) : Cursor(instance) {}
VXRConnection::VXRConnection(std::shared_ptr<q32::Database> db) : Cursor(std::move(db)) {}

bool VXRConnection::PrepareSQL(std::string_view sql) {
  onRow_ = false;
  changed_ = 0;
  failure_.clear();
  stmt_.reset();
  params_.clear();
  if (!db_) return notConnected(sql);
  stmt_ = db_->prepare(sql, failure_);
  if (!stmt_) return false;
  // One slot for each parameter. Each slot holds a default Value until BindParam sets it.
  params_.resize(static_cast<size_t>(stmt_->paramCount()));
  return true;
}

bool VXRConnection::BindParam(int index, q32::Value value) {
  if (index < 1 || index > static_cast<int>(params_.size())) {
    failure_.statement = stmt_ ? stmt_->sql() : std::string();
    failure_.code = "Bind";
    failure_.message = "no parameter " + std::to_string(index);
    return false;
  }
  params_[static_cast<size_t>(index - 1)] = std::move(value);
  return true;
}

bool VXRConnection::ExecuteSQL() {
  onRow_ = false;
  changed_ = 0;
  failure_.clear();
  if (!stmt_) {
    failure_.code = "Prepare";
    failure_.message = db_ ? "no statement prepared" : "no database is open for this connection";
    return false;
  }
  // Runs with whatever values are bound now. params_ is not cleared, so a later ExecuteSQL reuses
  // them.
  if (!stmt_->execute(params_, failure_)) return false;
  changed_ = stmt_->rowsChanged();
  return true;
}

// A null view gives false and no call is made.
bool VXRvwExecSQL(VXRSConnection* view, std::string_view sql) { return view && view->ExecSQL(sql); }
bool VXRvwExecSQLChange(VXRSConnection* view, std::string_view sql) { return view && view->ExecSQLChange(sql); }
bool VXRvwFetchNext(VXRSConnection* view) { return view && view->FetchNext(); }
