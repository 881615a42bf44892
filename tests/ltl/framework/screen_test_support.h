// Support for the master-file screen tests: the module initialised on a database with the whole
// schema, a host frame, the user module registered in-process with a level the test chooses, and
// the screens opened through their launchers as the host's menu opens them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/driver.h"
#include "os/modules.h"
#include "tests/ltl/fixture.h"

namespace ltltest {

// A clerk adds a line to a grid: types the first cell into the entry row, Tab makes it a line, then
// the other cells are typed.
void addLine(os::GridDriver g, const std::vector<std::string>& cells);

class ScreenTest : public ModuleDbTest {
 protected:
  ScreenTest() { useFullSchema(); }
  void SetUp() override;
  void TearDown() override;

  // Calls the launcher export by name with the host frame and returns the screen's frame.
  os::Driver open(const std::string& exportName);
  // The user module's answer to ReturnCurrentUserLevel.
  static void setUserLevel(int level);
  // Rows of a query as "a|b;c|d".
  std::string rows(const std::string& sql) { return flat(query(sql)); }
  // Registers an in-process sibling module whose functions count their calls (see calls()).
  void registerCountingSibling(const std::string& module, const std::vector<std::string>& functions);
  static int calls(const std::string& function);
};

}  // namespace ltltest
