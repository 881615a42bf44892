/*
 * Chooses the database URL from the environment, ltl.ini or a per-user SQLite file, and opens it
 * for a host. openHostDatabase prepares the folder of an SQLite file, opens the URL, installs the
 * schema and registers the database under the instance, removing a newly made file when the schema
 * cannot be installed.
 */
#include "apps/common/database.h"

#include <cstdlib>
#include <system_error>

#include "os/paths.h"
#include "os/profile.h"
#include "q32015/schema.h"

namespace fs = std::filesystem;

namespace host {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

fs::path defaultDatabaseFile() {
  std::string xdg = env("XDG_DATA_HOME");
  // XDG_DATA_HOME is used only when it is an absolute path; a relative value is ignored.
  if (!xdg.empty() && xdg[0] == '/') return fs::path(xdg) / "ltl" / "ltl.sqlite";
  std::string home = env("HOME");
  // Without HOME the file lands under the current folder, ./.local/share/ltl/ltl.sqlite.
  if (home.empty()) home = ".";
  return fs::path(home) / ".local" / "share" / "ltl" / "ltl.sqlite";
}

DatabaseChoice configuredDatabase() {
  // An empty variable counts as unset and falls through to ltl.ini.
  if (std::string url = env("LTL_DATABASE"); !url.empty()) return {url, false};
  std::string fromIni = os::getProfileString("Host", "Database", "", "ltl.ini");
  if (!fromIni.empty()) return {fromIni, false};
  // Only this fallback is flagged as the embedded default file.
  return {"sqlite:" + defaultDatabaseFile().string(), true};
}

fs::path dataDirectory() {
  if (std::string dir = env("LTL_DATA_DIR"); !dir.empty()) return dir;
  // Falls back to the folder compiled in as LTL_DATA_DIR.
  return LTL_DATA_DIR;
}

fs::path sqliteFile(std::string_view url) {
  constexpr std::string_view prefix = "sqlite:";
  // The prefix is matched exactly and case-sensitively; any other URL yields an empty path, which
  // openHostDatabase treats as not a file.
  if (url.substr(0, prefix.size()) != prefix) return {};
  return fs::path(std::string(url.substr(prefix.size())));
}

OpenedDatabase openHostDatabase(std::string_view url, q32::InstanceHandle instance) {
  OpenedDatabase out;
  fs::path file = sqliteFile(url);
  bool existed = true;
  if (!file.empty()) {
    std::error_code ec;
    // A zero-length file counts as new, so it is treated as created and removed again if the
    // schema fails; non-SQLite URLs keep existed true and are never removed.
    existed = fs::exists(file, ec) && fs::file_size(file, ec) > 0;
    if (file.has_parent_path() && !fs::exists(file.parent_path(), ec)) {
      fs::create_directories(file.parent_path(), ec);
      if (ec) {
        out.error = "cannot create the folder " + file.parent_path().string() + ": " + ec.message();
        return out;
      }
    }
  }
  q32::Failure failure;
  auto db = q32::Database::open(url, &failure);
  if (!db) {
    // Only the failure code "URL" marks a URL that names no engine.
    out.badUrl = failure.code == "URL";
    out.error = "cannot open the database " + q32::redactedUrl(url) + ": " +
                (failure.message.empty() ? failure.code : failure.message);
    return out;
  }
  auto schema = q32::installSchema(*db);
  if (!schema.ok) {
    out.error = "cannot create the tables of " + q32::redactedUrl(url) + ": " + schema.message();
    // The database is released before its file is removed.
    db.reset();
    if (!existed) {
      std::error_code ec;
      fs::remove(file, ec);
    }
    return out;
  }
  q32::registerDatabase(instance, db);
  out.db = std::move(db);
  // Reports a new file only for SQLite URLs whose file was missing or empty before.
  out.created = !existed;
  return out;
}

}  // namespace host
