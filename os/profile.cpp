/*
 * Reads and edits INI-style settings files so that every line a change does not touch is written
 * back byte for byte. A file is parsed into a Document of classified Lines, each keeping its own
 * line ending, with any byte order mark kept apart. Sections and keys are matched through
 * asciiEqualNoCase. Reads go through load, which treats a bad path or an unreadable file as empty,
 * so getters fall back to their defaults. Every change goes through editProfile, which resolves
 * the path, locks a ".NAME.lock" file beside the target and rereads the file under that lock. It
 * then applies the edit and replaces the file through a synced temporary file and a rename.
 */
#include "os/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <random>

namespace os {

namespace fs = std::filesystem;

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Also strips '\r', so a last line such as "a=b\r" with no '\n' after it gives the name "a" and
// the value "b".
std::string_view trim(std::string_view s) {
  while (!s.empty() && (isBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Strips only blanks, not '\r'; used for default values, whose leading blanks are kept.
std::string_view trimRight(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Junk is any line that is not blank, a comment, a header or key=value; it is kept and written
// back unchanged.
enum class Kind { Blank, Comment, Section, Key, Junk };

struct Line {
  std::string text;  // without its line ending
  std::string eol;   // "\n", "\r\n", or "" for a last line without one
  Kind kind = Kind::Junk;
  std::string name;  // section or key name, trimmed
};

// Examples: "  [ Rates ] x" is the Section "Rates", and anything after the first ']' is ignored;
// "[Rates" with no ']' is Junk; "abc" and "=5" are Junk.
void classify(Line& line) {
  std::string_view t = trim(line.text);
  line.name.clear();
  if (t.empty()) {
    line.kind = Kind::Blank;
  } else if (t[0] == ';' || t[0] == '#') {
    line.kind = Kind::Comment;
  } else if (t[0] == '[') {
    size_t close = t.find(']');
    if (close == std::string_view::npos) {
      line.kind = Kind::Junk;
    } else {
      line.kind = Kind::Section;
      line.name = std::string(trim(t.substr(1, close - 1)));
    }
  } else {
    size_t eq = t.find('=');
    // The key ends at the first '=', which is why checkKey refuses '=' in key names.
    std::string_view key = eq == std::string_view::npos ? std::string_view() : trim(t.substr(0, eq));
    if (key.empty()) {
      line.kind = Kind::Junk;
    } else {
      line.kind = Kind::Key;
      line.name = std::string(key);
    }
  }
}

// Precondition: the line is a Key, so it holds a '='. For `k = "  a b "` the result is `  a b `:
// only one matching pair of outer quotes is removed, and `"a'` stays as it is.
std::string valueOf(const Line& line) {
  std::string_view v = trim(std::string_view(line.text).substr(line.text.find('=') + 1));
  if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\''))
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// A value that would not read back as written gets quotes.
std::string encodeValue(std::string_view value) {
  // Example: " x" becomes "\" x\"" and "'ab'" becomes "\"'ab'\"", so valueOf returns exactly what
  // was passed in. A value like `"a` needs no quotes because its ends differ.
  bool quote = !value.empty() && (isBlank(value.front()) || isBlank(value.back()) ||
                                  (value.size() >= 2 && value.front() == value.back() &&
                                   (value.front() == '"' || value.front() == '\'')));
  return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

// The byte order mark is written back first by text(), so a file that had one keeps it.
struct Document {
  std::string bom;
  std::vector<Line> lines;

  // New lines copy the first line ending found in the file; a file with none (empty, or one
  // unterminated line) gets "\n".
  std::string eol() const {
    for (const Line& l : lines)
      if (!l.eol.empty()) return l.eol;
    return "\n";
  }

  // Content ending in '\n' yields no empty last Line, so text() rebuilds the input exactly.
  // Example: "a=1\r\nb=2" gives two lines with the endings "\r\n" and "".
  static Document parse(std::string_view content) {
    Document doc;
    if (content.substr(0, 3) == "\xEF\xBB\xBF") {
      doc.bom = std::string(content.substr(0, 3));
      content.remove_prefix(3);
    }
    while (!content.empty()) {
      size_t nl = content.find('\n');
      Line line;
      if (nl == std::string_view::npos) {
        line.text = std::string(content);
        content = {};
      } else {
        std::string_view t = content.substr(0, nl);
        if (!t.empty() && t.back() == '\r') {
          t.remove_suffix(1);
          line.eol = "\r\n";
        } else {
          line.eol = "\n";
        }
        line.text = std::string(t);
        content.remove_prefix(nl + 1);
      }
      classify(line);
      doc.lines.push_back(std::move(line));
    }
    return doc;
  }

  std::string text() const {
    std::string out = bom;
    for (const Line& l : lines) out += l.text + l.eol;
    return out;
  }

  // Calls f(index, line, inMatchingSection) for every line.
  template <class F>
  void walk(std::string_view section, F f) const {
    // `in` changes only at headers, so lines before the first header are never in a section, and a
    // section whose header appears twice is walked in both parts.
    bool in = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind == Kind::Section) in = asciiEqualNoCase(lines[i].name, section);
      f(i, lines[i], in);
    }
  }

  std::optional<size_t> findKey(std::string_view section, std::string_view key) const {
    // Returns the first matching key in any part of the section, including a repeated header
    // further down.
    std::optional<size_t> found;
    walk(section, [&](size_t i, const Line& l, bool in) {
      if (!found && in && l.kind == Kind::Key && asciiEqualNoCase(l.name, key)) found = i;
    });
    return found;
  }

  Line makeLine(std::string text) const {
    Line l;
    l.text = std::move(text);
    l.eol = eol();
    classify(l);
    return l;
  }

  // An existing key keeps everything up to '=' and the blanks after it, so "Key = old" becomes
  // "Key = new" with the key's spelling and spacing kept. Only the first match changes.
  void set(std::string_view section, std::string_view key, std::string_view value) {
    if (auto at = findKey(section, key)) {
      Line& l = lines[*at];
      size_t eq = l.text.find('=') + 1;
      while (eq < l.text.size() && isBlank(l.text[eq])) ++eq;
      l.text = l.text.substr(0, eq) + encodeValue(value);
      return;
    }
    // A new key goes after the last Key or Junk line of the first part of the section, so any
    // comments and blank lines ending that section stay between it and the next header.
    std::string text = std::string(key) + "=" + encodeValue(value);
    std::optional<size_t> header, lastContent;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind != Kind::Section) continue;
      if (!asciiEqualNoCase(lines[i].name, section)) continue;
      header = i;
      for (size_t j = i + 1; j < lines.size() && lines[j].kind != Kind::Section; ++j)
        if (lines[j].kind == Kind::Key || lines[j].kind == Kind::Junk) lastContent = j;
      break;
    }
    if (header) {
      size_t after = lastContent ? *lastContent : *header;
      // If that line was an unterminated last line, it gets an ending so the new key does not join
      // it.
      if (lines[after].eol.empty()) lines[after].eol = eol();
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), makeLine(text));
      return;
    }
    // When the section is missing, it is appended at the end of the file, after a blank separator
    // line unless the file already ends with one.
    if (!lines.empty()) {
      if (lines.back().eol.empty()) lines.back().eol = eol();
      if (lines.back().kind != Kind::Blank) lines.push_back(makeLine(""));
    }
    lines.push_back(makeLine("[" + std::string(section) + "]"));
    lines.push_back(makeLine(text));
  }

  // Removes every matching key in every part of the section, erasing from the back so the indices
  // still to be erased stay valid.
  bool removeKey(std::string_view section, std::string_view key) {
    std::vector<size_t> doomed;
    walk(section, [&](size_t i, const Line& l, bool in) {
      if (in && l.kind == Kind::Key && asciiEqualNoCase(l.name, key)) doomed.push_back(i);
    });
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*it));
    return !doomed.empty();
  }

  // Each part headed by the name is removed. `i` is not advanced after an erase because the next
  // line has moved into place `i`.
  bool removeSection(std::string_view section) {
    bool changed = false;
    for (size_t i = 0; i < lines.size();) {
      if (lines[i].kind != Kind::Section || !asciiEqualNoCase(lines[i].name, section)) {
        ++i;
        continue;
      }
      size_t end = i + 1;
      while (end < lines.size() && lines[end].kind != Kind::Section) ++end;
      size_t cut = end;
      if (end < lines.size()) {
        // Comments right above the next section describe that section: they stay.
        size_t tail = end;
        // Example: "[A]", "k=1", "", ";about B", "[B]" loses the first three lines, and ";about B"
        // stays. When that run holds no comment, all of it is removed. When the section is last in
        // the file, everything to the end goes.
        while (tail > i + 1 && (lines[tail - 1].kind == Kind::Blank || lines[tail - 1].kind == Kind::Comment))
          --tail;
        for (size_t k = tail; k < end; ++k)
          if (lines[k].kind == Kind::Comment) {
            cut = k;
            break;
          }
      }
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i),
                  lines.begin() + static_cast<std::ptrdiff_t>(cut));
      changed = true;
    }
    return changed;
  }
};

