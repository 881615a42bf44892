// The suite's shared EDI settings file (vxredi.ini) and its "214InProgress" flag, which keeps EDI
// generation runs (210 invoices, outgoing 214 statuses, imports) of all workstations apart.
//
// Where the file is: SettingsFile in the [EDI] section of ltl.ini in the settings folder, else the
// stored default "f:\vxr\run32\vxredi.ini" (through the drive map, see os/paths.h).
//
// The flag is claimed with the profile layer's locked compare-and-set, so two workstations can
// never both see "not running" and both start. Beside it the claimer writes when it started
// ("214Started", local time "YYYY-MM-DD HH:MM:SS") and who it is ("214Owner", "host pid N what");
// both keys are removed again when the flag is released, so that a flag left by a process that
// died can be reported with its age and, on request, cleared.
#pragma once

#include <string>
#include <string_view>

namespace q32::edi {

inline constexpr const char* kDefaultSettingsFile = "f:\\vxr\\run32\\vxredi.ini";
inline constexpr const char* kSection = "EDI";
inline constexpr const char* kFlagKey = "214InProgress";
inline constexpr const char* kStartedKey = "214Started";
inline constexpr const char* kOwnerKey = "214Owner";

// The shared EDI settings file as configured (see above).
std::string settingsFile();

struct FlagState {
  bool running = false;       // the flag reads "1"
  std::string started;        // as written by the claimer, "" when unknown
  std::string owner;          // as written by the claimer, "" when unknown
  long long ageSeconds = -1;  // since started; -1 when unknown
  bool ownerGone = false;     // the owner is a process of this machine that no longer runs
};
FlagState readFlag(const std::string& file);
// "set 2 h 05 min ago by host pid 12 ..., a process that is no longer running", for messages.
std::string describeFlag(const FlagState& state);

// Sets the flag back to "0" (and removes the owner keys) whoever set it: for an administrator
// who has made sure the owner is gone. False with the reason when the file could not be written.
bool clearFlag(const std::string& file, std::string* error = nullptr);

// One run's hold on the flag; released when it goes out of scope, also by an exception.
class RunFlag {
 public:
  enum class Claim { Claimed, Busy, Failed };
  RunFlag(std::string file, std::string what);
  ~RunFlag();
  RunFlag(const RunFlag&) = delete;
  RunFlag& operator=(const RunFlag&) = delete;

  // Busy when the flag reads "1" (or another claimer got in first); Failed with error() when the
  // settings file cannot be written.
  Claim claim();
  // Writes "0" when this object holds the flag; false with error() when that failed.
  bool release();
  bool held() const { return held_; }
  const std::string& error() const { return error_; }
  const std::string& file() const { return file_; }

 private:
  std::string file_, what_, owner_, error_;
  bool held_ = false;
};

}  // namespace q32::edi
