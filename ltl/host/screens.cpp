/*
 * Keeps two registries by name, one of screen factories and one of batch operations, each a map
 * reached through table<T>(). add() refuses a name already taken and logs it, and lookup() treats
 * an empty function as absent. swapIn() and restore() let the scoped classes replace an entry for
 * their lifetime and then put the old entry back or erase the name.
 */
#include "ltl/host/screens.h"

#include <cstdio>
#include <map>

namespace ltl {
namespace {

// A function-local static is built on first use, so registrations run from static initializers in
// other files find it ready. std::less<> lets find() take a string_view without making a string.
template <class T>
std::map<std::string, T, std::less<>>& table() {
  static std::map<std::string, T, std::less<>> m;
  return m;
}

template <class T>
bool add(std::string_view name, T entry, const char* what) {
  auto [it, inserted] = table<T>().emplace(std::string(name), std::move(entry));
  if (!inserted)
    std::fprintf(stderr, "VXRLTL: %s \"%.*s\" registered twice\n", what, int(name.size()), name.data());
  return inserted;
}

template <class T>
const T* lookup(std::string_view name) {
  auto it = table<T>().find(name);
  // An empty function counts as absent; this is how a scoped empty factory hides a name.
  return it == table<T>().end() || !it->second ? nullptr : &it->second;
}

// Puts `entry` under `name`, returning what was there (null when nothing).
template <class T>
std::unique_ptr<T> swapIn(const std::string& name, T entry) {
  auto& m = table<T>();
  std::unique_ptr<T> previous;
  if (auto it = m.find(name); it != m.end()) previous = std::make_unique<T>(std::move(it->second));
  m[name] = std::move(entry);
  return previous;
}

template <class T>
void restore(const std::string& name, std::unique_ptr<T>& previous) {
  // Scoped objects for one name must end in the reverse order of their creation, or an older entry
  // is put back over a newer one.
  if (previous)
    table<T>()[name] = std::move(*previous);
  else
    table<T>().erase(name);
}

}  // namespace

bool registerScreenFactory(std::string_view className, ScreenFactory factory) {
  return add(className, std::move(factory), "screen");
}

const ScreenFactory* findScreenFactory(std::string_view className) {
  return lookup<ScreenFactory>(className);
}

std::vector<std::string> registeredScreens() {
  std::vector<std::string> names;
  for (const auto& [name, f] : table<ScreenFactory>())
    if (f) names.push_back(name);
  return names;
}

ScopedScreenFactory::ScopedScreenFactory(std::string className, ScreenFactory factory)
    : name_(std::move(className)), previous_(swapIn(name_, std::move(factory))) {}
ScopedScreenFactory::~ScopedScreenFactory() {
  restore(name_, previous_);
}

bool registerOperation(std::string_view exportName, Operation operation) {
  return add(exportName, std::move(operation), "operation");
}

const Operation* findOperation(std::string_view exportName) {
  return lookup<Operation>(exportName);
}

ScopedOperation::ScopedOperation(std::string exportName, Operation operation)
    : name_(std::move(exportName)), previous_(swapIn(name_, std::move(operation))) {}
ScopedOperation::~ScopedOperation() {
  restore(name_, previous_);
}

}  // namespace ltl