bool hasLineBreakOrNul(std::string_view s) {
  // The explicit length 3 is needed because a NUL in the literal would otherwise end the
  // string_view.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A ']' is refused because classify ends a header's name at the first ']', and a line break would
// split the written header.
bool checkSection(std::string_view section, std::string* error) {
  std::string_view t = trim(section);
  if (t.empty() || hasLineBreakOrNul(section) || section.find(']') != std::string_view::npos) {
    if (error) *error = "Invalid section name \"" + std::string(section) + "\"";
    return false;
  }
  return true;
}

// A leading '[', ';' or '#' would make the written line read back as a header or a comment, and
// '=' would end the key early.
bool checkKey(std::string_view key, std::string* error) {
  std::string_view t = trim(key);
  if (t.empty() || hasLineBreakOrNul(key) || key.find('=') != std::string_view::npos || t[0] == '[' ||
      t[0] == ';' || t[0] == '#') {
    if (error) *error = "Invalid key name \"" + std::string(key) + "\"";
    return false;
  }
  return true;
}

// Reads the whole file; a missing file is empty. Fails only when the file exists but cannot be read.
bool readFile(const fs::path& path, std::string& out, std::string* error) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR also counts as missing; it happens when a folder in the path is actually a file.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    if (error) *error = path.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Directories and other non-regular files are refused. A failing fstat is ignored, and the read
  // simply goes ahead.
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = path.string() + " is not a file";
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = path.string() + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

// Errors are dropped: a path profilePath refuses, or a file that cannot be read, gives an empty
// Document.
Document load(std::string_view file) {
  PathResult p = profilePath(file);
  std::string content;
  if (!p || !readFile(p.path, content, nullptr)) return {};
  return Document::parse(content);
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as a failure so the loop cannot spin forever.
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A writer holds its temporary file for the moment it takes to write and sync it; one older than
// this was left by a writer that crashed.
constexpr auto kStaleTemporary = std::chrono::minutes(1);

// Removes the stale temporary files of path (".NAME.tmp.*" beside it).
void removeStaleTemporaries(const fs::path& path) {
  // The prefix matches both name forms replaceFile makes, with or without the random suffix.
  const std::string prefix = "." + path.filename().string() + ".tmp.";
  const auto now = fs::file_time_type::clock::now();
  std::error_code ec;
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.filename().string().rfind(prefix, 0) != 0) continue;
    std::error_code tec;
    auto when = fs::last_write_time(p, tec);
    if (!tec && now - when > kStaleTemporary) fs::remove(p, tec);  // gone already is as good
  }
}

