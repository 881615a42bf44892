// Paths as the module writes them, mapped onto this machine.
//
// The module and its settings speak of files with drive letters ("c:\corvid.csv",
// "f:\vxr\run32\vxredi.ini", a rate directory such as "R:\RATES\"). Each drive letter is mapped to a
// folder here; below it, names are matched without regard to case, the way the module expects.
// A POSIX path ("/srv/ltl/rates/x.txt") is taken exactly as it is.
//
// The drive map comes from, strongest first:
//   1. mapDrive() calls (hosts and tests);
//   2. environment variables LTL_DRIVE_<letter>, e.g. LTL_DRIVE_C=/srv/ltl/c;
//   3. the [Drives] section of ltl.ini in the settings folder, e.g. "R=/srv/ltl/rates".
// A drive that is not mapped is an error, never a guess, and a path whose ".." would climb above
// its drive's folder is refused.
//
// The settings folder holds vxrlocal.ini and ltl.ini: $LTL_SETTINGS_DIR when set, else
// $XDG_CONFIG_HOME/ltl, else ~/.config/ltl.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// ASCII comparison without regard to case (names of files, sections, keys and modules).
bool asciiEqualNoCase(std::string_view a, std::string_view b);
std::string asciiUpper(std::string_view text);

// The folder that holds this workstation's settings files (see above). Not created here.
std::filesystem::path settingsDirectory();

// A path after mapping: the host path, or why there is none.
struct PathResult {
  std::filesystem::path path;
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// --- drive map ---------------------------------------------------------------------------------

// Maps a drive letter (either case) to an absolute folder; false for a bad letter or a relative
// folder. Overrides the configured mapping until reloadDriveMap().
bool mapDrive(char letter, const std::filesystem::path& folder);
void unmapDrive(char letter);
// Forgets mapDrive() calls and reads the environment and ltl.ini again. The map is read on first
// use without this call.
void reloadDriveMap();
// The folder of a drive, or an error naming the drive ("Drive Q: is not mapped ...").
PathResult driveRoot(char letter);

// --- Windows-form paths ------------------------------------------------------------------------

// A path in the module's form, split into its parts without touching the disk.
struct WindowsPath {
  char drive = 0;                  // 'A'..'Z', or 0 when none was given
  bool rooted = false;             // a separator follows the drive (or starts the path)
  std::vector<std::string> parts;  // names between separators, "." and ".." included as written
};
// True when the text starts with a drive letter and a colon ("c:", "R:\RATES").
bool hasDriveLetter(std::string_view path);
// Splits a path written with "\" or "/"; refuses empty text, NUL and control bytes, and the
// characters Windows never allows in a name (<>:"|?*) after the drive.
std::optional<WindowsPath> parseWindowsPath(std::string_view path, std::string* error = nullptr);
// Applies "." and ".." to parts; nullopt when ".." would climb above the first part.
std::optional<std::vector<std::string>> normalizeParts(const std::vector<std::string>& parts);

// Finds base/parts[0]/parts[1]/... matching each name without regard to case. An exact match is
// taken first; one case-insensitive match is taken; several are an error (never a guess). From the
// first part that does not exist on, the names are kept as written, so the result also names a
// file about to be created. base must exist.
PathResult lookupNoCase(const std::filesystem::path& base, const std::vector<std::string>& parts);

// Maps a drive path through the drive map and looks it up without regard to case. A POSIX
// absolute path is returned as it is. Any other relative path is taken below the current folder
// (without climbing out of it). "\x" without a drive is refused: there is no current drive here.
PathResult resolvePath(std::string_view path);

// fopen() and remove() of a path in either form. On failure: null / false, with the reason.
std::FILE* openFile(std::string_view path, const char* mode, std::string* error = nullptr);
bool removeFile(std::string_view path, std::string* error = nullptr);

}  // namespace os
