#include "q32015/catalog.h"

#include <cctype>
#include <mutex>

#include "q32015/dialect.h"
#include "q32015/text.h"

namespace q32 {

namespace {

bool plainName(std::string_view name) {
  // A plain name starts with a letter, holds only letters, digits and underscores, and is at most
  // 63 characters long.
  if (name.empty() || name.size() > 63 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// information_schema stores unquoted table names in lower case, so the name is folded before the
// lookup.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Reads "NAME|TYPE" rows of a catalogue query.
std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>> rows(Database& db,
                                                                                  std::string_view sql,
                                                                                  const Value& param,
                                                                                  Failure& failure) {
  // The lock is held across prepare, execute and the whole fetch loop.
  std::lock_guard lock(db.mutex());
  auto st = db.prepare(sql, failure, true);
  if (!st) return std::nullopt;
  Value params[] = {param};
  if (!st->execute(params, failure)) return std::nullopt;
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  while (st->next()) {
    std::vector<std::string> rest;
    // The first column becomes the name; the remaining columns become the attribute list, in their
    // query order.
    for (int c = 1; c < st->columnCount(); ++c) rest.emplace_back(st->text(c));
    out.emplace_back(std::string(st->text(0)), std::move(rest));
  }
  return out;
}

// "CHAR(15)" -> {"CHAR", "15"}.
std::pair<std::string, std::string> splitType(std::string_view declared) {
  // For example, " numeric (10, 2) " becomes base "NUMERIC" with arguments "10,2". Without a
  // closing parenthesis, everything after '(' is taken as the arguments.
  std::string t = upper(trim(declared));
  size_t open = t.find('(');
  if (open == std::string::npos) return {t, {}};
  size_t close = t.find(')', open);
  std::string args = t.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  std::string base(trimRight(std::string_view(t).substr(0, open)));
  std::string cleanArgs;
  for (char c : args)
    if (c != ' ') cleanArgs += c;
  return {base, cleanArgs};
}

std::string sqliteType(std::string_view declared) {
  auto [base, args] = splitType(declared);
  std::string sized = args.empty() ? "" : "(" + args + ")";
  // All character types fold to CHAR and keep their width, so "varchar(30)" gives "CHAR(30)". An
  // empty declared type, TEXT and any unrecognised type give CHAR with no width.
  if (base == "CHAR" || base == "CHARACTER" || base == "VARCHAR" || base == "NCHAR" || base == "NVARCHAR")
    return args.empty() ? "CHAR" : "CHAR" + sized;
  if (base == "TEXT" || base.empty()) return "CHAR";
  if (base == "NUMERIC" || base == "DECIMAL") return "NUMERIC" + sized;
  if (base == "INTEGER" || base == "INT" || base == "BIGINT") return "INTEGER";
  if (base == "REAL" || base == "FLOAT" || base == "DOUBLE") return "FLOAT";
  if (base == "DATE") return "DATE";
  return "CHAR";
}

std::string pgType(const std::vector<std::string>& c) {
  // data_type, character_maximum_length, numeric_precision, numeric_scale
  const std::string& t = c[0];
  if (t == "character" || t == "character varying") return c[1].empty() ? "CHAR" : "CHAR(" + c[1] + ")";
  if (t == "numeric") {
    if (c[2].empty()) return "NUMERIC";
    // A zero or missing scale is left out: precision 10 with scale 0 gives "NUMERIC(10)", and with
    // scale 2 it gives "NUMERIC(10,2)".
    return "NUMERIC(" + c[2] + (c[3].empty() || c[3] == "0" ? "" : "," + c[3]) + ")";
  }
  if (t == "date") return "DATE";
  if (t == "bigint" || t == "integer" || t == "smallint") return "INTEGER";
  if (t == "double precision" || t == "real") return "FLOAT";
  return "CHAR";  // text
}

}  // namespace

std::optional<std::vector<ColumnDef>> tableColumns(Database& db, std::string_view table, Failure& failure) {
  std::vector<ColumnDef> out;
  // A name that is not plain yields an empty list and no failure, the same result as a missing
  // table.
  if (!plainName(table)) return out;
  if (db.engine() == Engine::SQLite) {
    auto r = rows(db, "SELECT name, type FROM pragma_table_info(?) ORDER BY cid", Value(table), failure);
    if (!r) return std::nullopt;
    for (auto& [name, rest] : *r) out.push_back({upper(name), sqliteType(rest[0])});
  } else {
    auto r = rows(db,
                  "SELECT column_name, data_type, COALESCE(CAST(character_maximum_length AS TEXT), ''), "
                  "COALESCE(CAST(numeric_precision AS TEXT), ''), COALESCE(CAST(numeric_scale AS TEXT), '') "
                  "FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = ? "
                  "ORDER BY ordinal_position",
                  Value(lower(table)), failure);
    if (!r) return std::nullopt;
    for (auto& [name, rest] : *r)
      if (name != kRowidColumn) out.push_back({upper(name), pgType(rest)});
  }
  return out;
}

}  // namespace q32
