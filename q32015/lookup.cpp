/*
 * Looks up one column of a keyed row and splits comma lists, with C-style wrappers that copy
 * results into caller buffers. Lookups go through lookup, which checks the three names, splices
 * them into a SELECT with the key bound, and reads the first row through a VXRSConnection; copyOut
 * truncates and terminates each copy.
 */
#include "q32015/lookup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "q32015/connection.h"

namespace q32 {

namespace {

// Runs the lookup; the row's column and RECNO (when asked) on success.
bool lookup(Database& db, std::string_view table, std::string_view keyColumn, std::string_view key,
            std::string_view resultColumn, bool withRecno, std::string& value, double& recno, Failure* failure) {
  // Names can only be spliced, not bound, so each must pass Ident::check before it enters the
  // statement text.
  auto t = Ident::check(table), k = Ident::check(keyColumn), r = Ident::check(resultColumn);
  if (!t || !k || !r) {
    if (failure) {
      failure->statement = "lookup";
      failure->code = "Name";
      // Each name is cut to 80 characters and cleaned before it goes into the message.
      failure->message = "not a valid SQL name among: " + cleanText(std::string(table).substr(0, 80)) + ", " +
                         cleanText(std::string(keyColumn).substr(0, 80)) + ", " +
                         cleanText(std::string(resultColumn).substr(0, 80));
    }
    return false;
  }
  Sql sql = withRecno ? Sql::format("SELECT %s, RECNO FROM %s WHERE %s = ?", *r, *t, *k)
                      : Sql::format("SELECT %s FROM %s WHERE %s = ?", *r, *t, *k);
  sql.bind(Value(key));
  // shared_from_this needs db to be owned by a shared_ptr.
  VXRSConnection c(db.shared_from_this());
  // Success needs both a statement that ran and at least one row; the connection's failure is
  // copied either way.
  bool ok = c.ExecSQL(sql) && c.FetchNext();
  if (failure) *failure = c.LastFailure();
  if (!ok) return false;
  value = c.GetColumn(1);
  // Columns are 1-based; a RECNO that does not parse as a number becomes 0.
  recno = withRecno ? std::strtod(c.GetColumn(2).c_str(), nullptr) : 0;
  return true;
}

void copyOut(const std::string& v, char* buffer, int length) {
  if (!buffer || length < 1) return;
  // Keeps room for the terminator: length 4 and "ABCDEF" give "ABC".
  size_t n = std::min(v.size(), static_cast<size_t>(length - 1));
  std::memcpy(buffer, v.data(), n);
  buffer[n] = '\0';
}

std::string_view view(const char* s) { return s ? std::string_view(s) : std::string_view(); }

}  // namespace

std::optional<std::string> getField(Database& db, std::string_view table, std::string_view keyColumn,
                                    std::string_view key, std::string_view resultColumn, Failure* failure) {
  std::string value;
  double recno = 0;
  if (!lookup(db, table, keyColumn, key, resultColumn, false, value, recno, failure)) return std::nullopt;
  return value;
}

}  // namespace q32

int GetField1(int, const char* table, const char* keyColumn, const char* key, const char* resultColumn, char* buffer,
              int length) {
  // Emptied first, so every failing path returns an empty buffer; the first argument is ignored.
  q32::copyOut({}, buffer, length);
  auto db = q32::defaultDatabase();
  if (!db) return 0;
  std::string value;
  double recno = 0;
  if (!q32::lookup(*db, q32::view(table), q32::view(keyColumn), q32::view(key), q32::view(resultColumn), false, value,
                   recno, nullptr))
    return 0;
  q32::copyOut(value, buffer, length);
  return 1;
}

double LookupRecno1(int, const char* table, const char* keyColumn, const char* key, const char* resultColumn,
                    char* buffer, int length) {
  q32::copyOut({}, buffer, length);
  auto db = q32::defaultDatabase();
  if (!db) return 0;
  std::string value;
  double recno = 0;
  if (!q32::lookup(*db, q32::view(table), q32::view(keyColumn), q32::view(key), q32::view(resultColumn), true, value,
                   recno, nullptr))
    return 0;
  q32::copyOut(value, buffer, length);
  // 0 is returned both for no row and for a row whose RECNO is 0.
  return recno;
}

std::vector<std::string> VXRParseComma(std::string_view list) {
  std::vector<std::string> items;
  // An all-blank list has no items; otherwise each comma outside quotes starts another item, so
  // "a," gives "a" and an empty item.
  if (list.find_first_not_of(" \t") == std::string_view::npos) return items;
  size_t i = 0;
  for (;;) {
    while (i < list.size() && (list[i] == ' ' || list[i] == '\t')) ++i;
    std::string item;
    if (i < list.size() && list[i] == '"') {
      ++i;
      while (i < list.size()) {
        if (list[i] == '"') {
          // A doubled quote inside quotes adds one quote; a missing closing quote takes the rest
          // of the list.
          if (i + 1 < list.size() && list[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += list[i++];
      }
      while (i < list.size() && list[i] != ',') ++i;  // anything after the closing quote
    } else {
      size_t end = list.find(',', i);
      if (end == std::string_view::npos) end = list.size();
      // Unquoted items lose trailing blanks here; quoted items keep their inner blanks.
      item = std::string(list.substr(i, end - i));
      while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
      i = end;
    }
    items.push_back(std::move(item));
    if (i >= list.size()) break;
    ++i;  // the comma
  }
  return items;
}

bool VXRParseComma(std::string_view list, int index, char* buffer, int length) {
  q32::copyOut({}, buffer, length);
  auto items = VXRParseComma(list);
  // An out-of-range index leaves the buffer empty.
  if (index < 0 || index >= static_cast<int>(items.size())) return false;
  q32::copyOut(items[static_cast<size_t>(index)], buffer, length);
  return true;
}
