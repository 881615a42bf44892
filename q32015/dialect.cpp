/*
 * Translates one statement from the suite's SQL dialect into SQLite or PostgreSQL text. tokenize
 * splits the text so that the tokens together give back the whole input, with whitespace and
 * comments kept as Space tokens. run builds a Work from them: it drops a trailing ';', records
 * each token's parenthesis depth and the positions of the non-blank tokens, and picks out the
 * transaction words. It then runs passes that only set a token's replacement or the text after it,
 * so token positions stay valid from pass to pass. Finally Work::text() joins the result into
 * Translation::sql.
 */
#include "q32015/dialect.h"

#include <cctype>
#include <optional>
#include <vector>

#include "q32015/quote.h"

namespace q32 {

const char* engineName(Engine engine) { return engine == Engine::SQLite ? "SQLite" : "PostgreSQL"; }

namespace {

// Space covers whitespace and both comment forms; Escape is a whole {...} span; Op is a one- or
// two-character operator.
enum class T { Space, Ident, QIdent, String, Number, Escape, Param, LParen, RParen, Comma, Semi, Dot, Star, Op, Other };

struct Tok {
  T kind;
  std::string_view text;
};

// The casts to unsigned char keep bytes above 127 from reaching the <cctype> functions as negative
// values, which they do not accept.
bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)); }

// ASCII case-insensitive equality; texts of different lengths are never equal, so "USER" does not
// match "USERS".
bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Fails with the error text only on an unterminated block comment, string, quoted name or escape.
// A '--' comment stops before its '\n', and that newline starts the next Space token.
std::optional<std::vector<Tok>> tokenize(std::string_view s, std::string& error) {
  std::vector<Tok> out;
  size_t i = 0;
  auto push = [&](T k, size_t start) { out.push_back({k, s.substr(start, i - start)}); };
  while (i < s.size()) {
    size_t start = i;
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      push(T::Space, start);
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      push(T::Space, start);
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) {
        error = "unterminated comment";
        return std::nullopt;
      }
      i = end + 2;
      push(T::Space, start);
    } else if (c == '\'' || c == '"') {
      ++i;
      for (;;) {
        if (i >= s.size()) {
          error = c == '\'' ? "unterminated string literal" : "unterminated quoted name";
          return std::nullopt;
        }
        if (s[i] == c) {
          if (i + 1 < s.size() && s[i + 1] == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      push(c == '\'' ? T::String : T::QIdent, start);
    } else if (c == '{') {
      size_t end = s.find('}', i);
      if (end == std::string_view::npos) {
        error = "unterminated date escape";
        return std::nullopt;
      }
      i = end + 1;
      push(T::Escape, start);
    } else if (identStart(c)) {
      while (i < s.size() && identChar(s[i])) ++i;
      push(T::Ident, start);
    } else if (digit(c) || (c == '.' && i + 1 < s.size() && digit(s[i + 1]))) {
      while (i < s.size() && (digit(s[i]) || s[i] == '.')) ++i;
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && digit(s[j])) {
          i = j;
          while (i < s.size() && digit(s[i])) ++i;
        }
      }
      push(T::Number, start);
    } else {
      ++i;
      T k = T::Other;
      switch (c) {
        case '?': k = T::Param; break;
        case '(': k = T::LParen; break;
        case ')': k = T::RParen; break;
        case ',': k = T::Comma; break;
        case ';': k = T::Semi; break;
        case '.': k = T::Dot; break;
        case '*': k = T::Star; break;
        // Pairs such as "<>", "<=", ">=", "!=", "||" and "::" become one Op token; a character not
        // followed by a listed partner stays a one-character Op.
        case '<': case '>': case '!': case '=': case '|': case ':':
          if (i < s.size() && (s[i] == '=' || s[i] == '>' || (c == '|' && s[i] == '|') || (c == ':' && s[i] == ':')))
            ++i;
          k = T::Op;
          break;
        case '+': case '-': case '/': case '%': k = T::Op; break;
        default: break;
      }
      push(k, start);
    }
  }
  return out;
}

// Keywords of one engine or the other that the suite uses as column names.
bool quotedName(std::string_view word) { return ieq(word, "USER") || ieq(word, "CURRENT"); }

