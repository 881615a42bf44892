// Text helpers of the framework library: trimming, sprintf-style formatting into bounded
// buffers, and copying into caller buffers without ever writing past them.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

// Removes trailing blanks (spaces, tabs, CR, LF) in place, so that a fixed-width column read
// from the database compares equal to an exact literal. Returns its argument; null is left alone.
char* TRIM(char* text);
std::string& TRIM(std::string& text);

// sprintf-style formatting. The bounded form never writes more than size bytes (the text is cut
// and still ends with a terminator) and returns the length the whole text needed, as snprintf
// does, so that a caller can tell a cut text from a whole one.
int _VXRsprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
template <size_t N, class... Args>
int _VXRsprintf(char (&buffer)[N], const char* format, Args... args) {
  return _VXRsprintf(static_cast<char*>(buffer), N, format, args...);
}
// The same into a string of whatever length the text needs.
std::string _Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string _VFmt(const char* format, va_list args);

namespace q32 {

std::string_view trimRight(std::string_view text);
std::string_view trimLeft(std::string_view text);
std::string_view trim(std::string_view text);
std::string upper(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);

// Copies text into a caller's buffer of size bytes (terminator included). Returns false when the
// text had to be cut; a zero-size buffer or a null pointer receives nothing.
bool copyToBuffer(char* buffer, size_t size, std::string_view text);

}  // namespace q32
