// Runs a program of the build as a separate process and collects what it wrote and its status.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/apps/temp_dir.h"

namespace apptest {

struct RunResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
};

inline std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs program with args; env entries are added to (or, with an empty value, removed from) the
// environment of the child only.
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env = {}) {
  TempDir io;
  std::string cmd = "env";
  for (auto& [k, v] : env)
    if (v.empty()) cmd += " -u " + shellQuote(k);  // options before assignments
  for (auto& [k, v] : env)
    if (!v.empty()) cmd += " " + shellQuote(k + "=" + v);
  cmd += " " + shellQuote(program);
  for (auto& a : args) cmd += " " + shellQuote(a);
  cmd += " </dev/null >" + shellQuote((io / "out").string()) + " 2>" + shellQuote((io / "err").string());
  int raw = std::system(cmd.c_str());
  RunResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  r.out = slurp(io / "out");
  r.err = slurp(io / "err");
  return r;
}

}  // namespace apptest