// Replaces path with content so that a reader, or a crash, sees the old file or the new one whole.
bool replaceFile(const fs::path& path, std::string_view content, std::string* error) {
  // The process-wide counter gives each call in this process a different temporary name.
  static std::atomic<unsigned> counter{0};
  fs::path dir = path.parent_path();
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  removeStaleTemporaries(path);
  // A name of this process and a count; should a crashed writer that had this process id have left
  // one of that name, another is tried with a random part.
  const std::string base = "." + path.filename().string() + ".tmp." + std::to_string(::getpid()) + "." +
                           std::to_string(counter.fetch_add(1));
  fs::path tmp = dir / base;
  // O_EXCL makes sure an existing file is never reused or truncated.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    std::random_device random;
    // At most 100 random names are tried, and only while the failure is EEXIST.
    for (int attempt = 0; fd < 0 && errno == EEXIST && attempt < 100; ++attempt) {
      char suffix[24];
      std::snprintf(suffix, sizeof suffix, ".%08x%08x", random(), random());
      tmp = dir / (base + suffix);
      fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
  }
  if (fd < 0) return fail(tmp.string());
  struct stat st {};
  // Copies the old file's permission bits so the rename keeps its mode; a new file gets 0666 less
  // the umask.
  if (::stat(path.c_str(), &st) == 0) (void)::fchmod(fd, st.st_mode & 07777);
  bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
  // Keeps the errno from write or fsync before close can overwrite it.
  int saved = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    errno = saved ? saved : errno;
    ::unlink(tmp.c_str());
    return fail(tmp.string());
  }
  // rename swaps the new content in whole; if it fails, the temporary is removed.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail(path.string());
  }
  // Syncing the folder makes the rename itself survive a crash. A failure here is ignored because
  // the file has already been replaced.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// The lock is taken on a separate file, because the target is replaced by rename and a lock on its
