/*
 * Hands out numbers of a named counter from a block kept per database in memory, and takes a new
 * block from the database only when the request does not fit. NextNum runs this for an instance
 * and gives 0 on any failure.
 */
#include "q32015/nextnum.h"

#include <algorithm>
#include <cctype>

namespace q32 {

long long nextNumber(Database& db, std::string_view counter, long long count, long long block, Failure& failure) {
  failure.clear();
  count = std::max(count, 1LL);
  std::string name = cleanText(counter);
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::lock_guard lock(db.counterMutex());
  auto& b = db.counterBlock(name);
  // Served from memory only when the whole run fits: with next 91 and end 101, a count of 10
  // returns 91 and leaves next at 101.
  if (b.next > 0 && b.next + count <= b.end) {
    long long first = b.next;
    b.next += count;
    return first;
  }
  long long size = std::max(block, count);
  long long first = db.reserveNumbers(name, size, failure);
  if (first < 0) return -1;
  b.next = first + count;
  b.end = first + size;
  return first;
}

}  // namespace q32

double NextNum(q32::InstanceHandle instance, int count, std::string_view counter, int block, int, int) {
  auto db = q32::databaseFor(instance);
  if (!db) return 0;
  q32::Failure failure;
  long long n = q32::nextNumber(*db, counter, count, block, failure);
  return n < 0 ? 0 : static_cast<double>(n);
}
