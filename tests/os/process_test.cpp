/*
 * Tests the process layer. runProcess waits under a time limit and reports exit code, signal,
 * timeout and start errors, while startProcess returns without waiting. splitCommandLine splits a
 * command string into arguments. A batch layer plans and runs a small subset of batch-file lines
 * on mapped drives: planBatchFile, runBatchFile, startBatchFile, runCommand and startCommand. The
 * BatchFiles fixture maps R: onto a scratch folder in SetUp and unmaps it in TearDown. It writes a
 * batchdos script that appends its working folder and each argument to ran.txt, so the tests judge
 * a run by that log.
 */
#include "os/process.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <thread>

#include "os/paths.h"
#include "tests/os/fixtures/scratch.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Substring test used to match error messages, which carry more text than the part a case names.
bool mentions(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Waits for a file a started program writes; its content, or "" after the time is up.
std::string waitForFile(const fs::path& file, std::chrono::milliseconds limit = 10s) {
  // Polls every 20 ms. A file counts as complete only once it ends in a newline, so a file read
  // while the program is still writing it is not returned early.
  for (auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(20ms)) {
    std::string text = scratch::read(file);
    if (!text.empty() && text.back() == '\n') return text;
  }
  return "";
}

// Each test gets a fresh scratch folder, dir, for its scripts and output files.
class Processes : public ::testing::Test {
 protected:
  scratch::Folder dir;
  // A /bin/sh script in the scratch folder.
  std::string script(const std::string& name, const std::string& body) {
    fs::path p = dir / name;
    // The script is run directly by its path, so it starts with a #!/bin/sh line.
    scratch::write(p, "#!/bin/sh\n" + body + "\n", true);
    return p.string();
  }
};

// Each case gives either a normal exit with its code or a death by signal. In the signal case
// exited is false and exitCode is -1. The third case has the shell send SIGTERM to itself through
// $$.
TEST_F(Processes, RunAndReportHowTheProgramEnded) {
  struct Case {
    std::vector<std::string> argv;
    bool exited;
    int code, signal;
  } cases[] = {
      {{"true"}, true, 0, 0},
      {{"/bin/sh", "-c", "exit 3"}, true, 3, 0},
      {{"sh", "-c", "kill -TERM $$"}, false, -1, SIGTERM},
  };
  for (const Case& c : cases) {
    os::ProcessResult r = os::runProcess(c.argv, 10s);
    // On failure, r.error is printed to explain why the program did not run.
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.exited, c.exited) << c.argv.back();
    EXPECT_EQ(r.exitCode, c.code) << c.argv.back();
    EXPECT_EQ(r.signal, c.signal) << c.argv.back();
    EXPECT_FALSE(r.timedOut);
  }
}

// Each argument holds shell syntax: $( ), backticks, ";", "*", quotes and an empty string. If a
// shell parsed argv, a file named pwned would appear or the printed lines would differ.
TEST_F(Processes, ArgumentsArriveAsTheyAreWithoutAShell) {
  std::string echo = script("args", "printf '%s\\n' \"$@\" > \"$OUT\"; printf '%s' \"$(pwd)\" > pwd.txt");
  std::vector<std::string> args = {"$(touch pwned)", "a b",           "*", "x;touch pwned",
                                   "\"q\"",          "`touch pwned`", ""};
  std::vector<std::string> argv = {echo};
  argv.insert(argv.end(), args.begin(), args.end());
  os::ProcessOptions o;
  // OUT tells the script where to write its arguments, and PATH is set to a fixed list of folders.
  o.environment = {"OUT=" + (dir / "out.txt").string(), "PATH=/usr/bin:/bin"};
  o.workingDirectory = dir / "work";
  // The working folder has to exist before the start, so it is created here.
  fs::create_directories(o.workingDirectory);
  os::ProcessResult r = os::runProcess(argv, 10s, o);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.exitCode, 0);
  std::string expected;
  // Each argument is followed by a newline. The empty last argument adds a lone "\n", which shows
  // empty arguments are passed and not dropped.
  for (const std::string& a : args) expected += a + "\n";
  EXPECT_EQ(scratch::read(dir / "out.txt"), expected);
  // The script writes pwd.txt relative to its current folder, so finding it in work/ proves
  // workingDirectory was applied.
  EXPECT_EQ(scratch::read(dir / "work/pwd.txt"), (dir / "work").string());
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "work/pwned"));
}

