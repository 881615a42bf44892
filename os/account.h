// Who the session works as. A host may sign in as a named account (a script acting for a clerk);
// otherwise it is the operating-system account running the process. The user module asks here, so
// that rights and the users table follow the account the host chose.
#pragma once

#include <string>
#include <string_view>

namespace os {

// The signed-in account, else the operating-system account (getpwuid(geteuid())), else "uid<N>".
std::string accountName();
// Signs in as `name` for the rest of the process; "" goes back to the operating-system account.
void setAccountName(std::string_view name);
// The operating-system account running the process.
std::string systemAccountName();

}  // namespace os
