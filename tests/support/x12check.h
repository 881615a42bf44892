// The independent X12 check: every interchange a test produces is parsed by node-x12 in strict
// mode (tests/x12check/check.js, installed by scripts/setup.sh), which refuses envelopes whose
// counts or control numbers do not match. What it found comes back for the test to compare.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace ltltest {

struct X12Checked {
  struct Set {
    std::string type, control, seCount, seControl;
    long counted = 0;
  };
  struct Group {
    std::string control, geCount, geControl;
    std::vector<Set> sets;
  };
  struct Interchange {
    long long control = 0, ieaControl = 0;
    std::string ieaCount, sender, receiver;
    std::vector<Group> groups;
  };
  std::string file;
  bool ok = false;
  std::string error;
  std::vector<Interchange> interchanges;
};

inline std::filesystem::path x12CheckFolder() {
  return LTL_X12CHECK_DIR;
}

// Runs the checker over the files; a test fails when the checker itself cannot run.
inline std::vector<X12Checked> x12Check(const std::vector<std::filesystem::path>& files) {
  std::vector<X12Checked> out;
  const auto dir = x12CheckFolder();
  if (!std::filesystem::exists(dir / "node_modules" / "node-x12" / "package.json")) {
    ADD_FAILURE() << "node-x12 is not installed in " << dir << ": run scripts/setup.sh";
    return out;
  }
  if (files.empty()) return out;
  std::string cmd = "node '" + (dir / "check.js").string() + "'";
  for (const auto& f : files) cmd += " '" + f.string() + "'";
  cmd += " 2>&1";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << cmd;
    return out;
  }
  std::string text;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
  int status = ::pclose(p);
  EXPECT_EQ(status, 0) << text;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string tag;
    l >> tag;
    if (tag == "FILE") {
      X12Checked c;
      std::string state;
      l >> c.file >> state;
      c.ok = state == "OK";
      std::getline(l, c.error);
      out.push_back(c);
    } else if (tag == "ISA" && !out.empty()) {
      X12Checked::Interchange i;
      l >> i.control >> i.ieaCount >> i.ieaControl >> i.sender >> i.receiver;
      out.back().interchanges.push_back(i);
    } else if (tag == "GS" && !out.empty() && !out.back().interchanges.empty()) {
      X12Checked::Group g;
      l >> g.control >> g.geCount >> g.geControl;
      out.back().interchanges.back().groups.push_back(g);
    } else if (tag == "ST" && !out.empty() && !out.back().interchanges.empty() &&
               !out.back().interchanges.back().groups.empty()) {
      X12Checked::Set s;
      l >> s.type >> s.control >> s.seCount >> s.seControl >> s.counted;
      out.back().interchanges.back().groups.back().sets.push_back(s);
    } else {
      ADD_FAILURE() << "checker said: " << line;
    }
  }
  EXPECT_EQ(out.size(), files.size()) << text;
  return out;
}

// Every file passes the strict parse; the control numbers of trailers match their headers.
inline void expectValidX12(const std::vector<X12Checked>& checked) {
  for (const auto& c : checked) {
    EXPECT_TRUE(c.ok) << c.file << ":" << c.error;
    for (const auto& i : c.interchanges) {
      EXPECT_EQ(i.control, i.ieaControl) << c.file;
      EXPECT_EQ(i.ieaCount, std::to_string(i.groups.size())) << c.file;
      for (const auto& g : i.groups) {
        EXPECT_EQ(g.control, g.geControl) << c.file;
        EXPECT_EQ(g.geCount, std::to_string(g.sets.size())) << c.file;
        for (const auto& s : g.sets) {
          EXPECT_EQ(s.control, s.seControl) << c.file;
          EXPECT_EQ(s.seCount, std::to_string(s.counted)) << c.file;
        }
      }
    }
  }
}

}  // namespace ltltest
