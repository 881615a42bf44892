/*
 * Keeps a record's comment text in a comments table, one row per line, matched by LINK and ordered
 * by RECNO. readComments loads the rows with trailing blanks trimmed. writeComments splits long
 * lines and drops trailing empty ones, then replaces all rows for the link inside one transaction,
 * taking a RECNO for each new row from nextNumber. DoComment joins these to a modal editor: it
 * reads the comment, shows it in an edit control, and writes it back only when OK is pressed.
 */
#include "q32015/comment.h"

#include <memory>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/dialog.h"
#include "q32015/nextnum.h"
#include "q32015/quote.h"
#include "q32015/text.h"

namespace q32 {
namespace {

bool checkTable(std::string_view table, Failure& failure) {
  // The table name is pasted into the SQL text, so it must pass the identifier check.
  if (Ident::valid(table)) return true;
  failure.statement = std::string(table);
  failure.message = "not a plain table name";
  return false;
}

// Splits a text into lines of at most LineLength characters (UTF-8 sequences kept whole).
std::vector<std::string> splitLong(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  int chars = 0;
  for (size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    // The UTF-8 lead byte sets the sequence length, from 1 to 4 bytes. A stray continuation byte
    // counts as one character, and a sequence cut short at the end is clipped to the bytes that
    // remain.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    len = std::min(len, line.size() - i);
    // A new line starts only when another character follows. A text of exactly LineLength
    // characters therefore stays one line, and an empty text still gives one empty line.
    if (chars == comment::LineLength) {
      out.push_back(std::move(cur));
      cur.clear();
      chars = 0;
    }
    cur.append(line.substr(i, len));
    ++chars;
    i += len;
  }
  out.push_back(std::move(cur));
  return out;
}

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    std::string_view line =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // A CR before each newline is dropped, so text with CRLF line ends splits the same way as text
    // with LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

bool readComments(Database& db, std::string_view table, std::string_view link,
                  std::vector<std::string>& lines, Failure& failure) {
  failure.clear();
  lines.clear();
  if (!checkTable(table, failure)) return false;
  std::unique_ptr<Statement> st =
      db.prepare("SELECT COMMENTS FROM " + std::string(table) + " WHERE LINK = ? ORDER BY RECNO", failure);
  Value key{std::string(link)};
  if (!st || !st->execute(std::span<const Value>(&key, 1), failure)) return false;
  while (st->next()) lines.emplace_back(trimRight(st->text(0)));
  return true;
}

bool writeComments(Database& db, std::string_view table, std::string_view link,
                   const std::vector<std::string>& lines, Failure& failure) {
  failure.clear();
  if (!checkTable(table, failure)) return false;
  std::vector<std::string> rows;
  for (const auto& l : lines)
    for (auto& part : splitLong(trimRight(l))) rows.push_back(std::move(part));
  while (!rows.empty() && trim(rows.back()).empty()) rows.pop_back();

  const std::string t(table);
  Transaction tx(db);
  if (!tx.ok()) {
    failure = tx.failure();
    return false;
  }
  // The link's old rows are removed first, and the inserts that follow rebuild the comment in line
  // order.
  if (!db.run(Sql("DELETE FROM " + t + " WHERE LINK = ?").bind(std::string(link)), failure)) return false;
  for (const auto& r : rows) {
    long long recno = nextNumber(db, t, 1, 100, failure);
    // A negative number means nextNumber failed; its failure is passed on and the function returns
    // before the commit.
    if (recno < 0) return false;
    if (!db.run(Sql("INSERT INTO " + t + " (LINK,COMMENTS,RECNO) VALUES (?,?,?)")
                    .bind(std::string(link))
                    .bind(r)
                    .bind(recno),
                failure))
      return false;
  }
  if (!tx.commit()) {
    failure = tx.failure();
    return false;
  }
  return true;
}

}  // namespace q32

int DoComment(os::Hwnd parent, std::string_view table, std::string_view key, int) {
  using namespace q32;
  // A blank key has nothing to link comments to, so no dialog opens and 0 is returned.
  if (trim(key).empty()) return 0;
  std::shared_ptr<Database> db = defaultDatabase();
  Failure f;
  std::vector<std::string> lines;
  if (!db) {
    f.statement = std::string(table);
    f.message = "no database";
  }
  if (!db || !readComments(*db, table, key, lines, f)) {
    os::messageBox(parent, f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    return 0;
  }
  std::string text;
  // The lines are joined with '\n' for the edit control, and linesOf splits them again when
  // saving.
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];

  static const os::DialogTemplate t = os::DialogTemplate("Comments")
                                          .row()
                                          .edit(comment::Text, "", 0, os::ctl::Multiline)
                                          .widthChars(80)
                                          .row()
                                          .button(os::IdOk, "&OK")
                                          .button(os::IdCancel, "&Cancel");
  std::string edited;
  auto proc = [&](os::Hwnd dlg, unsigned m, std::uintptr_t wp, std::intptr_t) -> std::intptr_t {
    if (m == os::msg::InitDialog) {
      os::setItemText(dlg, comment::Text, text);
      return 0;
    }
    if (m == os::msg::Command && os::commandId(wp) == os::IdOk && os::commandCode(wp) == os::notify::Clicked)
      edited = os::itemText(dlg, comment::Text);
    return 0;
  };
  // Returns 1 only when the dialog closed with OK and the save succeeded.
  if (os::runDialog(t, parent, proc) != os::IdOk) return 0;
  if (!writeComments(*db, table, key, linesOf(edited), f)) {
    os::messageBox(parent, f.text(), "Sql Failure", os::Buttons::Ok, os::Icon::Exclamation);
    return 0;
  }
  return 1;
}