// The translation under way: tokens, what replaces each, what follows each.
struct Work {
  Engine engine;
  std::vector<Tok> toks;
  // nullopt prints the token's own text; an empty string prints nothing.
  std::vector<std::optional<std::string>> repl;
  // Text added after the token; it is printed even when the token is blanked.
  std::vector<std::string> after;
  std::vector<size_t> sig;  // indexes of the tokens that are not blanks or comments
  std::vector<int> depth;   // parenthesis depth at each token

  bool isWord(size_t i, std::string_view w) const { return toks[i].kind == T::Ident && ieq(toks[i].text, w); }
  // Position in sig of the token after token i, or sig.size().
  size_t nextSig(size_t i) const {
    for (size_t k = 0; k < sig.size(); ++k)
      if (sig[k] > i) return k;
    return sig.size();
  }
  void blank(size_t from, size_t to) {  // tokens from..to inclusive print nothing
    for (size_t k = from; k <= to; ++k) repl[k] = std::string();
  }
  // Rebuilds the statement from each token's replacement or own text, followed by its added text;
  // blanks and comments stay where they were.
  std::string text() const {
    std::string out;
    for (size_t i = 0; i < toks.size(); ++i) {
      if (repl[i]) out += *repl[i];
      else out += toks[i].text;
      out += after[i];
    }
    return out;
  }
};

// Each {...} token becomes NULL or a date literal. PostgreSQL gets DATE '...' so that the value is
// typed as a date; SQLite gets only the quoted text from isoDate. A body that isoDate refuses
// fails the whole translation.
bool escapes(Work& w, std::string& error) {
  for (size_t i = 0; i < w.toks.size(); ++i) {
    if (w.toks[i].kind != T::Escape) continue;
    std::string_view body = w.toks[i].text.substr(1, w.toks[i].text.size() - 2);
    // ODBC's own form {d 'YYYY-MM-DD'} is taken too.
    std::string inner(body);
    size_t p = inner.find_first_not_of(" \t");
    // For the {d '...'} form only the text between the first and last quote is kept. With just one
    // quote, a equals b and the text is empty, so the rule below makes it NULL.
    if (p != std::string::npos && (inner[p] == 'd' || inner[p] == 'D') && inner.find('\'') != std::string::npos) {
      size_t a = inner.find('\''), b = inner.rfind('\'');
      inner = b > a ? inner.substr(a + 1, b - a - 1) : std::string();
    }
    bool anyDigit = false;
    for (char c : inner) anyDigit |= digit(c);
    if (!anyDigit) {  // {} and an empty date mask "{  /  /    }" are NULL
      w.repl[i] = "NULL";
      continue;
    }
    auto iso = isoDate(inner);
    if (!iso) {
      // The message quotes at most the first 40 characters of the token, passed through cleanText.
      error = "not a date: " + cleanText(w.toks[i].text.substr(0, 40));
      return false;
    }
    w.repl[i] = w.engine == Engine::PostgreSQL ? "DATE '" + *iso + "'" : "'" + *iso + "'";
  }
  return true;
}

// Counts every '?' in order; the count is returned for both engines. Only PostgreSQL has them
// renumbered, e.g. "a = ? AND b = ?" becomes "a = $1 AND b = $2".
int params(Work& w) {
  int n = 0;
  for (size_t i = 0; i < w.toks.size(); ++i) {
    if (w.toks[i].kind != T::Param) continue;
    ++n;
    if (w.engine == Engine::PostgreSQL) w.repl[i] = "$" + std::to_string(n);
  }
  return n;
}

// TODAY followed by '(' and ')' becomes the engine's current local date. The loop needs three
// non-blank tokens from position k. Blanking runs from the token after TODAY through ')', so
// blanks or comments inside the parentheses go too.
void today(Work& w) {
  for (size_t k = 0; k + 2 < w.sig.size(); ++k) {
    size_t i = w.sig[k];
    if (w.isWord(i, "TODAY") && w.toks[w.sig[k + 1]].kind == T::LParen && w.toks[w.sig[k + 2]].kind == T::RParen) {
      w.repl[i] = w.engine == Engine::PostgreSQL ? "CURRENT_DATE" : "date('now','localtime')";
      w.blank(i + 1, w.sig[k + 2]);
    }
  }
}

