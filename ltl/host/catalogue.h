// The menu catalogue: label/export pairs from which the host builds its menus.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ltl {

extern const char* const kMaintenanceCatalogue;

// The setup catalogue for the configuration row's CUSTCODE: "VOV" (after trimming trailing
// blanks, case-sensitive) has the rates entry, any other code has the terminal service days and
// unit setup entries, and no configuration row (nullopt) has neither.
const char* setupCatalogue(const std::optional<std::string>& custCode);

// The text for one section, reading the configuration row when the section is "SETUP". The
// pointer stays valid until the next call for the same section.
const char* whatCanIDo(std::string_view section);

}  // namespace ltl