// The shell puts sleep 30 in the background, writes its pid and waits. The 500 ms limit must kill
// both the shell and that sleep, reporting SIGKILL and a timeout, and return well before the 30
// seconds are up.
TEST_F(Processes, ATimeoutKillsTheProgramAndWhatItStarted) {
  fs::path pidFile = dir / "child.pid";
  auto start = Clock::now();
  os::ProcessResult r =
      os::runProcess({"/bin/sh", "-c", "sleep 30 & echo $! > " + pidFile.string() + "; wait"}, 500ms);
  EXPECT_LT(Clock::now() - start, 5s);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.signal, SIGKILL);
  // echo ends the pid line with a newline, so waitForFile returns it as soon as it is complete.
  pid_t child = std::stoi(waitForFile(pidFile, 1s));
  // Killed and left to whoever reaps orphans here: gone, or a zombie.
  auto dead = [](pid_t pid) {
    // In /proc/<pid>/stat the state letter follows the ")" that closes the command name, and
    // close+2 skips ") ". rfind is used because the name itself may contain ")". An empty read
    // means the process no longer exists.
    std::string stat = scratch::read("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
  };
  bool gone = false;
  // Polls up to 100 times 20 ms, about 2 seconds, for the child to die.
  for (int i = 0; i < 100 && !gone; ++i, std::this_thread::sleep_for(20ms)) gone = dead(child);
  EXPECT_TRUE(gone) << "the program's own child is still running";
}

// Each case is tried both as a waited run and as a detached start. Both must report started as
// false with an error naming the cause: empty argv, an unknown program, a plain non-executable
// file (reported as not found), a missing working folder, an output file in a missing folder, an
// environment entry without "=", and an argument with an embedded NUL.
TEST_F(Processes, FailuresToStartAreReportedForWaitedAndDetachedStarts) {
  scratch::write(dir / "plain.txt", "not a program");
  struct Case {
    std::vector<std::string> argv;
    fs::path folder, out;
    const char* error;
    // Defaults to empty, so only the environment case sets it.
    std::vector<std::string> env = {};
  } cases[] = {
      {{}, {}, {}, "No program"},
      {{"no-such-program-here"}, {}, {}, "\"no-such-program-here\" not found"},
      {{(dir / "plain.txt").string()}, {}, {}, "not found"},
      {{"true"}, dir / "missing", {}, "cannot enter the folder"},
      {{"true"}, {}, dir / "missing/out.txt", "cannot create the output file"},
      {{"true"}, {}, {}, "Invalid environment entry", {"NOEQUALS"}},
      {{"true", std::string("a\0b", 3)}, {}, {}, "NUL"},
  };
  for (const Case& c : cases) {
    os::ProcessOptions o;
    o.workingDirectory = c.folder;
    o.stdoutFile = c.out;
    o.environment = c.env;
    for (bool detached : {false, true}) {
      os::ProcessResult r = detached ? os::startProcess(c.argv, o) : os::runProcess(c.argv, 5s, o);
      EXPECT_FALSE(r.started) << c.error;
      EXPECT_TRUE(mentions(r.error, c.error)) << r.error;
    }
  }
}

// The script sleeps 1 second before it prints. Returning in under 900 ms shows startProcess did
// not wait. The output then shows that stdoutFile was redirected and that LTL_X came from the
// environment.
TEST_F(Processes, AStartedProgramRunsOnWithoutTheCaller) {
  std::string slow = script("slow", "sleep 1; echo \"done $LTL_X\"");
  os::ProcessOptions o;
  o.environment = {"LTL_X=42"};
  o.stdoutFile = dir / "out.txt";
  auto start = Clock::now();
  os::ProcessResult r = os::startProcess({slow}, o);
  EXPECT_LT(Clock::now() - start, 900ms);  // did not wait for the program
  ASSERT_TRUE(r) << r.error;
  EXPECT_GT(r.pid, 0);
  EXPECT_EQ(waitForFile(dir / "out.txt"), "done 42\n");
}

// The cases trace the splitting rules. Blanks and tabs separate arguments, double quotes group
// them, and backslashes stay literal unless they come before a quote. Before a quote, 2n
// backslashes give n and the quote toggles quoting, while 2n+1 give n and a literal quote. For
// example, x\\"y z" gives x\y z, and a""b "" gives ab and an empty argument. A blank line gives no
// arguments.
TEST(CommandLines, SplitAsTheModulesProgramsSplitThem) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"sndmail -b C:\\123.txt -s Automatic_Credit_Issue_Notification ",
       {"sndmail", "-b", "C:\\123.txt", "-s", "Automatic_Credit_Issue_Notification"}},
      {"\"C:\\Program Files\\x.exe\"  a\tb", {"C:\\Program Files\\x.exe", "a", "b"}},
      {"a\\\\b c\\", {"a\\\\b", "c\\"}},
      {"\"a \\\"q\\\" b\"", {"a \"q\" b"}},
      {"x\\\\\"y z\"", {"x\\y z"}},
      {"a\"\"b \"\"", {"ab", ""}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(os::splitCommandLine(c.line), c.args) << c.line;
}