// USER and CURRENT are quoted only where no '(' follows, so a call of a function with such a name
// stays as written. Quoted names are put in lower case on PostgreSQL so they match names it
// created unquoted.
void names(Work& w) {
  for (size_t k = 0; k < w.sig.size(); ++k) {
    size_t i = w.sig[k];
    const Tok& t = w.toks[i];
    bool call = k + 1 < w.sig.size() && w.toks[w.sig[k + 1]].kind == T::LParen;
    if (t.kind == T::Ident && quotedName(t.text) && !call) {
      w.repl[i] = "\"" + (w.engine == Engine::PostgreSQL ? lower(t.text) : upper(t.text)) + "\"";
    } else if (t.kind == T::Ident && call && w.engine == Engine::SQLite &&
               (ieq(t.text, "LEFT") || ieq(t.text, "RIGHT"))) {
      // SQLite reads LEFT and RIGHT as join words whatever functions exist.
      w.repl[i] = ieq(t.text, "LEFT") ? "q32_left" : "q32_right";
    } else if (t.kind == T::QIdent && w.engine == Engine::PostgreSQL) {
      w.repl[i] = lower(t.text);  // unquoted names fold to lower case there
    }
  }
}

// Type of a column in CREATE TABLE or ALTER TABLE ADD, from sig position k (the
// type's first word). Replaces the type's tokens, adds the text default, and
// returns the sig position after the type; nullopt with error when unknown.
std::optional<size_t> columnType(Work& w, size_t k, size_t end, std::string& error) {
  if (k >= end || w.toks[w.sig[k]].kind != T::Ident) {
    error = "column type missing";
    return std::nullopt;
  }
  size_t first = w.sig[k];
  std::string type = upper(w.toks[first].text);
  size_t last = first;
  ++k;
  // Only DOUBLE PRECISION and CHARACTER VARYING are read as two-word types.
  if (k < end && w.toks[w.sig[k]].kind == T::Ident &&
      ((type == "DOUBLE" && w.isWord(w.sig[k], "PRECISION")) ||
       (type == "CHARACTER" && w.isWord(w.sig[k], "VARYING")))) {
    type += " " + upper(w.toks[w.sig[k]].text);
    last = w.sig[k++];
  }
  std::string args;
  if (k < end && w.toks[w.sig[k]].kind == T::LParen) {
    // Only numbers and commas are allowed inside the size; they are joined without spaces, so "(
    // 10 , 2 )" gives "10,2".
    for (++k; k < end && w.toks[w.sig[k]].kind != T::RParen; ++k) {
      const Tok& t = w.toks[w.sig[k]];
      if (t.kind != T::Number && t.kind != T::Comma) {
        error = "bad size for column type " + type;
        return std::nullopt;
      }
      args += t.text;
    }
    if (k >= end) {
      error = "unclosed size for column type " + type;
      return std::nullopt;
    }
    last = w.sig[k++];
  }
  const bool pg = w.engine == Engine::PostgreSQL;
  std::string mapped;
  bool text = false;
  std::string sized = args.empty() ? "" : "(" + args + ")";
  if (type == "CHAR" || type == "CHARACTER" || type == "VARCHAR" || type == "CHARACTER VARYING" || type == "NCHAR" ||
      type == "NVARCHAR" || type == "TEXT" || type == "MEMO" || type == "STRING" || type == "LOGICAL") {
    text = true;
    // On PostgreSQL every text type loses its size and compares bytewise under the "C" collation.
    // On SQLite a sized CHAR keeps its size and the others become TEXT. LOGICAL is kept as text on
    // both.
    if (pg) mapped = "TEXT COLLATE \"C\"";
    else if (type == "MEMO" || type == "TEXT" || type == "STRING" || args.empty()) mapped = "TEXT";
    else mapped = "CHAR" + sized;
  } else if (type == "NUMERIC" || type == "DECIMAL" || type == "DEC" || type == "NUMBER") {
    mapped = "NUMERIC" + sized;
  } else if (type == "INTEGER" || type == "INT" || type == "SMALLINT" || type == "BIGINT") {
    // Integer types all become BIGINT on PostgreSQL and INTEGER on SQLite; the floating types
    // become DOUBLE PRECISION or REAL.
    mapped = pg ? "BIGINT" : "INTEGER";
  } else if (type == "FLOAT" || type == "DOUBLE" || type == "DOUBLE PRECISION" || type == "REAL") {
    mapped = pg ? "DOUBLE PRECISION" : "REAL";
  } else if (type == "DATE") {
    mapped = "DATE";
  } else {
    error = "unknown column type " + type;
    return std::nullopt;
  }
  w.repl[first] = mapped;
  // For a type of several tokens, the first token prints the whole mapping and the rest, blanks
  // included, are blanked. For example, "DOUBLE PRECISION" prints as "REAL" on SQLite.
  if (last > first) w.blank(first + 1, last);
  // The rest of the column's definition, up to the item's end.
  bool hasDefault = false;
  size_t tail = last;
  // `tail` ends as the item's last non-blank token. The DEFAULT '' added to text columns goes
  // after it, behind any NOT NULL, and is left out when the item already has a DEFAULT.
  for (size_t j = k; j < end; ++j) {
    hasDefault |= w.isWord(w.sig[j], "DEFAULT");
    tail = w.sig[j];
  }
  if (text && !hasDefault) w.after[tail] += " DEFAULT ''";
  return k;
}

