/*
 * Hands each service message to a message box over the owning window.
 */
#include "ltl/freight/messages.h"

#include "os/desktop.h"

namespace ltl::freight {

void BoxMessages::tell(std::string_view text, std::string_view caption) {
  os::messageBox(owner_, text, caption);
}

}  // namespace ltl::freight
