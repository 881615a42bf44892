// Runs a test's helper program in several processes at once, all released together (see
// tests/q32015/db_helper.cpp for the form of such a program).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace q32test {

struct HelperRun {
  int exitCode = -1;
  std::vector<std::string> lines;  // its standard output
};

inline std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// One process of `program` per entry of `extra` (the arguments after MODE URL STARTFILE); all
// are released at the same moment: each waits for STARTFILE to exist.
inline std::vector<HelperRun> runHelpers(const std::string& program, const std::string& mode,
                                         const std::string& url,
                                         const std::vector<std::vector<std::string>>& extra) {
  namespace fs = std::filesystem;
  static int serial = 0;
  fs::path start =
      fs::temp_directory_path() / ("ltl_start_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
  std::vector<FILE*> pipes;
  for (auto& args : extra) {
    std::string cmd = shellQuote(program) + " " + mode + " " + shellQuote(url) + " " + shellQuote(start);
    for (auto& a : args) cmd += " " + shellQuote(a);
    pipes.push_back(popen(cmd.c_str(), "r"));
  }
  std::ofstream(start) << "go\n";
  std::vector<HelperRun> runs;
  for (FILE* p : pipes) {
    HelperRun run;
    if (p) {
      char line[256];
      while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        run.lines.push_back(s);
      }
      int status = pclose(p);
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    runs.push_back(std::move(run));
  }
  std::error_code ec;
  fs::remove(start, ec);
  return runs;
}

}  // namespace q32test
