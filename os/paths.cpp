/*
 * Maps paths written with drive letters onto host folders and finds names without regard to case.
 * A process-wide drive table holds one root and one refusal reason per letter. ensureLoaded fills
 * it lazily, first from the [Drives] section of ltl.ini and then from LTL_DRIVE_<letter>
 * variables, and mapDrive and unmapDrive edit it under its mutex. resolvePath takes a path through
 * parseWindowsPath, normalizeParts, driveRoot and lookupNoCase in that order. openFile and
 * removeFile resolve first, then call fopen or unlink on the host path.
 */
#include "os/paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "os/profile.h"

namespace os {

namespace fs = std::filesystem;

// Compares byte by byte, folding only 'a'..'z' to upper case by subtracting 32. Other bytes must
// match exactly, so non-ASCII letters of different case differ. Strings of different lengths fail
// at once.
bool asciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Only ASCII letters change; every other byte, including multi-byte UTF-8 sequences, is copied
// unchanged.
std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

namespace {

// An unset variable and one set to empty both give an empty string, and callers treat both as
// unset.
std::string envValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Uses $HOME when it is non-empty, else the password entry of the real user, else the current
// folder. The 4096-byte buffer holds the entry's strings; a lookup that fails falls through to the
// current folder.
fs::path homeDirectory() {
  std::string home = envValue("HOME");
  if (!home.empty()) return home;
  std::array<char, 4096> buf{};
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return fs::current_path();
}

// A or a gives 0 and Z or z gives 25; anything else gives -1, which every caller checks before
// indexing the tables.
int driveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

// Per letter, a non-empty root means mapped. An empty root with a non-empty problem means a
// configured mapping was refused, and both empty means unmapped. loaded stays false until the
// configuration has been read.
struct DriveTable {
  std::mutex mutex;
  bool loaded = false;
  std::array<fs::path, 26> roots;
  std::array<std::string, 26> problems;  // why a configured mapping was not taken
};

// A function-local static, so the table is built once on first use and is shared by every thread.
DriveTable& drives() {
  static DriveTable table;
  return table;
}

// Reads the configured map; done outside the table's lock because it reads a settings file.
void readConfiguredDrives(std::array<fs::path, 26>& roots, std::array<std::string, 26>& problems) {
  // Empty values are skipped and leave an earlier mapping alone. A relative folder clears the root
  // and records why, so a relative LTL_DRIVE_ value also cancels an ini mapping for that letter.
  // An absolute folder replaces both root and problem.
  auto take = [&](int i, const std::string& folder, const std::string& where) {
    if (folder.empty()) return;
    fs::path p(folder);
    if (!p.is_absolute()) {
      roots[i].clear();
      problems[i] = "Drive " + std::string(1, char('A' + i)) + ": is mapped to the relative folder \"" +
                    folder + "\" in " + where + "; an absolute folder is needed";
      return;
    }
    roots[i] = p.lexically_normal();
    problems[i].clear();
  };
  fs::path ini = settingsDirectory() / "ltl.ini";
  for (const std::string& key : profileKeyNames("Drives", ini.string())) {
    std::string k = key;
    // Keys may be written "R" or "R:"; the colon is dropped, and keys that are not then one letter
    // are ignored.
    if (k.size() == 2 && k[1] == ':') k.resize(1);
    if (k.size() != 1 || driveIndex(k[0]) < 0) continue;
    take(driveIndex(k[0]), getProfileString("Drives", key, "", ini.string()), ini.string());
  }
  // The environment is read after the ini file, so LTL_DRIVE_R overrides R= in [Drives].
  for (int i = 0; i < 26; ++i) {
    std::string name = "LTL_DRIVE_" + std::string(1, char('A' + i));
    take(i, envValue(name.c_str()), name);
  }
}

// The first check skips all work once the map is loaded. The reading runs unlocked, so two threads
// may both read. The second check under the lock keeps whichever result was stored first, and a
// mapDrive made after that store is not overwritten.
void ensureLoaded() {
  DriveTable& t = drives();
  {
    std::lock_guard lock(t.mutex);
    if (t.loaded) return;
  }
  std::array<fs::path, 26> roots;
  std::array<std::string, 26> problems;
  readConfiguredDrives(roots, problems);
  std::lock_guard lock(t.mutex);
  if (t.loaded) return;
  t.roots = roots;
  t.problems = problems;
  t.loaded = true;
}

// Control bytes below 0x20 (NUL included) and the characters <>:"|?* are refused. A drive colon
// never reaches this test because parseWindowsPath strips the drive first.
bool badNameChar(unsigned char c) {
  return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

}  // namespace

fs::path settingsDirectory() {
  std::string dir = envValue("LTL_SETTINGS_DIR");
  // LTL_SETTINGS_DIR may be relative; it is made absolute against the current folder.
  // XDG_CONFIG_HOME is used only when it starts with '/'.
  if (!dir.empty()) return fs::absolute(dir).lexically_normal();
  std::string xdg = envValue("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg[0] == '/') return fs::path(xdg) / "ltl";
  return homeDirectory() / ".config" / "ltl";
}

bool mapDrive(char letter, const fs::path& folder) {
  int i = driveIndex(letter);
  if (i < 0 || !folder.is_absolute()) return false;
  // Loading first means a later first load cannot replace this mapping. The folder is stored
  // normalized, so /srv//ltl/./c becomes /srv/ltl/c.
  ensureLoaded();
  DriveTable& t = drives();
  std::lock_guard lock(t.mutex);
  t.roots[i] = folder.lexically_normal();
  t.problems[i].clear();
  return true;
}

void unmapDrive(char letter) {
  int i = driveIndex(letter);
  if (i < 0) return;
  // Loads first for the same reason as mapDrive. Afterwards driveRoot reports the letter as not
  // mapped rather than giving an earlier problem.
  ensureLoaded();
  DriveTable& t = drives();
  std::lock_guard lock(t.mutex);
  t.roots[i].clear();
  t.problems[i].clear();
}

void reloadDriveMap() {
  DriveTable& t = drives();
  {
    std::lock_guard lock(t.mutex);
    // Clearing loaded makes ensureLoaded replace roots and problems wholesale, dropping every
    // mapDrive and unmapDrive change.
    t.loaded = false;
  }
  ensureLoaded();
}

PathResult driveRoot(char letter) {
  int i = driveIndex(letter);
  if (i < 0) return {{}, "\"" + std::string(1, letter) + "\" is not a drive letter"};
  ensureLoaded();
  DriveTable& t = drives();
  std::lock_guard lock(t.mutex);
  // Answers in this order: a mapped root, then the reason a configured mapping was refused, then a
  // message naming both ways to map the drive.
  if (!t.roots[i].empty()) return {t.roots[i], {}};
  if (!t.problems[i].empty()) return {{}, t.problems[i]};
  std::string d(1, char('A' + i));
  return {{},
          "Drive " + d + ": is not mapped (set LTL_DRIVE_" + d + " or " + d +
              "= in the [Drives] section of " + (settingsDirectory() / "ltl.ini").string() + ")"};
}

bool hasDriveLetter(std::string_view path) {
  return path.size() >= 2 && driveIndex(path[0]) >= 0 && path[1] == ':';
}

std::optional<WindowsPath> parseWindowsPath(std::string_view path, std::string* error) {
  // The error text cuts the path at its first NUL so the message stays printable text.
  auto fail = [&](std::string why) -> std::optional<WindowsPath> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (path.empty()) return fail("The path is empty");
  WindowsPath out;
  std::string_view rest = path;
  if (hasDriveLetter(path)) {
    // The drive is stored upper case whichever case was written.
    out.drive = static_cast<char>('A' + driveIndex(path[0]));
    rest.remove_prefix(2);
  }
  // Rooted is decided on the text after the drive, so "c:x" is relative to drive C's current
  // folder and "c:\x" is not.
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) out.rooted = true;
  std::string part;
  // Runs of separators and a trailing separator leave no empty parts: "c:\a\\b/" gives drive 'C',
  // rooted, and the parts {"a","b"}.
  auto flush = [&] {
    if (!part.empty()) out.parts.push_back(part);
    part.clear();
  };
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      flush();
      continue;
    }
    if (badNameChar(static_cast<unsigned char>(c)))
      return fail("The path \"" + std::string(path.substr(0, path.find('\0'))) +
                  "\" holds a character not allowed in a name");
    part += c;
  }
  flush();
  return out;
}

