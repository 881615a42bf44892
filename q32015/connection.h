// The connection classes the module uses for SQL: VXRSConnection for statement text,
// VXRConnection for prepared statements with bound parameters, and the view calls.
//
//   VXRSConnection c(instance, 1, 0);
//   if (c.ExecSQL(q32::Sql("SELECT NAME,CITY FROM VXRAR50 WHERE REFERENCE = ?").bind(ref)))
//     while (c.FetchNext()) use(c.GetColumn(1), c.GetColumn(2));
//   else
//     show(c.FailureText(), "Sql Failure");
//
// Columns are numbered from 1 and read as text; NULL reads as "". A failure keeps the
// statement and the database's two error texts until the next statement.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace q32 {

// What both connection classes share: the database, the current statement and its
// rows, the last failure.
class Cursor {
 public:
  bool IsConnected() const { return db_ != nullptr; }
  Database* database() const { return db_.get(); }

  bool FetchNext();
  int ColumnCount() const;
  // Column n (1 first) of the current row; "" for NULL or a column that is not there.
  std::string_view ColumnText(int n) const;
  std::string GetColumn(int n) const { return std::string(ColumnText(n)); }
  // Copies column n into buffer (at most length-1 characters and a NUL); false when
  // there is no such column.
  bool GetColumn(int n, char* buffer, int length) const;
  bool IsNull(int n) const;
  std::string ColumnName(int n) const;
  // Rows inserted, updated or deleted by the last statement.
  long long RowsChanged() const { return changed_; }

  const Failure& LastFailure() const { return failure_; }
  const std::string& LastStatement() const { return failure_.statement; }
  const std::string& ErrorText1() const { return failure_.code; }
  const std::string& ErrorText2() const { return failure_.message; }
  // "%s\n%s\n\n%s": the statement and the two error texts.
  std::string FailureText() const { return failure_.text(); }

 protected:
  Cursor(InstanceHandle instance);
  explicit Cursor(std::shared_ptr<Database> db);
  bool notConnected(std::string_view sql);
  bool fetched() const { return stmt_ && onRow_; }

  std::shared_ptr<Database> db_;
  std::unique_ptr<Statement> stmt_;
  bool onRow_ = false;
  long long changed_ = 0;
  Failure failure_;
};

}  // namespace q32

// A connection on the database the host registered under the instance. The two
// numbers are the suite's connection options (1, 0); they change nothing here.
class VXRSConnection : public q32::Cursor {
 public:
  explicit VXRSConnection(q32::InstanceHandle instance, int mode = 1, int options = 0);
  explicit VXRSConnection(std::shared_ptr<q32::Database> db);

  // Runs one statement of the suite dialect; true when it ran. A SELECT's rows are
  // then read with FetchNext.
  bool ExecSQL(std::string_view sql);
  bool ExecSQL(const q32::Sql& sql);
  // The same, for INSERT, UPDATE and DELETE; RowsChanged() tells how many rows.
  bool ExecSQLChange(std::string_view sql) { return ExecSQL(sql); }
  bool ExecSQLChange(const q32::Sql& sql) { return ExecSQL(sql); }

 private:
  bool run(std::string_view text, const std::vector<q32::Value>& params);
};

// Prepared statements: PrepareSQL once, then BindParam / ExecuteSQL as often as
// needed. Values stay bound until bound again.
class VXRConnection : public q32::Cursor {
 public:
  explicit VXRConnection(q32::InstanceHandle instance, int mode = 1, int options = 0);
  explicit VXRConnection(std::shared_ptr<q32::Database> db);

  bool PrepareSQL(std::string_view sql);
  // Parameter index from 1; false when the statement has no such parameter.
  bool BindParam(int index, q32::Value value);
  bool BindDate(int index, std::string_view mdy) { return BindParam(index, q32::Value::date(mdy)); }
  bool ExecuteSQL();
  int ParamCount() const { return stmt_ ? stmt_->paramCount() : 0; }
  // Column n (1 first) of the current row.
  std::string ColumnVar(int n) const { return GetColumn(n); }

 private:
  std::vector<q32::Value> params_;
};

// A screen's own view connection.
bool VXRvwExecSQL(VXRSConnection* view, std::string_view sql);
bool VXRvwExecSQLChange(VXRSConnection* view, std::string_view sql);
bool VXRvwFetchNext(VXRSConnection* view);
