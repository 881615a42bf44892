// Values and identifiers on their way into SQL.
//
// A value typed by a user, read from a file or taken from another table reaches SQL
// only as a bound parameter (q32::Sql with '?', VXRConnection::BindParam) or through
// q32::quote(). A name built from data (a work table "TMP" + bill rep, a history
// table) goes through q32::Ident, which refuses anything but a plain name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace q32 {

// One bound parameter.
class Value {
 public:
  enum class Kind { Null, Text, Integer, Real, Date, Invalid };

  Value() = default;  // NULL
  Value(std::string_view text) : kind_(Kind::Text), text_(text) {}
  Value(const char* text) : kind_(text ? Kind::Text : Kind::Null), text_(text ? text : "") {}
  Value(const std::string& text) : kind_(Kind::Text), text_(text) {}
  Value(int v) : kind_(Kind::Integer), int_(v) {}
  Value(long v) : kind_(Kind::Integer), int_(v) {}
  Value(long long v) : kind_(Kind::Integer), int_(v) {}
  Value(double v) : kind_(Kind::Real), real_(v) {}

  static Value null() { return Value(); }
  // A date for a DATE column from "MM/DD/YYYY" (or "YYYY-MM-DD"); blank is NULL.
  // Anything else gives an Invalid value that refuses to bind.
  static Value date(std::string_view text);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  // Text, ISO date, or the reason an Invalid value was refused.
  const std::string& text() const { return text_; }
  long long integer() const { return int_; }
  double real() const { return real_; }

 private:
  Kind kind_ = Kind::Null;
  std::string text_;
  long long int_ = 0;
  double real_ = 0;
};

// A table, column or index name that is safe to place in SQL text: a letter, then
// letters, digits or '_', at most 63 characters, and not an SQL keyword.
class Ident {
 public:
  // Throws std::invalid_argument naming the refused text.
  explicit Ident(std::string_view name);
  static bool valid(std::string_view name);
  static std::optional<Ident> check(std::string_view name);

  const std::string& str() const { return name_; }
  operator const std::string&() const { return name_; }

 private:
  struct Unchecked {};
  Ident(std::string_view name, Unchecked) : name_(name) {}
  std::string name_;
};

// A statement of the suite dialect with its bound values:
//   q32::Sql("SELECT NAME FROM VXRAR50 WHERE REFERENCE = ?").bind(ref)
//   q32::Sql::format("SELECT * FROM %s WHERE %s = ? AND RECNO != ?", table, column)
//       .bind(value).bind(recno)
// format() takes only checked identifiers, so a value cannot be spliced by mistake.
class Sql {
 public:
  Sql() = default;
  explicit Sql(std::string text) : text_(std::move(text)) {}

  template <class... I>
    requires(std::is_same_v<std::remove_cvref_t<I>, Ident> && ...)
  static Sql format(std::string_view fmt, const I&... idents) {
    return Sql(substitute(fmt, {&idents.str()...}));
  }

  Sql& bind(Value v) & {
    params_.push_back(std::move(v));
    return *this;
  }
  Sql&& bind(Value v) && {
    params_.push_back(std::move(v));
    return std::move(*this);
  }
  Sql& bindDate(std::string_view mdy) & { return bind(Value::date(mdy)); }
  Sql&& bindDate(std::string_view mdy) && { return std::move(*this).bind(Value::date(mdy)); }

  const std::string& text() const { return text_; }
  const std::vector<Value>& params() const { return params_; }

 private:
  // Replaces each %s of fmt with the next name; %% is a percent sign. Throws
  // std::invalid_argument when the counts differ.
  static std::string substitute(std::string_view fmt, std::initializer_list<const std::string*> names);
  std::string text_;
  std::vector<Value> params_;
};

// 'text' as an SQL string literal: quotes doubled, NUL characters dropped, text that is
// not UTF-8 taken as Windows-1252.
std::string quote(std::string_view text);

// A LIKE pattern that matches text literally, for "LIKE ? ESCAPE '\'" with a
// trailing '%' added by the caller: escapes '%', '_' and '\'.
std::string likeEscape(std::string_view text);

// Text as it may be handed to a database: valid UTF-8 without NUL characters. Bytes
// that do not form UTF-8 are read as Windows-1252, the encoding of the suite's files.
std::string cleanText(std::string_view text);
bool isCleanText(std::string_view text);

// "MM/DD/YYYY", "M/D/YYYY", "MM/DD/YY", "MMDDYYYY" or "YYYY-MM-DD" to "YYYY-MM-DD";
// nullopt when it is not a calendar date. Blank text gives an empty string.
std::optional<std::string> isoDate(std::string_view text);

}  // namespace q32