// ".." removes the last kept part. With nothing left to remove, the whole result is nullopt:
// {"a","..",".."} fails while {"a","..","b"} gives {"b"}. An empty input gives an empty vector.
std::optional<std::vector<std::string>> normalizeParts(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const std::string& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (out.empty()) return std::nullopt;
      out.pop_back();
      continue;
    }
    out.push_back(p);
  }
  return out;
}

PathResult lookupNoCase(const fs::path& base, const std::vector<std::string>& parts) {
  struct stat st {};
  // The base is checked once with stat, which follows links. Later parts use lstat, so a dangling
  // symbolic link still counts as an exact match.
  if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return {{}, "The folder " + base.string() + " does not exist"};
  fs::path cur = base;
  size_t i = 0;
  for (; i < parts.size(); ++i) {
    const std::string& name = parts[i];
    fs::path exact = cur / name;
    // An exact name is taken without reading the folder, so the written spelling wins over any
    // case variants beside it.
    if (::lstat(exact.c_str(), &st) == 0) {
      cur = exact;
      continue;
    }
    DIR* dir = ::opendir(cur.c_str());
    // A folder that cannot be read, or that has no match, ends the lookup; the remaining names are
    // then appended as written.
    if (!dir) break;
    std::vector<std::string> matches;
    while (dirent* e = ::readdir(dir)) {
      std::string_view n = e->d_name;
      if (n == "." || n == "..") continue;
      if (asciiEqualNoCase(n, name)) matches.emplace_back(n);
    }
    ::closedir(dir);
    if (matches.empty()) break;
    // Entries such as Rates and RATES for a written "rates" are an error rather than a choice.
    if (matches.size() > 1)
      return {{}, "The name \"" + name + "\" matches more than one file in " + cur.string()};
    cur /= matches.front();
  }
  for (; i < parts.size(); ++i) cur /= parts[i];
  return {cur, {}};
}

