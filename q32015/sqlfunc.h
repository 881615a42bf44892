// The dialect's functions as the engines compute them. SQLite calls these; PostgreSQL
// has the same rules written in SQL (pg_db.cpp), and the dialect tests hold the two
// to one result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace q32::sqlfn {

// NUMVAL: the number at the start of the text after blanks ("12.50", "-3", ".5",
// "7 lbs" -> 7); 0 for blank or anything else.
double numval(std::string_view text);

// A double as both engines show a floating result: up to 15 significant digits.
std::string g15(double v);

// v rounded half away from zero to d decimals (from its 15 significant digits),
// written with exactly d decimals.
std::string fixed(double v, int d);

// STR(x, w, d): fixed(x, d) right-aligned in w characters, or w asterisks when it
// does not fit.
std::string str(double v, int width = 10, int decimals = 0);

// LEFT/RIGHT by characters (UTF-8); a negative count keeps all but that many from
// the other end.
std::string left(std::string_view text, long long n);
std::string right(std::string_view text, long long n);

}  // namespace q32::sqlfn
