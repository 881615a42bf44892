/*
 * Starts and waits for host programs, and runs batch files by first planning them completely.
 * prepare checks the arguments, finds the program and builds every string and pointer array the
 * child needs. runPrepared waits, with an optional deadline, while startPrepared detaches through
 * a middle child. Both spawn with a clone that shares memory, and the child reports a failure
 * before exec as a Record on a close-on-exec pipe. Planner turns each batch line into a BatchStep,
 * tracking a current drive and a folder per drive, or refuses the whole file; runSteps and
 * startSteps then run the steps in order.
 */
#include "os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "os/paths.h"

// The process environment, copied by prepare as the base of every child's environment.
extern char** environ;

namespace os {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// --- starting one program ----------------------------------------------------------------------

// Everything the child needs, made before it starts: the child may not allocate.
struct Prepared {
  std::string program;
  std::vector<std::string> args;
  // argv and envp hold pointers into the strings of args and env, each ending with the null
  // pointer that execve needs.
  std::vector<char*> argv;
  std::vector<std::string> env;
  std::vector<char*> envp;
  std::string dir, out, err;
  // What the child reads, set once the strings above are final: null where there is none.
  const char *programName = nullptr, *dirName = nullptr, *outFile = nullptr, *errFile = nullptr;
};

// Stage codes a child writes to the pipe. kPid carries the detached program's pid rather than a
// failure, and starting at 1 leaves 0 to mean no failure in the readers.
enum Stage : int { kPid = 1, kStdin, kStdout, kStderr, kChdir, kExec, kSession, kFork };

// A fixed-size pair sent with one write; the reader treats any short read as the end of reports.
struct Record {
  int stage;
  int value;
};

const char* stageText(int stage) {
  switch (stage) {
    case kStdin:
      return "cannot open /dev/null";
    case kStdout:
      return "cannot create the output file";
    case kStderr:
      return "cannot create the error file";
    case kChdir:
      return "cannot enter the folder";
    case kExec:
      return "cannot run the program";
    case kSession:
      return "cannot detach";
    case kFork:
      return "cannot start a process";
    default:
      return "failed";
  }
}

// The code a child runs between its start and exec shares the caller's memory and runs on a
// stack of its own (see spawnChild), so it is built without the address sanitizer: its
// bookkeeping would be written for a stack it does not know, into memory the caller goes on using.
#if defined(__GNUC__)
#define CHILD_CODE __attribute__((no_sanitize_address))
#else
#define CHILD_CODE
#endif

// Reports the stage and errno, then uses _exit(127), so no exit handlers or stdio flushes run on
// the memory shared with the caller.
CHILD_CODE [[noreturn]] void childFail(int fd, int stage) {
  Record r{stage, errno};
  ssize_t ignored = ::write(fd, &r, sizeof r);
  (void)ignored;
  ::_exit(127);
}

// file: null for /dev/null.
CHILD_CODE void redirect(int errfd, const char* file, int target, int flags, int stage) {
  // Files are created with mode 0666 before the umask. When open already returned the target
  // descriptor, for example fd 0 after it was closed, no dup2 is needed.
  int fd = file ? ::open(file, flags, 0666) : ::open("/dev/null", flags);
  if (fd < 0) childFail(errfd, stage);
  if (fd != target) {
    if (::dup2(fd, target) < 0) childFail(errfd, stage);
    ::close(fd);
  }
}

// Runs in the child: only async-signal-safe calls from here to exec. The child starts with every
// signal blocked: no handler of the caller may run in it, as it shares the caller's memory, so
// handlers go back to their defaults before signals are let through.
CHILD_CODE [[noreturn]] void childExec(const Prepared& p, int errfd) {
  // Every caught signal goes back to its default. SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD and
  // SIGHUP are reset even when ignored, while other ignored signals stay ignored across exec.
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction sa {};
    if (::sigaction(sig, nullptr, &sa) != 0) continue;
    bool forced = sig == SIGPIPE || sig == SIGINT || sig == SIGQUIT || sig == SIGTERM || sig == SIGCHLD ||
                  sig == SIGHUP;
    if (forced || (sa.sa_flags & SA_SIGINFO) || (sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN)) {
      sa = {};
      sa.sa_handler = SIG_DFL;
      ::sigaction(sig, &sa, nullptr);
    }
  }
  // The mask is cleared only after the handlers are reset, so the program starts with no signal
  // blocked.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Standard input is always /dev/null. Output and error go to files only when given; otherwise
  // they are inherited from the caller.
  redirect(errfd, nullptr, 0, O_RDONLY, kStdin);
  if (p.outFile) redirect(errfd, p.outFile, 1, O_WRONLY | O_CREAT | O_TRUNC, kStdout);
  if (p.errFile) redirect(errfd, p.errFile, 2, O_WRONLY | O_CREAT | O_TRUNC, kStderr);
  // chdir follows the redirections, which works because prepare already made the file names
  // absolute.
  if (p.dirName && ::chdir(p.dirName) != 0) childFail(errfd, kChdir);
  // Closes every descriptor but 0-2 and the report pipe. The pipe has O_CLOEXEC, so a successful
  // exec closes it and the parent's read reaches end of file.
  if (errfd > 3) ::close_range(3, static_cast<unsigned>(errfd) - 1, 0);
  ::close_range(static_cast<unsigned>(errfd) + 1, ~0U, 0);
  ::execve(p.programName, p.argv.data(), p.envp.data());
  // Reached only when execve returned, meaning it failed.
  childFail(errfd, kExec);
}

