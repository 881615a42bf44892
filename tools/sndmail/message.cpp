/*
 * Parses a mail tool's command line, sender, recipient and server texts, and composes the message
 * text it sends. parseArguments gathers the raw option values. parseAddress, parseSender and
 * parseServer turn those texts into Address and Server values. composeMessage then builds the
 * headers and a body that is either plain 7-bit text or base64, wrapped in a multipart/mixed
 * envelope when an attachment is given. Header texts that are not ASCII become one base64 encoded
 * word, and every line ends in CRLF.
 */
#include "tools/sndmail/message.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>

namespace sndmail {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool hasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Checks only the shape of UTF-8 sequences: a lead byte announcing 1 to 3 continuation bytes, each
// of the form 10xxxxxx. Overlong forms and surrogate code points still pass.
bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // A stray continuation byte or a lead byte of 0xF8 or above gives -1. A sequence cut off by
    // the end of the text fails the length test before its bytes are read.
    if (more < 0 || s.size() - i < static_cast<size_t>(more) + 1) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// Text that is not well-formed UTF-8 is labelled Latin-1, where any byte sequence is valid.
const char* charsetOf(std::string_view s) {
  return isUtf8(s) ? "utf-8" : "iso-8859-1";
}

// Each 3 input bytes give 4 characters. A remainder of 1 byte gives 2 characters plus "==", and a
// remainder of 2 bytes gives 3 plus "=". For example, "Ma" packs to 0x4D6100, whose 6-bit groups
// 19, 22 and 4 give "TWE=".
std::string base64(std::string_view data) {
  static const char* const k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(data[i]) << 16) |
                 (static_cast<unsigned char>(data[i + 1]) << 8) | static_cast<unsigned char>(data[i + 2]);
    out += k[v >> 18];
    out += k[(v >> 12) & 63];
    out += k[(v >> 6) & 63];
    out += k[v & 63];
  }
  if (i < data.size()) {
    unsigned v = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size()) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    out += k[v >> 18];
    out += k[(v >> 12) & 63];
    out += i + 1 < data.size() ? k[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A header text: as it is when plain ASCII, else one encoded word.
std::string headerText(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  return "=?" + std::string(charsetOf(text)) + "?B?" + base64(text) + "?=";
}

std::string mailbox(const Address& a) {
  if (a.display.empty()) return a.address;
  if (!isAscii(a.display)) return headerText(a.display) + " <" + a.address + ">";
  // Display names made only of letters, digits, blanks and the listed symbols go out bare. Any
  // other ASCII name is quoted, with '"' and '\' escaped, so "Smith, John" is written inside
  // quotes.
  bool plain = std::all_of(a.display.begin(), a.display.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || std::strchr("!#$%&'*+-/=?^_`{|}~", c);
  });
  if (plain) return a.display + " <" + a.address + ">";
  std::string quoted = "\"";
  for (char c : a.display) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" <" + a.address + ">";
}

std::string mailboxList(const std::vector<Address>& list) {
  std::string out;
  for (const auto& a : list) {
    if (!out.empty()) out += ", ";
    out += mailbox(a);
  }
  return out;
}

// Every line ended by CRLF, whatever the file used (LF, CR or CRLF).
std::string crlfLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  // A CR directly followed by LF counts as one break: "a\r\nb" yields one CRLF, while "a\r\rb"
  // yields two.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Reports a line longer than 998 characters, not counting its CRLF; composeMessage then sends the
// body as base64 instead of 7bit.
bool hasLongLine(std::string_view text) {
  size_t start = 0;
  // Using <= also checks the empty piece after a final CRLF. After the last piece, start becomes
  // size + 2 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (end - start > 998) return true;
    start = end + 2;
  }
  return false;
}

// Seeding from the message ID makes the boundary repeatable: the same ID always gives the same 24
// characters after the fixed prefix.
std::string boundary(std::string_view seed) {
  std::seed_seq seq(seed.begin(), seed.end());
  std::mt19937_64 g(seq);
  static const char* const k = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string b = "=_sndmail_";
  for (int i = 0; i < 24; ++i) b += k[g() % 36];
  return b;
}

}  // namespace

