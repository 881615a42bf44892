/*
 * Reads CUSTCODE from the configuration row over a connection built from the instance recorded in
 * module state; a failed query or fetch gives nullopt.
 */
#include "ltl/host/config.h"

#include "ltl/host/state.h"
#include "q32015/connection.h"

namespace ltl {

const void* connectionInstance() {
  return reinterpret_cast<const void*>(state().connectionInstance);
}

std::optional<std::string> readConfigCustCode() {
  VXRSConnection c(connectionInstance());
  if (!c.ExecSQL("SELECT CUSTCODE FROM VXRLTL20 WHERE RECNO = 1") || !c.FetchNext()) return std::nullopt;
  return c.GetColumn(1);
}

}  // namespace ltl