// A child's stack, allocated before it starts (a child may not allocate).
struct ChildStack {
  // 64 KiB for the code that runs between the clone and the exec.
  static constexpr size_t kSize = 64 * 1024;
  std::unique_ptr<char[]> bytes{new char[kSize]};
  // clone is given the highest address of the buffer, where a downward-growing stack begins.
  void* top() const { return bytes.get() + kSize; }
};

// Starts fn(arg) in a child that shares this process's memory until it calls exec or exits, while
// the caller waits (vfork's way, as posix_spawn does it): no page tables are copied, which for a
// large caller is most of what starting a program costs. Signals stay blocked around the start,
// so no handler of the caller runs in the child. -1 with errno when it cannot start.
CHILD_CODE pid_t spawnChild(int (*fn)(void*), void* arg, const ChildStack& stack) {
  // All signals are blocked before clone so the child inherits a full mask. The caller's mask is
  // restored afterwards, and errno from clone is kept across that restore.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  // CLONE_VM shares memory and CLONE_VFORK suspends the caller until the child execs or exits.
  // SIGCHLD as the exit signal lets waitpid reap the child.
  pid_t pid = ::clone(fn, stack.top(), CLONE_VM | CLONE_VFORK | SIGCHLD, arg);
  int err = errno;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return pid;
}

bool isExecutableFile(const fs::path& p) {
  struct stat st {};
  // Only a regular file this process may execute counts; folders and missing files do not.
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

std::optional<Prepared> prepare(const std::vector<std::string>& argv, const ProcessOptions& options,
                                std::string& error) {
  // Everything is validated before anything is built: an empty argv or program name, a NUL in an
  // argument, or an environment entry with no '=' or a leading '='. An empty entry fails the first
  // test, so front() is never read on it.
  if (argv.empty() || argv[0].empty()) {
    error = "No program given";
    return std::nullopt;
  }
  for (const std::string& a : argv)
    if (a.find('\0') != std::string::npos) {
      error = "An argument holds a NUL character";
      return std::nullopt;
    }
  for (const std::string& e : options.environment)
    if (e.find('=') == std::string::npos || e.front() == '=' || e.find('\0') != std::string::npos) {
      error = "Invalid environment entry \"" + e + "\"";
      return std::nullopt;
    }
  auto program = findProgram(argv[0], options.programFolders);
  if (!program) {
    error = "Program \"" + argv[0] + "\" not found";
    return std::nullopt;
  }
  Prepared p;
  std::error_code ec;
  // Made absolute because the child may chdir before exec.
  p.program = fs::absolute(*program, ec).string();
  p.args = argv;
  for (std::string& a : p.args) p.argv.push_back(a.data());
  p.argv.push_back(nullptr);
  // Inherited variables whose name is also in options.environment are dropped, then the given
  // entries are appended. So PATH=/x replaces PATH rather than adding a second one.
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& add : options.environment)
      replaced = replaced || std::string_view(add).substr(0, add.find('=')) == name;
    if (!replaced) p.env.emplace_back(entry);
  }
  for (const std::string& add : options.environment) p.env.push_back(add);
  for (std::string& e : p.env) p.envp.push_back(e.data());
  p.envp.push_back(nullptr);
  // Folder and file names are made absolute here in the caller, because the child may not
  // allocate.
  if (!options.workingDirectory.empty()) p.dir = fs::absolute(options.workingDirectory, ec).string();
  if (!options.stdoutFile.empty()) p.out = fs::absolute(options.stdoutFile, ec).string();
  if (!options.stderrFile.empty()) p.err = fs::absolute(options.stderrFile, ec).string();
  return p;
}