std::string blanksFromUnderscores(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '_', ' ');
  return out;
}

std::optional<Address> parseAddress(std::string_view text) {
  text = trim(text);
  Address a;
  size_t lt = text.find('<');
  if (lt != std::string_view::npos) {
    if (text.back() != '>') return std::nullopt;
    std::string_view display = trim(text.substr(0, lt));
    if (display.size() >= 2 && display.front() == '"' && display.back() == '"')
      display = display.substr(1, display.size() - 2);
    if (hasLineBreak(display)) return std::nullopt;
    a.display = std::string(display);
    // The length size - lt - 2 drops both the '<' and the closing '>' checked above.
    text = trim(text.substr(lt + 1, text.size() - lt - 2));
  }
  if (text.empty() || text.size() > 254) return std::nullopt;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || std::strchr("<>()[],;:\"\\", c)) return std::nullopt;
  }
  size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == text.size() ||
      text.find('@', at + 1) != std::string_view::npos)
    return std::nullopt;
  std::string_view domain = text.substr(at + 1);
  if (domain.front() == '.' || domain.back() == '.') return std::nullopt;
  a.address = std::string(text);
  return a;
}

std::optional<Address> parseSender(std::string_view text) {
  auto a = parseAddress(text);
  if (!a) return a;
  if (a->display.empty()) {
    std::string_view local = std::string_view(a->address).substr(0, a->address.find('@'));
    if (local.find('_') != std::string_view::npos) a->display = blanksFromUnderscores(local);
  }
  return a;
}

std::string Server::url() const {
  // A host holding ':' is an IPv6 literal and must be bracketed so that its colons are not read as
  // the port separator.
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return std::string(implicitTls ? "smtps://" : "smtp://") + h + ":" + std::to_string(port);
}

bool Server::isLoopback() const {
  // The test is purely textual; other names or addresses that reach the loopback interface are not
  // recognised.
  return host == "localhost" || host == "::1" || host.starts_with("127.");
}

std::optional<Server> parseServer(std::string_view text) {
  text = trim(text);
  Server s;
  bool schemeGiven = false;
  if (text.starts_with("smtps://")) {
    s.implicitTls = true;
    s.port = 465;
    text.remove_prefix(8);
    schemeGiven = true;
  } else if (text.starts_with("smtp://")) {
    text.remove_prefix(7);
    schemeGiven = true;
  }
  if (!text.empty() && text.back() == '/') text.remove_suffix(1);
  std::string_view port;
  if (text.starts_with("[")) {
    size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    s.host = std::string(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
    }
  } else {
    // With exactly one colon, the text splits into host and port. With two or more, it is taken
    // whole as a bare IPv6 host with no port.
    size_t colon = text.rfind(':');
    if (colon != std::string_view::npos && text.find(':') == colon) {
      s.host = std::string(text.substr(0, colon));
      port = text.substr(colon + 1);
    } else {
      s.host = std::string(text);
    }
  }
  if (s.host.empty()) return std::nullopt;
  for (char c : s.host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '_'))
      return std::nullopt;
  // The ends_with test catches "host:" with an empty port, which is then rejected.
  if (!port.empty() || text.ends_with(":")) {
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        }))
      return std::nullopt;
    // Five digits at most keeps atoi in range; the check below still rejects 0 and values from
    // 65536 to 99999.
    s.port = std::atoi(std::string(port).c_str());
    if (s.port < 1 || s.port > 65535) return std::nullopt;
    if (!schemeGiven && s.port == 465) s.implicitTls = true;
  }
  return s;
}

