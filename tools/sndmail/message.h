// The mail sender's command line and the message it makes of it.
//
//   sndmail -b BODYFILE -s SUBJECT -f SENDER -r RECIPIENT [-c COPY] [-a ATTACHMENT]
//           [-D DOMAIN] [-X SERVER[:PORT]] [-u USER] [-p PASSWORD] [-d]
//
// The suite writes its command lines without blanks inside arguments: in SUBJECT every "_" stands
// for a blank, and so does every "_" before the "@" of SENDER, which gives the sender's display
// name ("Automatic_Credit_Email@corvid.com" is "Automatic Credit Email <Automatic_Credit_Email@
// corvid.com>"). A sender may also be written "Display Name <address>". -r and -c may be given more
// than once. DOMAIN is the name this machine gives itself to the server (EHLO). -d removes the body
// file as soon as it has been read, so that its caller need not wait to clean up.
//
// The password is best handed over in the environment, LTL_MAIL_PASSWORD, which only the
// sender's own user can read; -p puts it where every user of the machine can see it and is kept
// for older callers only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sndmail {

inline constexpr const char* kPasswordVariable = "LTL_MAIL_PASSWORD";
// A PEM file of certificate authorities to trust besides the system's (a site's own mail server).
inline constexpr const char* kCaFileVariable = "LTL_MAIL_CA_FILE";

// Exit statuses: what went wrong, for the caller to tell its user.
enum Exit : int {
  kSent = 0,
  kUsage = 1,           // wrong command line, or an argument that cannot go into a message
  kFileError = 2,       // the body or attachment file cannot be read
  kUnreachable = 3,     // the mail server cannot be reached (name, connection, time-out)
  kLoginRefused = 4,    // the server refused the user name or password
  kAddressRefused = 5,  // the server refused the sender or a recipient
  kFailed = 6,          // any other failure of the delivery (secure connection, server error)
};

struct Address {
  std::string display;  // may be empty
  std::string address;  // local@domain
};

struct Options {
  std::string bodyFile, subject, sender, server, domain, user, password, attachment;
  std::vector<std::string> recipients, copies;
  bool removeBody = false;
  bool help = false;
};

// Parses argv (without the program name). Nullopt with the reason for a wrong command line.
std::optional<Options> parseArguments(const std::vector<std::string>& args, std::string& error);

// "a@b.c" or "Name <a@b.c>"; nullopt when it is not a plain address (no blanks, line breaks or
// specials, one "@" with something on both sides).
std::optional<Address> parseAddress(std::string_view text);
// The sender as the suite writes it (see above).
std::optional<Address> parseSender(std::string_view text);
// "_" read as blanks.
std::string blanksFromUnderscores(std::string_view text);

// The server argument: "host", "host:port", "[v6]:port", or a URL "smtp://..." / "smtps://...".
struct Server {
  std::string host;
  int port = 25;
  bool implicitTls = false;  // smtps (port 465)
  // "smtp://host:port" or "smtps://host:port", as the transfer library takes it.
  std::string url() const;
  bool isLoopback() const;
};
std::optional<Server> parseServer(std::string_view text);

struct Attachment {
  std::string name;  // file name shown to the reader
  std::string data;
};

// The whole message, headers and body, lines ended by CRLF. Nullopt with the reason when a
// header value holds a line break. `messageId` and `date` are given by the caller so that a
// message can be made again the same.
std::optional<std::string> composeMessage(const Address& from, const std::vector<Address>& to,
                                          const std::vector<Address>& cc, std::string_view subject,
                                          std::string_view body, const std::optional<Attachment>& attachment,
                                          std::string_view date, std::string_view messageId,
                                          std::string& error);

// Base64 in lines of 76 characters, each ended by CRLF.
std::string base64Lines(std::string_view data);

}  // namespace sndmail