// Returns true unchanged for anything that is not CREATE [TEMP] TABLE followed by a name and a
// '(': CREATE INDEX, CREATE VIEW and CREATE TABLE ... AS pass as written. Position k starts at 1
// because position 0 is CREATE.
bool createTable(Work& w, std::string& error) {
  // CREATE [TEMP|TEMPORARY] TABLE [IF NOT EXISTS] name ( items )
  size_t k = 1;
  if (k < w.sig.size() && (w.isWord(w.sig[k], "TEMP") || w.isWord(w.sig[k], "TEMPORARY"))) ++k;
  if (k >= w.sig.size() || !w.isWord(w.sig[k], "TABLE")) return true;
  ++k;
  if (k + 2 < w.sig.size() && w.isWord(w.sig[k], "IF") && w.isWord(w.sig[k + 1], "NOT") &&
      w.isWord(w.sig[k + 2], "EXISTS"))
    k += 3;
  ++k;  // the name
  if (k >= w.sig.size() || w.toks[w.sig[k]].kind != T::LParen) return true;  // CREATE TABLE ... AS
  // A '(' carries the depth outside it and its ')' the same depth, so items sit at depth d. A ')'
  // with depth below d closes the list, and only commas at depth d split items.
  const int d = w.depth[w.sig[k]] + 1;
  size_t close = w.sig.size();
  size_t itemStart = k + 1;
  for (size_t j = k + 1; j <= w.sig.size(); ++j) {
    bool endOfList = j == w.sig.size() || (w.toks[w.sig[j]].kind == T::RParen && w.depth[w.sig[j]] < d);
    bool comma = !endOfList && w.toks[w.sig[j]].kind == T::Comma && w.depth[w.sig[j]] == d;
    if (!endOfList && !comma) continue;
    if (j > itemStart) {
      size_t first = w.sig[itemStart];
      // Table constraints pass through as written; every other item must start with a column name,
      // and its type follows that name.
      bool constraint = w.isWord(first, "PRIMARY") || w.isWord(first, "UNIQUE") || w.isWord(first, "CONSTRAINT") ||
                        w.isWord(first, "CHECK") || w.isWord(first, "FOREIGN");
      if (!constraint) {
        if (w.toks[first].kind != T::Ident && w.toks[first].kind != T::QIdent) {
          error = "column name expected";
          return false;
        }
        if (!columnType(w, itemStart + 1, j, error)) return false;
      }
    }
    itemStart = j + 1;
    if (endOfList) {
      close = j;
      break;
    }
  }
  if (close == w.sig.size()) {
    error = "unclosed column list";
    return false;
  }
  // PostgreSQL tables get an added generated column named kRowidColumn, written after the last
  // item before ')'. insertSelectStar and hideRowid deal with it.
  if (w.engine == Engine::PostgreSQL)
    w.after[w.sig[close - 1]] += ", " + std::string(kRowidColumn) + " BIGINT GENERATED BY DEFAULT AS IDENTITY";
  return true;
}

// Position 0 (ALTER) is checked by run; position 2 is the table name. ADD CONSTRAINT and the table
// constraint words pass unchanged, and other forms such as DROP or RENAME also return true
// untouched.
bool alterTable(Work& w, std::string& error) {
  // ALTER TABLE name ADD [COLUMN] column type ...
  if (w.sig.size() < 5 || !w.isWord(w.sig[1], "TABLE") || !w.isWord(w.sig[3], "ADD")) return true;
  size_t k = 4;
  if (w.isWord(w.sig[k], "COLUMN")) ++k;
  if (k >= w.sig.size() || w.isWord(w.sig[k], "CONSTRAINT") || w.isWord(w.sig[k], "PRIMARY") ||
      w.isWord(w.sig[k], "UNIQUE") || w.isWord(w.sig[k], "CHECK") || w.isWord(w.sig[k], "FOREIGN"))
    return true;
  return columnType(w, k + 1, w.sig.size(), error).has_value();
}

