// EDI tests of the sibling stand-ins: a settings folder of the test's own whose ltl.ini points at a
// shared EDI settings file in it, with the X12 output and input folders beside it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "os/profile.h"
#include "tests/siblings/fixture.h"

namespace sibtest {

class EdiTest : public SiblingDbTest {
 protected:
  void SetUp() override {
    SiblingDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::random_device rd;
    root =
        std::filesystem::temp_directory_path() / ("ltl-edi-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(root / "settings");
    setenv("LTL_SETTINGS_DIR", (root / "settings").c_str(), 1);
    ediIni = root / "vxredi.ini";
    out = root / "out";
    in = root / "in";
    write(root / "settings" / "ltl.ini", "[EDI]\nSettingsFile=" + ediIni.string() + "\n");
    write(ediIni, "[EDI]\n214InProgress=0\n\n[X12]\nSenderId=OURCARRIER\nScac=OURC\nOutputFolder=" +
                      out.string() + "\nInputFolder=" + in.string() + "\n");
  }
  void TearDown() override {
    unsetenv("LTL_SETTINGS_DIR");
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
    SiblingDbTest::TearDown();
  }
  std::string rows(const std::string& sql) { return ltltest::flat(query(sql)); }
  static void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Regular files of a folder, sorted by name.
  static std::vector<std::filesystem::path> files(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> v;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.is_regular_file()) v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
  }
  // Segments of an X12 text starting with tag, as written ("N1*BT*ACME~" -> "N1*BT*ACME").
  static std::vector<std::string> segments(const std::string& text, const std::string& tag) {
    std::vector<std::string> v;
    std::istringstream in(text);
    std::string seg;
    while (std::getline(in, seg, '~')) {
      while (!seg.empty() && (seg.front() == '\n' || seg.front() == '\r')) seg.erase(0, 1);
      if (seg.rfind(tag + "*", 0) == 0 || seg == tag) v.push_back(seg);
    }
    return v;
  }

  std::filesystem::path root, ediIni, out, in;
};

}  // namespace sibtest