// The rate folder on drive R: as the batch rater uses it, with a stand-in for the rater that
// notes where it ran and what it was given.
class BatchFiles : public Processes {
 protected:
  // rates is dir/r/Rates. R: is mapped onto dir/r, so R:\RATES and R:\Rates both reach it whatever
  // the case.
  fs::path rates, module, log;
  void SetUp() override {
    rates = dir / "r/Rates";
    module = dir / "module";
    log = dir / "ran.txt";
    fs::create_directories(rates);
    fs::create_directories(module);
    // The script appends with >>, so several runs add to one log: first the folder it ran in, then
    // one "arg" line per argument.
    scratch::write(rates / "batchdos",
                   "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"arg $a\"; done; } >> " + log.string() + "\n",
                   true);
    // The mapping is part of setup; if it fails, the test stops here.
    ASSERT_TRUE(os::mapDrive('R', dir / "r"));
  }
  // Unmapping keeps R: from carrying over into later tests.
  void TearDown() override { os::unmapDrive('R'); }
  // Starts from the module folder, so a log line naming rates proves the batch file changed folder
  // itself.
  os::ProcessOptions elsewhere() const {
    os::ProcessOptions o;
    o.workingDirectory = module;
    return o;
  }
};

// DOVXRLTL.BAT switches to R:, changes folder and CALLs vxrltl.bat, which runs batchdos with a
// drive path. Both use CRLF line endings. The plan flattens this to one step: batchdos found in
// rates, R:\RATES\JOE.TXT mapped to rates/JOE.TXT, and rates as the folder.
TEST_F(BatchFiles, TheRaterBatchFilesRunTheProgramInTheRateFolder) {
  scratch::write(rates / "vxrltl.bat", "R:\r\nCD \\RATES\r\nbatchdos R:\\RATES\\JOE.TXT\r\n");
  scratch::write(module / "DOVXRLTL.BAT", "R:\r\nCD R:\\RATES\r\n@CALL R:\\RATES\\vxrltl.bat\r\n");
  std::string expected = rates.string() + "\narg " + (rates / "JOE.TXT").string() + "\n";

  // Planning runs nothing; the log is first written by runBatchFile below.
  os::BatchPlan plan = os::planBatchFile((module / "DOVXRLTL.BAT").string());
  ASSERT_TRUE(plan) << plan.error;
  ASSERT_EQ(plan.steps.size(), 1u);
  EXPECT_EQ(plan.steps[0].argv,
            (std::vector<std::string>{(rates / "batchdos").string(), (rates / "JOE.TXT").string()}));
  EXPECT_EQ(plan.steps[0].folder, rates);

  os::ProcessResult r = os::runBatchFile((module / "DOVXRLTL.BAT").string(), 10s);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(scratch::read(log), expected);

  // As the module starts it: the rate folder's batch file by a name in other case, hidden, no wait.
  fs::remove(log);
  // The file on disk is vxrltl.bat, but the command names VXRLTL.BAT. startCommand does not wait,
  // so the log is polled.
  r = os::startCommand("R:\\RATES\\VXRLTL.BAT", elsewhere());
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(waitForFile(log), expected);
}

// In R:\RATES no TOUCH exists, so the system touch runs with its R: argument mapped and creates
// made.txt. After CD sub, "touch x" finds sub/TOUCH first. That script writes own.txt instead of
// creating x. The CD lines also check a trailing backslash, "..\.." and a relative folder name.
TEST_F(BatchFiles, ProgramsAreFoundInTheCurrentFolderBeforePath) {
  scratch::write(dir / "r/Rates/sub/TOUCH", "#!/bin/sh\necho mine > " + (dir / "own.txt").string() + "\n",
                 true);
  scratch::write(rates / "a.bat",
                 "R:\nCD R:\\RATES\\\ntouch R:\\Rates\\made.txt\nCD sub\ntouch x\nCD ..\\..\nCD rates\n");
  os::ProcessResult r = os::runBatchFile("R:\\RATES\\A.BAT", 10s, elsewhere());
  ASSERT_TRUE(r) << r.error;
  EXPECT_TRUE(fs::exists(rates / "made.txt"));  // /usr/bin/touch, its argument mapped
  EXPECT_EQ(scratch::read(dir / "own.txt"), "mine\n");
  EXPECT_FALSE(fs::exists(rates / "sub/x"));
}