// old inode would not cover the new file. flock waits until the lock is granted and retries on
// EINTR; the lock file is never removed.
class FileLock {
 public:
  explicit FileLock(const fs::path& target) {
    fs::path lock = target.parent_path() / ("." + target.filename().string() + ".lock");
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      error_ = lock.string() + ": " + std::strerror(errno);
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      error_ = lock.string() + ": " + std::strerror(errno);
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

// Settings files of a bare name live in the settings folder, made on first write.
bool prepareFolder(std::string_view file, const fs::path& target, std::string* error) {
  // Names taken as absolute (a leading '/' or a drive, as hasDriveLetter decides) must already
  // have their folder; only names under the settings folder get it created.
  if (hasDriveLetter(file) || (!file.empty() && file[0] == '/')) return true;
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) {
    if (error) *error = target.parent_path().string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Runs edit on the current file under the lock and writes the result when edit says it changed.
bool editProfile(std::string_view file, const std::function<bool(Document&)>& edit, std::string* error) {
  if (file.empty()) {
    if (error) *error = "No settings file named";
    return false;
  }
  PathResult p = profilePath(file);
  if (!p) {
    if (error) *error = p.error;
    return false;
  }
  fs::path target = p.path;
  std::error_code ec;
  // A symlink is followed so that the lock and the rename act on the real file, and the link is
  // not replaced by a plain file.
  if (fs::is_symlink(target, ec)) {
    target = fs::canonical(target, ec);
    if (ec) {
      if (error) *error = p.path.string() + ": " + ec.message();
      return false;
    }
  }
  if (!prepareFolder(file, target, error)) return false;
  FileLock lock(target);
  if (!lock.error().empty()) {
    if (error) *error = lock.error();
    return false;
  }
  std::string content;
  // The file is read only after the lock is held, so an edit always starts from the latest
  // content.
  if (!readFile(target, content, error)) return false;
  Document doc = Document::parse(content);
  // An edit that reports no change still succeeds and writes nothing; the lock is released when
  // `lock` is destroyed on return.
  if (!edit(doc)) return true;
  return replaceFile(target, doc.text(), error);
}

std::string cleanDefault(std::string_view def) {
  return std::string(trimRight(def));
}

}  // namespace

PathResult profilePath(std::string_view file) {
  if (file.empty()) return {{}, "No settings file named"};
  if (hasDriveLetter(file) || file[0] == '/') return resolvePath(file);
  std::string error;
  auto parsed = parseWindowsPath(file, &error);
  if (!parsed) return {{}, error};
  auto parts = normalizeParts(parsed->parts);
  // Refused: a rooted name, one that normalizeParts rejects, or one with no parts.
  if (parsed->rooted || !parts || parts->empty())
    return {{}, "The settings file \"" + std::string(file) + "\" is outside the settings folder"};
  fs::path dir = settingsDirectory();
  std::error_code ec;
  // While the settings folder does not exist, the parts are joined as given; otherwise
  // lookupNoCase is used.
  if (!fs::is_directory(dir, ec)) {
    fs::path p = dir;
    for (const std::string& part : *parts) p /= part;
    return {p, {}};
  }
  return lookupNoCase(dir, *parts);
}

std::string getProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                             std::string_view file) {
  Document doc = load(file);
  // A key that is present returns its value even when that is empty; the default is used only when
  // the key is absent.
  if (auto at = doc.findKey(trim(section), trim(key))) return valueOf(doc.lines[*at]);
  return cleanDefault(defaultValue);
}

size_t getProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                        char* buffer, size_t size, std::string_view file) {
  // The value is cut to size-1 bytes, always NUL-terminated, and the return is the number of bytes
  // copied.
  if (!buffer || size == 0) return 0;
  std::string value = getProfileString(section, key, defaultValue, file);
  size_t n = std::min(value.size(), size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return n;
}

// Reads an optional sign, then decimal digits up to the first other character: "42abc" is 42,
// while "abc" and "0x10" give 0, not the default. Only an empty value gives the default.
int getProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view file) {
  Document doc = load(file);
  auto at = doc.findKey(trim(section), trim(key));
  if (!at) return defaultValue;
  std::string v = valueOf(doc.lines[*at]);
  std::string_view t = trim(v);
  if (t.empty()) return defaultValue;
  bool negative = false;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  long long n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // Capping at INT_MAX+1 prevents overflow and lets "-2147483648" come out as INT_MIN;
    // "2147483648" is clamped to INT_MAX.
    if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  return static_cast<int>(n);
}

