// A real mail server on loopback for tests (smtp_sink.py run by the system's python3 with
// aiosmtpd): it takes every message and keeps it for the test to read.
//
//   ltltest::SmtpSink sink(ltltest::SmtpSink::Options().login("clerk", "s3cret"));
//   ASSERT_TRUE(sink.ok()) << sink.error();
//   ... send to sink.server() ("127.0.0.1:PORT") ...
//   auto got = sink.waitFor(1);
//   EXPECT_EQ(got[0].header("Subject"), "...");
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace ltltest {

class SmtpSink {
 public:
  struct Options {
    std::string user, password;     // with a user: a login is required, and only this one is accepted
    std::string refusePrefix;       // recipients starting with it are refused (550)
    std::string certFile, keyFile;  // offer STARTTLS with this certificate
    Options& login(std::string u, std::string p) {
      user = std::move(u);
      password = std::move(p);
      return *this;
    }
    Options& refuse(std::string prefix) {
      refusePrefix = std::move(prefix);
      return *this;
    }
    Options& tls(std::string cert, std::string key) {
      certFile = std::move(cert);
      keyFile = std::move(key);
      return *this;
    }
  };
  struct Message {
    std::string mailFrom;
    std::vector<std::string> rcptTo;
    bool loggedIn = false;
    std::string user, password;
    bool tls = false;
    std::string data;  // as received, CRLF line ends
    // The first header of that name (unfolded), "" when none.
    std::string header(const std::string& name) const;
    // What follows the blank line after the headers.
    std::string body() const;
  };

  SmtpSink() : SmtpSink(Options{}) {}
  explicit SmtpSink(Options options);
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  bool ok() const { return port_ > 0; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  // The messages received so far, in order.
  std::vector<Message> received() const;
  // Waits until at least `count` messages arrived (or the time is up) and returns them all.
  std::vector<Message> waitFor(size_t count,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  std::filesystem::path dir_;
  pid_t pid_ = 0;
  int port_ = 0;
  std::string error_;
};

// A folder of the test's own, removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, const std::string& text,
                              bool executable = false) const;

 private:
  std::filesystem::path path_;
};

}  // namespace ltltest