// PostgreSQL sorts NULL after every value, SQLite before: follow SQLite.
void orderByNulls(Work& w) {
  static constexpr std::string_view stops[] = {"LIMIT", "OFFSET", "FOR", "UNION", "EXCEPT", "INTERSECT", "FETCH"};
  // Every ORDER BY is handled, nested ones too, at its own depth. Example: "ORDER BY a DESC, b"
  // becomes "ORDER BY a DESC NULLS LAST, b NULLS FIRST", and an item already having NULLS is left
  // alone. The DESC test looks only at the item's last token.
  for (size_t k = 0; k + 1 < w.sig.size(); ++k) {
    if (!w.isWord(w.sig[k], "ORDER") || !w.isWord(w.sig[k + 1], "BY")) continue;
    const int d = w.depth[w.sig[k]];
    size_t lastTok = 0;
    bool haveItem = false, hasNulls = false;
    auto finish = [&] {
      if (haveItem && !hasNulls) w.after[lastTok] += w.isWord(lastTok, "DESC") ? " NULLS LAST" : " NULLS FIRST";
      haveItem = hasNulls = false;
    };
    size_t j = k + 2;
    for (; j < w.sig.size(); ++j) {
      size_t i = w.sig[j];
      const Tok& t = w.toks[i];
      // An item list ends at a stop word at its depth, at a ')' closing the enclosing level, or at
      // ';'.
      bool stop = w.depth[i] < d || t.kind == T::Semi;
      if (!stop && w.depth[i] == d && t.kind == T::Ident)
        for (auto s : stops) stop |= ieq(t.text, s);
      if (stop) break;
      if (w.depth[i] == d && t.kind == T::Comma) {
        finish();
        continue;
      }
      if (w.depth[i] == d && w.isWord(i, "NULLS")) hasNulls = true;
      lastTok = i;
      haveItem = true;
    }
    finish();
    // The scan resumes at the token that stopped the list, so a later ORDER BY in the same text is
    // still found.
    k = j > k ? j - 1 : k;
  }
}

// INSERT INTO t SELECT * FROM u: SQLite copies by position and leaves out its ROWID;
// on PostgreSQL the rowid column is a real one, so copy by name without it.
void insertSelectStar(Work& w) {
  auto& s = w.sig;
  if (s.size() < 7 || !w.isWord(s[0], "INSERT") || !w.isWord(s[1], "INTO") || w.toks[s[2]].kind != T::Ident ||
      !w.isWord(s[3], "SELECT") || w.toks[s[4]].kind != T::Star || !w.isWord(s[5], "FROM") ||
      w.toks[s[6]].kind != T::Ident)
    return;
  std::string target = lower(w.toks[s[2]].text);
  std::string source = lower(w.toks[s[6]].text);
  size_t k = 7;
  if (k < s.size() && w.isWord(s[k], "AS")) ++k;
  if (k < s.size() && w.toks[s[k]].kind == T::Ident && !w.isWord(s[k], "WHERE") && !w.isWord(s[k], "ORDER") &&
      !w.isWord(s[k], "GROUP") && !w.isWord(s[k], "LIMIT"))
    source = lower(w.toks[s[k]].text);  // an alias
  // OVERRIDING USER VALUE makes PostgreSQL generate new row numbers in place of supplied ones. The
  // source row is turned into jsonb without the rowid key and populated back as a record of the
  // target's type, so columns are matched by name. Target keys the source lacks come out NULL.
  w.after[s[2]] += " OVERRIDING USER VALUE";
  w.repl[s[4]] = "(jsonb_populate_record(NULL::" + target + ", to_jsonb(" + source + ") - '" +
                 std::string(kRowidColumn) + "')).*";
}

// SELECT ... FOR UPDATE locks the rows it reads until the transaction ends, so that a check and
// the change it allows cannot be split by another writer. SQLite has no row locks: its write
// transactions (BEGIN IMMEDIATE) already hold the whole database, so the words are dropped there.
void forUpdate(Work& w) {
  const auto& s = w.sig;
  if (s.size() < 3 || !w.isWord(s[0], "SELECT")) return;
  size_t forAt = s[s.size() - 2], updateAt = s.back();
  if (!w.isWord(forAt, "FOR") || !w.isWord(updateAt, "UPDATE") || w.depth[forAt] != 0) return;
  w.blank(forAt > 0 && w.toks[forAt - 1].kind == T::Space ? forAt - 1 : forAt, updateAt);
}