// The child's view of a prepared start, taken where the strings stay put until the child is gone.
void pointChild(Prepared& p) {
  // Called only once p is at its final address, since these point into p's own strings. An empty
  // string becomes null, which the child reads as none.
  p.programName = p.program.c_str();
  p.dirName = p.dir.empty() ? nullptr : p.dir.c_str();
  p.outFile = p.out.empty() ? nullptr : p.out.c_str();
  p.errFile = p.err.empty() ? nullptr : p.err.c_str();
}

// Reads the child's records until every copy of the pipe is closed (exec closes it).
void readRecords(int fd, pid_t& pid, int& stage, int& value) {
  // Reads until end of file, which comes only once every write end is closed: the parent's own
  // copy, then each child's through exec or exit. The last failure record wins; a kPid record only
  // sets pid.
  Record r{};
  for (;;) {
    ssize_t n = ::read(fd, &r, sizeof r);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof r)) break;
    if (r.stage == kPid) {
      pid = r.value;
    } else {
      stage = r.stage;
      value = r.value;
    }
  }
}

std::string startError(const Prepared& p, int stage, int value) {
  // Adds the folder or file for the stages that have one, e.g. "Cannot start /bin/x: cannot enter
  // the folder /srv/a: No such file or directory".
  std::string what = stageText(stage);
  if (stage == kChdir) what += " " + p.dir;
  if (stage == kStdout) what += " " + p.out;
  if (stage == kStderr) what += " " + p.err;
  return "Cannot start " + p.program + ": " + what + ": " + std::strerror(value);
}

// Retries on EINTR; other failures such as ECHILD return -1.
pid_t waitChild(pid_t pid, int& status) {
  for (;;) {
    pid_t r = ::waitpid(pid, &status, 0);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Sets exited and exitCode, or signal; a status that is neither leaves the result unchanged.
void fillStatus(ProcessResult& r, int status) {
  if (WIFEXITED(status)) {
    r.exited = true;
    r.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
}

// Waits for pid until deadline (none when unset); kills its process group when it passes.
void awaitChild(pid_t pid, std::optional<Clock::time_point> deadline, ProcessResult& result) {
  int status = 0;
  // With a deadline the child is checked with WNOHANG. A pidfd, when the kernel gives one, lets
  // poll wake as the child ends; without one the loop sleeps up to 10 ms between checks.
  if (deadline) {
    int pfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));  // -1 on old kernels: we poll
    for (;;) {
      pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid || (done < 0 && errno != EINTR)) {  // ECHILD: a host that ignores SIGCHLD reaped it
        if (pfd >= 0) ::close(pfd);
        if (done == pid) fillStatus(result, status);
        return;
      }
      // The time left is counted in whole milliseconds. Each poll waits at most 60 s before the
      // loop checks again, so about 150 000 ms left gives waits of about 60 000, 60 000 and 30
      // 000.
      auto left = std::chrono::duration_cast<milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) break;
      if (pfd >= 0) {
        pollfd pf{pfd, POLLIN, 0};
        ::poll(&pf, 1, static_cast<int>(std::min<long long>(left, 60000)));
      } else {
        ::usleep(static_cast<useconds_t>(std::min<long long>(left, 10) * 1000));
      }
    }
    if (pfd >= 0) ::close(pfd);
    // The whole group is killed so that programs the child started end too. The pid is also killed
    // directly in case it is no longer in that group, and the blocking wait below then reaps it.
    result.timedOut = true;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }
  // Without a deadline, this blocking wait is the only wait.
  if (waitChild(pid, status) == pid) fillStatus(result, status);
}

// What a child is handed: the start, and the pipe it reports a failure on.
struct ChildStart {
  const Prepared* p;
  // Both pipe ends are passed so the child can close the read end it does not use.
  int readEnd, writeEnd;
  const ChildStack* programStack;  // for the program started from a middle child
};

// A waited-for program: its own group, so that a timeout ends what it started too.
CHILD_CODE int programChild(void* a) {
  auto* s = static_cast<ChildStart*>(a);
  ::close(s->readEnd);
  ::setpgid(0, 0);
  childExec(*s->p, s->writeEnd);
}

// A detached program, started by the middle child: a session of its own.
CHILD_CODE int detachedChild(void* a) {
  auto* s = static_cast<ChildStart*>(a);
  // setsid makes the program leader of a new session and group, with no controlling terminal.
  if (::setsid() < 0) childFail(s->writeEnd, kSession);
  childExec(*s->p, s->writeEnd);
}

