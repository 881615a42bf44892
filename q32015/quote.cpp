/*
 * Prepares text, dates and names for SQL. cleanText turns arbitrary bytes into UTF-8 without NUL,
 * reading stray bytes as Windows-1252, and quote and Value::date build on it so the literals and
 * messages they produce are valid text. isoDate normalises the accepted date spellings to
 * YYYY-MM-DD through validDate, and Value::date wraps its three outcomes as a Date, a NULL or an
 * Invalid value. Ident accepts only ASCII names that are not in kKeywords, and Sql::substitute
 * places such names into statement text for Sql::format.
 */
#include "q32015/quote.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "q32015/dates.h"

namespace q32 {

namespace {

// Words either engine would read as syntax rather than as a name. USER and CURRENT
// are absent on purpose: the suite uses them as column names and the translator
// quotes them.
constexpr std::array kKeywords = {
    "ADD",        "ALL",       "ALTER",     "AND",        "ANY",       "AS",        "ASC",
    "BEGIN",      "BETWEEN",   "BY",        "CASE",       "CAST",      "CHECK",     "COLLATE",
    "COLUMN",     "COMMIT",    "CONSTRAINT", "CREATE",    "CROSS",     "DEFAULT",   "DELETE",
    "DESC",       "DISTINCT",  "DO",        "DROP",       "ELSE",      "END",       "ESCAPE",
    "EXCEPT",     "EXISTS",    "FALSE",     "FETCH",      "FOR",       "FOREIGN",   "FROM",
    "FULL",       "GRANT",     "GROUP",     "HAVING",     "IN",        "INDEX",     "INNER",
    "INSERT",     "INTERSECT", "INTO",      "IS",         "ISNULL",    "JOIN",      "LEFT",
    "LIKE",       "LIMIT",     "NATURAL",   "NOT",        "NOTNULL",   "NULL",      "OFFSET",
    "ON",         "OR",        "ORDER",     "OUTER",      "PRIMARY",   "REFERENCES", "RETURNING",
    "RIGHT",      "ROLLBACK",  "SELECT",    "SET",        "SOME",      "TABLE",     "THEN",
    "TO",         "TRUE",      "UNION",     "UNIQUE",     "UPDATE",    "USING",     "VALUES",
    "WHEN",       "WHERE",     "WINDOW",    "WITH",
};

// Upper-cases a copy before the search, so "select" and "Select" both match the entry "SELECT" and
// are refused as names.
bool isKeyword(std::string_view name) {
  std::string upper(name);
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return std::find(kKeywords.begin(), kKeywords.end(), upper) != kKeywords.end();
}

// Windows-1252 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kCp1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Only the one-, two- and three-byte forms are written, because cleanText, the only caller, passes
// either a kCp1252 entry (a char16_t) or a byte in 0xA0..0xFF. Byte 0xE9 gives 0xC0|(0xE9>>6) =
// 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t utf8Length(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  char32_t cp;
  // Lead bytes 0xC0, 0xC1 and 0xF5..0xFF fall through to the else branch; 0xC0 and 0xC1 could only
  // start overlong two-byte forms.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is not well formed.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Rejects overlong three- and four-byte forms, code points past 0x10FFFF and UTF-16 surrogates.
  // For example, 0xE0 0x80 0x80 decodes to 0, so it gives 0 rather than 3.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Day limits come from the table, and February gets 29 days in leap years: 2000 passes isLeap by
// the 400 rule, while 1900 fails by the 100 rule. Years outside 1..9999 are refused, so the %04d
// output stays four digits.
bool validDate(int y, int m, int d) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  return d <= days[m - 1] + (m == 2 && isLeap(y) ? 1 : 0);
}

// Reads 1..max digits at s[i]; -1 when there are none.
int readNumber(std::string_view s, size_t& i, size_t max, size_t* count = nullptr) {
  // Stops after max digits, so with max 2 the text "123" yields 12 and leaves i at the '3'. count
  // receives the number of digits read, which isoDate uses to tell the layouts apart.
  size_t start = i;
  int v = 0;
  while (i < s.size() && i - start < max && std::isdigit(static_cast<unsigned char>(s[i])))
    v = v * 10 + (s[i++] - '0');
  if (count) *count = i - start;
  return i == start ? -1 : v;
}

}  // namespace

