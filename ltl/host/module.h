// The module as the platform loaded it: its instance, its module object and the report font.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "q32015/screen.h"
#include "q32015/views.h"

namespace ltl {

// What screens are given as their resource module: the library they come from.
struct ModuleObject {
  std::uintptr_t instance = 0;  // where the library is loaded
  std::filesystem::path file;   // the library file; files shipped with the module lie beside it
};

// The module's own instance (recorded by the load routine).
std::uintptr_t moduleInstance();
// Made by the load routine once; null only before it ran.
const ModuleObject* moduleObject();
// "Courier" 10, fixed pitch: the font screens give their code and number fields. Null after the
// unload routine.
const q32::FontSpec* reportFont();

// The module's views as Initialize registers them under "ltl": which table each screen's view
// reads.
const std::vector<q32::ViewDefinition>& moduleViews();
inline constexpr const char* kViewModuleName = "ltl";

}  // namespace ltl