// Starts the detached program, reports its process id and leaves, so that init adopts it.
CHILD_CODE int middleChild(void* a) {
  auto* s = static_cast<ChildStart*>(a);
  ::close(s->readEnd);
  // spawnChild returns only after the program has exec'd or failed, so the pid record is written
  // after any failure record from the program.
  pid_t pid = spawnChild(detachedChild, s, *s->programStack);
  if (pid < 0) childFail(s->writeEnd, kFork);
  Record r{kPid, pid};
  ssize_t ignored = ::write(s->writeEnd, &r, sizeof r);
  (void)ignored;
  ::_exit(0);
}

ProcessResult runPrepared(Prepared& p, std::optional<Clock::time_point> deadline) {
  ProcessResult result;
  int fds[2];
  // O_CLOEXEC on both ends: exec in the program closes its copy, which is how the parent learns
  // that the start succeeded.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.error = std::string("Cannot start a process: ") + std::strerror(errno);
    return result;
  }
  pointChild(p);
  // The stack lives on this frame; spawnChild does not return before the child has exec'd or
  // exited.
  ChildStack stack;
  ChildStart start{&p, fds[0], fds[1], nullptr};
  pid_t pid = spawnChild(programChild, &start, stack);
  if (pid < 0) {
    result.error = std::string("Cannot start a process: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return result;
  }
  ::setpgid(pid, pid);
  ::close(fds[1]);
  pid_t ignored = 0;
  int stage = 0, value = 0;
  // Blocks until exec or failure. Only a failure record sets stage; the pid is already known from
  // spawnChild.
  readRecords(fds[0], ignored, stage, value);
  ::close(fds[0]);
  result.pid = pid;
  // A failed child has already left with status 127 and is reaped here, so no zombie remains; the
  // pid is still reported.
  if (stage) {
    int status = 0;
    waitChild(pid, status);
    result.error = startError(p, stage, value);
    return result;
  }
  // started means exec succeeded; awaitChild fills in the exit status and any timeout.
  result.started = true;
  awaitChild(pid, deadline, result);
  return result;
}

// Starts through an intermediate child that leaves as soon as the program runs: the program ends
// up in its own session, owned by init, so the caller never has to reap it. Both children share
// the caller's memory until they exec or exit (spawnChild), so the detour costs no copying.
ProcessResult startPrepared(Prepared& p) {
  ProcessResult result;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.error = std::string("Cannot start a process: ") + std::strerror(errno);
    return result;
  }
  pointChild(p);
  // Two stacks are needed: the middle child runs on one while it starts the program on the other,
  // and both share the caller's memory.
  ChildStack middleStack, programStack;
  ChildStart start{&p, fds[0], fds[1], &programStack};
  pid_t middle = spawnChild(middleChild, &start, middleStack);
  if (middle < 0) {
    result.error = std::string("Cannot start a process: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return result;
  }
  ::close(fds[1]);
  int status = 0;
  // The middle child is reaped first. readRecords still waits for end of file, so it also collects
  // a failure record from the program.
  waitChild(middle, status);
  pid_t pid = 0;
  int stage = 0, value = 0;
  readRecords(fds[0], pid, stage, value);
  ::close(fds[0]);
  if (stage) {
    result.error = startError(p, stage, value);
    return result;
  }
  result.started = true;
  // The pid is the detached program's, taken from the kPid record; the caller never waits for it.
  result.pid = pid;
  return result;
}

// --- batch files -------------------------------------------------------------------------------

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool endsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && asciiEqualNoCase(s.substr(s.size() - tail.size()), tail);
}

bool isBatchName(std::string_view name) {
  // The extension test ignores case, so "RUN.BAT" and "x.Cmd" are both batch files.
  return endsWithNoCase(name, ".bat") || endsWithNoCase(name, ".cmd");
}

bool isDriveAbsolute(std::string_view s) {
  // A drive letter followed by a separator, like "c:\x" or "R:/y". The drive-relative form "c:x"
  // does not match.
  return hasDriveLetter(s) && s.size() > 2 && (s[2] == '\\' || s[2] == '/');
}

// Characters that mean something to the platform's command interpreter that we do not do.
std::optional<char> shellSyntax(std::string_view line) {
  // '%' is refused anywhere, even inside quotes; the other operators are refused only outside
  // quotes. The quote state toggles on every '"', so "a|b" in quotes passes while a|b does not.
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == '%') return c;
    if (!quoted && (c == '|' || c == '<' || c == '>' || c == '&' || c == '^')) return c;
  }
  return std::nullopt;
}

