/*
 * Checks SQL schema files against a narrow dialect and collects problems across all of them rather
 * than stopping at the first. Checker::run sorts the files by name and checks the names. It then
 * reads each file line by line, joins lines into statements ended by a trailing ';', and tokenizes
 * and parses each one with a Cursor into a table, an index or an added column. Lookup maps keyed
 * by upper-cased names let later statements and later files see earlier ones, so load order
 * matters. The @same-columns-as comparisons run last, once every file's columns are known.
 */
#include "tests/schema/schema_check.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace schemacheck {

namespace {

// PostgreSQL cuts longer names, so two long names could silently become one.
constexpr std::size_t kMaxIdentifier = 63;

// Upper-casing gives case-insensitive keys, so T1 and t1 name the same table.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Strips blanks at both ends, including the '\r' left by Windows line ends; an all-blank line
// gives the empty string.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

struct Token {
  enum Kind { Word, Number, Punct } kind;
  std::string text;
};

class Checker {
 public:
  // Sorting by name is sorting by load order, since names start with three digits: 001-base.sql
  // comes before 002-more.sql whatever order the caller passes them in.
  Schema run(std::vector<SourceFile> files) {
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.first < b.first; });
    checkFileNames(files);
    for (const auto& [name, content] : files) readFile(name, content);
    // This has to come after every file is read: a copy may name a table created later, and
    // columns added by later ALTERs must be counted.
    checkSameColumns();
    return std::move(schema_);
  }

 private:
  Schema schema_;
  // Holds only the first table of each name; a duplicate is reported and never stored.
  std::map<std::string, std::size_t> tableByName_;  // upper-cased name -> index in tables
  std::map<std::string, std::string> indexWhere_;   // upper-cased name -> "file:line"
  // Every problem is stamped with this file name, so each phase sets it before it reports
  // anything.
  std::string file_;
  // Reset for each file by readEngineMark before that file's statements are read.
  bool native_ = false;  // the file being read is one engine's own SQL

  void problem(int line, const std::string& message) {
    schema_.problems.push_back(Problem{file_, line, message});
  }

  void checkFileNames(const std::vector<SourceFile>& files) {
    // The pattern is three digits, a dash, then dash-joined words of lower-case letters or digits,
    // then .sql: "1-configuration.sql" fails on the digits and "001-Config.sql" on the capital.
    static const std::regex pattern(R"(^[0-9]{3}-[a-z0-9]+(-[a-z0-9]+)*\.sql$)");
    std::map<std::string, std::string> byNumber;
    for (const auto& f : files) {
      file_ = f.first;
      if (!std::regex_match(f.first, pattern)) {
        problem(0, "file name must be NNN-name.sql (three digits, lower-case words joined by -)");
        continue;
      }
      const std::string number = f.first.substr(0, 3);
      // The first file in name order keeps the number, so with 001-a.sql and 001-b.sql the problem
      // goes to 001-b.sql.
      auto [it, fresh] = byNumber.emplace(number, f.first);
      if (!fresh) problem(0, "file number " + number + " is also used by " + it->second);
    }
  }

  // "-- @engine NAME" before the first statement: the file is that engine's own SQL, which this
  // checker does not read; only the file's layout is checked.
  void readEngineMark(const std::string& content) {
    // Cleared first so that a mark in one file never carries over to the next.
    native_ = false;
    std::istringstream in(content);
    std::string raw;
    int lineNo = 0;
    static const std::regex mark(R"(^--\s*@engine\s+(\S+)\s*$)");
    while (std::getline(in, raw)) {
      ++lineNo;
      const std::string line = trim(raw);
      if (line.empty()) continue;
      // Only the leading block of comments and blank lines is searched; the first code line ends
      // the search.
      if (line.rfind("--", 0) != 0) break;
      std::smatch m;
      if (line.find("@engine") == std::string::npos) continue;
      // A mark naming any other engine, such as oracle, is reported and does not set native_, so
      // the file is still parsed as the dialect.
      if (!std::regex_match(line, m, mark) || (m[1] != "postgresql" && m[1] != "sqlite")) {
        problem(lineNo, "malformed annotation: write -- @engine postgresql or -- @engine sqlite");
      } else {
        native_ = true;
      }
    }
  }

  void readFile(const std::string& name, const std::string& content) {
    file_ = name;
    // This needs its own pass because the mark must be known before the first statement is parsed.
    readEngineMark(content);
    std::istringstream in(content);
    std::string raw, statement;
    int lineNo = 0, statementLine = 0;
    std::optional<std::pair<std::string, int>> annotation;  // target, line

    while (std::getline(in, raw)) {
      ++lineNo;
      const std::string line = trim(raw);
      if (line.empty()) continue;
      // Comment lines are never joined into the statement; whether a statement is already open is
      // passed on for the annotation rules.
      if (line.rfind("--", 0) == 0) {
        readComment(line, lineNo, !statement.empty(), annotation);
        continue;
      }
      if (line.find("--") != std::string::npos) {
        problem(lineNo, "comment after code on the same line; put comments on their own lines");
      }
      const auto semicolon = line.find(';');
      if (semicolon != std::string::npos && semicolon != line.size() - 1) {
        problem(lineNo, "';' inside a line: a statement ends with ';' at the end of its line");
      }
      if (statement.empty()) statementLine = lineNo;
      // The space keeps the last word of one line from running into the first word of the next.
      statement += ' ';
      statement += line;
      // The ';' is dropped before parsing because the tokenizer rejects it.
      if (line.back() == ';' && !insideTrigger(statement)) {
        statement.pop_back();
        readStatement(statement, statementLine, annotation);
        statement.clear();
      }
    }
    // Text left over at the end of the file never got its ';'.
    if (!trim(statement).empty()) {
      problem(statementLine, "statement not ended with ';' at the end of a line");
    }
    // An annotation still waiting at the end of the file had no CREATE TABLE after it.
    if (annotation) {
      problem(annotation->second, "@same-columns-as is not followed by a CREATE TABLE");
    }
  }

  // As the loader reads them: a trigger's body holds statements ended by ';' at the end of their
  // lines, and the trigger ends only at the ';' after END.
  static bool insideTrigger(const std::string& statement) {
    // The joined statement starts with a space and holds no newlines, so \s* and .* cover it from
    // end to end; its ';' is still attached at this point.
    static const std::regex trigger(R"(^\s*CREATE\s+TRIGGER\b.*)", std::regex::icase);
    static const std::regex end(R"(.*\bEND\s*;$)", std::regex::icase);
    return std::regex_match(statement, trigger) && !std::regex_match(statement, end);
  }

  void readComment(const std::string& line, int lineNo, bool insideStatement,
                   std::optional<std::pair<std::string, int>>& annotation) {
    // Loaders and the dialect translator may see comments inside statements:
    // a quote would open a string there and a ';' at the end of the line would
    // end the statement.
    if (line.find('\'') != std::string::npos || line.back() == ';') {
      problem(lineNo, "comment holds a quote or ends with ';'");
    }
    // Only comments that mention @same-columns-as go on to be checked as annotations.
    if (line.find("@same-columns-as") == std::string::npos) return;
    // Exactly one identifier may follow the tag, so "-- @same-columns-as T1 and T2" does not
    // match.
    static const std::regex pattern(R"(^--\s*@same-columns-as\s+([A-Za-z_][A-Za-z0-9_]*)\s*$)");
    std::smatch m;
    if (!std::regex_match(line, m, pattern)) {
      problem(lineNo, "malformed annotation: write -- @same-columns-as TABLE");
    } else if (insideStatement) {
      problem(lineNo, "@same-columns-as inside a statement");
    } else if (annotation) {
      problem(lineNo, "second @same-columns-as before a CREATE TABLE");
    } else {
      annotation = std::make_pair(m[1].str(), lineNo);
    }
  }

  // Splits the text into words, digit runs and the three punctuation marks; any other character
  // ends the statement with one problem. Blanks are skipped, so "NUMERIC(15, 4)" gives NUMERIC, (,
  // 15, ',', 4 and ).
  std::optional<std::vector<Token>> tokenize(const std::string& text, int line) {
    std::vector<Token> out;
    for (std::size_t i = 0; i < text.size();) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (std::isspace(c)) {
        ++i;
      } else if (std::isalpha(c) || c == '_') {
        std::size_t j = i;
        while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
        out.push_back({Token::Word, text.substr(i, j - i)});
        i = j;
      } else if (std::isdigit(c)) {
        std::size_t j = i;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        out.push_back({Token::Number, text.substr(i, j - i)});
        i = j;
      } else if (c == '(' || c == ')' || c == ',') {
        out.push_back({Token::Punct, std::string(1, static_cast<char>(c))});
        ++i;
      } else {
        problem(line, std::string("statement outside the allowed forms: unexpected '") +
                          static_cast<char>(c) + "'");
        return std::nullopt;
      }
    }
    return out;
  }

  // A cursor over one statement's tokens; every mismatch is a form error.
  struct Cursor {
    const std::vector<Token>& t;
    std::size_t i = 0;
    // The match is exact and case-sensitive, so keywords must be upper case and "create table" is
    // not read as a CREATE.
    bool word(const char* w) {
      if (i < t.size() && t[i].kind == Token::Word && t[i].text == w) return ++i, true;
      return false;
    }
    bool punct(char p) {
      if (i < t.size() && t[i].kind == Token::Punct && t[i].text[0] == p) return ++i, true;
      return false;
    }
    std::optional<std::string> ident() {
      if (i < t.size() && t[i].kind == Token::Word) return t[i++].text;
      return std::nullopt;
    }
    std::optional<long> number() {
      // Fewer than nine digits keeps std::stol within range; a longer number fails as a form
      // error.
      if (i < t.size() && t[i].kind == Token::Number && t[i].text.size() < 9) return std::stol(t[i++].text);
      return std::nullopt;
    }
    // True only when every token was consumed, so trailing words such as NOT NULL make the form
    // fail.
    bool done() const { return i == t.size(); }
  };

  void readStatement(const std::string& text, int line,
                     std::optional<std::pair<std::string, int>>& annotation) {
    // An engine's own SQL is not parsed; an annotation waiting before it is reported and dropped.
    if (native_) {
      if (annotation) problem(annotation->second, "@same-columns-as in a file of one engine's own SQL");
      annotation.reset();
      return;
    }
    const auto tokens = tokenize(text, line);
    if (!tokens) return;
    Cursor c{*tokens};
    const std::string forms =
        "statement outside the allowed forms (CREATE TABLE, CREATE INDEX, CREATE UNIQUE INDEX, "
        "ALTER TABLE ... ADD): " +
        trim(text);
    if (c.word("ALTER")) {
      // An ALTER takes no annotation, so one that is waiting is reported.
      if (annotation) problem(annotation->second, "@same-columns-as is not followed by a CREATE TABLE");
      annotation.reset();
      if (!c.word("TABLE") || !readAddColumn(c, line)) problem(line, forms);
      return;
    }
    const bool create = c.word("CREATE");
    const bool isTable = create && c.word("TABLE");
    std::string sameAs;
    // Only CREATE TABLE takes the annotation, and it is cleared on every path so it never reaches
    // a later statement.
    if (annotation && isTable) {
      sameAs = annotation->first;
    } else if (annotation) {
      problem(annotation->second, "@same-columns-as is not followed by a CREATE TABLE");
    }
    annotation.reset();
    if (!create) return problem(line, forms);
    if (isTable) {
      Table table;
      table.sameColumnsAs = sameAs;
      if (!readTable(c, table, line)) return problem(line, forms);
      return addTable(std::move(table), line);
    }
    Index index;
    index.unique = c.word("UNIQUE");
    if (!c.word("INDEX") || !readIndex(c, index)) return problem(line, forms);
    addIndex(std::move(index), line);
  }

  // A table needs a name, '(', at least one column with a type, commas between columns, and a ')'
  // that ends the statement; "T2 ()" fails.
  bool readTable(Cursor& c, Table& table, int line) {
    auto name = c.ident();
    if (!name || !c.punct('(')) return false;
    table.name = *name;
    do {
      auto column = c.ident();
      if (!column) return false;
      auto type = readType(c, *column, line);
      if (!type) return false;
      table.columns.push_back({*column, *type});
    } while (c.punct(','));
    return c.punct(')') && c.done();
  }

  std::optional<std::string> readType(Cursor& c, const std::string& column, int line) {
    // Types are rebuilt from the parsed numbers, so "CHAR (10)" and "NUMERIC(15, 4)" come out as
    // "CHAR(10)" and "NUMERIC(15,4)".
    if (c.word("DATE")) return "DATE";
    if (c.word("CHAR")) {
      std::optional<long> n;
      if (!c.punct('(') || !(n = c.number()) || !c.punct(')')) return std::nullopt;
      // A width of 0 is reported, but the type is still returned, so the table is kept; a minus
      // sign never gets this far because tokenize rejects it.
      if (*n < 1) problem(line, "CHAR width of " + column + " must be at least 1");
      return "CHAR(" + std::to_string(*n) + ")";
    }
    if (c.word("NUMERIC")) {
      std::optional<long> p, s;
      if (!c.punct('(') || !(p = c.number())) return std::nullopt;
      if (c.punct(',') && !(s = c.number())) return std::nullopt;
      if (!c.punct(')')) return std::nullopt;
      // NUMERIC(5,6) fails on the scale and NUMERIC(39) fails on the precision.
      if (*p < 1 || *p > 38 || (s && *s > *p)) {
        problem(line, "NUMERIC of " + column + " needs 1 to 38 digits and no more decimals than digits");
      }
      return "NUMERIC(" + std::to_string(*p) + (s ? "," + std::to_string(*s) : "") + ")";
    }
    return std::nullopt;
  }

  // ALTER TABLE name ADD column type: a column added to a table of this or an earlier file.
  bool readAddColumn(Cursor& c, int line) {
    auto table = c.ident();
    if (!table || !c.word("ADD")) return false;
    c.word("COLUMN");
    auto column = c.ident();
    if (!column) return false;
    auto type = readType(c, *column, line);
    if (!type || !c.done()) return false;
    // From here the form is right, so true is returned even when a problem is reported, which
    // keeps the caller from adding a form error as well.
    checkIdentifier(*column, line);
    auto it = tableByName_.find(upper(*table));
    if (it == tableByName_.end()) {
      problem(line, "column added to unknown table " + *table + " (not created in this or an earlier file)");
      return true;
    }
    Table& t = schema_.tables[it->second];
    for (const Column& col : t.columns) {
      // The check ignores case, so adding a to a table that has A is a duplicate.
      if (upper(col.name) == upper(*column)) {
        problem(line, "duplicate column " + *column + " in " + t.name);
        return true;
      }
    }
    // The column is appended last, so any copy compared later must list it in the same place.
    t.columns.push_back({*column, *type});
    return true;
  }

  bool readIndex(Cursor& c, Index& index) {
    auto name = c.ident();
    // Index columns are bare names: "(A DESC)" fails because DESC is neither ',' nor ')'.
    if (!name || !c.word("ON")) return false;
    auto table = c.ident();
    if (!table || !c.punct('(')) return false;
    index.name = *name;
    index.table = *table;
    do {
      auto column = c.ident();
      if (!column) return false;
      index.columns.push_back(*column);
    } while (c.punct(','));
    return c.punct(')') && c.done();
  }

  void checkIdentifier(const std::string& name, int line) {
    if (name.size() > kMaxIdentifier) {
      problem(line, "name longer than " + std::to_string(kMaxIdentifier) + " characters: " + name);
    }
  }

  void addTable(Table table, int line) {
    table.file = file_;
    table.line = line;
    const std::string key = upper(table.name);
    checkIdentifier(table.name, line);
    // A duplicate is reported with the first table's place and is not stored, so its columns are
    // not checked.
    if (auto it = tableByName_.find(key); it != tableByName_.end()) {
      const Table& first = schema_.tables[it->second];
      problem(line, "duplicate table " + table.name + " (first at " + first.file + ":" +
                        std::to_string(first.line) + ")");
      return;
    }
    // The clash is reported but the table is still stored; addIndex catches the same clash when
    // the index comes second.
    if (auto it = indexWhere_.find(key); it != indexWhere_.end()) {
      problem(line, "table " + table.name + " has the name of the index at " + it->second);
    }
    std::set<std::string> seen;
    const Column* recno = nullptr;
    for (const Column& col : table.columns) {
      checkIdentifier(col.name, line);
      // The check ignores case, so A and a in one table clash.
      if (!seen.insert(upper(col.name)).second) {
        problem(line, "duplicate column " + col.name + " in " + table.name);
      }
      if (upper(col.name) == "RECNO") recno = &col;
    }
    if (!recno) {
      problem(line, "table " + table.name + " has no RECNO column");
    } else if (recno->type.rfind("NUMERIC(", 0) != 0) {
      problem(line, "RECNO of " + table.name + " must be NUMERIC, not " + recno->type);
    }
    // The map records the position the table is about to take in tables.
    tableByName_.emplace(key, schema_.tables.size());
    schema_.tables.push_back(std::move(table));
  }

  void addIndex(Index index, int line) {
    index.file = file_;
    index.line = line;
    const std::string key = upper(index.name);
    checkIdentifier(index.name, line);
    // A duplicate name is reported against its first place; the index is still recorded and
    // checked below.
    if (auto it = indexWhere_.find(key); it != indexWhere_.end()) {
      problem(line, "duplicate index name " + index.name + " (first at " + it->second + ")");
    } else if (tableByName_.count(key)) {
      problem(line, "index " + index.name + " has the name of a table");
    }
    indexWhere_.emplace(key, file_ + ":" + std::to_string(line));

    // File order is load order: the table must exist when the index is made.
    auto it = tableByName_.find(upper(index.table));
    if (it == tableByName_.end()) {
      problem(line, "index " + index.name + " on unknown table " + index.table +
                        " (not created in this or an earlier file)");
    } else {
      // Checked against the table's columns as they stand now, including columns added by earlier
      // ALTERs.
      const Table& table = schema_.tables[it->second];
      std::set<std::string> have, used;
      for (const Column& col : table.columns) have.insert(upper(col.name));
      for (const std::string& col : index.columns) {
        if (!have.count(upper(col))) {
          problem(line, "index " + index.name + " on unknown column " + col + " of " + table.name);
        }
        if (!used.insert(upper(col)).second) {
          problem(line, "index " + index.name + " names column " + col + " twice");
        }
      }
    }
    schema_.indexes.push_back(std::move(index));
  }

  // History and copy tables are filled with INSERT ... SELECT *: any difference
  // in names, types or order breaks the copy or shifts values into wrong columns.
  void checkSameColumns() {
    for (const Table& table : schema_.tables) {
      if (table.sameColumnsAs.empty()) continue;
      // Problems go to the copy's own file, not to the last file read.
      file_ = table.file;
      // The model may be defined anywhere, even after the copy.
      const Table* model = schema_.table(table.sameColumnsAs);
      if (!model) {
        problem(table.line, table.name + " is to have the columns of unknown table " + table.sameColumnsAs);
        continue;
      }
      const auto& a = table.columns;
      const auto& b = model->columns;
      // The loop runs to the longer list, and a missing column shows as "(nothing)": L1 (A, RECNO,
      // Z) against H1 (A, RECNO) differs at i = 2, reported as column 3, "(nothing) against Z
      // DATE".
      for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string mine = i < a.size() ? a[i].name + " " + a[i].type : "(nothing)";
        const std::string theirs = i < b.size() ? b[i].name + " " + b[i].type : "(nothing)";
        if (upper(mine) != upper(theirs)) {
          problem(table.line, table.name + " differs from " + model->name + " at column " +
                                  std::to_string(i + 1) + ": " + mine + " against " + theirs);
          // Only the first difference is reported for each table.
          break;
        }
      }
    }
  }
};

}  // namespace

std::string Problem::text() const {
  return file + ":" + std::to_string(line) + ": " + message;
}

const Table* Schema::table(const std::string& name) const {
  for (const Table& t : tables) {
    if (upper(t.name) == upper(name)) return &t;
  }
  return nullptr;
}

Schema checkFiles(std::vector<SourceFile> files) {
  // A fresh Checker is made for each call, so no state carries over between checks.
  return Checker().run(std::move(files));
}

Schema checkFolder(const std::filesystem::path& dir) {
  std::vector<SourceFile> files;
  // The directory is not searched recursively and its entries come in no set order; run sorts the
  // names.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".sql") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // Only the file name is kept, so problems read as "001-a.sql:3: ...".
    files.emplace_back(entry.path().filename().string(), content.str());
  }
  return checkFiles(std::move(files));
}

}  // namespace schemacheck