// ---- which result columns are dates ----

bool listEnd(const Work& w, size_t i) {
  static constexpr std::string_view ends[] = {"FROM",  "WHERE",     "GROUP",  "HAVING", "ORDER", "LIMIT",
                                              "UNION", "INTERSECT", "EXCEPT", "FOR",    "INTO"};
  if (w.depth[i] != 0 || w.toks[i].kind != T::Ident) return false;
  for (auto e : ends)
    if (ieq(w.toks[i].text, e)) return true;
  return false;
}

// What an expression (sig positions from..to, inclusive) says about being a date: nullopt when it
// is not one; otherwise the column references it is a date through (none: always a date).
std::optional<std::vector<std::pair<size_t, size_t>>> dateExpr(const Work& w, size_t from, size_t to) {
  using Refs = std::vector<std::pair<size_t, size_t>>;
  if (from > to) return std::nullopt;
  const Tok& first = w.toks[w.sig[from]];
  if (from == to && first.kind == T::Escape) return Refs{};
  // A column, plain or qualified: a date when it is declared one.
  if (from == to && (first.kind == T::Ident || first.kind == T::QIdent)) return Refs{{from, to}};
  if (to == from + 2 && first.kind == T::Ident && w.toks[w.sig[from + 1]].kind == T::Dot &&
      (w.toks[w.sig[to]].kind == T::Ident || w.toks[w.sig[to]].kind == T::QIdent))
    return Refs{{from, to}};
  if (first.kind == T::LParen && w.toks[w.sig[to]].kind == T::RParen &&
      w.depth[w.sig[to]] == w.depth[w.sig[from]])
    return dateExpr(w, from + 1, to - 1);
  if (first.kind != T::Ident || from + 1 > to || w.toks[w.sig[from + 1]].kind != T::LParen ||
      w.toks[w.sig[to]].kind != T::RParen || w.depth[w.sig[to]] != w.depth[w.sig[from + 1]])
    return std::nullopt;
  // The call spans the whole expression only if its parenthesis closes at `to`.
  for (size_t k = from + 2; k < to; ++k)
    if (w.toks[w.sig[k]].kind == T::RParen && w.depth[w.sig[k]] == w.depth[w.sig[from + 1]])
      return std::nullopt;
  if (ieq(first.text, "TODAY") && to == from + 2) return Refs{};
  if (!ieq(first.text, "MIN") && !ieq(first.text, "MAX") && !ieq(first.text, "COALESCE") &&
      !ieq(first.text, "IFNULL"))
    return std::nullopt;
  Refs refs;
  bool any = false;
  // The call's arguments lie one level inside its '('; only commas at that depth split them.
  const int d = w.depth[w.sig[from + 1]] + 1;
  size_t argStart = from + 2;
  for (size_t k = from + 2; k <= to; ++k) {
    if (k < to && !(w.toks[w.sig[k]].kind == T::Comma && w.depth[w.sig[k]] == d)) continue;
    if (argStart == k) return std::nullopt;  // an empty argument
    if (!(argStart + 1 == k && w.isWord(w.sig[argStart], "NULL"))) {
      auto arg = dateExpr(w, argStart, k - 1);
      if (!arg) return std::nullopt;
      refs.insert(refs.end(), arg->begin(), arg->end());
      any = true;
    }
    argStart = k + 1;
  }
  if (!any) return std::nullopt;
  return refs;
}

