// How a host starts the product and stops it, shared by the desktop, the command line and the
// scripting library so that none of them opens the database or starts the module its own way:
//
//   host::LtlModule module;   // declared before the host: the host's windows go first
//   host::Host h;
//   auto started = host::startDatabase(choice, h.instance(), host::Demo::IfNewDefault);
//   module.load(error);
//   h.createFrame("LTL", visible, status);
//   host::startModule(h, module);   // the suite's names for the module, then Initialize
//   ... call exports ...
//   module.terminate();
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/database.h"
#include "apps/common/host.h"
#include "apps/common/module.h"

namespace host {

// When the demo data set goes into the database being opened.
enum class Demo {
  IfNewDefault,  // only into the user's embedded file, made by this open
  Always,        // asked for: a database with data already is refused (demoError)
  IfEmpty,       // asked for: a database with data already is opened as it is
};

struct StartedDatabase {
  std::shared_ptr<q32::Database> db;
  std::string error;  // why it could not be opened (db is null then)
  bool badUrl = false;
  bool created = false;     // a new SQLite file
  bool demoLoaded = false;  // the demo data set went in
  std::string demoError;    // the demo data was due but did not go in; the database is open still
  std::string ratesError;   // the demo data went in but its tariff could not be prepared
  explicit operator bool() const { return db != nullptr; }
};

// Opens the URL, creates or upgrades the tables, registers the database under the instance, and
// loads the demo data (with the tariff it rates against) as `demo` says. programFolders: where
// tariffgen is looked for besides the running program's folder and PATH.
StartedDatabase startDatabase(const DatabaseChoice& choice, q32::InstanceHandle instance, Demo demo,
                              const std::vector<std::filesystem::path>& programFolders = {});

// Once the host's frame exists: registers the module under the suite's other names, then calls
// Initialize with the host's instance. Empty, or why the module cannot run.
std::string startModule(Host& host, LtlModule& module);

}  // namespace host
