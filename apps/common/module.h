// The LTL module as a host sees it: libVXRLTL.so loaded from the module folder (beside the host
// program unless LTL_MODULE_DIR says otherwise), its exports called by name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/messages.h"
#include "os/modules.h"
#include "q32015/db.h"

namespace host {

// One menu entry of the catalogue: the label shown and the export it calls.
struct MenuEntry {
  std::string label;
  std::string exportName;
  bool operator==(const MenuEntry&) const = default;
};

// "label,export,label,export,...": read in pairs; a label without its export is dropped.
std::vector<MenuEntry> parseCatalogue(std::string_view text);

// An export name as the hosts accept it from a menu or a command line: a C identifier.
bool isExportName(std::string_view name);

class LtlModule {
 public:
  // The module's suite file name; the registry loads it as libVXRLTL.so.
  static constexpr const char* kFileName = "VXRLTL.DLL";

  LtlModule() = default;
  ~LtlModule();
  LtlModule(const LtlModule&) = delete;
  LtlModule& operator=(const LtlModule&) = delete;

  // Loads the library. False with the reason (which file, why) when it cannot be loaded.
  bool load(std::string& error);
  bool loaded() const { return handle_ != 0; }
  os::ModuleHandle handle() const { return handle_; }
  std::filesystem::path file() const;

  bool has(std::string_view exportName) const;
  os::ProcAddress symbol(std::string_view exportName) const;

  // Initialize(instance): nullopt when the module has no such export.
  std::optional<int> initialize(q32::InstanceHandle instance);
  // VXRWhatCanIDo(section) as text; nullopt when the export is missing.
  std::optional<std::string> catalogueText(std::string_view section);
  std::optional<std::vector<MenuEntry>> catalogue(std::string_view section);
  // The common export forms; nullopt when the export is missing.
  std::optional<int> callWithWindow(std::string_view exportName, os::Hwnd window);
  std::optional<int> callWithWindowAndFlag(std::string_view exportName, os::Hwnd window, int flag);
  std::optional<int> callWithInstance(std::string_view exportName, q32::InstanceHandle instance);
  std::optional<int> terminate();

 private:
  os::ModuleHandle handle_ = 0;
};

}  // namespace host
