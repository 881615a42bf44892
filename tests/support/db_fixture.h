// Test databases on both engines.
//
//   class Bills : public ltltest::DbTest {};
//   TEST_P(Bills, Saves) {
//     loadSchema({"010-freight-bills.sql"});      // or loadSchema() for all of schema/
//     VXRSConnection c(instance());
//     ...
//   }
//   LTL_ENGINES(Bills);
//
// Every test gets a fresh database: SQLite in a new temporary file, PostgreSQL in a new
// schema of the LTL_TEST_PG_URL database, dropped afterwards, so tests run in parallel.
// Without LTL_TEST_PG_URL the PostgreSQL cases skip, unless LTL_REQUIRE_PG=1, when they
// fail. A fixture that overrides SetUp calls DbTest::SetUp() first and should return
// when IsSkipped() or HasFatalFailure(); if it goes on, it works on a SQLite stand-in
// and the test body is not run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "q32015/db.h"

namespace ltltest {

// A fresh, empty database of one engine, removed when this goes away.
class TestDatabase {
 public:
  // Null with the reason when the engine cannot be had (no PostgreSQL configured).
  // With fullSchema every file of schema/ is applied, copied from a template made
  // once per schema version (a file copy on SQLite, CREATE DATABASE ... TEMPLATE on
  // PostgreSQL).
  static std::unique_ptr<TestDatabase> create(q32::Engine engine, std::string& why, bool fullSchema = false);
  // An empty SQLite database in memory.
  static std::unique_ptr<TestDatabase> inMemory();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  q32::Engine engine() const { return engine_; }
  // The URL another connection or process opens this database with.
  const std::string& url() const { return url_; }
  // The connection the test works on.
  const std::shared_ptr<q32::Database>& db() const { return db_; }

 private:
  TestDatabase() = default;
  q32::Engine engine_ = q32::Engine::SQLite;
  std::string url_;
  std::filesystem::path dir_;  // SQLite
  std::string schema_;         // PostgreSQL, empty tests
  std::string database_;       // PostgreSQL, tests with the full schema
  std::shared_ptr<q32::Database> db_;
};

// Whether PostgreSQL is configured for the tests, and whether it must be.
bool pgConfigured();
bool pgRequired();

class DbTest : public ::testing::TestWithParam<q32::Engine> {
 protected:
  // For a fixture's constructor: every test starts with all of schema/ applied. Far
  // cheaper than loadSchema() with no names, which applies them test by test.
  void useFullSchema() { fullSchema_ = true; }

  void SetUp() override;
  void TearDown() override;

  q32::Engine engine() const { return GetParam(); }
  q32::Database& db() { return *test_->db(); }
  const std::shared_ptr<q32::Database>& dbPtr() { return test_->db(); }
  const std::string& url() const { return test_->url(); }
  // The instance handle the database is registered under for this test.
  q32::InstanceHandle instance() const { return &instanceTag_; }

  // Applies schema files from schema/ (all of them when none are named); fails the
  // test when one does not apply.
  void loadSchema(std::initializer_list<std::string> files = {});
  // Applies statements of the suite dialect, one after another, failing on the first
  // that does not run.
  void exec(std::initializer_list<std::string_view> statements);
  // Rows of a query, every column as text.
  std::vector<std::vector<std::string>> query(const q32::Sql& sql);
  std::vector<std::vector<std::string>> query(std::string_view sql) { return query(q32::Sql(std::string(sql))); }
  // The first column of the first row ("" when there is none).
  std::string scalar(std::string_view sql);

 private:
  std::unique_ptr<TestDatabase> test_;
  char instanceTag_ = 0;
  bool fullSchema_ = false;
};

// Rows written "a|b;c|d", to compare a result in one line.
std::string flat(const std::vector<std::vector<std::string>>& rows);

std::string engineParamName(const ::testing::TestParamInfo<q32::Engine>& info);

}  // namespace ltltest

namespace q32 {
// Names the engine in test output.
inline void PrintTo(Engine engine, std::ostream* os) { *os << engineName(engine); }
}  // namespace q32

#define LTL_ENGINES(Suite)                                                                                \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(q32::Engine::SQLite, q32::Engine::PostgreSQL), \
                           ::ltltest::engineParamName)