// The date expressions of a SELECT's list, and for those that depend on columns a probe: the same
// statement with those columns added to its list, whose declared types the engine can read.
void resultDates(Work& w, Translation& out) {
  const auto& s = w.sig;
  if (s.empty() || !w.isWord(s[0], "SELECT")) return;
  size_t k = 1;
  if (k < s.size() && (w.isWord(s[k], "DISTINCT") || w.isWord(s[k], "ALL"))) ++k;
  size_t end = k;
  while (end < s.size() && !listEnd(w, s[end])) ++end;
  if (end == k) return;
  std::vector<std::pair<size_t, size_t>> items;
  size_t start = k;
  for (size_t j = k; j <= end; ++j) {
    if (j < end && !(w.toks[s[j]].kind == T::Comma && w.depth[s[j]] == 0)) continue;
    // An empty item, as in "SELECT a, FROM t", stops the whole analysis and adds no ResultDate.
    if (j == start) return;
    items.push_back({start, j - 1});
    start = j + 1;
  }
  for (size_t j = k; j < end; ++j)
    if (w.toks[s[j]].kind == T::Star) return;  // columns unknown in number: declared types only
  std::string probe;
  int probeColumns = static_cast<int>(items.size());
  for (size_t n = 0; n < items.size(); ++n) {
    auto [from, to] = items[n];
    // "expr AS name" and "expr name" name the column; the name is not part of the expression.
    if (to > from + 1 && w.isWord(s[to - 1], "AS"))
      to -= 2;
    else if (to > from && (w.toks[s[to]].kind == T::Ident || w.toks[s[to]].kind == T::QIdent) &&
             (w.toks[s[to - 1]].kind == T::RParen || w.toks[s[to - 1]].kind == T::Escape))
      to -= 1;
    auto refs = dateExpr(w, from, to);
    // A bare column has its declared type already.
    if (!refs || (refs->size() == 1 && (*refs)[0] == std::pair<size_t, size_t>{from, to})) continue;
    ResultDate r;
    r.position = static_cast<int>(n);
    for (auto [a, b] : *refs) {
      std::string text;
      // Referenced text is built from the replacements made so far, so escapes and quoted names
      // appear translated in the probe. Text added after a token is not included.
      for (size_t i = s[a]; i <= s[b]; ++i) text += w.repl[i] ? *w.repl[i] : std::string(w.toks[i].text);
      probe += ", " + text;
      r.columns.push_back(probeColumns++);
    }
    out.resultDates.push_back(std::move(r));
  }
  if (probe.empty()) return;
  // The probe columns are added after the list's last token only for the time that text() takes to
  // build probeSql. The old text is then put back, because run builds Translation::sql from the
  // same Work afterwards.
  std::string saved = w.after[s[end - 1]];
  w.after[s[end - 1]] += probe;
  out.probeSql = w.text();
  w.after[s[end - 1]] = saved;
}

// A '*' means all columns when it follows SELECT, DISTINCT, ALL, ',' or '.' (as in t.*). A '*' in
// "a * b" or "COUNT(*)" does not count.
bool selectsStar(const Work& w) {
  for (size_t k = 1; k < w.sig.size(); ++k) {
    if (w.toks[w.sig[k]].kind != T::Star) continue;
    const Tok& prev = w.toks[w.sig[k - 1]];
    if (prev.kind == T::Comma || prev.kind == T::Dot ||
        (prev.kind == T::Ident && (ieq(prev.text, "SELECT") || ieq(prev.text, "DISTINCT") || ieq(prev.text, "ALL"))))
      return true;
  }
  return false;
}

bool mentionsRowid(const Work& w) {
  for (size_t i : w.sig)
    if (w.isWord(i, "ROWID")) return true;
  return false;
}

// Reads at most the first three words, stopping at the first token that is not a blank or a word.
// It accepts CREATE TRIGGER and CREATE TEMP or TEMPORARY TRIGGER.
bool createsTrigger(const std::vector<Tok>& toks) {
  std::vector<std::string> words;
  for (const Tok& t : toks) {
    if (t.kind == T::Space) continue;
    if (t.kind != T::Ident) break;
    words.push_back(upper(t.text));
    if (words.size() == 3) break;
  }
  if (words.size() >= 2 && words[0] == "CREATE" && words[1] == "TRIGGER") return true;
  return words.size() == 3 && words[0] == "CREATE" && (words[1] == "TEMP" || words[1] == "TEMPORARY") &&
         words[2] == "TRIGGER";
}