// Commands of the platform's command interpreter. A line starting with one is refused even when a
// program of that name exists here (echo, date, mkdir ...): it would not do what the line means.
bool isInterpreterCommand(std::string_view word) {
  static constexpr std::string_view kCommands[] = {
      "ASSOC", "BREAK", "CHCP",   "CLS",   "COLOR", "COPY", "DATE",   "DEL",    "DIR",    "ECHO", "ENDLOCAL",
      "ERASE", "EXIT",  "FOR",    "FTYPE", "GOTO",  "IF",   "MD",     "MKDIR",  "MKLINK", "MOVE", "PATH",
      "PAUSE", "POPD",  "PROMPT", "PUSHD", "RD",    "REM",  "REN",    "RENAME", "RMDIR",  "SET",  "SETLOCAL",
      "SHIFT", "START", "TIME",   "TITLE", "TYPE",  "VER",  "VERIFY", "VOL"};
  // Matching ignores case, so "echo" and "Echo" are refused too.
  for (std::string_view c : kCommands)
    if (asciiEqualNoCase(word, c)) return true;
  return false;
}

// kMaxDepth limits how deep batch files may call one another; kMaxBatchSize caps a batch file at 1
// MiB.
constexpr int kMaxDepth = 8;
constexpr size_t kMaxBatchSize = 1 << 20;

// Walks batch files without running anything, keeping a current drive and a folder per drive. Each
// accepted command becomes a BatchStep with a resolved program, host-path arguments and the folder
// it runs in. The first refusal sets plan.error and empties plan.steps.
class Planner {
 public:
  explicit Planner(const ProcessOptions& options) : options_(options) {
    std::error_code ec;
    host_ =
        options.workingDirectory.empty() ? fs::current_path(ec) : fs::absolute(options.workingDirectory, ec);
  }

  BatchPlan plan;

  bool runFile(std::string_view path, const std::string& where) {
    std::string error;
    auto target = resolve(path, error);
    if (!target) return refuse(where, error);
    // Checked after resolving but before reading: a ninth nested file is refused, and the message
    // names the calling line.
    if (depth_ >= kMaxDepth)
      return refuse(where, "batch files call each other more than " + std::to_string(kMaxDepth) + " deep");
    std::string content;
    if (!readText(target->host, content, error)) return refuse(where, error);
    ++depth_;
    size_t number = 0;
    std::string_view rest = content;
    bool ok = true;
    // Lines split on '\n' only; trim removes a trailing '\r'. Processing stops at the first
    // refused line.
    while (ok && !rest.empty()) {
      size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
      ++number;
      // The location text names the file, the 1-based line number and the trimmed line, e.g.
      // "run.bat:3: CD \RATES".
      std::string here = std::string(path) + ":" + std::to_string(number) + ": " + std::string(trim(line));
      bool transfer = false;
      ok = doLine(line, here, transfer);
      if (transfer) break;  // a batch file named without CALL does not come back
    }
    --depth_;
    return ok;
  }

  // A command line outside a batch file: the program and its arguments.
  bool program(const std::vector<std::string>& tokens, const std::string& where, bool inBatch) {
    // tokens must not be empty; every caller checks this first.
    const std::string& name = tokens[0];
    // Interpreter commands are refused only inside batch files; a plain command line may still
    // name a host program such as echo.
    if (inBatch && isInterpreterCommand(name)) return refuse(where, "unknown line");
    std::optional<fs::path> exe;
    std::string error;
    // A name with a separator or colon is a path and must resolve to an executable file. A bare
    // name is searched first in the batch's current folder (inside batch files only), then
    // programFolders, then PATH through findProgram.
    if (name.find_first_of("\\/:") != std::string::npos) {
      auto target = resolve(name, error);
      if (!target) return refuse(where, error);
      if (!isExecutableFile(target->host))
        return refuse(where, "program " + target->host.string() + " not found");
      exe = target->host;
    } else {
      std::vector<fs::path> folders;
      if (inBatch) {
        auto here = currentFolder(error);
        if (!here) return refuse(where, error);
        folders.push_back(*here);
      }
      folders.insert(folders.end(), options_.programFolders.begin(), options_.programFolders.end());
      exe = findProgram(name, folders);
      if (!exe) return refuse(where, "program \"" + name + "\" not found in the current folder or on PATH");
    }
    BatchStep step;
    step.argv.push_back(exe->string());
    for (size_t i = 1; i < tokens.size(); ++i) {
      // Only absolute drive paths are mapped to host paths. "R:\RATES\a.txt" becomes the mapped
      // file, while "a.txt" and switches pass unchanged.
      if (!isDriveAbsolute(tokens[i])) {
        step.argv.push_back(tokens[i]);
        continue;
      }
      auto target = resolve(tokens[i], error);
      if (!target) return refuse(where, error);
      step.argv.push_back(target->host.string());
    }
    // The step keeps the current folder as it is at this line, so a later CD does not change where
    // it runs.
    auto here = currentFolder(error);
    if (!here) return refuse(where, error);
    step.folder = *here;
    step.where = where;
    plan.steps.push_back(std::move(step));
    return true;
  }

