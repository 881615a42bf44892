/*
 * Keeps one process-wide log of sibling-library calls behind a mutex. CallRecord gathers a call's
 * arguments, and result() passes the call to record(). record() appends a stamped line to the log
 * file when one is named and keeps the call in a deque capped at kMaxCalls. The C entry points and
 * calls() read that deque under the same mutex.
 */
#include "siblings/common/calllog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>

#include "os/profile.h"
#include "q32015/text.h"

namespace sib {

namespace {

struct Log {
  std::mutex mutex;
  std::deque<Call> calls;
  std::string file;  // set by sib_SetLogFile
  std::string lastFileProblem;
};

Log& theLog() {
  static Log log;
  return log;
}

// Appends one line with a single write so that lines of several processes do not mix.
void appendLine(Log& log, const std::string& path, const std::string& line) {
  // Called with log.mutex held by record(); O_APPEND makes each write land at the current end of
  // the file.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  std::string problem;
  if (fd < 0) {
    problem = std::strerror(errno);
  } else {
    ssize_t n = ::write(fd, line.data(), line.size());
    if (n != static_cast<ssize_t>(line.size())) problem = n < 0 ? std::strerror(errno) : "short write";
    ::close(fd);
  }
  // Say once why the log cannot be written, not on every call.
  if (!problem.empty() && problem != log.lastFileProblem)
    std::fprintf(stderr, "sibling call log %s: %s\n", path.c_str(), problem.c_str());
  // A success stores the empty problem, so a failure after a working spell is reported again.
  log.lastFileProblem = problem;
}

std::string stamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d pid %ld ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long>(::getpid()));
  return buf;
}

// Looked up afresh on every record(), so a changed environment or settings file takes effect on
// the next call; both callers hold log.mutex.
std::string fileLocked(const Log& log) {
  if (!log.file.empty()) return log.file;
  if (const char* env = std::getenv("LTL_SIBLING_LOG"); env && *env) return env;
  return os::getProfileString("Host", "SiblingLog", "", "ltl.ini");
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string out = "\"";
  // Bytes are taken as unsigned, so those of 0x80 and up pass through unchanged while the control
  // range is escaped: a 0x01 field end becomes \x01.
  for (unsigned char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string quoted(const char* text) {
  // A null pointer is written as the bare word null, without quotes, so it differs from an empty
  // text, which is shown as "".
  return text ? quoted(std::string_view(text)) : "null";
}

std::string Call::line() const {
  std::string out = module + " " + function + "(";
  for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
  out += ") -> " + result;
  if (!note.empty()) out += " [" + note + "]";
  return out;
}

CallRecord::CallRecord(std::string module, std::string function) {
  call_.module = std::move(module);
  call_.function = std::move(function);
}

CallRecord& CallRecord::window(os::Hwnd w) {
  call_.args.push_back("window " + std::to_string(w));
  return *this;
}

CallRecord& CallRecord::text(const char* value) {
  call_.args.push_back(quoted(value));
  return *this;
}

CallRecord& CallRecord::number(long long value) {
  call_.args.push_back(std::to_string(value));
  return *this;
}

CallRecord& CallRecord::number(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  call_.args.push_back(buf);
  return *this;
}

CallRecord& CallRecord::out(std::string_view what) {
  call_.args.push_back("out " + std::string(what));
  return *this;
}

CallRecord& CallRecord::note(std::string text) {
  // Notes accumulate: a second note is joined to the first with "; ".
  call_.note = call_.note.empty() ? std::move(text) : call_.note + "; " + text;
  return *this;
}

// record() receives a copy of call_, so call() still shows the finished call afterwards.
int CallRecord::result(int value, std::string_view written) {
  call_.result = std::to_string(value);
  if (!written.empty()) call_.result += ", " + std::string(written);
  record(call_);
  return value;
}

void record(Call call) {
  Log& log = theLog();
  std::lock_guard lock(log.mutex);
  std::string path = fileLocked(log);
  if (!path.empty()) appendLine(log, path, stamp() + call.line() + "\n");
  log.calls.push_back(std::move(call));
  while (log.calls.size() > kMaxCalls) log.calls.pop_front();
}

std::vector<Call> calls() {
  Log& log = theLog();
  std::lock_guard lock(log.mutex);
  return {log.calls.begin(), log.calls.end()};
}

std::vector<Call> callsOf(std::string_view function) {
  std::vector<Call> out;
  // Filters a copy taken under the lock, so the mutex is not held while matching.
  for (auto& c : calls())
    if (c.function == function) out.push_back(c);
  return out;
}

void clearCalls() {
  Log& log = theLog();
  std::lock_guard lock(log.mutex);
  log.calls.clear();
}

std::string logFile() {
  Log& log = theLog();
  std::lock_guard lock(log.mutex);
  return fileLocked(log);
}

}  // namespace sib

extern "C" int sib_CallCount(void) {
  sib::Log& log = sib::theLog();
  std::lock_guard lock(log.mutex);
  return static_cast<int>(log.calls.size());
}

extern "C" int sib_CallText(int index, char* buffer, int size) {
  std::string line;
  {
    sib::Log& log = sib::theLog();
    std::lock_guard lock(log.mutex);
    if (index < 0 || static_cast<size_t>(index) >= log.calls.size()) return -1;
    line = log.calls[static_cast<size_t>(index)].line();
  }
  // The line is built under the lock and copied out after the lock is released. A size of 0 or
  // less writes nothing but still returns the length, so a caller can ask for the length first. A
  // 50-byte line into size 20 gets 19 bytes and a terminator, and the call returns 50.
  if (size > 0) q32::copyToBuffer(buffer, static_cast<size_t>(size), line);
  return static_cast<int>(line.size());
}

extern "C" void sib_ClearCalls(void) {
  sib::clearCalls();
}

extern "C" void sib_SetLogFile(const char* path) {
  sib::Log& log = sib::theLog();
  std::lock_guard lock(log.mutex);
  log.file = path ? path : "";
  // Clearing the last problem lets a failure of the new file be reported at once.
  log.lastFileProblem.clear();
}
