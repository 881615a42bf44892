// View definitions: which table each screen's view reads.
//
// A module registers its views under its own name when the host initialises it ("ltl" for the LTL
// module), together with the connection instance the views work on. A screen names its view (for
// the terminal screen "VXRLTL87"); its base set-up asks here which table that is and which database
// it lives in. Some views read no table of their own (search criteria screens): their table is "".
//
// Like the rest of the window layer this is used from the user-interface thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace q32 {

struct ViewDefinition {
  std::string view;   // the name screens use, e.g. "VXRLTL87"
  std::string table;  // the table it reads, e.g. "VXRLTL87"; "" for a view of its own fields only
};

// Registers (or registers again, replacing) the views of a module under its name. Returns 1, or 0
// when the name is empty, a view is named twice, or a view or table name is not a plain SQL name;
// nothing is registered then.
int attachViewDefinitions(InstanceHandle instance, std::string_view module,
                          const std::vector<ViewDefinition>& views);
// Forgets a module's views; false when none were registered under that name.
bool detachViewDefinitions(std::string_view module);

// The table a view of the module reads; nullopt when the module or the view is unknown.
std::optional<std::string> viewTable(std::string_view module, std::string_view view);
// The connection instance the module's views were registered with (null when unknown).
InstanceHandle viewInstance(std::string_view module);
// The views of a module, in registration order (empty when unknown).
std::vector<ViewDefinition> viewDefinitions(std::string_view module);

}  // namespace q32
