// The credit e-mail as the bill screen sends it after a save: through the real mail sender to a
// mail server on loopback, on both engines, with the password sealed in the configuration.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ltl/accounting/mail.h"
#include "ltl/framework/secret.h"
#include "q32015/connection.h"
#include "tests/ltl/fixture.h"
#include "tests/support/smtp_sink.h"

namespace {

namespace fs = std::filesystem;
using ltl::freight::FreightBill;
using ltltest::ScratchDir;
using ltltest::SmtpSink;

// The password holds a space, an equals sign and a non-ASCII letter, so each hand-over is checked
// byte for byte; its Sm7p start is what the command line is searched for.
const std::string kPassword = "Sm7p pass=wörd";

// The binary read keeps CR LF intact, and a missing file gives an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One entry per line, since the script writes each argument on its own line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class CreditMail : public ltltest::ModuleDbTest {
 protected:
  CreditMail() { useFullSchema(); }
  void SetUp() override {
    ModuleDbTest::SetUp();
    // There is nothing more to set when the base setup skipped or failed the test.
    if (IsSkipped() || HasFatalFailure()) return;
    unsetenv("LTL_SITE_KEY_FILE");  // the key beside this test's settings
  }

  // The configuration row with the mail account; the password sealed as the configuration screen
  // stores it.
  void configure(const std::string& server, const std::string& email1, const std::string& email2,
                 const std::string& password = kPassword) {
    // Sealed with the mail-password context that the send path must open. The row has RECNO 1, so
    // a test that configures again deletes it first.
    auto sealed = ltl::secret::seal(password, ltl::secret::kMailPasswordContext);
    ASSERT_TRUE(sealed.ok()) << sealed.error;
    VXRSConnection c(instance());
    ASSERT_TRUE(
        c.ExecSQL(q32::Sql("INSERT INTO VXRLTL20 (RECNO,SENDEMAIL,MAILDOMAIN,MAILSERVER,MAILUSER,MAILPWORD,"
                           "CREDEMAIL1,CREDEMAIL2) VALUES (1,'1','corvid',?,'clerk',?,?,?)")
                      .bind(server)
                      .bind(sealed.text)
                      .bind(email1)
                      .bind(email2)))
        << c.FailureText();
  }

  // A stand-in for sndmail beside the module that writes down its command line and environment,
  // then hands over to the real one.
  ltl::accounting::MailOptions recordingSender() {
    // The script appends the NUL-separated /proc command line, the environment, and each argument
    // on its own line, then execs the real sender with the same arguments; appending lets two
    // sends leave two sets.
    fs::path program = scratch.write("sndmail",
                                     "#!/bin/sh\n"
                                     "cat /proc/$$/cmdline >> '" +
                                         (scratch.path() / "cmdline").string() +
                                         "'\n"
                                         "printf '\\n' >> '" +
                                         (scratch.path() / "cmdline").string() +
                                         "'\n"
                                         "env >> '" +
                                         (scratch.path() / "env").string() +
                                         "'\n"
                                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                         (scratch.path() / "args").string() +
                                         "'\n"
                                         "exec '" SNDMAIL_PATH "' \"$@\"\n",
                                     true);
    ltl::accounting::MailOptions o;
    o.program = program;
    // With statusWindow set, each send shows its status there, and the test reads the last one.
    o.statusWindow = host;
    return o;
  }

  // The name holds '&', which must pass into the body unchanged.
  FreightBill bill(const std::string& over, const std::string& requested) {
    FreightBill b;
    b.BILLNUMBER = "1001";
    b.BILLTO = "ACME01";
    b.BILLNAME = "Acme Tool & Die";
    b.FBOVER = over;
    b.FBREQ = requested;
    return b;
  }

  ScratchDir scratch;
};

// FBOVER "1" counts only for a created bill, FBREQ "1" always counts, both are joined by ", ", and
// neither gives an empty reason. Body lines end in CR LF, with a space after the reason. A domain
// without a dot gets ".com", and one with a dot is used as is.
TEST(CreditMailText, ReasonBodyAndSender) {
  struct Case {
    const char *over, *requested;
    bool created;
    const char* reason;
  };
  for (Case c : {Case{"1", "0", true, "Over Credit Limit"},
                 Case{"1", "1", true, "Over Credit Limit, Credit Check Requested"},
                 Case{"0", "1", true, "Credit Check Requested"}, Case{"", "", true, ""},
                 Case{"1", "0", false, ""}, Case{"1", "1", false, "Credit Check Requested"}}) {
    FreightBill b;
    b.FBOVER = c.over;
    b.FBREQ = c.requested;
    EXPECT_EQ(ltl::accounting::CreditMailReason(b, c.created), c.reason)
        << c.over << c.requested << c.created;
  }
  EXPECT_EQ(ltl::accounting::CreditMailBody("1001", "ACME01", "Acme", "Over Credit Limit"),
            "Credit Issue:\r\nFreight Bill 1001 for Customer ACME01 - Acme.\r\nOver Credit Limit ");
  EXPECT_EQ(ltl::accounting::CreditMailSender("corvid"), "Automatic Credit Email@corvid.com");
  EXPECT_EQ(ltl::accounting::CreditMailSender("corvid.co.uk"), "Automatic Credit Email@corvid.co.uk");
}