// both.bat runs one, then names next.bat without CALL. Control passes to next.bat, which runs two,
// and the final one never runs, so the log is "one\ntwo\n".
TEST_F(BatchFiles, ProgramsRunOneAfterAnotherAndTheWholeFileHasOneTimeout) {
  scratch::write(rates / "one", "#!/bin/sh\necho one >> " + log.string() + "\n", true);
  scratch::write(rates / "two", "#!/bin/sh\necho two >> " + log.string() + "\n", true);
  scratch::write(rates / "next.bat", "R:\ntwo\n");
  // A batch file named without CALL does not come back, as on the platform.
  scratch::write(rates / "both.bat", "R:\nCD \\Rates\none\nnext.bat\none\n");
  os::ProcessResult r = os::runBatchFile("R:\\Rates\\both.bat", 10s, elsewhere());
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(scratch::read(log), "one\ntwo\n");

  fs::remove(log);
  r = os::startBatchFile("R:\\Rates\\both.bat", elsewhere());
  ASSERT_TRUE(r) << r.error;
  std::string seen;
  // The detached start is polled for up to 10 seconds until the log matches.
  for (auto end = Clock::now() + 10s; Clock::now() < end && seen != "one\ntwo\n";
       std::this_thread::sleep_for(20ms))
    seen = scratch::read(log);
  EXPECT_EQ(seen, "one\ntwo\n");

  scratch::write(rates / "slow.bat", "R:\nCD \\Rates\nsleep 1\nsleep 1\nsleep 1\n");
  auto start = Clock::now();
  // Each sleep alone ends within the 1.5 s limit, and only their total of 3 s exceeds it. The
  // timeout therefore has to cover the whole file, and the run must end before 2.5 s.
  r = os::runBatchFile("R:\\Rates\\slow.bat", 1500ms, elsewhere());
  EXPECT_TRUE(r.timedOut);
  EXPECT_LT(Clock::now() - start, 2500ms);
}

TEST_F(BatchFiles, LinesOutsideWhatTheModuleWritesAreRefusedBeforeAnythingRuns) {
  scratch::write(rates / "self.bat", "@CALL R:\\Rates\\self.bat\n");
  struct Case {
    const char* line;
    const char* why;
    const char* where = nullptr;  // the refused line, when not the fourth of bad.bat
  } cases[] = {
      {"ECHO hello", "unknown line"},
      {"echo hello", "unknown line"},  // a program of that name exists here: still refused
      {"SET RATES=x", "unknown line"},
      {"CALL date", "unknown line"},
      {":label", "unknown line"},
      {"batchdos R:\\Rates\\x.txt > out.txt", "\">\" is not supported"},
      {"batchdos %1", "\"%\" is not supported"},
      {"batchdos a | more", "\"|\" is not supported"},
      {"batchdos a & del x", "\"&\" is not supported"},
      {"Q:", "Drive Q: is not mapped"},
      {"CD \\NoSuchFolder", "no folder"},
      {"CD \\..\\..", "climbs above its drive"},
      {"CD /D R:\\Rates", "CD /D is not supported"},
      {"CD", "CD needs a folder"},
      {"nosuchprogram", "\"nosuchprogram\" not found"},
      {"batchdos Q:\\x.txt", "Drive Q: is not mapped"},
      {"batchdos R:\\..\\..\\etc\\passwd", "climbs above its drive"},
      {"@CALL R:\\Rates\\self.bat", "more than 8 deep", "R:\\Rates\\self.bat:1: @CALL R:\\Rates\\self.bat"},
      {"CALL missing.bat", "cannot read"},
      {"CALL R:\\Rates\\self.bat extra", "not supported"},
  };
  for (const Case& c : cases) {
    scratch::write(rates / "bad.bat", std::string("R:\nCD \\Rates\nbatchdos first\n") + c.line + "\n");
    os::ProcessResult r = os::runBatchFile("R:\\Rates\\bad.bat", 10s, elsewhere());
    EXPECT_FALSE(r.started) << c.line;
    EXPECT_TRUE(mentions(r.error, c.where ? c.where : "R:\\Rates\\bad.bat:4: " + std::string(c.line)))
        << r.error;
    EXPECT_TRUE(mentions(r.error, c.why)) << c.line << ": " << r.error;
    r = os::startBatchFile("R:\\Rates\\bad.bat", elsewhere());
    EXPECT_FALSE(r.started) << c.line;
  }
  // Gives any detached start time to run something before the log is checked.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(fs::exists(log)) << "a program ran from a refused batch file";
}

