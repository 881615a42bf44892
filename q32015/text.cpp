/*
 * Trims trailing blanks from C strings, std::string and string_view, formats printf-style into
 * bounded buffers or sized strings, and copies views into caller buffers. _Fmt hands its arguments
 * to _VFmt, which measures the text with one vsnprintf pass and writes it with a second.
 */
#include "q32015/text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

char* TRIM(char* text) {
  if (!text) return text;
  size_t n = std::strlen(text);
  while (n > 0 && isBlank(text[n - 1])) --n;
  // Cuts in place by writing the terminator just after the last non-blank byte; an all-blank
  // string becomes empty.
  text[n] = '\0';
  return text;
}

std::string& TRIM(std::string& text) {
  while (!text.empty() && isBlank(text.back())) text.pop_back();
  return text;
}

int _VXRsprintf(char* buffer, size_t size, const char* format, ...) {
  if (!format) return -1;
  va_list ap;
  va_start(ap, format);
  // A zero size passes a null buffer, and a null buffer passes size 0, so vsnprintf only measures.
  // The return is the full length, so a result of size or more means the text was cut.
  int n = std::vsnprintf(size ? buffer : nullptr, buffer ? size : 0, format, ap);
  va_end(ap);
  return n;
}

std::string _VFmt(const char* format, va_list args) {
  if (!format) return std::string();
  va_list copy;
  // The measuring pass consumes a va_list, so it runs on a copy and args stays usable for the
  // writing pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  // size() + 1 lets vsnprintf put its terminator into the byte std::string keeps past its end.
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}

std::string _Fmt(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string s = _VFmt(format, ap);
  va_end(ap);
  return s;
}

namespace q32 {

std::string_view trimRight(std::string_view text) {
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view trimLeft(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view trim(std::string_view text) { return trimLeft(trimRight(text)); }

std::string upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool copyToBuffer(char* buffer, size_t size, std::string_view text) {
  if (!buffer || size == 0) return text.empty();
  // At most size - 1 bytes fit before the terminator: size 4 and "hello" copy "hel" and return
  // false.
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n == text.size();
}

}  // namespace q32