TEST_P(CreditMail, ArrivesAtEachRecipientWithThePasswordOnlyInTheSendersEnvironment) {
  // The sink accepts only user clerk with kPassword, so a delivery proves the sealed password was
  // opened and passed on.
  SmtpSink sink(SmtpSink::Options().login("clerk", kPassword));
  ASSERT_TRUE(sink.ok()) << sink.error();
  configure(sink.server(), "credit@corvid.com", "ar@corvid.com");
  ltl::freight::KeptMessages messages;
  auto r = ltl::accounting::SendCreditMailAfterSave(db(), bill("1", "1"), true, messages, recordingSender());
  // The streamed text is only read on failure, when a message exists.
  EXPECT_TRUE(messages.said.empty()) << messages.said[0].text;
  EXPECT_EQ(r.reason, "Over Credit Limit, Credit Check Requested");
  EXPECT_EQ(r.sentTo, (std::vector<std::string>{"credit@corvid.com", "ar@corvid.com"}));

  auto got = sink.waitFor(2);
  ASSERT_EQ(got.size(), 2u);
  const char* to[] = {"credit@corvid.com", "ar@corvid.com"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(to[i]);
    // On the wire, spaces in the sender and subject become underscores, and the body gains a final
    // CR LF.
    EXPECT_EQ(got[i].mailFrom, "Automatic_Credit_Email@corvid.com");
    EXPECT_EQ(got[i].rcptTo, std::vector<std::string>{to[i]});
    EXPECT_EQ(got[i].header("Subject"), "Automatic Credit Issue Notification");
    EXPECT_EQ(got[i].header("From"), "Automatic Credit Email <Automatic_Credit_Email@corvid.com>");
    EXPECT_EQ(got[i].header("To"), to[i]);
    EXPECT_EQ(got[i].body(),
              "Credit Issue:\r\nFreight Bill 1001 for Customer ACME01 - Acme Tool & Die.\r\n"
              "Over Credit Limit, Credit Check Requested \r\n");
    EXPECT_EQ(got[i].user, "clerk");
    EXPECT_EQ(got[i].password, kPassword) << "the sealed password reached the server";
  }
  // The status shows the last recipient, since sends follow the configured order.
  EXPECT_EQ(os::hostStatus(host), "Sending E-Mail to ar@corvid.com");

  // The sender's command line: the suite's, without the password; the password in its environment.
  std::string cmdline = readFile(scratch.path() / "cmdline");
  // The password is absent from the command line and present in the environment as
  // LTL_MAIL_PASSWORD.
  EXPECT_EQ(cmdline.find("Sm7p"), std::string::npos);
  EXPECT_NE(readFile(scratch.path() / "env").find("LTL_MAIL_PASSWORD=" + kPassword), std::string::npos);
  auto args = lines(readFile(scratch.path() / "args"));
  // Each send passes fifteen arguments, and there are two sends; the body path at index 1 differs
  // per send, so it is masked before comparing.
  ASSERT_EQ(args.size(), 2u * 15u);
  std::vector<std::string> first(args.begin(), args.begin() + 15);
  fs::path body = first[1];
  first[1] = "BODY";
  EXPECT_EQ(first, (std::vector<std::string>{"-b", "BODY", "-s", "Automatic_Credit_Issue_Notification", "-f",
                                             "Automatic_Credit_Email@corvid.com", "-r", "credit@corvid.com",
                                             "-D", "corvid", "-X", sink.server(), "-u", "clerk", "-d"}));
  // args[16] is the second send's body path: 15 + 1.
  EXPECT_NE(args[1], args[16]) << "each message has a body file of its own";
  EXPECT_FALSE(fs::exists(body)) << "the body file does not outlive the sending";
  EXPECT_FALSE(fs::exists(body.parent_path()));
}

