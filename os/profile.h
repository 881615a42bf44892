// Profile (INI) files: the settings files of a workstation (vxrlocal.ini) and the files shared
// between workstations (vxredi.ini).
//
// Which file: a bare name such as "vxrlocal.ini" lives in the settings folder (see os/paths.h:
// $LTL_SETTINGS_DIR, else $XDG_CONFIG_HOME/ltl, else ~/.config/ltl; created on first write); a path
// with a drive letter ("f:\vxr\run32\vxredi.ini") goes through the drive map; a POSIX path is used
// as it is. File names are matched without regard to case.
//
// Reading, as the platform the module was written for does it:
//   - sections and keys are matched without regard to case; the first match in the file wins;
//   - the value is trimmed, and one pair of matching quotes ("..." or '...') around it removed;
//   - a missing file, section or key gives the default (with trailing blanks removed);
//   - lines that are neither "[section]" nor "key=value" (junk, ";" or "#" comments) are skipped;
//   - a value is cut to the caller's buffer and always terminated, never written past it.
// Writing keeps every other line exactly as it was: comments, other sections, key order, spacing.
// A changed key keeps its own spelling and the spacing around its "="; a new key goes after the
// last key of its section; a new section goes at the end. The line ending of the file (LF or
// CRLF) is kept. A value that starts or ends with a blank, or is itself quoted, is written inside
// quotes so that it reads back as written.
//
// Safety: the file is replaced atomically (written to a temporary file beside it, flushed to disk,
// then renamed over it), so a crash or a full disk never leaves a cut-off file. Writers on this
// machine take a lock (a ".<name>.lock" file beside the settings file) around read-change-write,
// so two processes writing different keys at the same moment both keep their key; for one key,
// the last writer wins. Readers take no lock: they see the old file or the new one, whole.
// Values, keys and section names that would break the file's layout (line breaks, "=" in a key,
// "]" in a section name) are refused.
//
// The C forms at the end take the platform functions' arguments (null section: list of section
// names; null key: list of keys, or delete the section; null value: delete the key).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "os/paths.h"

namespace os {

// Where a profile file name leads (see above).
PathResult profilePath(std::string_view file);

std::string getProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                             std::string_view file);
// Copies the value into buffer (size bytes, terminator included), cut when it does not fit.
// Returns the number of characters copied. A null buffer or size 0 receives nothing.
size_t getProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                        char* buffer, size_t size, std::string_view file);
// The leading whole number of the value ("12abc" is 12, "abc" is 0); the default when the key is
// missing or empty. Values beyond the range of int are clamped.
int getProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view file);
// Names as written in the file, each once, in file order.
std::vector<std::string> profileSectionNames(std::string_view file);
std::vector<std::string> profileKeyNames(std::string_view section, std::string_view file);

// Each returns false (with the reason in *error) when the file could not be written or the text
// would break the file; deleting what is not there succeeds and leaves the file untouched.
bool writeProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view file, std::string* error = nullptr);
// Removes the key from every section of that name.
bool deleteProfileKey(std::string_view section, std::string_view key, std::string_view file,
                      std::string* error = nullptr);
// Removes every section of that name with its keys; comments just above the next section stay.
bool deleteProfileSection(std::string_view section, std::string_view file, std::string* error = nullptr);

// Check and set as one step under the file's lock: writes value only when the key's current value
// (empty when missing) equals expected. For flags that serialise work between workstations.
enum class ProfileSwap { Set, Differs, Failed };
ProfileSwap compareAndSetProfileString(std::string_view section, std::string_view key,
                                       std::string_view expected, std::string_view value,
                                       std::string_view file, std::string* error = nullptr);

}  // namespace os

extern "C" {
// Platform-style forms. os_GetPrivateProfileString with a null section lists the section names,
// with a null key the keys of the section, each terminated, the list ending in a second
// terminator; a list cut to the buffer ends in two terminators and returns size - 2. A cut value
// returns size - 1. A null default reads as "".
unsigned os_GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                    char* buffer, unsigned size, const char* file);
int os_GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);
// Returns 1 on success, 0 on failure. Null value deletes the key; null key deletes the section.
int os_WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);
}