PathResult resolvePath(std::string_view path) {
  std::string error;
  // A leading '/' marks a host path, used without drive mapping or case lookup. Only an embedded
  // NUL is refused, since a C path string cannot carry one.
  if (!path.empty() && path[0] == '/') {
    if (path.find('\0') != std::string_view::npos) return {{}, "The path holds a NUL character"};
    return {fs::path(std::string(path)), {}};
  }
  auto parsed = parseWindowsPath(path, &error);
  if (!parsed) return {{}, error};
  const std::string shown(path);
  auto parts = normalizeParts(parsed->parts);
  if (parsed->drive) {
    // The drive must be mapped before the climbing check, so an unmapped drive is reported even
    // for a path that also climbs.
    PathResult root = driveRoot(parsed->drive);
    if (!root) return root;
    if (!parts) return {{}, "The path \"" + shown + "\" climbs above its drive"};
    return lookupNoCase(root.path, *parts);
  }
  // Without a drive, "\x" has no drive to be rooted on; any other relative path is looked up below
  // the current folder.
  if (parsed->rooted) return {{}, "The path \"" + shown + "\" names no drive"};
  if (!parts) return {{}, "The path \"" + shown + "\" climbs above the current folder"};
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) return {{}, "The current folder is not available: " + ec.message()};
  return lookupNoCase(cwd, *parts);
}

std::FILE* openFile(std::string_view path, const char* mode, std::string* error) {
  PathResult r = resolvePath(path);
  if (!r) {
    if (error) *error = r.error;
    return nullptr;
  }
  std::FILE* f = std::fopen(r.path.c_str(), mode);
  // Resolution errors pass through unchanged; a failed fopen reports the host path and the errno
  // text.
  if (!f && error) *error = r.path.string() + ": " + std::strerror(errno);
  return f;
}

bool removeFile(std::string_view path, std::string* error) {
  PathResult r = resolvePath(path);
  if (!r) {
    if (error) *error = r.error;
    return false;
  }
  if (::unlink(r.path.c_str()) != 0) {
    if (error) *error = r.path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace os