// "-h" returns at once, ignoring later arguments. Every other option except "-d" is a
// two-character flag from kWithValue followed by its value. -r and -c accumulate, while a repeated
// single-valued option keeps its last value. The required options are checked in the order -b, -f,
// -r, -X, and only the first missing one is reported.
std::optional<Options> parseArguments(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      o.help = true;
      return o;
    }
    if (a == "-d") {
      o.removeBody = true;
      continue;
    }
    static const std::string kWithValue = "bsfrcaDXup";
    if (a.size() != 2 || a[0] != '-' || kWithValue.find(a[1]) == std::string::npos) {
      error = "unknown option " + a;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = "option " + a + " needs a value";
      return std::nullopt;
    }
    const std::string& v = args[++i];
    switch (a[1]) {
      case 'b':
        o.bodyFile = v;
        break;
      case 's':
        o.subject = v;
        break;
      case 'f':
        o.sender = v;
        break;
      case 'r':
        o.recipients.push_back(v);
        break;
      case 'c':
        o.copies.push_back(v);
        break;
      case 'a':
        o.attachment = v;
        break;
      case 'D':
        o.domain = v;
        break;
      case 'X':
        o.server = v;
        break;
      case 'u':
        o.user = v;
        break;
      case 'p':
        o.password = v;
        break;
    }
  }
  if (o.bodyFile.empty())
    error = "no body file (-b)";
  else if (o.sender.empty())
    error = "no sender (-f)";
  else if (o.recipients.empty())
    error = "no recipient (-r)";
  else if (o.server.empty())
    error = "no mail server (-X)";
  if (!error.empty()) return std::nullopt;
  return o;
}

std::string base64Lines(std::string_view data) {
  std::string b = base64(data), out;
  // Cuts the base64 text into lines of at most 76 characters, each ending in CRLF; empty data
  // gives an empty string.
  for (size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
  return out;
}

// A subject holding a line break is refused so that it cannot start a new header. The body is sent
// as 7bit only when it is all ASCII with no line over 998 characters; otherwise it is sent as
// base64 labelled utf-8 or iso-8859-1. The attachment, if any, always goes as base64
// application/octet-stream.
std::optional<std::string> composeMessage(const Address& from, const std::vector<Address>& to,
                                          const std::vector<Address>& cc, std::string_view subject,
                                          std::string_view body, const std::optional<Attachment>& attachment,
                                          std::string_view date, std::string_view messageId,
                                          std::string& error) {
  if (hasLineBreak(subject)) {
    error = "the subject holds a line break";
    return std::nullopt;
  }
  // Line ends are normalised first, so the long-line test and both encodings see CRLF lines.
  std::string text = crlfLines(body);
  bool raw = isAscii(text) && !hasLongLine(text);
  std::string bodyHeaders =
      raw ? "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n"
          : "Content-Type: text/plain; charset=" + std::string(charsetOf(text)) +
                "\r\nContent-Transfer-Encoding: base64\r\n";
  std::string bodyText = raw ? text : base64Lines(text);

  std::string m;
  m += "Date: " + std::string(date) + "\r\n";
  m += "From: " + mailbox(from) + "\r\n";
  m += "To: " + mailboxList(to) + "\r\n";
  if (!cc.empty()) m += "Cc: " + mailboxList(cc) + "\r\n";
  m += "Subject: " + headerText(subject) + "\r\n";
  m += "Message-ID: <" + std::string(messageId) + ">\r\n";
  m += "MIME-Version: 1.0\r\n";
  if (!attachment) {
    m += bodyHeaders + "\r\n" + bodyText;
    return m;
  }
  std::string b = boundary(messageId);
  std::string name = attachment->name;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '"' || c == '\\' || c == '\r' || c == '\n'; }, '_');
  m += "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n";
  m += "--" + b + "\r\n" + bodyHeaders + "\r\n" + bodyText;
  // The next boundary line must start on its own line. A raw body not ending in CRLF, or an empty
  // one, gets a CRLF added here.
  if (!bodyText.ends_with("\r\n")) m += "\r\n";
  m += "--" + b + "\r\n";
  m += "Content-Type: application/octet-stream; name=\"" + headerText(name) + "\"\r\n";
  m += "Content-Transfer-Encoding: base64\r\n";
  m += "Content-Disposition: attachment; filename=\"" + headerText(name) + "\"\r\n\r\n";
  m += base64Lines(attachment->data);
  // The trailing "--" marks this as the closing boundary of the multipart body.
  m += "--" + b + "--\r\n";
  return m;
}

}  // namespace sndmail