 private:
  // host is the found path. drive and parts are set only for drive paths, so changeFolder can
  // store that drive's new folder.
  struct Target {
    fs::path host;
    char drive = 0;
    std::vector<std::string> parts;
  };

  const ProcessOptions& options_;
  char drive_ = 0;                                 // current drive, 0 while at a folder of this machine
  fs::path host_;                                  // that folder
  std::array<std::vector<std::string>, 26> dirs_;  // current folder of each drive
  // The number of batch files being read right now, compared with kMaxDepth.
  int depth_ = 0;

  bool refuse(const std::string& where, const std::string& why) {
    // An existing message is kept. Always returns false so callers can return its value directly.
    if (plan.error.empty()) plan.error = where + " (" + why + ")";
    plan.steps.clear();
    return false;
  }

  static bool readText(const fs::path& file, std::string& out, std::string& error) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
      error = "cannot read " + file.string() + ": " + std::strerror(errno);
      return false;
    }
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() <= kMaxBatchSize) out.append(buf, n);
    std::fclose(f);
    if (out.size() > kMaxBatchSize) {
      error = file.string() + " is too large for a batch file";
      return false;
    }
    return true;
  }

  std::optional<fs::path> currentFolder(std::string& error) {
    // With no current drive the folder is host_. Otherwise the drive's stored parts are looked up
    // below its root, which fails when the drive is unmapped.
    if (!drive_) return host_;
    PathResult root = driveRoot(drive_);
    if (!root) {
      error = root.error;
      return std::nullopt;
    }
    PathResult r = lookupNoCase(root.path, dirs_[drive_ - 'A']);
    if (!r) {
      error = r.error;
      return std::nullopt;
    }
    return r.path;
  }

  std::optional<Target> resolve(std::string_view token, std::string& error) {
    // A '/' path is taken as it is. Without a drive, given or current, the path lies below host_
    // and may neither be rooted nor climb out. With a drive, a relative path is joined to that
    // drive's current parts before normalizing: with R at {"RATES"}, "..\x" gives {"x"} and
    // "..\..\x" is refused.
    if (!token.empty() && token[0] == '/') return Target{fs::path(std::string(token)), 0, {}};
    auto parsed = parseWindowsPath(token, &error);
    if (!parsed) return std::nullopt;
    char d = parsed->drive ? parsed->drive : drive_;
    if (!d) {
      auto parts = normalizeParts(parsed->parts);
      if (parsed->rooted)
        error = "\"" + std::string(token) + "\" names no drive";
      else if (!parts)
        error = "\"" + std::string(token) + "\" climbs above the current folder";
      else if (PathResult r = lookupNoCase(host_, *parts))
        return Target{r.path, 0, {}};
      else
        error = r.error;
      return std::nullopt;
    }
    std::vector<std::string> all = parsed->rooted ? std::vector<std::string>() : dirs_[d - 'A'];
    all.insert(all.end(), parsed->parts.begin(), parsed->parts.end());
    auto parts = normalizeParts(all);
    if (!parts) {
      error = "\"" + std::string(token) + "\" climbs above its drive";
      return std::nullopt;
    }
    PathResult root = driveRoot(d);
    if (!root) {
      error = root.error;
      return std::nullopt;
    }
    PathResult r = lookupNoCase(root.path, *parts);
    if (!r) {
      error = r.error;
      return std::nullopt;
    }
    return Target{r.path, d, *parts};
  }

  bool changeFolder(std::string_view arg, const std::string& where) {
    arg = trim(arg);
    // Surrounding quotes are removed, and the text inside is trimmed again.
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = trim(arg.substr(1, arg.size() - 2));
    if (arg.empty()) return refuse(where, "CD needs a folder");
    if (arg.size() >= 2 && arg[0] == '/' && (arg[1] == 'D' || arg[1] == 'd') &&
        (arg.size() == 2 || arg[2] == ' '))
      return refuse(where, "CD /D is not supported");
    std::string error;
    auto target = resolve(arg, error);
    if (!target) return refuse(where, error);
    std::error_code ec;
    // The target must be an existing folder. A drive path updates only that drive's folder and
    // does not switch to the drive; a host path leaves drive mode and becomes the current folder.
    if (!fs::is_directory(target->host, ec)) return refuse(where, "no folder " + target->host.string());
    if (target->drive) {
      dirs_[target->drive - 'A'] = target->parts;
    } else {
      drive_ = 0;
      host_ = target->host;
    }
    return true;
  }

  bool doLine(std::string_view raw, const std::string& where, bool& transfer) {
    std::string_view t = trim(raw);
    while (!t.empty() && t.front() == '@') t = trim(t.substr(1));
    if (t.empty()) return true;
    for (char c : t)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
        return refuse(where, "control character in the line");
    if (auto c = shellSyntax(t)) return refuse(where, std::string("\"") + *c + "\" is not supported");
    // A bare "X:" switches the current drive. The drive must be mapped and its stored folder must
    // exist; otherwise the previous drive is restored.
    if (t.size() == 2 && hasDriveLetter(t)) {
      char d = static_cast<char>(asciiUpper(t.substr(0, 1))[0]);
      PathResult root = driveRoot(d);
      if (!root) return refuse(where, root.error);
      char previous = drive_;
      drive_ = d;
      std::string error;
      if (!currentFolder(error)) {
        drive_ = previous;
        return refuse(where, error);
      }
      return true;
    }
    // The command word is the leading run of letters, so "cd\rates" and "cd.." are CD with the
    // arguments "\rates" and "..".
    size_t wordEnd = 0;
    while (wordEnd < t.size() && std::isalpha(static_cast<unsigned char>(t[wordEnd]))) ++wordEnd;
    std::string word = asciiUpper(t.substr(0, wordEnd));
    bool wordAlone = wordEnd == t.size() || t[wordEnd] == ' ' || t[wordEnd] == '\t';
    if ((word == "CD" || word == "CHDIR") && (wordAlone || t[wordEnd] == '\\' || t[wordEnd] == '.'))
      return changeFolder(t.substr(wordEnd), where);
    // CALL of a batch file nests and comes back; CALL of a program runs that program as an
    // ordinary line would.
    if (word == "CALL" && wordAlone) {
      std::vector<std::string> tokens = splitCommandLine(t.substr(wordEnd));
      if (tokens.empty()) return refuse(where, "CALL needs a file");
      if (!isBatchName(tokens[0])) return program(tokens, where, true);
      if (tokens.size() > 1) return refuse(where, "arguments to a called batch file are not supported");
      return runFile(tokens[0], where);
    }
    std::vector<std::string> tokens = splitCommandLine(t);
    // Lines starting with ':', such as labels, are refused.
    if (tokens.empty() || t.front() == ':') return refuse(where, "unknown line");
    // A batch file named without CALL runs, and then this file ends, because transfer is set.
    if (isBatchName(tokens[0])) {
      if (tokens.size() > 1) return refuse(where, "arguments to a batch file are not supported");
      transfer = true;
      return runFile(tokens[0], where);
    }
    return program(tokens, where, true);
  }
};

