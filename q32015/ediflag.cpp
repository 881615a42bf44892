/*
 * Reads, describes, claims and releases the EDI run flag kept in a profile file. A RunFlag claims
 * it with a compare-and-set against the value it just read, then records a start time and an owner
 * text of host, pid and purpose. readFlag parses those keys back into an age and a test of whether
 * the owner still runs here.
 */
#include "q32015/ediflag.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "os/profile.h"

namespace q32::edi {
namespace {

std::string hostName() {
  char name[256] = {};
  // The buffer is zeroed and one byte is kept back, so a truncated name stays terminated.
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

std::string nowText() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

long long secondsSince(const std::string& started) {
  std::tm tm{};
  if (std::sscanf(started.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec) != 6)
    return -1;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // Lets mktime decide whether daylight saving applied at that local time.
  tm.tm_isdst = -1;
  std::time_t then = std::mktime(&tm);
  if (then == static_cast<std::time_t>(-1)) return -1;
  long long age = static_cast<long long>(std::difftime(std::time(nullptr), then));
  // A start time in the future, as after a clock change, counts as zero seconds; -1 comes only
  // from text that does not parse or a failing mktime.
  return age < 0 ? 0 : age;
}

// "host pid 123 ..." of this machine whose process is gone.
bool ownerIsGone(const std::string& owner) {
  char host[256] = {};
  long pid = 0;
  // %255s takes the host up to the first blank, matching the owner text the RunFlag constructor
  // builds.
  if (std::sscanf(owner.c_str(), "%255s pid %ld", host, &pid) != 2 || pid <= 0) return false;
  if (hostName() != host) return false;  // another workstation: cannot be seen from here
  // Signal 0 only probes; ESRCH means no such process, while any other failure, such as lacking
  // permission, counts as still running.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string settingsFile() {
  std::string configured = os::getProfileString("EDI", "SettingsFile", "", "ltl.ini");
  return configured.empty() ? kDefaultSettingsFile : configured;
}

FlagState readFlag(const std::string& file) {
  FlagState s;
  s.running = os::getProfileString(kSection, kFlagKey, "", file) == "1";
  if (!s.running) return s;
  s.started = os::getProfileString(kSection, kStartedKey, "", file);
  s.owner = os::getProfileString(kSection, kOwnerKey, "", file);
  if (!s.started.empty()) s.ageSeconds = secondsSince(s.started);
  s.ownerGone = !s.owner.empty() && ownerIsGone(s.owner);
  return s;
}

std::string describeFlag(const FlagState& s) {
  if (!s.running) return "not set";
  std::string text = "set";
  if (s.ageSeconds >= 0) {
    char age[64];
    // E.g. 7500 seconds gives h 2, m 5 and " 2 h 05 min ago"; 125 seconds gives " 2 min ago".
    long long h = s.ageSeconds / 3600, m = (s.ageSeconds % 3600) / 60;
    if (h > 0)
      std::snprintf(age, sizeof age, " %lld h %02lld min ago (%s)", h, m, s.started.c_str());
    else
      std::snprintf(age, sizeof age, " %lld min ago (%s)", m, s.started.c_str());
    text += age;
  } else {
    text += " at an unknown time";
  }
  text += s.owner.empty() ? " by an unknown process" : " by " + s.owner;
  if (s.ownerGone) text += ", a process that is no longer running";
  return text;
}

bool clearFlag(const std::string& file, std::string* error) {
  // Only the flag write decides the result; failing deletes may still leave their message in
  // error.
  if (!os::writeProfileString(kSection, kFlagKey, "0", file, error)) return false;
  os::deleteProfileKey(kSection, kStartedKey, file, error);
  os::deleteProfileKey(kSection, kOwnerKey, file, error);
  return true;
}

RunFlag::RunFlag(std::string file, std::string what) : file_(std::move(file)), what_(std::move(what)) {
  owner_ = hostName() + " pid " + std::to_string(::getpid()) + (what_.empty() ? "" : " " + what_);
}

RunFlag::~RunFlag() {
  release();
}

RunFlag::Claim RunFlag::claim() {
  if (held_) return Claim::Claimed;
  error_.clear();
  std::string current = os::getProfileString(kSection, kFlagKey, "", file_);
  // A set flag is refused at once; otherwise the swap below expects exactly the value just read,
  // so a change made meanwhile by another claimer makes it differ.
  if (current == "1") return Claim::Busy;
  switch (os::compareAndSetProfileString(kSection, kFlagKey, current, "1", file_, &error_)) {
    case os::ProfileSwap::Differs:
      return Claim::Busy;  // another run got in between our read and our set
    case os::ProfileSwap::Failed:
      return Claim::Failed;
    case os::ProfileSwap::Set:
      break;
  }
  held_ = true;
  // Only for reporting a flag left behind: a failure here does not stop the run.
  std::string ignored;
  os::writeProfileString(kSection, kStartedKey, nowText(), file_, &ignored);
  os::writeProfileString(kSection, kOwnerKey, owner_, file_, &ignored);
  return Claim::Claimed;
}

bool RunFlag::release() {
  if (!held_) return true;
  // Cleared before anything else so the destructor never retries a release that failed.
  held_ = false;
  // Someone who cleared a stale flag and started a run of their own keeps it.
  if (os::getProfileString(kSection, kOwnerKey, owner_, file_) != owner_) return true;
  std::string why;
  if (!os::writeProfileString(kSection, kFlagKey, "0", file_, &why)) {
    error_ = why;
    return false;
  }
  os::deleteProfileKey(kSection, kStartedKey, file_, &why);
  os::deleteProfileKey(kSection, kOwnerKey, file_, &why);
  return true;
}

}  // namespace q32::edi
