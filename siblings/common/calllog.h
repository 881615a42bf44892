// What the suite's other modules were asked: every call into a sibling library is kept in an
// in-process log (the last kMaxCalls calls) and, when a log file is named, appended to it as one
// line, so that tests and users can see what the LTL module asked for and what it was answered.
//
//   sib::CallRecord r("Q32TR.DLL", "ShowCreditScreen");
//   r.window(parent).text(customer).text(context);
//   ...
//   return r.result(decision);          // records the call and hands the result back
//
// The log file, first found wins: the path given to sib_SetLogFile(), the environment variable
// LTL_SIBLING_LOG, the key "SiblingLog" of the [Host] section of ltl.ini (the hosts' settings
// file). Each line: local time, process id, then the call as Call::line() writes it. Lines are
// written with one append each, so several processes can share a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/messages.h"

namespace sib {

inline constexpr size_t kMaxCalls = 10000;

struct Call {
  std::string module;             // "Q32TR.DLL"
  std::string function;           // "ShowCreditScreen"
  std::vector<std::string> args;  // as written in line(): texts quoted, numbers plain
  std::string result;             // the answer, with what was written into out buffers
  std::string note;               // why a call failed or what it did, when worth saying

  // Q32TR.DLL ShowCreditScreen(window 12, "C100", "LTL1234", "0") -> 0 [note]
  std::string line() const;
};

// A text argument as it appears in a line: quoted, with \\, \", \t, \n, \r and other control
// bytes (the 0x01 field ends of A/R and A/P records) written as escapes; null as "null".
std::string quoted(const char* text);
std::string quoted(std::string_view text);

// Builds one call and records it when the result is given.
class CallRecord {
 public:
  CallRecord(std::string module, std::string function);
  CallRecord& window(os::Hwnd w);
  CallRecord& text(const char* value);
  CallRecord& number(long long value);
  CallRecord& number(double value);
  CallRecord& out(std::string_view what);  // an out buffer argument
  CallRecord& note(std::string text);
  const Call& call() const { return call_; }

  // Records the call with its result and returns the result.
  int result(int value, std::string_view written = {});

 private:
  Call call_;
};

// Appends a finished call to the in-process log and the log file.
void record(Call call);
std::vector<Call> calls();
void clearCalls();
// The calls of one function, in order (a shorthand for tests and tools).
std::vector<Call> callsOf(std::string_view function);

// The log file that record() appends to now; empty when none is named.
std::string logFile();

}  // namespace sib

extern "C" {
// The number of calls kept in the in-process log.
int sib_CallCount(void);
// Writes call `index` (0 the oldest kept) as its line into buffer (size bytes, terminator
// included; cut when longer). Returns the full length of the line, or -1 for no such call.
int sib_CallText(int index, char* buffer, int size);
void sib_ClearCalls(void);
// Names the log file (null or "" goes back to the environment and host setting).
void sib_SetLogFile(const char* path);
}