// A result with started false that carries only the reason.
ProcessResult refused(std::string error) {
  ProcessResult r;
  r.error = std::move(error);
  return r;
}

ProcessResult runSteps(const std::vector<BatchStep>& steps, std::optional<Clock::time_point> deadline,
                       const ProcessOptions& options) {
  // Steps run in order, each waiting for the one before, all under one deadline. The run stops at
  // a step that fails to start or times out. A nonzero exit code does not stop it, and the result
  // is the last step's. An empty list gives started with no pid.
  ProcessResult last;
  last.started = true;
  for (const BatchStep& step : steps) {
    ProcessOptions o = options;
    // Each step's folder replaces options.workingDirectory; every other option applies to all
    // steps alike.
    o.workingDirectory = step.folder;
    std::string error;
    auto p = prepare(step.argv, o, error);
    if (!p) return refused(step.where + " (" + error + ")");
    last = runPrepared(*p, deadline);
    if (!last.started) {
      last.error = step.where + " (" + last.error + ")";
      return last;
    }
    if (last.timedOut) return last;
  }
  return last;
}

ProcessResult startSteps(std::vector<BatchStep> steps, const ProcessOptions& options) {
  // One step starts detached and reports its pid. Several steps, or none, are handed to a detached
  // thread. The result then only says they were handed off: it has no pid and no errors from the
  // steps.
  if (steps.size() == 1) {
    ProcessOptions o = options;
    o.workingDirectory = steps[0].folder;
    std::string error;
    auto p = prepare(steps[0].argv, o, error);
    if (!p) return refused(steps[0].where + " (" + error + ")");
    ProcessResult r = startPrepared(*p);
    if (!r.started) r.error = steps[0].where + " (" + r.error + ")";
    return r;
  }
  // Several programs run one after another, each waiting for the one before, as the batch file
  // would; a background thread does the waiting.
  std::thread([steps = std::move(steps), options] { runSteps(steps, std::nullopt, options); }).detach();
  ProcessResult r;
  r.started = true;
  return r;
}

