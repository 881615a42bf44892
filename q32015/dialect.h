// The suite's SQL dialect and its translation to each engine's SQL. No other file
// knows a dialect detail.
//
// The dialect: {MM/DD/YYYY} date escapes ({} is NULL), TODAY(), NUMVAL(x), STR(x[,w,d]),
// LTRIM/TRIM/LEFT/RIGHT, abs() on text, ROWID, PACK table, CHAR(n)/NUMERIC(p[,s])/DATE
// in CREATE TABLE and ALTER TABLE ... ADD, USER and CURRENT as column names,
// INSERT INTO t SELECT * FROM u, '?' placeholders, SELECT ... FOR UPDATE (a no-op on SQLite, whose
// write transactions hold the whole database).
//
// What the translation settles for both engines alike:
// - CHAR columns default to '' (so "<> '1'" finds never-set rows); this is added to
//   every CREATE TABLE and ALTER TABLE ADD, the work tables made at run time included.
//   Dates and numbers default to NULL. Declared widths are not enforced.
// - Text compares and sorts byte by byte, and LIKE is case-sensitive.
// - NULL sorts before every value (first in ascending order, last in descending).
// - PACK is a no-op: both engines reuse space of deleted rows on their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace q32 {

enum class Engine { SQLite, PostgreSQL };
const char* engineName(Engine engine);

// A result column of a SELECT that holds dates without a declared type of its own: a date escape,
// TODAY(), or MIN/MAX/COALESCE/IFNULL of those and of columns. When `columns` is not empty it is a
// date only if every one of those columns (positions in Translation::probeSql) is declared DATE.
struct ResultDate {
  int position = 0;  // 0-based in the select list
  std::vector<int> columns;
};

struct Translation {
  enum class Kind { Statement, Empty, Begin, Commit, Rollback };
  Kind kind = Kind::Statement;
  std::string sql;         // the engine's SQL
  int params = 0;          // number of '?' placeholders
  bool hideRowid = false;  // PostgreSQL: a '*' result must not show the rowid column
  std::string error;       // why the statement was refused; empty when translated
  // Engines that keep dates as text (SQLite) learn from these which expressions are dates; every
  // other value is text, however much it looks like a date.
  std::vector<ResultDate> resultDates;
  std::string probeSql;  // the SELECT with the columns of resultDates added to its list, or empty

  bool ok() const { return error.empty(); }
};

// The whole dialect.
Translation translate(std::string_view sql, Engine engine);
// Escapes only ({dates}, TODAY(), '?'): for statements already in the engine's SQL.
Translation translateNative(std::string_view sql, Engine engine);

// Marks a PostgreSQL database that has the dialect's functions of this version (a
// function of that name); a new version is created beside an older one.
inline constexpr std::string_view kDialectFunctions = "q32_dialect_v1";

// Name of the column PostgreSQL tables carry to stand in for SQLite's ROWID.
inline constexpr std::string_view kRowidColumn = "rowid";

}  // namespace q32

// The library's names for the two translations: the engine's SQL, or an empty text
// when the statement is refused.
std::string VXRParseSQL(std::string_view sql, q32::Engine engine);
std::string VXRParseNativeSQL(std::string_view sql, q32::Engine engine);
