#include "tools/rater/batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "tools/rater/freight.h"
#include "tools/rater/record.h"
#include "tools/rater/tariff.h"

namespace rater {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxRequestBytes = 64 * 1024;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A file of the folder whose name matches ignoring case, or nothing.
std::optional<fs::path> findIgnoringCase(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  std::string want = lower(name);
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (lower(it->path().filename().string()) == want)
      return folder.empty() ? it->path().filename() : it->path();
  }
  return std::nullopt;
}

// Writes a file anew through a temporary in the same folder and a rename.
void replaceFile(const fs::path& path, const std::string& content, mode_t mode) {
  std::string name = ".";
  name += path.filename().string();
  name += ".tmp.";
  name += std::to_string(::getpid());
  fs::path temp = path.parent_path() / name;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) throw std::runtime_error(temp.string() + ": " + std::strerror(errno));
  const char* p = content.data();
  size_t left = content.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  int err = errno;
  if (::fchmod(fd, mode) != 0 && ok) ok = false, err = errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    throw std::runtime_error(path.string() + ": " + std::strerror(err));
  }
}

bool writeAllAt(int fd, const char* p, size_t n, off_t at) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
    at += w;
  }
  return true;
}

// The log's first character is the busy mark the caller polls. The log is rewritten in place,
// the rest first and the first character last: a reader that finds the mark gone reads the lines
// after it later still, so it sees them whole. No rename: on ext4 a rename over a file (like a
// truncation to nothing) starts writeback of its data, which takes milliseconds on a busy disk.
void writeLog(const fs::path& path, const std::string& content) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && writeAllAt(fd, content.data() + 1, content.size() - 1, 1) &&
            (st.st_size <= static_cast<off_t>(content.size()) ||
             ::ftruncate(fd, static_cast<off_t>(content.size())) == 0) &&
            writeAllAt(fd, content.data(), 1, 0);
  int err = errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (!ok) throw std::runtime_error(path.string() + ": " + std::strerror(err));
}

struct FileHandle {
  int fd = -1;
  bool writable = false;
  FileHandle() = default;
  FileHandle(int f, bool w) : fd(f), writable(w) {}
  FileHandle(FileHandle&& o) noexcept : fd(std::exchange(o.fd, -1)), writable(o.writable) {}
  FileHandle& operator=(FileHandle&& o) noexcept {
    if (this != &o) {
      if (fd >= 0) ::close(fd);
      fd = std::exchange(o.fd, -1);
      writable = o.writable;
    }
    return *this;
  }
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

// The request is opened for writing too, so that the answer goes into the same file. Without
// access time: the caller rewrites the request before every run, so each read would otherwise
// update the inode and wait on the file system's journal. Falls back to a read-only open (the
// answer then replaces the file) and to updating the access time where either is not allowed.
FileHandle openRequest(const fs::path& path) {
  for (int flags : {O_RDWR | O_NOATIME, O_RDWR, O_RDONLY | O_NOATIME, O_RDONLY}) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) return {fd, (flags & O_ACCMODE) == O_RDWR};
    if (errno != EPERM && errno != EACCES && errno != EROFS) return {};
  }
  return {};
}

// Writes into the open file only the bytes that differ between its old and new content: the
// answer columns. The inode, its mode and links stay; a rename over the file would instead
// allocate a new inode, free the old one and force out the new data on ext4 (tens of
// milliseconds on a busy disk). Callers read the answer only once the log shows the run
// finished, and the log is written after this returns, so they never see half an answer.
bool writeChanges(int fd, const std::string& before, const std::string& after) {
  size_t from = 0;
  while (from < before.size() && from < after.size() && before[from] == after[from]) ++from;
  size_t to = after.size();
  if (before.size() == after.size())
    while (to > from && before[to - 1] == after[to - 1]) --to;
  if (to > from && !writeAllAt(fd, after.data() + from, to - from, static_cast<off_t>(from))) return false;
  if (after.size() < before.size() && ::ftruncate(fd, static_cast<off_t>(after.size())) != 0) return false;
  return true;
}

class Run {
 public:
  Run(fs::path request, std::string& err) : request_(std::move(request)), err_(err) {
    folder_ = request_.parent_path();
    log_ = folder_ / kLogFile;
  }

  int finish(std::string_view first, std::string_view second, std::string_view detail, int code) {
    std::string text = std::string(first) + "\n" + std::string(second) + "\n";
    if (!detail.empty()) text += std::string(detail) + "\n";
    err_ += "batchdos: " + request_.string() + ": ";
    err_ += second;
    if (!detail.empty()) (err_ += ": ") += detail;
    err_ += "\n";
    try {
      writeLog(log_, text);
    } catch (const std::exception& e) {
      ((err_ += "batchdos: cannot write the log ") += e.what()) += "\n";
      return kExitIoError;
    }
    return code;
  }

