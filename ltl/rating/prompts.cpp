/*
 * Shows rating messages as OK boxes and Yes/No questions as question boxes over the owner window;
 * ask is true only for Yes.
 */
#include "ltl/rating/prompts.h"

#include "os/desktop.h"

namespace ltl::rating {

void BoxPrompts::tell(std::string_view text, std::string_view caption) {
  os::messageBox(owner_, text, caption);
}

bool BoxPrompts::ask(std::string_view text, std::string_view caption) {
  return os::messageBox(owner_, text, caption, os::Buttons::YesNo, os::Icon::Question) == os::Answer::Yes;
}

}  // namespace ltl::rating
