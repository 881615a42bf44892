/*
 * Gives each test a fresh database on SQLite or PostgreSQL and removes it afterwards. With the
 * full schema, a template is built once and copied: a file in the temp folder for SQLite, a
 * template database for PostgreSQL, named by a hash of the schema files and their translation.
 * Without it, a PostgreSQL test gets an empty schema of its own, first on the search path.
 * DbTest::SetUp creates the TestDatabase for the engine parameter and registers it for the
 * instance, and TearDown unregisters it before destroying it. exec, query, scalar and flat work on
 * that database.
 */
#include "tests/support/db_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "q32015/connection.h"
#include "q32015/schema.h"

namespace ltltest {

namespace fs = std::filesystem;

bool pgConfigured() {
  // PostgreSQL tests run only when this variable is set and not empty.
  const char* url = std::getenv("LTL_TEST_PG_URL");
  return url && *url;
}

bool pgRequired() {
  const char* v = std::getenv("LTL_REQUIRE_PG");
  // With LTL_REQUIRE_PG=1, a missing URL fails PostgreSQL tests instead of skipping them.
  return v && std::string(v) == "1";
}

namespace {

std::string uniqueSuffix() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  char buf[64];
  // The process id keeps names apart across processes, while the counter and random value keep
  // them apart within one, for example "4242_3_0a1b2c3d".
  std::snprintf(buf, sizeof buf, "%d_%d_%08x", static_cast<int>(getpid()), ++counter, rd());
  return buf;
}

// One connection per test process for making and dropping test schemas.
std::shared_ptr<q32::Database> pgAdmin(std::string& why) {
  // The mutex guards the lazy open. Once opened, the connection is kept for the process; a failed
  // open leaves it null, so the next call tries again.
  static std::mutex m;
  static std::shared_ptr<q32::Database> admin;
  std::lock_guard lock(m);
  if (!admin) {
    q32::Failure f;
    admin = q32::Database::open(std::getenv("LTL_TEST_PG_URL"), &f);
    if (!admin) why = "cannot reach the PostgreSQL of LTL_TEST_PG_URL: " + f.message;
  }
  return admin;
}

// Names one version of schema/ as an engine gets it: the files and what the
// translator makes of them.
std::string schemaKey(q32::Engine engine) {
  // Each byte is xored into the hash and multiplied, and a 0xff byte follows every string so that
  // moving a boundary between strings changes the key. Any change to a file name, file text,
  // translation or dialect functions gives a new key, and so a new template.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::string_view s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;
  };
  mix(q32::engineName(engine));
  mix(q32::kDialectFunctions);
  for (auto& file : q32::schemaFiles(q32::defaultSchemaDir())) {
    mix(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // An engine's own file runs with its escapes translated only: that is what it gives.
    const bool native = !q32::schemaFileOptions(text.str()).engine.empty();
    for (auto& st : q32::splitSchema(text.str()))
      mix(native ? q32::translateNative(st.text, engine).sql : q32::translate(st.text, engine).sql);
  }
  char buf[20];
  // Sixteen hex digits for 64 bits plus the terminator fit the 20-byte buffer.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

bool applyAll(const std::string& url, std::string& why) {
  q32::Failure f;
  auto db = q32::Database::open(url, &f);
  if (!db) {
    why = "cannot open " + url + ": " + f.message;
    return false;
  }
  auto r = q32::installSchema(*db);
  if (!r.ok) why = "the schema does not apply: " + r.message();
  return r.ok;
}

// A file with schema/ applied, made once and copied by each test.
bool sqliteTemplate(fs::path& out, std::string& why) {
  fs::path dir = fs::temp_directory_path() / "ltltest-templates";
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The key is part of the name, so a changed schema gets a new file and a stale template is never
  // reused.
  out = dir / ("sqlite-" + schemaKey(q32::Engine::SQLite) + ".db");
  if (fs::exists(out)) return true;
  fs::path build = out;
  // Built under a unique name and renamed into place, so another process never sees a half-built
  // file.
  build += ".build-" + uniqueSuffix();
  if (!applyAll("sqlite:" + build.string(), why)) {
    // A failed build is removed along with SQLite's -wal and -shm side files.
    for (auto suffix : {"", "-wal", "-shm"}) fs::remove(build.string() + suffix, ec);
    return false;
  }
  fs::rename(build, out, ec);  // another process may have won; both are the same
  // A failed rename is still success when another process already put the template in place.
  return !ec || fs::exists(out);
}

std::string withDatabase(const std::string& url, const std::string& name) {
  size_t scheme = url.find("://");
  size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  size_t query = url.find('?');
  // With no path slash, or a first slash inside the query, the name goes where the query begins.
  if (slash == std::string::npos || (query != std::string::npos && slash > query)) slash = query;
  std::string head = slash == std::string::npos ? url : url.substr(0, slash);
  std::string tail = query == std::string::npos ? "" : url.substr(query);
  return head + "/" + name + tail;
}

bool pgTemplate(q32::Database& admin, const std::string& base, std::string& name, std::string& why) {
  name = "ltltmpl_" + schemaKey(q32::Engine::PostgreSQL);
  q32::Failure f;
  auto exists = [&] {
    // Looks the name up in pg_database over a connection on the admin database.
    VXRSConnection c(admin.shared_from_this());
    return c.ExecSQL(q32::Sql("SELECT 1 FROM pg_database WHERE datname = ?").bind(name)) && c.FetchNext();
  };
  if (exists()) return true;
  // One test process builds it; the others wait for the lock and find it made.
  if (!admin.run("SELECT pg_advisory_lock(3215017)", f)) {
    why = f.message;
    return false;
  }
  bool ok = true;
  if (!exists()) {
    std::string build = "ltlbuild_" + uniqueSuffix();
    ok = admin.run("CREATE DATABASE " + build, f);
    if (!ok) why = "cannot make a template database: " + f.message;
    // Each step runs only if the one before it succeeded. The build is renamed only when complete,
    // so the template name never refers to a half-built database.
    ok = ok && applyAll(withDatabase(base, build), why);
    ok = ok && admin.run("ALTER DATABASE " + build + " RENAME TO " + name, f);
    if (!ok && why.empty()) why = f.message;
    q32::Failure ignored;
    // A failed build is dropped with FORCE, which also ends any connection still on it.
    if (!ok) admin.run("DROP DATABASE IF EXISTS " + build + " WITH (FORCE)", ignored);
  }
  q32::Failure ignored;
  // The lock is released whether or not the build succeeded.
  admin.run("SELECT pg_advisory_unlock(3215017)", ignored);
  return ok;
}

std::string withSearchPath(const std::string& base, const std::string& schema) {
  // The test's schema first; the dialect's functions are found in public.
  return base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema + "%2Cpublic";
}

}  // namespace

std::unique_ptr<TestDatabase> TestDatabase::create(q32::Engine engine, std::string& why, bool fullSchema) {
  std::unique_ptr<TestDatabase> t(new TestDatabase());
  t->engine_ = engine;
  q32::Failure f;
  if (engine == q32::Engine::SQLite) {
    std::string tmpl = (fs::temp_directory_path() / "ltltest-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the string's own buffer, so tmpl then holds the real folder
    // name.
    if (!mkdtemp(tmpl.data())) {
      why = "cannot make a temporary folder";
      return nullptr;
    }
    t->dir_ = tmpl;
    fs::path file = t->dir_ / "test.db";
    t->url_ = "sqlite:" + file.string();
    // Without fullSchema the test loads what it needs itself, through loadSchema.
    if (fullSchema) {
      fs::path from;
      if (!sqliteTemplate(from, why)) return nullptr;
      std::error_code ec;
      fs::copy_file(from, file, ec);
      if (ec) {
        why = "cannot copy " + from.string() + ": " + ec.message();
        return nullptr;
      }
    }
  } else {
    if (!pgConfigured()) {
      why = "LTL_TEST_PG_URL is not set; run eval \"$(scripts/pg-test-server.sh start)\" to test on PostgreSQL";
      return nullptr;
    }
    auto admin = pgAdmin(why);
    if (!admin) return nullptr;
    const std::string base = std::getenv("LTL_TEST_PG_URL");
    if (fullSchema) {
      std::string tmpl;
      if (!pgTemplate(*admin, base, tmpl, why)) return nullptr;
      t->database_ = "t_" + uniqueSuffix();
      // The test database is a copy of the template made with PostgreSQL's CREATE DATABASE ...
      // TEMPLATE.
      if (!admin->run("CREATE DATABASE " + t->database_ + " TEMPLATE " + tmpl + " STRATEGY FILE_COPY", f)) {
        why = "cannot make a test database: " + f.message;
        // The name is cleared on failure so the destructor does not try to drop a database that
        // was never made.
        t->database_.clear();
        return nullptr;
      }
      t->url_ = withDatabase(base, t->database_);
    } else {
      t->schema_ = "t_" + uniqueSuffix();
      if (!admin->run("CREATE SCHEMA " + t->schema_, f)) {
        why = "cannot make a test schema: " + f.message;
        t->schema_.clear();
        return nullptr;
      }
      t->url_ = withSearchPath(base, t->schema_);
    }
  }
  t->db_ = q32::Database::open(t->url_, &f);
  if (!t->db_) {
    why = "cannot open the test database " + t->url_ + ": " + f.message;
    return nullptr;
  }
  return t;
}

// Its open is not checked; SetUp turns to it only after creating a SQLite database has failed too.
std::unique_ptr<TestDatabase> TestDatabase::inMemory() {
  std::unique_ptr<TestDatabase> t(new TestDatabase());
  t->url_ = "sqlite::memory:";
  t->db_ = q32::Database::open(t->url_);
  return t;
}

TestDatabase::~TestDatabase() {
  // The connection is closed first so the folder, schema or database can be removed. Failures
  // while dropping are ignored.
  db_.reset();
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  if (!schema_.empty() || !database_.empty()) {
    std::string why;
    if (auto admin = pgAdmin(why)) {
      q32::Failure f;
      if (!schema_.empty()) admin->run("DROP SCHEMA " + schema_ + " CASCADE", f);
      if (!database_.empty()) admin->run("DROP DATABASE " + database_ + " WITH (FORCE)", f);
    }
  }
}

void DbTest::SetUp() {
  std::string why;
  test_ = TestDatabase::create(GetParam(), why, fullSchema_);
  if (!test_) {
    // The test body will not run, but a derived SetUp that goes on after this one
    // still finds a database like the one it asked for, on SQLite.
    std::string ignored;
    test_ = TestDatabase::create(q32::Engine::SQLite, ignored, fullSchema_);
    if (!test_) test_ = TestDatabase::inMemory();
    q32::registerDatabase(instance(), test_->db());
    // Only an unconfigured, unrequired PostgreSQL skips; every other failure fails the test.
    if (GetParam() == q32::Engine::PostgreSQL && !pgConfigured() && !pgRequired()) GTEST_SKIP() << why;
    FAIL() << why;
  }
  q32::registerDatabase(instance(), test_->db());
}

void DbTest::TearDown() {
  // Unregistered before the reset, so nothing looks up a database that is being dropped.
  q32::unregisterDatabase(instance());
  test_.reset();
}

void DbTest::loadSchema(std::initializer_list<std::string> files) {
  fs::path dir = q32::defaultSchemaDir();
  std::vector<fs::path> paths;
  // An empty list loads every schema file; otherwise only the named files from the schema folder
  // are loaded.
  if (files.size() == 0) paths = q32::schemaFiles(dir);
  for (auto& f : files) paths.push_back(dir / f);
  auto r = q32::installSchemaFiles(db(), paths);
  ASSERT_TRUE(r.ok) << r.message();
}

void DbTest::exec(std::initializer_list<std::string_view> statements) {
  for (auto s : statements) {
    q32::Failure f;
    // The first failing statement stops exec, but since ASSERT only returns from this helper, the
    // calling test goes on.
    ASSERT_TRUE(db().run(s, f)) << f.text();
  }
}

std::vector<std::vector<std::string>> DbTest::query(const q32::Sql& sql) {
  std::vector<std::vector<std::string>> rows;
  VXRSConnection c(test_->db());
  // Columns are numbered from 1 and every value comes back as text.
  EXPECT_TRUE(c.ExecSQL(sql)) << c.FailureText();
  while (c.FetchNext()) {
    std::vector<std::string> row;
    for (int i = 1; i <= c.ColumnCount(); ++i) row.push_back(c.GetColumn(i));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string DbTest::scalar(std::string_view sql) {
  auto rows = query(sql);
  // Gives an empty string when there is no row or no column, so an empty result and an empty value
  // read the same.
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
}

std::string flat(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r) out += ';';
    // Rows are joined with ';' and columns with '|', so {{"a","b"},{"c"}} gives "a|b;c".
    for (size_t c = 0; c < rows[r].size(); ++c) out += (c ? "|" : "") + rows[r][c];
  }
  return out;
}

std::string engineParamName(const ::testing::TestParamInfo<q32::Engine>& info) {
  // Any parameter other than SQLite is named PostgreSQL.
  return info.param == q32::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace ltltest
