// One column of the row with a key, and the comma-list reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace q32 {

// resultColumn of the first row of table whose keyColumn equals key (bound, never
// spliced). nullopt when there is no such row, a name is not a plain SQL name, or
// the statement fails (failure filled when given).
std::optional<std::string> getField(Database& db, std::string_view table, std::string_view keyColumn,
                                    std::string_view key, std::string_view resultColumn, Failure* failure = nullptr);

}  // namespace q32

// GetField1(1, table, key column, key, result column, buffer, length): 1 when a row
// has that key, its column copied into buffer (at most length-1 characters); else 0
// and an empty buffer. The first argument names the host's database (1); it works on
// the database the host registered last.
int GetField1(int connection, const char* table, const char* keyColumn, const char* key, const char* resultColumn,
              char* buffer, int length);

// As GetField1, returning the row's RECNO (0 when there is no such row).
double LookupRecno1(int connection, const char* table, const char* keyColumn, const char* key,
                    const char* resultColumn, char* buffer, int length);

// The items of a comma list, blanks around each removed; an item in double quotes
// may hold commas ("" stands for one quote). "" has no items.
std::vector<std::string> VXRParseComma(std::string_view list);
// Item `index` (0 first) into buffer; false when the list is shorter.
bool VXRParseComma(std::string_view list, int index, char* buffer, int length);
