/*
 * Keeps a process-wide registry from module name to its connection instance and view list.
 * attachViewDefinitions checks and stores a whole list, and the lookups read it by name.
 */
#include "q32015/views.h"

#include <map>
#include <set>

#include "q32015/quote.h"

namespace q32 {
namespace {

struct Module {
  InstanceHandle instance = nullptr;
  std::vector<ViewDefinition> views;
};

std::map<std::string, Module, std::less<>>& modules() {
  // std::less<> lets find take a string_view without building a std::string.
  static std::map<std::string, Module, std::less<>> m;
  return m;
}

const Module* findModule(std::string_view name) {
  auto it = modules().find(name);
  return it == modules().end() ? nullptr : &it->second;
}

}  // namespace

int attachViewDefinitions(InstanceHandle instance, std::string_view module,
                          const std::vector<ViewDefinition>& views) {
  if (module.empty()) return 0;
  std::set<std::string, std::less<>> seen;
  // All views are checked before anything is stored, so a rejected list leaves the module's
  // earlier registration in place.
  for (const auto& v : views) {
    if (!Ident::valid(v.view) || (!v.table.empty() && !Ident::valid(v.table))) return 0;
    if (!seen.insert(v.view).second) return 0;
  }
  modules()[std::string(module)] = Module{instance, views};
  return 1;
}

bool detachViewDefinitions(std::string_view module) {
  auto it = modules().find(module);
  if (it == modules().end()) return false;
  modules().erase(it);
  return true;
}

std::optional<std::string> viewTable(std::string_view module, std::string_view view) {
  if (const Module* m = findModule(module))
    for (const auto& v : m->views)
      if (v.view == view) return v.table;
  return std::nullopt;
}

InstanceHandle viewInstance(std::string_view module) {
  const Module* m = findModule(module);
  return m ? m->instance : nullptr;
}

std::vector<ViewDefinition> viewDefinitions(std::string_view module) {
  const Module* m = findModule(module);
  return m ? m->views : std::vector<ViewDefinition>{};
}

}  // namespace q32
