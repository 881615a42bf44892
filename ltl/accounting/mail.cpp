/*
 * Sends e-mail by running sndmail as a child process, and builds the credit e-mail due after a
 * freight bill is saved. SendMail finds the program and writes the body into a 0600 file inside a
 * 0700 temporary folder held by PrivateFolder. It has passMailPassword put the password into the
 * process options, runs sndmail with SndmailArguments plus -d, wipes the environment strings, then
 * turns the process result into MailSent. SendCreditMailAfterSave takes the reason from the bill's
 * flags and builds the body. SendCreditMail then reads the settings and sends one message to each
 * configured address.
 */
#include "ltl/accounting/mail.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ltl/framework/secret.h"
#include "os/process.h"
#include "q32015/text.h"

namespace ltl::accounting {

namespace fs = std::filesystem;

namespace {

bool flagSet(std::string_view flag) {
  // Trimmed before comparing, so " 1" counts as set but "Y" or "true" do not.
  return q32::trim(flag) == "1";
}

std::string blanksToUnderscores(std::string_view text) {
  std::string out(text);
  // Only the space character is replaced; tabs and other blanks stay as they are.
  std::replace(out.begin(), out.end(), ' ', '_');
  return out;
}

// A folder only this user can enter, removed with everything in it when this goes away.
class PrivateFolder {
 public:
  PrivateFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    // When the system temporary directory cannot be determined, /tmp is used.
    if (ec) base = "/tmp";
    std::string pattern = (base / "ltl-mail-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the pattern in place; on failure path_ stays empty, ok() is
    // false and the destructor removes nothing.
    if (mkdtemp(pattern.data())) path_ = pattern;  // mkdtemp makes it 0700
  }
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  bool ok() const { return !path_.empty(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Writes text to a new file of a unique name in the folder, readable by its owner only.
std::optional<fs::path> writePrivateFile(const fs::path& folder, std::string_view text, std::string& error) {
  std::string pattern = (folder / "body-XXXXXX.txt").string();
  // The 4 is the length of the ".txt" suffix, so mkstemps replaces the six X before it.
  int fd = mkstemps(pattern.data(), 4);  // 0600
  if (fd < 0) {
    error = std::string("The mail body cannot be written: ") + std::strerror(errno);
    return std::nullopt;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A write interrupted by a signal is retried; a write of zero bytes or any other error ends
    // with the message.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::string("The mail body cannot be written: ") + std::strerror(errno);
      close(fd);
      return std::nullopt;
    }
    done += static_cast<size_t>(n);
  }
  // A failing close is also a failed write, and the partial file is left for the folder's removal.
  if (close(fd) != 0) {
    error = std::string("The mail body cannot be written: ") + std::strerror(errno);
    return std::nullopt;
  }
  return fs::path(pattern);
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  // Reads the whole file; a file that cannot be opened gives an empty string, which SendMail
  // replaces by the exit status text.
  s << in.rdbuf();
  return std::string(q32::trim(s.str()));
}

}  // namespace

bool ReadMailSettings(q32::Database& db, MailSettings& settings, q32::Failure& failure) {
  // Cleared first, so a missing row or a failed read leaves every field empty.
  settings = MailSettings{};
  failure.clear();
  auto st = db.prepare(
      "SELECT MAILDOMAIN,MAILSERVER,MAILUSER,MAILPWORD,CREDEMAIL1,CREDEMAIL2 FROM VXRLTL20 WHERE RECNO = 1",
      failure);
  if (!st || !st->execute({}, failure)) return false;
  // No configuration row is not a failure: empty addresses then make SendCreditMail send nothing.
  if (!st->next()) return true;
  // The password (column 4) is opened only when a message is sent.
  settings.domain = q32::trim(st->text(0));
  settings.server = q32::trim(st->text(1));
  settings.user = q32::trim(st->text(2));
  // Column 3 (MAILPWORD) is skipped, so the indices jump from 2 to 4.
  settings.email1 = q32::trim(st->text(4));
  settings.email2 = q32::trim(st->text(5));
  return true;
}

bool CreditMailEnabled(q32::Database& db) {
  q32::Failure failure;
  auto st = db.prepare("SELECT SENDEMAIL FROM VXRLTL20 WHERE RECNO = 1", failure);
  // Any non-blank value enables the e-mail, "0" included; a failed query or missing row gives
  // false.
  return st && st->execute({}, failure) && st->next() && !q32::trim(st->text(0)).empty();
}

std::vector<std::string> SndmailArguments(const MailMessage& m, const std::string& bodyFile,
                                          const MailSettings& s) {
  // Only subject and sender have blanks changed; the recipient, copy, attachment and settings go
  // through unchanged.
  std::vector<std::string> args = {
      "-b", bodyFile,   "-s", blanksToUnderscores(m.subject), "-f", blanksToUnderscores(m.sender),
      "-r", m.recipient};
  auto add = [&](const char* option, const std::string& value) {
    // An empty value leaves out both the option and its value, so sndmail never sees an option
    // without its argument.
    if (!value.empty()) args.insert(args.end(), {option, value});
  };
  add("-c", m.copy);
  add("-a", m.attachment);
  add("-D", s.domain);
  add("-X", s.server);
  add("-u", s.user);
  return args;
}

fs::path SndmailProgram() {
  Dl_info info{};
  // dladdr names the module that contains this function; sndmail in that module's folder is used
  // only when it is executable.
  if (dladdr(reinterpret_cast<const void*>(&SndmailProgram), &info) && info.dli_fname) {
    std::error_code ec;
    fs::path beside = fs::absolute(info.dli_fname, ec).parent_path() / "sndmail";
    if (!ec && access(beside.c_str(), X_OK) == 0) return beside;
  }
  auto found = os::findProgram("sndmail");
  return found ? *found : fs::path();
}

MailSent SendMail(q32::Database& db, const MailSettings& settings, const MailMessage& message,
                  const MailOptions& options) {
  MailSent out;
  // A program given in the options replaces the search.
  fs::path program = options.program.empty() ? SndmailProgram() : options.program;
  if (program.empty()) {
    out.error = "The mail program sndmail cannot be found beside the module.";
    return out;
  }
  PrivateFolder folder;
  if (!folder.ok()) {
    out.error = std::string("No private folder for the mail body: ") + std::strerror(errno);
    return out;
  }
  auto body = writePrivateFile(folder.path(), message.body, out.error);
  if (!body) return out;

  os::ProcessOptions po;
  po.stdoutFile = folder.path() / "sndmail.out";
  po.stderrFile = folder.path() / "sndmail.err";
  // The password is put into po's environment here; a failure leaves its text in out.error and
  // nothing is run.
  if (!ltl::secret::passMailPassword(db, po, &out.error)) return out;

  if (options.statusWindow)
    os::hostStatusText(options.statusWindow, _Fmt("Sending E-Mail to %s", message.recipient.c_str()));
  std::vector<std::string> argv = {program.string()};
  auto args = SndmailArguments(message, body->string(), settings);
  argv.insert(argv.end(), args.begin(), args.end());
  // -d comes last, after all the optional arguments.
  argv.push_back("-d");
  os::ProcessResult r = os::runProcess(argv, options.timeout, po);
  // The environment entry held the clear password: it goes with the options, wiped.
  for (auto& e : po.environment) std::fill(e.begin(), e.end(), '\0');

  if (!r.started) {
    out.error = "The mail program cannot be started: " + r.error;
    return out;
  }
  if (r.timedOut) {
    // The timeout is shown in whole seconds, truncated: the default 150000 ms reads as 150, and
    // 1500 ms as 1.
    out.error = _Fmt("The mail program did not finish within %lld seconds.",
                     static_cast<long long>(options.timeout.count() / 1000));
    return out;
  }
  // Started and not timed out but not exited means it was ended by a signal.
  if (!r.exited) {
    out.error = _Fmt("The mail program was ended by signal %d.", r.signal);
    return out;
  }
  out.exitCode = r.exitCode;
  if (r.exitCode == 0) {
    out.sent = true;
    return out;
  }
  // sndmail's trimmed standard error becomes the user's message; the exit status is used only when
  // that is empty.
  out.error = readText(po.stderrFile);
  if (out.error.empty()) out.error = _Fmt("The mail program ended with status %d.", r.exitCode);
  return out;
}

std::string CreditMailSender(std::string_view domain) {
  std::string d(q32::trim(domain));
  return "Automatic Credit Email@" + d + (d.find('.') == std::string::npos ? ".com" : "");
}

std::string CreditMailBody(std::string_view pro, std::string_view customer, std::string_view customerName,
                           std::string_view reason) {
  return "Credit Issue:\r\nFreight Bill " + std::string(pro) + " for Customer " + std::string(customer) +
         " - " + std::string(customerName) + ".\r\n" + std::string(reason) + " ";
}

std::string CreditMailReason(const freight::FreightBill& bill, bool created) {
  const bool requested = flagSet(bill.FBREQ);
  // For a changed bill only FBREQ counts; FBOVER is looked at only for a new bill.
  if (!created) return requested ? "Credit Check Requested" : "";
  std::string reason = flagSet(bill.FBOVER) ? "Over Credit Limit" : "";
  // A new bill with both flags set gives "Over Credit Limit, Credit Check Requested".
  if (requested) reason += reason.empty() ? "Credit Check Requested" : ", Credit Check Requested";
  return reason;
}

CreditMailResult SendCreditMail(q32::Database& db, std::string_view body, freight::Messages& messages,
                                const MailOptions& options) {
  CreditMailResult result;
  MailSettings settings;
  q32::Failure failure;
  if (!ReadMailSettings(db, settings, failure)) {
    messages.tell(failure.text(), "Sql Failure");
    // An empty entry is added so that ok() is false even though no address could be read.
    result.failedTo.push_back("");
    return result;
  }
  MailMessage m;
  m.subject = std::string(kCreditMailSubject);
  m.sender = CreditMailSender(settings.domain);
  m.body = std::string(body);
  // Each address gets its own SendMail with the same message; a failure is told and the next
  // address is still tried, and equal addresses are sent twice.
  for (const std::string& to : {settings.email1, settings.email2}) {
    if (to.empty()) continue;
    m.recipient = to;
    MailSent sent = SendMail(db, settings, m, options);
    if (sent.sent) {
      result.sentTo.push_back(to);
    } else {
      result.failedTo.push_back(to);
      messages.tell(_Fmt("Credit E-Mail to %s Not Sent\n%s", to.c_str(), sent.error.c_str()), "Error");
    }
  }
  return result;
}

CreditMailResult SendCreditMailAfterSave(q32::Database& db, const freight::FreightBill& bill, bool created,
                                         freight::Messages& messages, const MailOptions& options) {
  std::string reason = CreditMailReason(bill, created);
  // No reason returns an empty result with ok() true, and no settings are read.
  if (reason.empty()) return {};
  CreditMailResult r = SendCreditMail(
      db,
      CreditMailBody(q32::trim(bill.BILLNUMBER), q32::trim(bill.BILLTO), q32::trim(bill.BILLNAME), reason),
      messages, options);
  r.reason = reason;
  return r;
}

}  // namespace ltl::accounting
