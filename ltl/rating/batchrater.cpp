#include "ltl/rating/batchrater.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "ltl/rating/class_list.h"
#include "os/modules.h"
#include "os/paths.h"
#include "os/process.h"
#include "q32015/money.h"
#include "q32015/text.h"

namespace ltl::rating {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ---- tariff editions --------------------------------------------------------------------------

std::string ReleaseFor(std::string_view year, std::string_view month) {
  if (year == "2004" && month == "06") return "07";
  if (year == "2006" && month == "04") return "03";
  if (year == "2007" && month == "04") return "02";
  return "01";
}

namespace {

int digitsValue(std::string_view text) {
  text = q32::trim(text);
  if (text.empty() || text.size() > 6) return -1;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

std::optional<TariffEdition> ChooseEdition(q32::Database& db, std::string_view tariff,
                                           q32::Failure& failure) {
  failure.clear();
  int wantYear = digitsValue(tariff.substr(0, std::min<size_t>(4, tariff.size())));
  int wantMonth = tariff.size() >= 6 ? digitsValue(tariff.substr(4, 2)) : -1;
  auto st =
      db.prepare("SELECT RATEYEAR,RATEMONTH FROM VXRLTL25 ORDER BY RATEYEAR DESC,RATEMONTH DESC", failure);
  if (!st || !st->execute({}, failure)) return std::nullopt;
  // Compared as numbers: a month kept as "4" must not sort after "10".
  int bestYear = -1, bestMonth = -1;
  while (st->next()) {
    int y = digitsValue(st->text(0)), m = digitsValue(st->text(1));
    if (y < 1 || m < 1 || m > 12 || y > 9999) continue;
    bool notLater = y < wantYear || (y == wantYear && m <= wantMonth);
    bool newer = y > bestYear || (y == bestYear && m > bestMonth);
    if (notLater && newer) bestYear = y, bestMonth = m;
  }
  TariffEdition e;
  if (bestYear < 0) {
    e.year = "1999";
    e.month = "01";
  } else {
    e.year = _Fmt("%04d", bestYear);
    e.month = _Fmt("%02d", bestMonth);
  }
  e.release = ReleaseFor(e.year, e.month);
  return e;
}

// ---- the request record -----------------------------------------------------------------------

namespace {

struct Cols {
  int first, last;  // 1-based, inclusive
};
constexpr Cols kDestZip{1, 6}, kOriginZip{7, 12}, kTenThousand{70, 74}, kClass{76, 79}, kWeight{80, 86},
    kTariffName{406, 413}, kYear{421, 424}, kMonth{425, 426}, kRelease{427, 428};
constexpr int kZeroColumns[] = {13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 405};
// Answer columns.
constexpr Cols kRate{86, 91}, kStatus{306, 312}, kDeficitTotal{319, 326}, kDeficitWeight{331, 336},
    kDeficitRate{337, 342}, kDeficitCharge{343, 349}, kCharge{376, 383};
constexpr int kAnswerMark = 307;
// Columns the rater leaves as the request had them: everything but the answer fields.
constexpr Cols kKept[] = {{1, 85}, {92, 305}, {384, 428}};

void put(std::string& line, Cols c, std::string_view text) {
  size_t width = static_cast<size_t>(c.last - c.first + 1);
  line.replace(static_cast<size_t>(c.first - 1), std::min(width, text.size()), text.substr(0, width));
}

std::string_view field(std::string_view line, Cols c) {
  size_t from = static_cast<size_t>(c.first - 1);
  if (from >= line.size()) return {};
  return q32::trim(line.substr(from, static_cast<size_t>(c.last - c.first + 1)));
}

std::string_view firstLine(std::string_view text) {
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string BuildRequestRecord(const RateRequestFields& f) {
  std::string line(kRecordWidth, ' ');
  put(line, kDestZip, f.destZip);
  put(line, kOriginZip, f.originZip);
  for (int c : kZeroColumns) line[static_cast<size_t>(c - 1)] = '0';
  put(line, kTenThousand, "10000");
  put(line, kClass, f.freightClass);
  put(line, kWeight, f.weight);
  put(line, kTariffName, "MARS 500");
  put(line, kYear, f.edition.year);
  put(line, kMonth, f.edition.month);
  put(line, kRelease, f.edition.release);
  return line;
}

std::optional<RaterAnswer> ReadAnswerRecord(std::string_view line, std::string_view request,
                                            std::string& error, bool& answered) {
  error.clear();
  line = firstLine(line);
  answered = line.size() >= static_cast<size_t>(kAnswerMark) && line[kAnswerMark - 1] != ' ';
  if (!answered) return std::nullopt;
  if (line.size() < static_cast<size_t>(kCharge.last)) {
    error = _Fmt("The answer is cut short at column %zu", line.size());
    return std::nullopt;
  }
  if (!request.empty()) {
    for (Cols c : kKept) {
      size_t from = static_cast<size_t>(c.first - 1), n = static_cast<size_t>(c.last - c.first + 1);
      if (line.substr(from, n) != request.substr(from, n)) {
        error = _Fmt("The answer does not carry this request (columns %d-%d differ)", c.first, c.last);
        return std::nullopt;
      }
    }
  }
  auto hundredths = [&](Cols c, std::string& out) {
    std::string_view text = field(line, c);
    auto v = q32::Decimal::parse(text);
    if (!v || text.find('.') != std::string_view::npos) {
      error = _Fmt("Columns %d-%d hold \"%.*s\", not an amount in hundredths", c.first, c.last,
                   static_cast<int>(text.size()), text.data());
      return false;
    }
    out = (*v / q32::Decimal(100)).format(2);
    return true;
  };
  RaterAnswer a;
  std::string_view status = field(line, kStatus);
  if (status == "DEFICIT") {
    std::string_view w = field(line, kDeficitWeight);
    auto weight = q32::Decimal::parse(w);
    if (!weight) {
      error = _Fmt("Columns %d-%d hold \"%.*s\", not a weight", kDeficitWeight.first, kDeficitWeight.last,
                   static_cast<int>(w.size()), w.data());
      return std::nullopt;
    }
    if (!hundredths(kRate, a.rate) || !hundredths(kDeficitTotal, a.charge) ||
        !hundredths(kDeficitRate, a.deficitRate) || !hundredths(kDeficitCharge, a.deficitCharge))
      return std::nullopt;
    a.deficitWeight = weight->format(0);
  } else if (status == "MINIMUM") {
    if (!hundredths(kCharge, a.charge)) return std::nullopt;
    a.rate = "MC";
  } else {
    if (!hundredths(kRate, a.rate) || !hundredths(kCharge, a.charge)) return std::nullopt;
  }
  return a;
}

std::string LogMessage(std::string_view logText, std::string_view tariffYear) {
  size_t nl = logText.find('\n');
  std::string_view second =
      nl == std::string_view::npos ? std::string_view() : firstLine(logText.substr(nl + 1));
  if (second.substr(0, 6) == "Errors") {
    if (second.find('0') != std::string_view::npos)
      return "Error in Calculation\nNormally Caused By Invalid Zip Codes";
    return "Error in Calculation\nTarrif file for " + std::string(tariffYear) + " Not Found";
  }
  return "Operation Timed Out";
}

// ---- settings ---------------------------------------------------------------------------------

bool ValidBillRep(std::string_view billRep) {
  if (billRep.empty() || billRep.size() > 15) return false;
  return std::all_of(billRep.begin(), billRep.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string RateDirectoryText(std::string_view ratePath) {
  std::string dir(q32::trim(ratePath));
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir;
}

fs::path ModuleBatchFolder() {
  fs::path own = os::directoryOfAddress(reinterpret_cast<const void*>(&ModuleBatchFolder));
  if (!own.empty() && ::access(own.c_str(), W_OK) == 0) return own;
  fs::path settings = os::settingsDirectory();
  std::error_code ec;
  fs::create_directories(settings, ec);
  return settings;
}

std::vector<fs::path> DefaultProgramFolders() {
  std::vector<fs::path> folders;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(exe.parent_path());
  fs::path own = os::directoryOfAddress(reinterpret_cast<const void*>(&DefaultProgramFolders));
  if (!own.empty() && (folders.empty() || folders.front() != own)) folders.push_back(own);
  return folders;
}

// ---- the file protocol ------------------------------------------------------------------------

namespace {

// Holds the rate directory's lock file while it lives.
class DirectoryLock {
 public:
  explicit DirectoryLock(const fs::path& file) {
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  }
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  bool opened() const { return fd_ >= 0; }
  // Waits for the lock, at most `limit`.
  bool acquire(milliseconds limit) {
    auto deadline = Clock::now() + limit;
    milliseconds pause(1);
    for (;;) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
      if (errno != EWOULDBLOCK && errno != EINTR) return false;
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, milliseconds(50));
    }
  }

 private:
  int fd_ = -1;
};

// Wakes a waiting caller as soon as a file of the rate directory is written or renamed into it;
// without inotify the wait is a plain sleep. Either way the caller reads the files again after
// each wait, so a missed event costs one pause, never an answer.
class DirectoryWatch {
 public:
  DirectoryWatch(const fs::path& dir, bool on) {
    if (!on) return;
    fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd_ >= 0 && ::inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~DirectoryWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;
  void wait(milliseconds limit) {
    if (fd_ < 0) {
      std::this_thread::sleep_for(limit);
      return;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(limit.count())) > 0) drain();
  }
  void drain() {
    if (fd_ < 0) return;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->mask & IN_IGNORED) dead_ = true;  // the folder went away: watch it anew next time
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }
  // Whether the watch still follows its folder (a plain sleep counts as usable).
  bool usable() const { return !dead_; }

 private:
  int fd_ = -1;
  bool dead_ = false;
};

bool readWhole(const fs::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Writes a file anew over what it held, cut to the new length. Not truncated to nothing first,
// nor made anew and renamed over the old: on ext4 either has the data written back at once, which
// costs milliseconds on a busy disk at every call. The files of the rate directory are written
// under its lock; `lockIt` locks the file itself for the writers that share DOVXRLTL.BAT.
bool rewriteFile(const fs::path& file, const std::string& text, bool lockIt = false) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = !lockIt || ::flock(fd, LOCK_EX) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  struct stat st {};
  ok = ok && ::fstat(fd, &st) == 0 &&
       (st.st_size <= static_cast<off_t>(text.size()) ||
        ::ftruncate(fd, static_cast<off_t>(text.size())) == 0);
  return ::close(fd) == 0 && ok;  // closing releases the flock
}

// Writes a file of the rate directory anew through the drive map (an existing file is found
// whatever the case of its name). False with the host path when it cannot be written.
bool writeDriveFile(const std::string& windowsPath, const std::string& text, fs::path* hostPath) {
  os::PathResult r = os::resolvePath(windowsPath);
  if (!r) return false;
  if (hostPath) *hostPath = r.path;
  return rewriteFile(r.path, text);
}

RaterChannel::Result failed(std::string text, std::string_view caption = kStandardCaption) {
  RaterChannel::Result r;
  r.messages.push_back({std::move(text), std::string(caption), false});
  return r;
}

}  // namespace

struct FileRaterChannel::WatchCache {
  std::mutex mutex;
  fs::path dir;
  std::unique_ptr<DirectoryWatch> watch;
};

FileRaterChannel::FileRaterChannel() : FileRaterChannel(Options{}) {}
FileRaterChannel::FileRaterChannel(Options options)
    : options_(std::move(options)), watches_(std::make_shared<WatchCache>()) {
  if (options_.programFolders.empty()) options_.programFolders = DefaultProgramFolders();
}

RaterChannel::Result FileRaterChannel::exchange(std::string_view rateDirectory, std::string_view billRep,
                                                const std::string& record, std::string_view tariffYear) {
  const std::string dir(rateDirectory);
  // The batch lines name the directory by drive ("R:" and "CD \RATES"), so nothing else will do.
  if (!(dir.size() >= 3 && os::hasDriveLetter(dir) && dir[2] == '\\'))
    return failed("Rate Directory " + dir +
                  " Is Not A Drive Path\nSet It To A Mapped Drive Such As R:\\RATES\\");
  os::PathResult host =
      os::resolvePath(dir.substr(0, dir.size() - 1).size() > 2 ? dir.substr(0, dir.size() - 1) : dir);
  std::error_code ec;
  if (!host || !fs::is_directory(host.path, ec))
    return failed("Rate Directory " + dir + " Not Found" + (host ? std::string() : "\n" + host.error));

  DirectoryLock lock(host.path / "vxrltl.lck");
  if (!lock.opened()) return failed("Unable To Open File : " + dir + "vxrltl.lck");
  if (!lock.acquire(options_.lockTimeout))
    return failed("Rate Directory " + dir + " Is Busy\nAnother Rating There Did Not Finish");

  const std::string drive = dir.substr(0, 2);
  const std::string inner = dir.size() > 4 ? dir.substr(3, dir.size() - 4) : std::string();
  const std::string requestName = dir + std::string(billRep) + ".TXT";
  const std::string batchName = dir + "vxrltl.bat";

  std::string batch = drive + "\r\nCD \\" + inner + "\r\nbatchdos " + requestName + "\r\n";
  if (!writeDriveFile(batchName, batch, nullptr)) return failed("Unable To Open File : " + batchName);

  fs::path moduleFolder =
      options_.moduleBatchFolder.empty() ? ModuleBatchFolder() : options_.moduleBatchFolder;
  fs::path doBatch = moduleFolder / "DOVXRLTL.BAT";
  std::string outer = drive + "\r\nCD " + dir.substr(0, dir.size() - 1) + "\r\n@CALL " + batchName + "\r\n";
  if (!rewriteFile(doBatch, outer, true)) return failed("Unable To Open File : " + doBatch.string());

  fs::path logFile, requestFile;
  if (!writeDriveFile(dir + "batchrun.log", "b\r\n", &logFile))
    return failed("Unable To Open File : " + dir + "batchrun.log");
  if (!writeDriveFile(requestName, record + "\r\n", &requestFile))
    return failed("Unable To Open File : " + requestName);

  // The kept watch if it follows this folder (a call on another thread may be holding it: then
  // one of this call's own), handed back when the call ends. What it saw before now is dropped.
  std::unique_ptr<DirectoryWatch> kept;
  {
    std::lock_guard<std::mutex> hold(watches_->mutex);
    if (watches_->watch && watches_->dir == host.path) kept = std::move(watches_->watch);
  }
  if (!kept) kept = std::make_unique<DirectoryWatch>(host.path, options_.watchDirectory);
  kept->drain();
  struct HandBack {
    WatchCache& cache;
    const fs::path& dir;
    std::unique_ptr<DirectoryWatch>& watch;
    ~HandBack() {
      if (!watch->usable()) return;
      std::lock_guard<std::mutex> hold(cache.mutex);
      cache.dir = dir;
      cache.watch = std::move(watch);
    }
  } handBack{*watches_, host.path, kept};
  DirectoryWatch& watch = *kept;
  os::ProcessOptions po;
  po.programFolders = options_.programFolders;
  os::ProcessResult started = os::startCommand(dir + "VXRLTL.BAT", po);
  if (!started) return failed("Unable To Start The Batch Rater\n" + started.error);

  // The rater writes the answer into the request file (in place) first and the log last. The
  // request is read only once the log shows the rater finished: that read sees the whole answer,
  // where one made while the rater writes could see half of it. An answer is taken only then,
  // too, so that no rater of this call still writes the log when the next call (after the lock
  // is released) writes its busy mark.
  auto answered = [&](std::string& line) {
    std::string text;
    if (!readWhole(requestFile, text)) return false;
    line = std::string(firstLine(text));
    return line.size() >= static_cast<size_t>(kAnswerMark) && line[kAnswerMark - 1] != ' ';
  };
  auto deadline = Clock::now() + options_.timeout;
  milliseconds pause = options_.firstPoll;
  Result result;
  for (;;) {
    std::string log;
    bool busy = !readWhole(logFile, log) || log.empty() || log[0] == 'b';
    if (!busy) {
      if (answered(result.answerLine)) {
        result.ok = true;
        return result;
      }
      return failed(LogMessage(log, tariffYear));
    }
    if (Clock::now() >= deadline) {
      if (!answered(result.answerLine)) return failed("Operation Timed Out");
      result.ok = true;  // answered, though its log was never finished
      return result;
    }
    watch.wait(pause);
    pause = std::min(pause * 2, options_.longestPoll);
  }
}

// ---- the call ---------------------------------------------------------------------------------

std::optional<RaterAnswer> BatchRater::rate(const RaterCall& call, RatingPrompts& prompts) {
  auto fail = [&](const std::vector<KeptPrompts::Said>& messages) -> std::optional<RaterAnswer> {
    for (const auto& m : messages) prompts.tell(m.text, m.caption);
    prompts.tell("Could Not Calculate", "Error");
    return std::nullopt;
  };
  auto one = [&](std::string text, std::string_view caption = kStandardCaption) {
    return fail({{std::move(text), std::string(caption), false}});
  };

  q32::Failure f;
  std::string ratePath;
  {
    auto st = db_.prepare("SELECT RATEPATH,DISPLAY FROM VXRLTL20", f);
    if (!st || !st->execute({}, f)) return one(f.text(), "Sql Failure");
    if (st->next()) ratePath = std::string(st->text(0));
  }
  std::string dir = RateDirectoryText(ratePath);
  if (dir.empty())
    return one("No Rate Directory Set Up\nEnter The Path To Master Key In The LTL Configuration");
  if (!ValidBillRep(call.billRep)) return one("Invalid Bill Rep", "Invalid Data");
  if (!IsTariffClass(call.freightClass)) return one(std::string(kValidClassesText), "Invalid Class");
  auto weight = q32::Decimal::parse(call.weight);
  if (!weight || *weight <= q32::Decimal(0)) return one("Need Weight To Calculate");

  auto edition = ChooseEdition(db_, call.tariff, f);
  if (!edition) return one(f.text(), "Sql Failure");

  RateRequestFields fields;
  fields.destZip = std::string(q32::trim(call.destZip));
  fields.originZip = std::string(q32::trim(call.originZip));
  fields.freightClass = call.freightClass;
  fields.weight = weight->format(2);
  fields.edition = *edition;
  std::string record = BuildRequestRecord(fields);

  std::string tariffYear = call.tariff.substr(0, std::min<size_t>(4, call.tariff.size()));
  RaterChannel::Result r = channel_.exchange(dir, call.billRep, record, tariffYear);
  if (!r.ok) return fail(r.messages);
  std::string error;
  bool answered = false;
  auto answer = ReadAnswerRecord(r.answerLine, record, error, answered);
  if (!answer)
    return one("Error in Calculation\nThe Batch Rater's Answer Cannot Be Read\n" +
               (answered ? error : std::string("No answer in the request file")));
  return answer;
}

}  // namespace ltl::rating
