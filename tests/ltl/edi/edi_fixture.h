// EDI tests of the module: the real trucking and EDI stand-ins loaded from the module folder, a
// shared EDI settings file of the test's own with the X12 folders beside it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "os/modules.h"
#include "os/profile.h"
#include "tests/ltl/framework/screen_test_support.h"

namespace ltltest {

inline std::filesystem::path programFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

class EdiModuleTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    os::setModuleDirectory(programFolder());
    // Loaded as a host that ships them has them: the test host hands out loaded modules.
    for (const char* m : {"Q32TR.DLL", "Q32EDI.DLL"}) ASSERT_NE(os::loadModule(m), 0) << os::moduleError();
    root = folders.settings().parent_path();
    ediIni = root / "vxredi.ini";
    out = root / "out";
    in = root / "in";
    write(folders.settings() / "ltl.ini", "[EDI]\nSettingsFile=" + ediIni.string() + "\n");
    write(ediIni, "[X12]\nSenderId=OURCARRIER\nScac=OURC\nOutputFolder=" + out.string() +
                      "\nInputFolder=" + in.string() + "\n");
  }
  static void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static std::vector<std::filesystem::path> files(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> v;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.is_regular_file()) v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
  }
  std::string flag() const { return os::getProfileString("EDI", "214InProgress", "", ediIni.string()); }

  std::filesystem::path root, ediIni, out, in;
};

}  // namespace ltltest
