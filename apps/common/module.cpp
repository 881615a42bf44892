/*
 * Reads the LTL module's menu catalogue and calls its exports by name. Every call goes through
 * symbol, which answers null before load and for names that are not C identifiers. Because of
 * that, each call wrapper returns nullopt instead of calling into a missing export. Each wrapper
 * casts the address to the signature its own name describes.
 */
#include "apps/common/module.h"

#include <cctype>
#include <cstdint>

namespace host {

std::vector<MenuEntry> parseCatalogue(std::string_view text) {
  std::vector<MenuEntry> out;
  std::vector<std::string> fields;
  std::size_t start = 0;
  // The loop runs until start passes the end, so a trailing comma yields a final empty field, and
  // empty text yields no fields. Example: "A,X,B" gives the fields A, X and B, then the one entry
  // A→X, and B is dropped.
  while (start <= text.size() && !text.empty()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    fields.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) out.push_back({fields[i], fields[i + 1]});
  return out;
}

bool isExportName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  // Accepts a C identifier of at most 128 characters: letters, digits and '_', with no leading
  // digit. Bytes are cast to unsigned char so the ctype calls stay defined for bytes above 127.
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

LtlModule::~LtlModule() {
  if (handle_) os::freeModule(handle_);
}

bool LtlModule::load(std::string& error) {
  // A second load keeps the first handle and reports success.
  if (handle_) return true;
  handle_ = os::loadModule(kFileName);
  if (!handle_) {
    error = "cannot load the LTL module libVXRLTL.so from " + os::moduleDirectory().string() + ": " +
            os::moduleError();
    return false;
  }
  return true;
}

std::filesystem::path LtlModule::file() const {
  return os::moduleFileName(handle_);
}

os::ProcAddress LtlModule::symbol(std::string_view exportName) const {
  if (!handle_ || !isExportName(exportName)) return nullptr;
  return os::getProcAddress(handle_, exportName);
}

bool LtlModule::has(std::string_view exportName) const {
  return symbol(exportName) != nullptr;
}

std::optional<int> LtlModule::initialize(q32::InstanceHandle instance) {
  // The module's own return value is passed through; nullopt means only that the export is
  // missing.
  return callWithInstance("Initialize", instance);
}

std::optional<std::string> LtlModule::catalogueText(std::string_view section) {
  using Fn = const char* (*)(const char*);
  auto fn = reinterpret_cast<Fn>(symbol("VXRWhatCanIDo"));
  if (!fn) return std::nullopt;
  std::string s(section);
  const char* text = fn(s.c_str());
  // A null pointer from the module reads as empty text, so catalogue then gives an empty list, not
  // nullopt.
  return std::string(text ? text : "");
}

std::optional<std::vector<MenuEntry>> LtlModule::catalogue(std::string_view section) {
  auto text = catalogueText(section);
  if (!text) return std::nullopt;
  return parseCatalogue(*text);
}

std::optional<int> LtlModule::callWithWindow(std::string_view exportName, os::Hwnd window) {
  using Fn = int (*)(os::Hwnd);
  auto fn = reinterpret_cast<Fn>(symbol(exportName));
  if (!fn) return std::nullopt;
  return fn(window);
}

std::optional<int> LtlModule::callWithWindowAndFlag(std::string_view exportName, os::Hwnd window, int flag) {
  using Fn = int (*)(os::Hwnd, int);
  auto fn = reinterpret_cast<Fn>(symbol(exportName));
  if (!fn) return std::nullopt;
  return fn(window, flag);
}

std::optional<int> LtlModule::callWithInstance(std::string_view exportName, q32::InstanceHandle instance) {
  using Fn = int (*)(q32::InstanceHandle);
  auto fn = reinterpret_cast<Fn>(symbol(exportName));
  if (!fn) return std::nullopt;
  return fn(instance);
}

std::optional<int> LtlModule::terminate() {
  using Fn = int (*)(int);
  auto fn = reinterpret_cast<Fn>(symbol("Terminate"));
  if (!fn) return std::nullopt;
  return fn(0);
}

}  // namespace host