  int run() {
    std::string content;
    struct stat st {};
    {
      requestFile_ = openRequest(request_);
      const int fd = requestFile_.fd;
      if (fd < 0) return ioFailure("cannot read the request file", std::strerror(errno));
      if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return ioFailure("cannot read the request file", "not a file");
      if (static_cast<size_t>(st.st_size) > kMaxRequestBytes)
        return finish("Refused", "the request file is too large to be a rate request", "", kExitRefused);
      content.resize(static_cast<size_t>(st.st_size));
      size_t got = 0;
      while (got < content.size()) {
        ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      content.resize(got);
    }
    size_t nl = content.find('\n');
    std::string line = content.substr(0, nl);
    std::string rest = nl == std::string::npos ? "" : content.substr(nl);  // newline and anything after
    std::string lineEnd;
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      lineEnd = "\r";
    }

    RateRequest req;
    try {
      req = parseRequestRecord(line);
    } catch (const RequestError& e) {
      return finish("Refused", e.what(), "", kExitRefused);
    }

    Edition edition{req.tariffName, req.year, req.month, req.release};
    std::string editionText = req.tariffName + ' ';
    appendPadded(editionText, req.year, 4);
    editionText += '/';
    appendPadded(editionText, req.month, 2);
    editionText += " release ";
    appendPadded(editionText, req.release, 2);
    fs::path editionFolder = folder_ / editionFolderName(edition);
    std::error_code ec;
    if (!fs::is_directory(editionFolder, ec))
      return finish("Failed", "Errors: tariff edition not found",
                    editionText + ": no folder " + editionFolder.string(), kExitNotRated);

    Rating rating;
    try {
      Tariff tariff = Tariff::open(editionFolder);
      rating = rateShipment(tariff, req.originZip, req.destZip, req.freightClass, req.weight);
    } catch (const TariffError& e) {
      return finish("Failed", "Errors: tariff edition unusable",
                    editionText + ": " + editionFolder.string() + "/" + e.what(), kExitNotRated);
    } catch (const InvalidZipError& e) {
      return finish("Failed", "Errors 0: invalid zip code", e.what(), kExitNotRated);
    } catch (const std::exception& e) {
      // Whatever went wrong, the caller must not be left polling a busy mark.
      return finish("Failed", "Rating failed", e.what(), kExitNotRated);
    }

    try {
      writeAnswer(line, rating);
    } catch (const AnswerError& e) {
      return finish("Failed", "Answer does not fit the request record", e.what(), kExitNotRated);
    }
    try {
      std::string updated = line + lineEnd + rest;
      if (!requestFile_.writable || !writeChanges(requestFile_.fd, content, updated))
        replaceFile(request_, updated, st.st_mode & 07777);
    } catch (const std::exception& e) {
      return ioFailure("cannot write the answer", e.what());
    }

    std::string status = rating.status == Rating::Status::Deficit   ? std::string(kStatusDeficit)
                         : rating.status == Rating::Status::Minimum ? std::string(kStatusMinimum)
                                                                    : std::string(kStatusRated);
    std::string summary = request_.filename().string() + ": " + status + " class " +
                          std::string(kClassNames[req.freightClass]) + " weight " + req.weight.str() +
                          " rate " + rating.rate.format(2) + " charge " + rating.charge.format(2);
    if (rating.status == Rating::Status::Deficit) summary += " deficit weight " + rating.deficitWeight.str();
    summary += " (" + std::string(kLanesFile) + " line " + std::to_string(rating.laneLine) + ")";
    std::string text = "Rated\n" + summary + "\n";
    try {
      writeLog(log_, text);
    } catch (const std::exception& e) {
      ((err_ += "batchdos: cannot write the log ") += e.what()) += "\n";
      return kExitIoError;
    }
    return kExitRated;
  }

 private:
  int ioFailure(const std::string& what, const std::string& why) {
    finish("Failed", what, request_.string() + ": " + why, kExitIoError);
    return kExitIoError;
  }

  fs::path request_;
  FileHandle requestFile_;
  fs::path folder_;
  fs::path log_;
  std::string& err_;
};

}  // namespace

fs::path resolveRequestPath(std::string_view arg) {
  fs::path given{std::string(arg)};
  std::error_code ec;
  if (fs::exists(given, ec)) return given;
  std::string text(arg);
  bool drivePath = text.find('\\') != std::string::npos ||
                   (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0])));
  if (drivePath) {
    size_t cut = text.find_last_of("\\:");
    if (auto found = findIgnoringCase(fs::path(), text.substr(cut + 1))) return *found;
    return given;
  }
  if (auto found = findIgnoringCase(given.parent_path(), given.filename().string())) return *found;
  return given;
}

LogReading readLog(std::string_view text, std::string_view tariffYear) {
  if (!text.empty() && text.front() == 'b') return {true, ""};
  size_t nl = text.find('\n');
  std::string_view second = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
  second = second.substr(0, second.find('\n'));
  if (second.substr(0, 6) != "Errors") return {false, "Operation Timed Out"};
  if (second.find('0') != std::string_view::npos)
    return {false, "Error in Calculation\nNormally Caused By Invalid Zip Codes"};
  return {false, "Error in Calculation\nTarrif file for " + std::string(tariffYear) + " Not Found"};
}

int runBatch(std::string_view requestArg, std::string& messages) {
  return Run(resolveRequestPath(requestArg), messages).run();
}

int runBatch(std::string_view requestArg, std::ostream& err) {
  std::string messages;
  try {
    int code = runBatch(requestArg, messages);
    err << messages;
    return code;
  } catch (...) {
    err << messages;
    throw;
  }
}

}  // namespace rater
