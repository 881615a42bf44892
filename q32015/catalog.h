// The columns of a table as the engine's catalogue knows them, written back in the suite's DDL
// types, so a table can be made with another table's structure on either engine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace q32 {

// A column as the suite's DDL declares it: "CHAR(15)", "NUMERIC(10,2)", "DATE", "CHAR" (text
// of no declared width), "INTEGER", "FLOAT".
struct ColumnDef {
  std::string name;  // upper case
  std::string type;
  bool operator==(const ColumnDef&) const = default;
};

// The columns of a table in their table order. An empty list when the table does not exist or
// its name is not a plain SQL name; nullopt with the failure when the catalogue cannot be read.
std::optional<std::vector<ColumnDef>> tableColumns(Database& db, std::string_view table, Failure& failure);

}  // namespace q32