// A NUL byte, or any byte at or above 0x80 that does not start a well-formed UTF-8 sequence, makes
// the text unclean.
bool isCleanText(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n = utf8Length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string cleanText(std::string_view text) {
  // Clean text is returned unchanged. Because the rebuilt output is always clean,
  // cleanText(cleanText(x)) equals cleanText(x).
  if (isCleanText(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) {
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (size_t n = utf8Length(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      // A byte outside any valid sequence becomes one character: 0x80..0x9F through the kCp1252
      // table, and 0xA0..0xFF as the code point of the same value.
      appendUtf8(out, c < 0xA0 ? kCp1252[c - 0x80] : c);
      ++i;
    }
  }
  return out;
}

// Only the single quote is doubled, so it's becomes 'it''s'. NUL and non-UTF-8 bytes were already
// handled by cleanText.
std::string quote(std::string_view text) {
  std::string clean = cleanText(text);
  std::string out;
  out.reserve(clean.size() + 2);
  out += '\'';
  for (char c : clean) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

// "50%_a" becomes "50\%\_a". The text is not cleaned here.
std::string likeEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::optional<std::string> isoDate(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // Blank text gives an empty string rather than nullopt, and Value::date turns that into NULL.
  if (text.empty()) return std::string();
  // Exactly eight digits are read as MMDDYYYY before the separated forms are tried: "07042024"
  // gives m 7, d 4, y 2024 and so "2024-07-04".
  if (text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // MMDDYYYY, as dates are typed into the entry fields without separators.
    int m = (text[0] - '0') * 10 + (text[1] - '0'), d = (text[2] - '0') * 10 + (text[3] - '0');
    int y = std::atoi(std::string(text.substr(4)).c_str());
    if (!validDate(y, m, d)) return std::nullopt;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return std::string(buf);
  }
  size_t i = 0, n1 = 0;
  int a = readNumber(text, i, 4, &n1);
  // The first number may have up to four digits. A fifth digit lands in sep and fails the
  // separator test, as does text that ends right after the number.
  if (a < 0 || i >= text.size()) return std::nullopt;
  char sep = text[i];
  if (sep != '/' && sep != '-') return std::nullopt;
  ++i;
  int b = readNumber(text, i, 2);
  // The second separator must repeat the first, so "7/4-2024" is refused.
  if (b < 0 || i >= text.size() || text[i] != sep) return std::nullopt;
  ++i;
  size_t n3 = 0;
  int c = readNumber(text, i, 4, &n3);
  // The whole trimmed text must be consumed, so characters after the third number are refused.
  if (c < 0 || i != text.size()) return std::nullopt;
  int y, m, d;
  // Only digit counts decide the layout. "2024-7-4" has n1 4 and is read year first, while
  // "7/4/24" has n1 1 and n3 2, so its year goes through expandTwoDigitYear.
  if (n1 == 4) {  // YYYY-MM-DD
    if (n3 > 2) return std::nullopt;
    y = a, m = b, d = c;
  } else {  // MM/DD/YYYY or MM/DD/YY
    // Three-digit months or years, as in "123/4/2024" or "7/4/202", are refused here.
    if (n1 > 2 || (n3 != 2 && n3 != 4)) return std::nullopt;
    m = a, d = b, y = c;
    if (n3 == 2) y = expandTwoDigitYear(y);
  }
  if (!validDate(y, m, d)) return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return std::string(buf);
}

// A blank date keeps the default NULL kind. An unreadable one keeps a message with at most 40
// bytes of the input, cleaned so that a cut inside a UTF-8 sequence still yields valid text.
Value Value::date(std::string_view text) {
  Value v;
  auto iso = isoDate(text);
  if (!iso) {
    v.kind_ = Kind::Invalid;
    v.text_ = "not a date: " + cleanText(text.substr(0, 40));
  } else if (!iso->empty()) {
    v.kind_ = Kind::Date;
    v.text_ = *iso;
  }
  return v;
}

// The first byte must be an ASCII letter, and later bytes may also be digits or '_', so "_X" and
// "1X" fail. The keyword test runs last: "SELECTED" passes while "select" fails.
bool Ident::valid(std::string_view name) {
  if (name.empty() || name.size() > 63) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0])) || static_cast<unsigned char>(name[0]) >= 0x80)
    return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || !(std::isalnum(u) || c == '_')) return false;
  }
  return !isKeyword(name);
}

Ident::Ident(std::string_view name) : name_(name) {
  if (!valid(name))
    throw std::invalid_argument("not a valid SQL name: \"" + cleanText(name.substr(0, 80)) + "\"");
}

// Built through the Unchecked constructor, so a refused name yields nullopt rather than the
// exception the public constructor throws.
std::optional<Ident> Ident::check(std::string_view name) {
  if (!valid(name)) return std::nullopt;
  return Ident(name, Unchecked{});
}

// Walks fmt once and uses the names in order. With names T and C, "FROM %s WHERE %s LIKE 'a%%'"
// becomes "FROM T WHERE C LIKE 'a%'". A '%' followed by anything else, or at the end, is copied as
// is.
std::string Sql::substitute(std::string_view fmt, std::initializer_list<const std::string*> names) {
  std::string out;
  out.reserve(fmt.size() + 32);
  auto next = names.begin();
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == 's') {
      if (next == names.end()) throw std::invalid_argument("more %s than names in: " + std::string(fmt));
      out += **next++;
      ++i;
    } else {
      out += fmt[i];
    }
  }
  if (next != names.end()) throw std::invalid_argument("more names than %s in: " + std::string(fmt));
  return out;
}

}  // namespace q32
