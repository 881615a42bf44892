// Record numbers: NextNum hands out numbers of a named counter (a table's name for
// its RECNO) that were never handed out before, by any connection or process.
//
// Each process takes a block of numbers from the database at a time (the block size
// argument) and hands them out from memory, so numbers of one counter rise within a
// process but interleave between processes; what is never given is the same number
// twice. A counter seen for the first time starts above the largest RECNO already in
// the table of that name (at 1 when there is no such table).
#pragma once

#include <string_view>

#include "q32015/db.h"

namespace q32 {

// The first of `count` consecutive new numbers; -1 with the failure filled.
long long nextNumber(Database& db, std::string_view counter, long long count, long long block, Failure& failure);

}  // namespace q32

// NextNum(instance, count, counter, block, 0, 1): the first of `count` new numbers
// of the counter (count is 1 for a RECNO), taking blocks of `block` numbers from the
// database (100; 10 for "VXRTR11C"). The last two arguments are the suite's options
// and change nothing here. 0 when no number could be had (no database registered for
// the instance, or the database failed).
double NextNum(q32::InstanceHandle instance, int count, std::string_view counter, int block, int reserved = 0,
               int options = 1);
