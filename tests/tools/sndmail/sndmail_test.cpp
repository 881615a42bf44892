// The mail sender as its callers meet it: the program run with the suite's command line against a
// real mail server on loopback, its exit status and message for each way delivery can fail.
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/smtp_sink.h"
#include "tools/sndmail/message.h"

namespace {

namespace fs = std::filesystem;
using ltltest::ScratchDir;
using ltltest::SmtpSink;

// exit stays -1 when the spawn fails or the child does not end by exit, for example on a signal;
// err holds the child's whole standard error.
struct Outcome {
  int exit = -1;
  std::string err;
};

// Runs sndmail with these arguments and extra environment entries, waiting for it.
Outcome sndmail(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  // Standard error goes to a file in a scratch folder, so it can be read back once the child has
  // ended.
  ScratchDir tmp;
  std::string errFile = (tmp.path() / "stderr").string();
  // posix_spawn, unlike posix_spawnp, does no PATH search, so SNDMAIL_PATH is used as the program
  // path and also as argv[0].
  std::vector<std::string> all = {SNDMAIL_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers point into all's strings, which must stay alive until the spawn.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The test's own entries come before the inherited environment.
  std::vector<std::string> environment = env;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // In the child, descriptor 2 opens on the file, created or truncated with mode 0600. Standard
  // output stays inherited.
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  Outcome r;
  // If the spawn fails, exit stays -1 and the file may not exist, which leaves err empty.
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    // Waiting for the child to end means the stderr file is complete before it is read.
    waitpid(pid, &status, 0);
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  std::ifstream in(errFile);
  std::ostringstream s;
  s << in.rdbuf();
  r.err = s.str();
  return r;
}

// A loopback port nobody listens on (bound, then let go).
int closedPort() {
  // Binding to port 0 makes the kernel pick a free port, and getsockname reads which one. The
  // socket is closed without listen, so nothing accepts on that port.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

// CRLF line ends with none after the last line; the delivery test expects the transfer to add one.
const std::string kBody =
    "Credit Issue:\r\nFreight Bill 1001 for Customer ACME01 - Acme Tool & Die.\r\nOver Credit Limit ";

TEST(Sndmail, DeliversTheSuitesCommandLineWithThePasswordFromTheEnvironment) {
  // The password holds a space, an '=' and non-ASCII text, all of which must arrive unchanged
  // through the environment.
  SmtpSink sink(SmtpSink::Options().login("clerk", "pa ss=wörd"));
  ASSERT_TRUE(sink.ok()) << sink.error();
  ScratchDir dir;
  fs::path body = dir.write("body.txt", kBody);
  Outcome r = sndmail({"-b", body.string(), "-s", "Automatic_Credit_Issue_Notification", "-f",
                       "Automatic_Credit_Email@corvid.com", "-r", "credit@corvid.com", "-c",
                       "boss@corvid.com", "-D", "corvid", "-X", sink.server(), "-u", "clerk", "-d"},
                      {"LTL_MAIL_PASSWORD=pa ss=wörd"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Waits until one message has arrived; the size check catches a timeout.
  auto got = sink.waitFor(1);
  ASSERT_EQ(got.size(), 1u);
  const auto& m = got[0];
  EXPECT_EQ(m.mailFrom, "Automatic_Credit_Email@corvid.com");
  // Recipients arrive in order: -r first, then -c.
  EXPECT_EQ(m.rcptTo, (std::vector<std::string>{"credit@corvid.com", "boss@corvid.com"}));
  EXPECT_TRUE(m.loggedIn);
  EXPECT_EQ(m.user, "clerk");
  EXPECT_EQ(m.password, "pa ss=wörd");
  // Underscores in the subject and in the sender's local part become spaces in the headers.
  EXPECT_EQ(m.header("Subject"), "Automatic Credit Issue Notification");
  EXPECT_EQ(m.header("From"), "Automatic Credit Email <Automatic_Credit_Email@corvid.com>");
  EXPECT_EQ(m.header("To"), "credit@corvid.com");
  EXPECT_EQ(m.header("Cc"), "boss@corvid.com");
  EXPECT_FALSE(m.header("Date").empty());
  EXPECT_FALSE(m.header("Message-ID").empty());
  // The body as written, with the line end the transfer adds after its last line.
  EXPECT_EQ(m.body(), kBody + "\r\n");
  EXPECT_FALSE(fs::exists(body)) << "-d removes the body file once it is read";
}

TEST(Sndmail, BodyLineEndsAndEightBitTextArriveIntact) {
  SmtpSink sink;
  ASSERT_TRUE(sink.ok()) << sink.error();
  ScratchDir dir;
  // Lines ended by LF alone, a line starting with a dot, and Latin-1 text from an older file.
  fs::path body = dir.write("body.txt", "first\n.second\nM\xfcller\n");
  // The length argument keeps the NUL byte ("binary" 6 + NUL 1 + "data" 4 = 11); a bare char
  // pointer would stop at the NUL.
  fs::path attachment = dir.write("bill 1001.txt", std::string("binary\0data", 11));
  Outcome r =
      sndmail({"-b", body.string(), "-s",
               "Stra\xc3\x9f"
               "e",
               "-f", "clerk@corvid.com", "-r", "a@b.com", "-a", attachment.string(), "-X", sink.server()});
  ASSERT_EQ(r.exit, 0) << r.err;
  auto got = sink.waitFor(1);
  ASSERT_EQ(got.size(), 1u);
  const auto& m = got[0];
  // No -u was given, so there is no login.
  EXPECT_FALSE(m.loggedIn);
  EXPECT_EQ(m.header("Subject"), "=?utf-8?B?U3RyYcOfZQ==?=");
  // With no underscore in the local part, From is the bare address and has no display name.
  EXPECT_EQ(m.header("From"), "clerk@corvid.com");
  EXPECT_TRUE(fs::exists(body)) << "without -d the body file stays";
  std::string data = m.data;
  EXPECT_NE(data.find("Content-Type: multipart/mixed"), std::string::npos);
  EXPECT_NE(data.find("charset=iso-8859-1"), std::string::npos);
  // base64Lines is applied to the body after the CRLF conversion.
  EXPECT_NE(data.find(sndmail::base64Lines("first\r\n.second\r\nM\xfcller\r\n")), std::string::npos);
  EXPECT_NE(data.find("filename=\"bill 1001.txt\""), std::string::npos);
  EXPECT_NE(data.find(sndmail::base64Lines(std::string("binary\0data", 11))), std::string::npos);
}

TEST(Sndmail, EachFailureHasItsExitStatusAndAClearMessage) {
  // The sink accepts only user clerk with password right, and refuses the recipient nobody.
  SmtpSink sink(SmtpSink::Options().login("clerk", "right").refuse("nobody"));
  ASSERT_TRUE(sink.ok()) << sink.error();
  ScratchDir dir;
  std::string body = dir.write("body.txt", "text").string();
  std::string down = "127.0.0.1:" + std::to_string(closedPort());
  struct Case {
    std::vector<std::string> args;
    std::string password;
    int exit;
    std::string message;
  };
  // An empty password sets no environment entry. Only a prefix of the message is compared, because
  // some messages end with a system reason.
  const Case cases[] = {
      {{"-b", body, "-s", "S", "-f", "a@b.com", "-r", "x@y.com", "-X", down},
       "",
       sndmail::kUnreachable,
       "sndmail: cannot reach the mail server " + down + ": "},
      {{"-b", body, "-s", "S", "-f", "a@b.com", "-r", "x@y.com", "-X", sink.server(), "-u", "clerk"},
       "wrong",
       sndmail::kLoginRefused,
       "sndmail: the mail server " + sink.server() +
           " refused the login of user clerk (the server said: 535 5.7.8 Authentication credentials "
           "invalid)"},
      {{"-b", body, "-s", "S", "-f", "a@b.com", "-r", "nobody@y.com", "-X", sink.server(), "-u", "clerk"},
       "right",
       sndmail::kAddressRefused,
       "sndmail: the mail server " + sink.server() +
           " refused the recipient nobody@y.com (the server said: 550 5.1.1 No such user here)"},
      {{"-b", (dir.path() / "missing.txt").string(), "-s", "S", "-f", "a@b.com", "-r", "x@y.com", "-X",
        sink.server()},
       "",
       sndmail::kFileError,
       "sndmail: cannot read the body file " + (dir.path() / "missing.txt").string()},
      {{"-b", body, "-s", "S", "-f", "a@b.com", "-r", "x@y.com,z@y.com", "-X", sink.server()},
       "",
       sndmail::kUsage,
       "sndmail: not a mail address: recipient x@y.com,z@y.com"},
      {{"-b", body, "-s", "S", "-f", "a@b.com", "-r", "x@y.com"},
       "",
       sndmail::kUsage,
       "sndmail: no mail server (-X)"},
      {{"-b", body, "-s", "S", "-f", "a@b.com", "-r", "x@y.com", "-X", "mail.corvid.com:99999"},
       "",
       sndmail::kUsage,
       "sndmail: not a mail server: mail.corvid.com:99999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> env;
    if (!c.password.empty()) env.push_back("LTL_MAIL_PASSWORD=" + c.password);
    Outcome r = sndmail(c.args, env);
    EXPECT_EQ(r.exit, c.exit);
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message);
    // Holds only because no case prints its password, and only the login cases use "right".
    EXPECT_EQ(r.err.find("right"), std::string::npos) << "the password is never shown";
  }
  // None of the failing runs may have delivered a message.
  EXPECT_TRUE(sink.received().empty());
}

TEST(Sndmail, UsesStartTlsWhenTheServerOffersIt) {
  ScratchDir dir;
  std::string cert = (dir.path() / "cert.pem").string(), key = (dir.path() / "key.pem").string();
  std::string cmd =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
      "subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no openssl program to make a certificate";
  // The sink offers STARTTLS with this certificate and requires a login.
  SmtpSink sink(SmtpSink::Options().login("clerk", "right").tls(cert, key));
  ASSERT_TRUE(sink.ok()) << sink.error();
  std::string body = dir.write("body.txt", "text").string();
  std::vector<std::string> args = {"-b", body,      "-s", "S",           "-f", "a@b.com",
                                   "-r", "x@y.com", "-X", sink.server(), "-u", "clerk"};
  // A certificate nobody vouches for is refused, and nothing is sent.
  Outcome refused = sndmail(args, {"LTL_MAIL_PASSWORD=right"});
  // With no trust in the certificate, the run fails and nothing arrives.
  EXPECT_EQ(refused.exit, sndmail::kFailed) << refused.err;
  EXPECT_TRUE(sink.received().empty());
  // Trusted, the message goes over the secured connection, the login with it.
  Outcome r = sndmail(args, {"LTL_MAIL_PASSWORD=right", "LTL_MAIL_CA_FILE=" + cert});
  ASSERT_EQ(r.exit, 0) << r.err;
  auto got = sink.waitFor(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].tls);
  EXPECT_EQ(got[0].password, "right");
}

TEST(SndmailArguments, ServerAndSenderForms) {
  struct ServerCase {
    const char* text;
    const char* url;  // "" when refused
  };
  for (auto c : {ServerCase{"mail.corvid.com", "smtp://mail.corvid.com:25"},
                 ServerCase{"mail.corvid.com:587", "smtp://mail.corvid.com:587"},
                 ServerCase{"mail.corvid.com:465", "smtps://mail.corvid.com:465"},
                 ServerCase{"smtps://mail.corvid.com", "smtps://mail.corvid.com:465"},
                 ServerCase{"[::1]:2525", "smtp://[::1]:2525"}, ServerCase{"", ""}, ServerCase{"host:", ""},
                 ServerCase{"host:0", ""}, ServerCase{"a b", ""}, ServerCase{"host/x", ""}}) {
    auto s = sndmail::parseServer(c.text);
    EXPECT_EQ(s ? s->url() : "", c.url) << c.text;
  }
  // The display name comes from the local part with its underscores turned into spaces.
  auto a = sndmail::parseSender("Automatic_Credit_Email@corvid.com");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->display, "Automatic Credit Email");
  a = sndmail::parseSender("\"Credit Desk\" <credit@corvid.com>");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->display, "Credit Desk");
  EXPECT_EQ(a->address, "credit@corvid.com");
  // These include an address followed by a line break and another header, plus empty or doubled
  // parts around '@', a space and a trailing dot.
  for (const char* bad : {"a@b.com\r\nBcc: x@y.com", "@b.com", "a@", "a@@b.com", "a b@c.com", "a@b.com."})
    EXPECT_FALSE(sndmail::parseAddress(bad)) << bad;
  std::string error;
  // composeMessage refuses a subject holding CRLF and reports why through error.
  EXPECT_FALSE(sndmail::composeMessage(*a, {*a}, {}, "Hi\r\nBcc: x@y.com", "", {}, "d", "id", error));
  EXPECT_EQ(error, "the subject holds a line break");
}

}  // namespace
