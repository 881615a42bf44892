/*
 * Starts an SMTP sink script under /usr/bin/python3 as a child process in a temporary folder of
 * its own, and reads back the mail it stored. The constructor spawns the script with the mail
 * folder, a ready file and the options, then polls for the ready file, which holds the port. Each
 * way the start can fail sets error_, and ok() only looks at whether a port was read. received
 * pairs each .envelope file (lines of "key value") with the .data file of the same stem, and
 * waitFor polls received. The destructor stops the child, first with SIGTERM and then with
 * SIGKILL, and removes the folder. ScratchDir is a separate temporary folder whose contents are
 * removed with it.
 */
#include "tests/support/smtp_sink.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// posix_spawn is handed the test's own environment, so the script sees the same variables.
extern char** environ;

namespace ltltest {

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the CRLF line ends of the stored mail as they are.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string lower(std::string s) {
  // The char is converted to unsigned char first, since passing a negative char to std::tolower is
  // undefined.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "ltl-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place; when it fails, path_ stays empty and the destructor
  // removes nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

fs::path ScratchDir::write(const std::string& name, const std::string& text, bool executable) const {
  fs::path p = path_ / name;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  // replace sets exactly owner read, write and execute, taking every group and other permission
  // away.
  if (executable) fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
  return p;
}

SmtpSink::SmtpSink(Options o) {
  std::string pattern = (fs::temp_directory_path() / "ltl-smtp-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error_ = "no folder for the mail server";
    return;
  }
  dir_ = pattern;
  fs::path ready = dir_ / "port";
  fs::create_directories(dir_ / "mail");
  std::vector<std::string> args = {
      "/usr/bin/python3", LTL_SMTP_SINK_SCRIPT, "--dir",      (dir_ / "mail").string(),
      "--ready",          ready.string(),       "--lifetime", "600"};
  // The password is only passed along together with a user.
  if (!o.user.empty()) args.insert(args.end(), {"--user", o.user, "--password", o.password});
  if (!o.refusePrefix.empty()) args.insert(args.end(), {"--refuse", o.refusePrefix});
  if (!o.certFile.empty()) args.insert(args.end(), {"--tls", o.certFile, o.keyFile});
  std::vector<char*> argv;
  // The argv pointers point into the strings of args, which must stay alive until posix_spawn
  // returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = 0;
    error_ = "cannot start /usr/bin/python3 (is python3-aiosmtpd installed?)";
    return;
  }
  // 200 polls at 50 ms give the 10 s named in the error below.
  for (int i = 0; i < 200; ++i) {
    if (fs::exists(ready)) {
      port_ = std::atoi(readAll(ready).c_str());
      return;
    }
    int status = 0;
    // With WNOHANG this returns the pid only if the child has already exited; that reaps it, and
    // pid_ = 0 keeps the destructor from signalling a pid that is gone.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      error_ = "the mail server stopped at once (is python3-aiosmtpd installed?)";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // pid_ is still set after a timeout, so the destructor stops the child that never reported a
  // port.
  error_ = "the mail server did not start in 10 s";
}

SmtpSink::~SmtpSink() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Gives the child up to 100 × 50 ms = 5 s to exit after SIGTERM.
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // If it is still running, SIGKILL is sent and a blocking waitpid reaps it.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::vector<SmtpSink::Message> SmtpSink::received() const {
  std::vector<fs::path> envelopes;
  std::error_code ec;
  // With the error_code, a missing mail folder yields no messages rather than throwing.
  for (const auto& e : fs::directory_iterator(dir_ / "mail", ec))
    if (e.path().extension() == ".envelope") envelopes.push_back(e.path());
  // Messages come out in the order of their file names, whatever order the directory lists them
  // in.
  std::sort(envelopes.begin(), envelopes.end());
  std::vector<Message> out;
  for (const auto& p : envelopes) {
    Message m;
    std::istringstream in(readAll(p));
    std::string line;
    while (std::getline(in, line)) {
      auto space = line.find(' ');
      // The key is everything up to the first space; a line with no space gives that key with an
      // empty value.
      std::string key = line.substr(0, space),
                  value = space == std::string::npos ? "" : line.substr(space + 1);
      if (key == "from") m.mailFrom = value;
      if (key == "to") m.rcptTo.push_back(value);
      // A "user" line alone marks the message as logged in.
      if (key == "user") m.loggedIn = true, m.user = value;
      if (key == "password") m.password = value;
      if (key == "tls") m.tls = value == "1";
    }
    fs::path data = p;
    // replace_extension changes data in place, turning X.envelope into X.data.
    m.data = readAll(data.replace_extension(".data"));
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<SmtpSink::Message> SmtpSink::waitFor(size_t count, std::chrono::milliseconds timeout) const {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto got = received();
    // On timeout whatever has arrived is returned, possibly fewer than count, so callers must
    // check the size before indexing.
    if (got.size() >= count || std::chrono::steady_clock::now() >= end) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string SmtpSink::Message::header(const std::string& name) const {
  // With no blank line, end is npos and the whole message counts as headers.
  size_t end = data.find("\r\n\r\n");
  std::string head = data.substr(0, end);
  // The colon belongs to the prefix, so "Subject" matches "SUBJECT: x" but not "Subject-Id: x".
  std::string want = lower(name) + ":";
  size_t pos = 0;
  while (pos < head.size()) {
    size_t eol = head.find("\r\n", pos);
    if (eol == std::string::npos) eol = head.size();
    std::string line = head.substr(pos, eol - pos);
    // pos may pass head.size() after the last line, which ends the loop.
    pos = eol + 2;
    if (lower(line.substr(0, want.size())) != want) continue;
    std::string value = line.substr(want.size());
    // Continuation lines are appended without their CRLF but with their leading space: "Subject:
    // Hi\r\n there" gives "Hi there".
    while (pos < head.size() && (head[pos] == ' ' || head[pos] == '\t')) {  // folded lines
      size_t e2 = head.find("\r\n", pos);
      if (e2 == std::string::npos) e2 = head.size();
      value += head.substr(pos, e2 - pos);
      pos = e2 + 2;
    }
    size_t first = value.find_first_not_of(" \t");
    // Only leading spaces and tabs are trimmed; trailing ones stay.
    return first == std::string::npos ? "" : value.substr(first);
  }
  return "";
}

std::string SmtpSink::Message::body() const {
  size_t end = data.find("\r\n\r\n");
  // The 4 skips the CRLF CRLF itself; a message without a blank line has an empty body.
  return end == std::string::npos ? "" : data.substr(end + 4);
}

}  // namespace ltltest
