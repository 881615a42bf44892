/*
 * Turns off PostgreSQL's synchronous commit inside an outermost transaction; otherwise succeeds
 * without doing anything.
 */
#include "q32015/durability.h"

namespace q32 {

bool relaxCommit(Database& db, Failure& failure) {
  failure.clear();
  if (db.engine() != Engine::PostgreSQL || db.transactionDepth() != 1) return true;
  return db.run("SET LOCAL synchronous_commit TO OFF", failure);
}

}  // namespace q32
