// Outgoing e-mail: the mail program sndmail (tools/sndmail) started with the suite's command line,
// and the credit e-mail the freight bill screen sends after a save.
//
// One message:
//   1. the body is written to a file of its own in a private folder (0700, the file 0600);
//   2. the host's status line shows "Sending E-Mail to %s";
//   3. sndmail, found beside the module, runs with
//        -b BODYFILE -s SUBJECT -f SENDER -r RECIPIENT [-c COPY] [-a ATTACHMENT] [-D MAILDOMAIN]
//        [-X MAILSERVER] [-u MAILUSER] -d
//      as separate arguments, never through a shell (blanks of subject and sender written "_",
//      as the suite's command line has them). The password (MAILPWORD, stored sealed) is opened
//      only here and handed to sndmail in its environment, never on its command line; -d makes
//      sndmail remove the body file as soon as it has read it;
//   4. the module waits for sndmail to finish (it gives up after MailOptions::timeout), and its exit
//      status and message come back in MailSent. The private folder is removed in any case.
//
// Credit e-mail, after a freight bill was saved (the bill screen):
//
//   if (sendEmailEnabled) {          // SENDEMAIL of the configuration row, read when the screen opened
//     ltl::freight::BoxMessages messages(window);
//     ltl::accounting::MailOptions options;
//     options.statusWindow = window;
//     ltl::accounting::SendCreditMailAfterSave(db, bill, created, messages, options);
//   }
//
// The bill is stored before this runs and stays stored whatever happens to the e-mail: a message
// that could not be sent is told to the user ("Credit E-Mail Not Sent", see SendCreditMail).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ltl/freight/bill.h"
#include "ltl/freight/messages.h"
#include "os/window.h"
#include "q32015/db.h"

namespace ltl::accounting {

// The mail settings of the configuration row (the password stays sealed in the table).
struct MailSettings {
  std::string domain, server, user, email1, email2;
};
// "SELECT MAILDOMAIN,MAILSERVER,MAILUSER,MAILPWORD,CREDEMAIL1,CREDEMAIL2 FROM VXRLTL20 WHERE RECNO =
// 1", trimmed. A missing row gives empty settings; false with the failure when the read failed.
bool ReadMailSettings(q32::Database& db, MailSettings& settings, q32::Failure& failure);
// Whether SENDEMAIL of the configuration row is set (not empty). False when there is no row.
bool CreditMailEnabled(q32::Database& db);

struct MailMessage {
  std::string subject, sender, recipient, body;
  std::string copy, attachment;  // optional
};

// sndmail's arguments after the program name, without the password, in the suite's order.
std::vector<std::string> SndmailArguments(const MailMessage& message, const std::string& bodyFile,
                                          const MailSettings& settings);

struct MailOptions {
  std::filesystem::path program;  // empty: sndmail beside the module (else on PATH)
  std::chrono::milliseconds timeout{std::chrono::seconds(150)};
  os::Hwnd statusWindow = 0;  // a window of the host's frame, for the status line; 0: none
};

struct MailSent {
  bool sent = false;
  int exitCode = -1;  // sndmail's exit status when it ran to its end
  std::string error;  // why it was not sent, for the user
};

// Where sndmail is: beside the module, else on PATH; empty when neither has it.
std::filesystem::path SndmailProgram();

// Sends one message with the configuration's mail account (see above).
MailSent SendMail(q32::Database& db, const MailSettings& settings, const MailMessage& message,
                  const MailOptions& options = {});

// ---- credit e-mail --------------------------------------------------------------------------

inline constexpr std::string_view kCreditMailSubject = "Automatic Credit Issue Notification";
// "Automatic Credit Email@" + domain + ".com" (".com" only when the domain has no dot of its own).
std::string CreditMailSender(std::string_view domain);
// "Credit Issue:\r\nFreight Bill %s for Customer %s - %s.\r\n%s ".
std::string CreditMailBody(std::string_view pro, std::string_view customer, std::string_view customerName,
                           std::string_view reason);
// The reason after a save: a new bill gives "Over Credit Limit" when FBOVER is checked, and
// "Credit Check Requested" when FBREQ is (joined by ", "); a changed bill gives "Credit Check
// Requested" when FBREQ is checked. "" when no e-mail is due.
std::string CreditMailReason(const freight::FreightBill& bill, bool created);

struct CreditMailResult {
  std::string reason;  // "" when nothing was due
  std::vector<std::string> sentTo;
  std::vector<std::string> failedTo;
  bool ok() const { return failedTo.empty(); }
};

// Sends the credit e-mail with this body: one message to CREDEMAIL1 and one to CREDEMAIL2, each
// when set. A message that was not sent is told: "Credit E-Mail to %s Not Sent\n%s" (the reason,
// with sndmail's own message), caption "Error"; the other is still sent.
CreditMailResult SendCreditMail(q32::Database& db, std::string_view body, freight::Messages& messages,
                                const MailOptions& options = {});
// The bill screen's call after saving a bill (created: it was new): the reason of the bill, and
// when there is one the credit e-mail for its pro number, bill-to and bill-to name. The caller
// checks that the e-mail is enabled (CreditMailEnabled, read when the screen opened).
CreditMailResult SendCreditMailAfterSave(q32::Database& db, const freight::FreightBill& bill, bool created,
                                         freight::Messages& messages, const MailOptions& options = {});

}  // namespace ltl::accounting
