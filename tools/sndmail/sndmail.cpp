// sndmail: sends one e-mail over SMTP. The command line is described in message.h; the exit
// status says what went wrong (Exit), with one line on standard error.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sndmail/message.h"
#include "tools/sndmail/smtp.h"

namespace {

const char* const kUsage =
    "usage: sndmail -b BODYFILE -s SUBJECT -f SENDER -r RECIPIENT [-c COPY] [-a ATTACHMENT]\n"
    "               [-D DOMAIN] [-X SERVER[:PORT]] [-u USER] [-p PASSWORD] [-d]\n"
    "Sends the text of BODYFILE as one e-mail. In SUBJECT, and before the @ of SENDER, \"_\" stands\n"
    "for a blank. -r and -c may be repeated. -d removes BODYFILE once it has been read.\n"
    "The password is read from the environment variable LTL_MAIL_PASSWORD (preferred: -p shows it\n"
    "to every user of the machine); LTL_MAIL_CA_FILE names extra certificate authorities.\n"
    "Exit status: 0 sent, 1 wrong command line, 2 file not readable, 3 server not reachable,\n"
    "4 login refused, 5 sender or recipient refused, 6 other failure.\n";

// Writes the message as one line on standard error and returns the status, so that callers can
// simply return fail(...).
int fail(int status, const std::string& message) {
  std::cerr << "sndmail: " << message << "\n";
  return status;
}

// Reads the whole file in binary. Gives nullopt when the file cannot be opened or a read error
// occurs; an empty file gives an empty string.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return s.str();
}

// Formats local time as day name, day, month name, four-digit year, time, and a signed hhmm offset
// from UTC.
std::string rfc5322Date(std::time_t now) {
  std::tm tm{};
  localtime_r(&now, &tm);
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // tm_gmtoff is in seconds east of UTC: -19800 seconds gives -330 minutes, printed as -0530.
  long offset = tm.tm_gmtoff / 60;
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char out[64];
  std::snprintf(out, sizeof out, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, offset / 60,
                offset % 60);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // The password is taken out of the environment before anything else can see or inherit it.
  std::string envPassword;
  if (const char* p = std::getenv(sndmail::kPasswordVariable)) envPassword = p;
  // Removed so that no process started from here inherits it.
  unsetenv(sndmail::kPasswordVariable);

  std::string error;
  // argv[0], the program name, is left out.
  auto options = sndmail::parseArguments(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    // One line, as callers show it to their users; -h gives the whole usage.
    return fail(sndmail::kUsage, error);
  }
  if (options->help) {
    std::cout << kUsage;
    return sndmail::kSent;
  }
  const auto& o = *options;

  // The body is read first, and removed when asked, whatever happens to the delivery afterwards.
  auto body = readFile(o.bodyFile);
  // Removal happens before the read result is checked, so the file goes even when it could not be
  // read; a failed removal is ignored.
  if (o.removeBody) {
    std::error_code ec;
    std::filesystem::remove(o.bodyFile, ec);
  }
  if (!body) return fail(sndmail::kFileError, "cannot read the body file " + o.bodyFile);

  auto from = sndmail::parseSender(o.sender);
  if (!from) return fail(sndmail::kUsage, "not a mail address: sender " + o.sender);
  std::vector<sndmail::Address> to, cc;
  sndmail::Envelope e;
  // To and Cc addresses go into one envelope list, To first. Any bad address stops the run before
  // anything is sent.
  for (const auto& r : o.recipients) {
    auto a = sndmail::parseAddress(r);
    if (!a) return fail(sndmail::kUsage, "not a mail address: recipient " + r);
    to.push_back(*a);
    e.recipients.push_back(a->address);
  }
  for (const auto& r : o.copies) {
    auto a = sndmail::parseAddress(r);
    if (!a) return fail(sndmail::kUsage, "not a mail address: copy " + r);
    cc.push_back(*a);
    e.recipients.push_back(a->address);
  }
  auto server = sndmail::parseServer(o.server);
  if (!server) return fail(sndmail::kUsage, "not a mail server: " + o.server);

  std::optional<sndmail::Attachment> attachment;
  // An empty -a means no attachment; the name shown to the reader is only the last path component.
  if (!o.attachment.empty()) {
    auto data = readFile(o.attachment);
    if (!data) return fail(sndmail::kFileError, "cannot read the attachment " + o.attachment);
    attachment = sndmail::Attachment{std::filesystem::path(o.attachment).filename().string(), *data};
  }

  std::time_t now = std::time(nullptr);
  std::random_device rd;
  std::string messageId = std::to_string(now) + "." + std::to_string(getpid()) + "." + std::to_string(rd()) +
                          "@" + (from->address.substr(from->address.find('@') + 1));
  auto message = sndmail::composeMessage(*from, to, cc, sndmail::blanksFromUnderscores(o.subject), *body,
                                         attachment, rfc5322Date(now), messageId, error);
  // composeMessage refuses only a header value holding a line break, and those values come from
  // the command line, hence kUsage.
  if (!message) return fail(sndmail::kUsage, error);

  e.server = *server;
  e.ehloName = o.domain;
  e.user = o.user;
  // The environment wins over -p; -p counts only when the variable was absent or empty.
  e.password = envPassword.empty() ? o.password : envPassword;
  e.from = from->address;
  // An unset or empty variable leaves caFile empty, and then no CA file is passed to curl.
  if (const char* ca = std::getenv(sndmail::kCaFileVariable)) e.caFile = ca;
  sndmail::Delivery d = sndmail::deliver(e, *message);
  // The delivery's status becomes the exit status, with its sentence on standard error.
  if (d.exit != sndmail::kSent) return fail(d.exit, d.message);
  return sndmail::kSent;
}