// $1 is -b, so $2 is the body file; the script records its mode and its folder's, then whether the
// file still exists after the real sender ran.
TEST_P(CreditMail, APrivateBodyFileTheSenderRemovesOnceRead) {
  SmtpSink sink;
  ASSERT_TRUE(sink.ok()) << sink.error();
  configure(sink.server(), "credit@corvid.com", "");
  // A sender that looks at its body file before the real one reads it.
  fs::path program =
      scratch.write("sndmail",
                    "#!/bin/sh\nstat -c '%a' \"$2\" > '" + (scratch.path() / "mode").string() +
                        "'\nstat -c '%a' \"$(dirname \"$2\")\" >> '" + (scratch.path() / "mode").string() +
                        "'\n'" SNDMAIL_PATH
                        "' \"$@\"\nrc=$?\n"
                        "test -e \"$2\" && echo left >> '" +
                        (scratch.path() / "mode").string() + "'\nexit $rc\n",
                    true);
  ltl::accounting::MailOptions o;
  o.program = program;
  ltl::freight::KeptMessages messages;
  // A bill not created, with only FBREQ set, gives the reason Credit Check Requested. The empty
  // second address means one message, and with no login set the sink sees none.
  auto r = ltl::accounting::SendCreditMailAfterSave(db(), bill("0", "1"), false, messages, o);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(readFile(scratch.path() / "mode"), "600\n700\n")
      << "readable by its owner only, and gone once read";
  auto got = sink.waitFor(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].body(),
            "Credit Issue:\r\nFreight Bill 1001 for Customer ACME01 - Acme Tool & Die.\r\n"
            "Credit Check Requested \r\n");
  EXPECT_FALSE(got[0].loggedIn);
}

TEST_P(CreditMail, FailuresReachTheUserWithTheSendersMessage) {
  // The sink refuses the address nobody and any login other than clerk with kPassword.
  SmtpSink sink(SmtpSink::Options().login("clerk", kPassword).refuse("nobody"));
  ASSERT_TRUE(sink.ok()) << sink.error();
  struct Case {
    std::string server, email1, password, expected;
    std::vector<std::string> failed;
    size_t delivered;  // to ar@corvid.com
  };
  const Case cases[] = {
      {sink.server(),
       "nobody@corvid.com",
       kPassword,
       "Credit E-Mail to nobody@corvid.com Not Sent\nsndmail: the mail server " + sink.server() +
           " refused the recipient nobody@corvid.com (the server said: 550 5.1.1 No such user here)",
       {"nobody@corvid.com"},
       1},
      {sink.server(),
       "credit@corvid.com",
       "Wr0ng-Pw",
       "Credit E-Mail to credit@corvid.com Not Sent\nsndmail: the mail server " + sink.server() +
           " refused the login of user clerk (the server said: 535 5.7.8 Authentication credentials invalid)",
       {"credit@corvid.com", "ar@corvid.com"},
       0},
      {"",
       "credit@corvid.com",
       kPassword,
       "Credit E-Mail to credit@corvid.com Not Sent\nsndmail: no mail server (-X)",
       {"credit@corvid.com", "ar@corvid.com"},
       0},
  };
  // The sink keeps every message across cases, so the expected count adds up; the wait is short
  // when no new delivery is due.
  size_t delivered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    exec({"DELETE FROM VXRLTL20"});
    configure(c.server, c.email1, "ar@corvid.com", c.password);
    ltl::freight::KeptMessages messages;
    auto r =
        ltl::accounting::SendCreditMailAfterSave(db(), bill("1", "0"), true, messages, recordingSender());
    EXPECT_EQ(r.failedTo, c.failed);
    // Each failed recipient gets one Error message, and the first puts the sender's own wording
    // after the Not Sent line.
    ASSERT_EQ(messages.said.size(), c.failed.size());
    EXPECT_EQ(messages.said[0].text, c.expected);
    EXPECT_EQ(messages.said[0].caption, "Error");
    // No message may contain the wrong password.
    for (const auto& m : messages.said) EXPECT_EQ(m.text.find("Wr0ng"), std::string::npos) << "never shown";
    delivered += c.delivered;
    EXPECT_EQ(sink.waitFor(delivered, std::chrono::milliseconds(delivered ? 5000 : 200)).size(), delivered)
        << "the second recipient still gets its message when the first fails";
  }
  // Nothing due: no sender started.
  ltl::freight::KeptMessages messages;
  // A bill not created, with only FBOVER set, has no reason, so no sender starts and nothing is
  // told.
  auto r = ltl::accounting::SendCreditMailAfterSave(db(), bill("1", "0"), false, messages, recordingSender());
  EXPECT_EQ(r.reason, "");
  EXPECT_TRUE(r.sentTo.empty() && r.failedTo.empty() && messages.said.empty());
}

TEST_P(CreditMail, EnabledBySendEmail) {
  // Mail is on only with a row whose SENDEMAIL is '1'; no row or an empty value means off.
  EXPECT_FALSE(ltl::accounting::CreditMailEnabled(db())) << "no configuration row";
  exec({"INSERT INTO VXRLTL20 (RECNO,SENDEMAIL) VALUES (1,'')"});
  EXPECT_FALSE(ltl::accounting::CreditMailEnabled(db()));
  exec({"UPDATE VXRLTL20 SET SENDEMAIL = '1' WHERE RECNO = 1"});
  EXPECT_TRUE(ltl::accounting::CreditMailEnabled(db()));
}

// Each TEST_P here runs once per engine; CreditMailText needs no database.
LTL_ENGINES(CreditMail);

}  // namespace
