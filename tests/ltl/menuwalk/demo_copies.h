// The demo database of one engine, made once per test program, and fresh copies of it: a file copy
// on SQLite, CREATE DATABASE ... TEMPLATE on PostgreSQL. Walking a menu opens every screen on one
// copy; an entry that changes data gets a copy of its own, so that no entry sees another's work.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "q32015/db.h"

namespace menuwalk {

// One copy of the demo data, dropped when this goes away.
class DemoCopy {
 public:
  ~DemoCopy();
  DemoCopy(const DemoCopy&) = delete;
  DemoCopy& operator=(const DemoCopy&) = delete;
  const std::shared_ptr<q32::Database>& db() const { return db_; }

 private:
  friend class DemoStore;
  DemoCopy() = default;
  std::filesystem::path file_;  // SQLite
  std::string database_;        // PostgreSQL
  std::shared_ptr<q32::Database> db_;
};

class DemoStore {
 public:
  // A fresh copy of the demo on an engine, or null with the reason.
  static std::unique_ptr<DemoCopy> copy(q32::Engine engine, std::string& why);
};

}  // namespace menuwalk
