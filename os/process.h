// Processes: starting programs, with or without waiting, and running the batch files the module
// writes.
//
// Programs get their arguments as a vector and are started with clone/exec, never through a shell,
// so no text from a file or a user can turn into a command. A started program reads /dev/null,
// inherits stdout/stderr (unless redirected) and gets no other open file of the caller.
//
// Batch files: the module writes small batch files and starts them (the batch rater). Exactly the
// lines it writes are understood, each optionally led by "@":
//   R:                  drive line: R: becomes the current drive (it must be mapped, os/paths.h)
//   CD \RATES           current folder of the current drive; also CD R:\RATES (sets R:'s current
//   CD R:\RATES         folder without changing the current drive, as the platform does), CD sub,
//                       CD .. (never above the drive's folder)
//   @CALL R:\x\y.bat    runs that batch file, then goes on with the next line
//   batchdos R:\X.TXT   a program line: the program is looked up in the current folder (without
//                       regard to case), then in ProcessOptions::programFolders, then on PATH; it runs
//                       in the current folder and the batch file waits for it. Arguments that are
//                       paths on a mapped drive reach the program as paths on this machine.
// Blank lines are skipped. Any other line (ECHO, SET, redirections "<" ">" "|", "&", "%" variables
// ...) is refused with its file, number and text before anything runs: the whole file, with the
// files it calls, is checked first. A batch file starts in the caller's current folder (or
// ProcessOptions::workingDirectory) until a drive line or CD moves it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

struct ProcessOptions {
  std::filesystem::path workingDirectory;        // empty: the caller's current folder
  std::vector<std::string> environment;          // "NAME=value" added to (or replacing in) ours
  std::filesystem::path stdoutFile, stderrFile;  // empty: inherited; else created anew
  // Searched for programs before PATH (in a batch file, after the batch file's current folder).
  std::vector<std::filesystem::path> programFolders;
};

struct ProcessResult {
  bool started = false;  // the program (or every program of a batch file) could be started
  pid_t pid = 0;         // the (last) program's process id; 0 for a detached batch of several programs
  bool exited = false;   // waited for, and it ended by itself
  int exitCode = -1;     // when exited
  int signal = 0;        // when it was ended by a signal (SIGKILL after a timeout)
  bool timedOut = false;
  std::string error;  // why it could not start (or why a batch file was refused)
  explicit operator bool() const { return started && error.empty(); }
};

// Where a program name leads: a name with "/" is taken as it is; else the given folders in order
// (names matched without regard to case), then the folders of PATH. Only executable files count.
std::optional<std::filesystem::path> findProgram(std::string_view name,
                                                 const std::vector<std::filesystem::path>& folders = {});

// Starts a program hidden and does not wait: it runs in its own session and nobody has to reap it.
// argv[0] is the program: a path, or a name looked up in programFolders, then on PATH.
ProcessResult startProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
// Starts a program and waits for it, at most timeout (zero: no limit). On timeout the program and
// everything it started in its process group is killed (SIGKILL) and reaped.
ProcessResult runProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const ProcessOptions& options = {});

// Splits a command line as the platform's programs split theirs: blanks separate, double quotes
// group (and are removed), backslashes are plain characters except before a double quote.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// One program a batch file will run.
struct BatchStep {
  std::vector<std::string> argv;  // argv[0] is the program's full path
  std::filesystem::path folder;   // where it runs
  std::string where;              // "file:line: text", for messages
};
struct BatchPlan {
  std::vector<BatchStep> steps;
  std::string error;  // first refused line, with its file and number; steps are empty then
  explicit operator bool() const { return error.empty(); }
};
// Reads a batch file (and the files it calls) and says what it would run, without running it.
BatchPlan planBatchFile(std::string_view path, const ProcessOptions& options = {});
// Runs a batch file and waits, at most timeout for the whole file. The result is the last program's.
ProcessResult runBatchFile(std::string_view path, std::chrono::milliseconds timeout,
                           const ProcessOptions& options = {});
// Starts a batch file without waiting. Its programs run one after another in the background.
ProcessResult startBatchFile(std::string_view path, const ProcessOptions& options = {});

// A command line as the module starts one ("R:\RATES\VXRLTL.BAT", "sndmail -b C:\1.txt -s ..."):
// a first word ending in .BAT or .CMD is a batch file, else it is the program (a path, or a name
// looked up in workingDirectory, programFolders, PATH). Arguments that are paths on a mapped drive
// are handed over as paths on this machine.
ProcessResult startCommand(std::string_view commandLine, const ProcessOptions& options = {});
ProcessResult runCommand(std::string_view commandLine, std::chrono::milliseconds timeout,
                         const ProcessOptions& options = {});

}  // namespace os