Translation run(std::string_view sql, Engine engine, bool full) {
  Translation out;
  std::string error;
  auto toks = tokenize(sql, error);
  if (!toks) {
    out.error = error;
    return out;
  }
  Work w{engine, std::move(*toks), {}, {}, {}, {}};
  // One statement at a time; a trailing ';' is dropped. The engine's own CREATE TRIGGER is one
  // statement with the ';'-ended statements of its body inside; only the last ';' goes.
  const bool trigger = !full && createsTrigger(w.toks);
  if (trigger) {
    size_t last = w.toks.size();
    while (last > 0 && w.toks[last - 1].kind == T::Space) --last;
    if (last > 0 && w.toks[last - 1].kind == T::Semi) w.toks.resize(last - 1);
  }
  // Outside a trigger, the first ';' ends the statement. Only blanks, comments or more ';' may
  // follow it, so "x;;" passes and "x; y" fails.
  for (size_t i = 0; i < w.toks.size() && !trigger; ++i) {
    if (w.toks[i].kind != T::Semi) continue;
    for (size_t j = i + 1; j < w.toks.size(); ++j) {
      if (w.toks[j].kind != T::Space && w.toks[j].kind != T::Semi) {
        out.error = "more than one statement in one text";
        return out;
      }
    }
    w.toks.resize(i);
    break;
  }
  const size_t n = w.toks.size();
  w.repl.resize(n);
  w.after.resize(n);
  w.depth.resize(n);
  int depth = 0;
  // ')' lowers the depth before it is stored, so each ')' carries the same depth as its '('.
  for (size_t i = 0; i < n; ++i) {
    if (w.toks[i].kind == T::RParen) --depth;
    w.depth[i] = depth;
    if (w.toks[i].kind == T::LParen) ++depth;
    if (w.toks[i].kind != T::Space) w.sig.push_back(i);
  }
  if (depth != 0) {
    out.error = "unbalanced parentheses";
    return out;
  }
  if (w.sig.empty()) {
    out.kind = Translation::Kind::Empty;
    return out;
  }

  auto word = [&](size_t k) { return k < w.sig.size() && w.toks[w.sig[k]].kind == T::Ident ? upper(w.toks[w.sig[k]].text) : std::string(); };
  std::string first = word(0), second = word(1);
  // BEGIN, COMMIT, END or ROLLBACK, alone or followed by TRANSACTION or WORK, come back as a Kind
  // with no sql, for begin(), commit() and rollback(). "BEGIN IMMEDIATE" stays an ordinary
  // statement.
  bool onlyNoise = w.sig.size() == 1 || (w.sig.size() == 2 && (second == "TRANSACTION" || second == "WORK"));
  if (onlyNoise && first == "BEGIN") out.kind = Translation::Kind::Begin;
  else if (onlyNoise && (first == "COMMIT" || first == "END")) out.kind = Translation::Kind::Commit;
  else if (onlyNoise && first == "ROLLBACK") out.kind = Translation::Kind::Rollback;
  if (out.kind != Translation::Kind::Statement) return out;

  // In full mode PACK, alone or with one table name, becomes Empty, so nothing is run for it.
  if (full && first == "PACK") {
    if (w.sig.size() > 2 || (w.sig.size() == 2 && w.toks[w.sig[1]].kind != T::Ident)) {
      out.error = "PACK takes one table name";
      return out;
    }
    out.kind = Translation::Kind::Empty;
    return out;
  }

  // Escapes, parameters and TODAY are translated in both modes; the other passes run only in full
  // mode. resultDates runs after names and forUpdate and reads their replacements.
  if (!escapes(w, error)) {
    out.error = error;
    return out;
  }
  out.params = params(w);
  today(w);
  if (full) {
    names(w);
    if (first == "CREATE" && !createTable(w, error)) {
      out.error = error;
      return out;
    }
    if (first == "ALTER" && !alterTable(w, error)) {
      out.error = error;
      return out;
    }
    if (engine == Engine::SQLite) {
      forUpdate(w);
      resultDates(w, out);
    }
    if (engine == Engine::PostgreSQL) {
      orderByNulls(w);
      insertSelectStar(w);
      // Set so that the extra rowid column can be left out of a SELECT * result. It is not set for
      // INSERT, nor when the statement names ROWID itself.
      out.hideRowid = first != "INSERT" && selectsStar(w) && !mentionsRowid(w);
    }
  }
  out.sql = w.text();
  return out;
}

}  // namespace

// translateNative handles only escapes, parameters, TODAY, transaction words and trigger bodies;
// names, types and the engine passes are left as written.
Translation translate(std::string_view sql, Engine engine) { return run(sql, engine, true); }
Translation translateNative(std::string_view sql, Engine engine) { return run(sql, engine, false); }

}  // namespace q32

// Gives an empty text whenever ok() is false, so a refused statement cannot be told apart from an
// empty one.
std::string VXRParseSQL(std::string_view sql, q32::Engine engine) {
  auto t = q32::translate(sql, engine);
  return t.ok() ? t.sql : std::string();
}

std::string VXRParseNativeSQL(std::string_view sql, q32::Engine engine) {
  auto t = q32::translateNative(sql, engine);
  return t.ok() ? t.sql : std::string();
}
