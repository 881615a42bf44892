// Which database a host works on, and opening it.
//
// The URL, strongest first: the --database argument; $LTL_DATABASE; "Database" in the [Host]
// section of ltl.ini in the settings folder; else the embedded SQLite file
// $XDG_DATA_HOME/ltl/ltl.sqlite (~/.local/share/ltl/ltl.sqlite without XDG_DATA_HOME).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "q32015/db.h"

namespace host {

// The embedded database file of this user.
std::filesystem::path defaultDatabaseFile();

struct DatabaseChoice {
  std::string url;
  bool isDefaultFile = false;  // the embedded file of defaultDatabaseFile()
};
// The URL to open when the command line names none.
DatabaseChoice configuredDatabase();

// The folder of the shipped data (demo seed, zip codes): $LTL_DATA_DIR, else the checkout's data/.
std::filesystem::path dataDirectory();

struct OpenedDatabase {
  std::shared_ptr<q32::Database> db;
  bool created = false;  // an SQLite file that did not exist before this open
  bool badUrl = false;   // the URL names no database engine
  std::string error;     // why it could not be opened (db is null then)
  explicit operator bool() const { return db != nullptr; }
};

// Opens the URL (creating the folder of a new SQLite file), creates or upgrades the schema and
// registers the database under the instance, so that every connection the module makes with that
// instance reaches it. A new SQLite file that cannot be given its schema is removed again. The
// error names the URL without its password.
OpenedDatabase openHostDatabase(std::string_view url, q32::InstanceHandle instance);

// The file of an "sqlite:PATH" URL; empty for other URLs.
std::filesystem::path sqliteFile(std::string_view url);

}  // namespace host