// Lists names in file order, each once, keeping the first spelling.
std::vector<std::string> profileSectionNames(std::string_view file) {
  std::vector<std::string> out;
  for (const Line& l : load(file).lines) {
    if (l.kind != Kind::Section) continue;
    bool seen = false;
    for (const std::string& s : out) seen = seen || asciiEqualNoCase(s, l.name);
    if (!seen) out.push_back(l.name);
  }
  return out;
}

std::vector<std::string> profileKeyNames(std::string_view section, std::string_view file) {
  std::vector<std::string> out;
  // Collects keys from every part of the section, each name once, keeping the first spelling.
  load(file).walk(trim(section), [&](size_t, const Line& l, bool in) {
    if (!in || l.kind != Kind::Key) return;
    for (const std::string& k : out)
      if (asciiEqualNoCase(k, l.name)) return;
    out.push_back(l.name);
  });
  return out;
}

bool writeProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view file, std::string* error) {
  // All names and the value are checked before any file is touched. The value is not trimmed;
  // encodeValue quotes it when needed.
  if (!checkSection(section, error) || !checkKey(key, error)) return false;
  if (hasLineBreakOrNul(value)) {
    if (error) *error = "A value may not hold a line break";
    return false;
  }
  return editProfile(
      file,
      [&](Document& doc) {
        doc.set(trim(section), trim(key), value);
        return true;
      },
      error);
}

bool deleteProfileKey(std::string_view section, std::string_view key, std::string_view file,
                      std::string* error) {
  // Succeeds even when the key was absent, since an edit that changes nothing still returns true.
  return editProfile(
      file, [&](Document& doc) { return doc.removeKey(trim(section), trim(key)); }, error);
}