// Builds 250 random files of 0 to 3 lines. The lines are drawn from the module's kind, sometimes
// with one noise character inserted (NUL included), and end in a mix of CRLF and LF. The fixed
// seed makes the files the same on every run. Any file that plans must keep each step's folder on
// R: or in the starting folder, and any argument mapped to an absolute path must lie on R:.
TEST_F(BatchFiles, ScrambledBatchFilesAreRefusedOrStayOnTheirDrive) {
  // Lines like the module's, some with a character thrown in.
  const char* lines[] = {"R:",
                         "@R:",
                         "CD \\Rates",
                         "CD ..",
                         "CD Rates",
                         "CD R:\\Rates",
                         "CD \\",
                         "batchdos",
                         "batchdos R:\\Rates\\x.txt",
                         "batchdos ..\\x",
                         "batchdos R:..\\x",
                         "batchdos R:\\..\\x",
                         "",
                         "CD \\Rates\\..\\..\\..",
                         "Q:"};
  const std::string noise = std::string("\\/.:\"@%&R \0", 11);
  std::mt19937 random(11);
  int planned = 0;
  for (int round = 0; round < 250; ++round) {
    std::string text;
    for (int n = random() % 4; n > 0; --n) {
      std::string line = lines[random() % std::size(lines)];
      if (random() % 4 == 0) line.insert(random() % (line.size() + 1), 1, noise[random() % noise.size()]);
      text += line + (random() % 2 ? "\r\n" : "\n");
    }
    scratch::write(rates / "bad.bat", text);
    os::ProcessOptions o = elsewhere();
    // Adds rates to the folders searched for programs, so batchdos lines can plan from whatever
    // folder the random CD lines reach.
    o.programFolders = {rates};
    os::BatchPlan plan = os::planBatchFile("R:\\Rates\\bad.bat", o);
    if (!plan) continue;
    // Counts plans that have at least one step.
    planned += !plan.steps.empty();
    for (const os::BatchStep& step : plan.steps) {
      // rfind(prefix, 0) == 0 tests whether the path starts with the R: root.
      bool onDrive = step.folder.string().rfind((dir / "r").string(), 0) == 0 || step.folder == module;
      EXPECT_TRUE(onDrive) << text << " runs in " << step.folder;
      for (size_t i = 1; i < step.argv.size(); ++i)  // a mapped argument stays on its drive too
        if (step.argv[i][0] == '/') {
          EXPECT_EQ(step.argv[i].rfind((dir / "r").string(), 0), 0u) << text;
        }
    }
  }
  // Guards against the loop passing only because every file was refused.
  EXPECT_GT(planned, 10);  // the rounds did reach programs, not only refusals
}

// A plain command line runs in its working folder, so the log starts with module.
// R:\RATES\body.txt is mapped onto rates/body.txt, while the other arguments pass unchanged.
TEST_F(BatchFiles, CommandLinesMapDrivePathsInTheirArguments) {
  os::ProcessOptions o = elsewhere();
  o.programFolders = {rates};
  os::ProcessResult r =
      os::runCommand("batchdos -b R:\\RATES\\body.txt -s Automatic_Credit_Issue_Notification", 10s, o);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(scratch::read(log), module.string() + "\narg -b\narg " + (rates / "body.txt").string() +
                                    "\narg -s\narg Automatic_Credit_Issue_Notification\n");
  // Outside a batch file the current folder is not searched, and "&" is just a character.
  EXPECT_FALSE(os::runCommand("batchdos x", 10s, elsewhere()));
  fs::remove(log);
  // "a&b" reaches batchdos as a single argument.
  EXPECT_TRUE(os::runCommand("batchdos a&b", 10s, o));
  EXPECT_TRUE(mentions(scratch::read(log), "arg a&b\n"));
  // An argument on an unmapped drive is refused, and so is an empty command.
  EXPECT_FALSE(os::startCommand("batchdos Q:\\x.txt", o));
  EXPECT_FALSE(os::startCommand("", o));
}

}  // namespace