std::optional<Clock::time_point> deadlineOf(milliseconds timeout) {
  // A timeout of zero or less means wait without limit.
  if (timeout.count() <= 0) return std::nullopt;
  return Clock::now() + timeout;
}

// A command line as one batch line would be, or a batch file.
BatchPlan planCommand(std::string_view commandLine, const ProcessOptions& options) {
  // A batch file name alone plans that file. Anything else is one program with inBatch false, so
  // interpreter commands are not refused and no batch current folder is searched.
  std::vector<std::string> tokens = splitCommandLine(commandLine);
  if (tokens.empty()) {
    BatchPlan p;
    p.error = "Empty command line";
    return p;
  }
  if (isBatchName(tokens[0])) {
    if (tokens.size() > 1) {
      BatchPlan p;
      p.error = std::string(commandLine) + " (arguments to a batch file are not supported)";
      return p;
    }
    return planBatchFile(tokens[0], options);
  }
  Planner planner(options);
  planner.program(tokens, std::string(commandLine), false);
  return planner.plan;
}

}  // namespace

std::optional<fs::path> findProgram(std::string_view name, const std::vector<fs::path>& folders) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  // A name containing '/' is used as a path, as it is.
  if (name.find('/') != std::string_view::npos) {
    fs::path p{std::string(name)};
    return isExecutableFile(p) ? std::optional<fs::path>(p) : std::nullopt;
  }
  // "." and ".." are refused so that a folder is never taken as a program.
  if (name == "." || name == "..") return std::nullopt;
  // Given folders are searched ignoring case, one name at a time. PATH entries need the exact
  // name, and empty entries are skipped rather than meaning the current folder. An unset PATH
  // falls back to /usr/local/bin:/usr/bin:/bin.
  for (const fs::path& folder : folders) {
    PathResult r = lookupNoCase(folder, {std::string(name)});
    if (r && isExecutableFile(r.path)) return r.path;
  }
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    if (!dir.empty()) {
      fs::path p = fs::path(std::string(dir)) / std::string(name);
      if (isExecutableFile(p)) return p;
    }
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

ProcessResult startProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  std::string error;
  auto p = prepare(argv, options, error);
  if (!p) return refused(error);
  // Detached: result.pid is the program's, and the caller need not reap it.
  return startPrepared(*p);
}

ProcessResult runProcess(const std::vector<std::string>& argv, milliseconds timeout,
                         const ProcessOptions& options) {
  std::string error;
  auto p = prepare(argv, options, error);
  if (!p) return refused(error);
  // Waits for the program; a timeout of zero or less waits without limit.
  return runPrepared(*p, deadlineOf(timeout));
}

// Spaces and tabs outside quotes separate arguments; quotes toggle quoting and are dropped.
// Backslashes are literal unless a quote follows them. Then 2n backslashes give n and the quote
// toggles, while 2n+1 give n and a literal quote, so a\\\"b gives a\"b. The text "" gives one
// empty argument.
std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            continue;
          }
          quoted = !quoted;
          continue;
        }
        arg.append(n, '\\');
        // The loop's ++i would skip the character after the backslashes, so i steps back onto the
        // last backslash.
        --i;
        continue;
      }
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      arg += c;
    }
    out.push_back(std::move(arg));
  }
  return out;
}

BatchPlan planBatchFile(std::string_view path, const ProcessOptions& options) {
  Planner planner(options);
  // The top-level file uses its own path as the location of its first refusal.
  planner.runFile(path, std::string(path));
  return planner.plan;
}

ProcessResult runBatchFile(std::string_view path, milliseconds timeout, const ProcessOptions& options) {
  BatchPlan plan = planBatchFile(path, options);
  // Nothing runs unless the whole file was planned without a refusal.
  if (!plan) return refused(plan.error);
  return runSteps(plan.steps, deadlineOf(timeout), options);
}

ProcessResult startBatchFile(std::string_view path, const ProcessOptions& options) {
  BatchPlan plan = planBatchFile(path, options);
  if (!plan) return refused(plan.error);
  return startSteps(std::move(plan.steps), options);
}

ProcessResult startCommand(std::string_view commandLine, const ProcessOptions& options) {
  BatchPlan plan = planCommand(commandLine, options);
  // Nothing starts unless the whole command or batch file was planned without a refusal.
  if (!plan) return refused(plan.error);
  return startSteps(std::move(plan.steps), options);
}

ProcessResult runCommand(std::string_view commandLine, milliseconds timeout, const ProcessOptions& options) {
  BatchPlan plan = planCommand(commandLine, options);
  if (!plan) return refused(plan.error);
  return runSteps(plan.steps, deadlineOf(timeout), options);
}

}  // namespace os