bool deleteProfileSection(std::string_view section, std::string_view file, std::string* error) {
  return editProfile(
      file, [&](Document& doc) { return doc.removeSection(trim(section)); }, error);
}

// The comparison runs inside editProfile under the same lock as the write, so no other editProfile
// writer can change the value in between. A missing key compares as "", so expected "" matches it.
ProfileSwap compareAndSetProfileString(std::string_view section, std::string_view key,
                                       std::string_view expected, std::string_view value,
                                       std::string_view file, std::string* error) {
  if (!checkSection(section, error) || !checkKey(key, error)) return ProfileSwap::Failed;
  if (hasLineBreakOrNul(value)) {
    if (error) *error = "A value may not hold a line break";
    return ProfileSwap::Failed;
  }
  bool differs = false;
  bool ok = editProfile(
      file,
      [&](Document& doc) {
        auto at = doc.findKey(trim(section), trim(key));
        std::string current = at ? valueOf(doc.lines[*at]) : std::string();
        if (current != expected) {
          differs = true;
          return false;
        }
        doc.set(trim(section), trim(key), value);
        return true;
      },
      error);
  if (!ok) return ProfileSwap::Failed;
  return differs ? ProfileSwap::Differs : ProfileSwap::Set;
}

}  // namespace os

namespace {

// Fills buffer with names each followed by a terminator, then a final one; cut as the platform does.
unsigned copyList(const std::vector<std::string>& names, char* buffer, unsigned size) {
  // With room for only one byte, the buffer just becomes an empty string.
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  size_t used = 0;
  for (const std::string& name : names) {
    // Example: with size 10 and the names "abc" and "defgh", "abc" uses 4 bytes. For "defgh",
    // 4+5+1 > 9, so room is 4 and "defg" lands in bytes 4 to 7; bytes 8 and 9 are set to NUL and 8
    // is returned.
    if (used + name.size() + 1 > size - 1) {
      size_t room = used < size - 2 ? size - 2 - used : 0;
      std::memcpy(buffer + used, name.data(), std::min(room, name.size()));
      buffer[size - 2] = '\0';
      buffer[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(buffer + used, name.data(), name.size());
    used += name.size();
    buffer[used++] = '\0';
  }
  buffer[used] = '\0';
  // An empty list still ends with two NULs and returns 0.
  if (used == 0) buffer[1] = '\0';
  return static_cast<unsigned>(used);
}

}  // namespace

// A null section lists section names and a null key lists key names; otherwise the value is
// copied, cut to fit. A null default counts as empty, and the return excludes the final NUL.
extern "C" unsigned os_GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                               char* buffer, unsigned size, const char* file) {
  if (!buffer || size == 0) return 0;
  if (!file) {
    buffer[0] = '\0';
    return 0;
  }
  if (!section) return copyList(os::profileSectionNames(file), buffer, size);
  if (!key) return copyList(os::profileKeyNames(section, file), buffer, size);
  return static_cast<unsigned>(
      os::getProfileString(section, key, defaultValue ? defaultValue : "", buffer, size, file));
}

extern "C" int os_GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                                       const char* file) {
  // Any null argument returns the default without reading the file.
  if (!section || !key || !file) return defaultValue;
  return os::getProfileInt(section, key, defaultValue, file);
}

extern "C" int os_WritePrivateProfileString(const char* section, const char* key, const char* value,
                                            const char* file) {
  if (!file) return 0;
  // With a null section, 1 is returned only when key and value are also null; a null key deletes
  // the section, and a null value deletes the key.
  if (!section) return key == nullptr && value == nullptr ? 1 : 0;  // nothing is cached to flush
  if (!key) return os::deleteProfileSection(section, file) ? 1 : 0;
  if (!value) return os::deleteProfileKey(section, key, file) ? 1 : 0;
  return os::writeProfileString(section, key, value, file) ? 1 : 0;
}
