/*
 * Builds one demo database per engine for each test program and hands out copies of it. On SQLite
 * the master is a file in a temporary folder; on PostgreSQL it is a database made through an admin
 * connection. masters() holds the master state that every call shares: sqliteMaster and pgMaster
 * fill it on first use through fill(), and DemoStore::copy then copies the file or clones the
 * master as a template before opening the copy. At program end the Masters destructor removes the
 * folder and drops the master database. Each DemoCopy destructor closes its own connection before
 * removing its files or dropping its database.
 */
#include "tests/ltl/menuwalk/demo_copies.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <random>

#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "q32015/schema.h"

namespace menuwalk {

namespace fs = std::filesystem;

namespace {

// The process id, a counter for this process and 32 random bits keep names apart across parallel
// test programs and across calls in one program, e.g. "menuwalk_4711_1_9f03c2ab".
std::string uniqueName(const char* prefix) {
  static std::atomic<int> counter{0};
  std::random_device rd;
  char buf[80];
  std::snprintf(buf, sizeof buf, "%s_%d_%d_%08x", prefix, static_cast<int>(getpid()), ++counter, rd());
  return buf;
}

// The same server, another database: the path of the URL replaced, its options kept.
std::string withDatabase(const std::string& url, const std::string& name) {
  size_t scheme = url.find("://");
  size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  size_t query = url.find('?');
  if (slash == std::string::npos || (query != std::string::npos && slash > query)) slash = query;
  std::string head = slash == std::string::npos ? url : url.substr(0, slash);
  std::string tail = query == std::string::npos ? "" : url.substr(query);
  return head + "/" + name + tail;
}

// An empty result means no PostgreSQL is configured, and copy refuses that engine.
std::string pgUrl() {
  const char* url = std::getenv("LTL_TEST_PG_URL");
  return url ? url : "";
}

// Schema and demo data into an empty database; the connection is closed afterwards so that the
// database can be copied.
bool fill(const std::string& url, std::string& why) {
  q32::Failure f;
  auto db = q32::Database::open(url, &f);
  if (!db) {
    why = "cannot open " + url + ": " + f.message;
    return false;
  }
  auto schema = q32::installSchema(*db);
  if (!schema.ok) {
    why = "the schema does not apply: " + schema.message();
    return false;
  }
  auto demo = host::loadDemoData(*db, host::dataDirectory());
  if (!demo.ok) why = "the demo data does not load: " + demo.error;
  return demo.ok;
}

// The master of each engine: a file or a database name, made on first use and removed when the
// program ends.
struct Masters {
  fs::path dir;
  fs::path sqlite;
  std::string pg;
  std::shared_ptr<q32::Database> admin;  // PostgreSQL: makes and drops the databases
  // Runs when the function-local static is destroyed at program exit. Errors are collected into ec
  // and f and then ignored, and WITH (FORCE) ends any sessions still open on the master.
  ~Masters() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
    if (!pg.empty() && admin) {
      q32::Failure f;
      admin->run("DROP DATABASE IF EXISTS " + pg + " WITH (FORCE)", f);
    }
  }
};

Masters& masters() {
  static Masters m;
  return m;
}

// The admin connection is opened once and cached. Both the master and every copy's drop reuse it.
std::shared_ptr<q32::Database> pgAdmin(std::string& why) {
  auto& admin = masters().admin;
  if (!admin) {
    q32::Failure f;
    admin = q32::Database::open(pgUrl(), &f);
    if (!admin) why = "cannot reach the PostgreSQL of LTL_TEST_PG_URL: " + f.message;
  }
  return admin;
}

// m.sqlite is set only after fill succeeds, so a failed fill is tried again on the next call, in a
// new folder.
bool sqliteMaster(std::string& why) {
  Masters& m = masters();
  if (!m.sqlite.empty()) return true;
  m.dir = fs::temp_directory_path() / uniqueName("menuwalk");
  fs::create_directories(m.dir);
  fs::path file = m.dir / "demo.db";
  if (!fill("sqlite:" + file.string(), why)) return false;
  m.sqlite = file;
  return true;
}

// m.pg is recorded right after CREATE DATABASE and before fill, so the Masters destructor drops
// the database even when filling fails.
bool pgMaster(std::string& why) {
  Masters& m = masters();
  if (!m.pg.empty()) return true;
  auto admin = pgAdmin(why);
  if (!admin) return false;
  std::string name = uniqueName("menuwalk");
  q32::Failure f;
  if (!admin->run("CREATE DATABASE " + name, f)) {
    why = "cannot make the demo database: " + f.message;
    return false;
  }
  m.pg = name;
  return fill(withDatabase(pgUrl(), name), why);
}

}  // namespace

// db_ is released first so that the copy's own connection is gone before its file is removed or
// its database dropped. The -wal and -shm names cover SQLite's side files.
DemoCopy::~DemoCopy() {
  db_.reset();
  std::error_code ec;
  if (!file_.empty())
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file_.string() + suffix, ec);
  if (!database_.empty()) {
    std::string why;
    if (auto admin = pgAdmin(why)) {
      q32::Failure f;
      admin->run("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)", f);
    }
  }
}

// file_ or database_ is set on c as soon as it exists. Any later early return therefore destroys
// c, and its destructor removes what was made.
std::unique_ptr<DemoCopy> DemoStore::copy(q32::Engine engine, std::string& why) {
  std::unique_ptr<DemoCopy> c(new DemoCopy());
  q32::Failure f;
  std::string url;
  if (engine == q32::Engine::SQLite) {
    if (!sqliteMaster(why)) return nullptr;
    c->file_ = masters().dir / (uniqueName("copy") + ".db");
    std::error_code ec;
    fs::copy_file(masters().sqlite, c->file_, ec);
    if (ec) {
      why = "cannot copy the demo database: " + ec.message();
      return nullptr;
    }
    url = "sqlite:" + c->file_.string();
  } else {
    if (pgUrl().empty()) {
      why =
          "LTL_TEST_PG_URL is not set; run eval \"$(scripts/pg-test-server.sh start)\" to test on PostgreSQL";
      return nullptr;
    }
    if (!pgMaster(why)) return nullptr;
    auto admin = pgAdmin(why);
    std::string name = uniqueName("menuwalk_copy");
    // The master has no session of its own here, because fill closed its connection, so PostgreSQL
    // can use it as the template.
    if (!admin->run("CREATE DATABASE " + name + " TEMPLATE " + masters().pg + " STRATEGY FILE_COPY", f)) {
      why = "cannot copy the demo database: " + f.message;
      return nullptr;
    }
    c->database_ = name;
    url = withDatabase(pgUrl(), name);
  }
  c->db_ = q32::Database::open(url, &f);
  if (!c->db_) {
    why = "cannot open " + url + ": " + f.message;
    return nullptr;
  }
  return c;
}

}  // namespace menuwalk
