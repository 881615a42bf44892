/*
 * Opens the database and loads the demo set and its tariff as the Demo mode asks. It also starts
 * the module under a host. Demo and tariff failures are recorded, but the open database is still
 * returned.
 */
#include "apps/common/startup.h"

#include "apps/common/demo.h"

namespace host {

StartedDatabase startDatabase(const DatabaseChoice& choice, q32::InstanceHandle instance, Demo demo,
                              const std::vector<std::filesystem::path>& programFolders) {
  StartedDatabase out;
  auto opened = openHostDatabase(choice.url, instance);
  if (!opened) {
    out.error = opened.error;
    out.badUrl = opened.badUrl;
    return out;
  }
  out.db = opened.db;
  out.created = opened.created;
  // IfNewDefault loads only into a default file this open created; Always and IfEmpty always try.
  bool wanted = demo != Demo::IfNewDefault || (opened.created && choice.isDefaultFile);
  if (!wanted) return out;
  auto loaded = loadDemoData(*out.db, dataDirectory());
  if (!loaded.ok) {
    // Under IfEmpty, a refusal caused by an existing configuration row is not an error.
    if (!(loaded.notEmpty && demo == Demo::IfEmpty)) out.demoError = loaded.error;
    return out;
  }
  out.demoLoaded = true;
  // The demo's customers are rated against a tariff generated once into the rate directory.
  auto rates = prepareDemoRates(dataDirectory(), programFolders);
  if (!rates.ok) out.ratesError = rates.error;
  return out;
}

std::string startModule(Host& host, LtlModule& module) {
  if (!module.loaded()) return "the LTL module is not loaded";
  host.adoptModule(module);
  if (!module.initialize(host.instance()))
    return "the module " + module.file().string() + " has no export Initialize";
  return {};
}

}  // namespace host
