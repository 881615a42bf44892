// The module's side of the batch rater: class rates come from an outside program that reads a
// 500-column request record from a file in the rate directory and writes its answer into the same
// file, then replaces "batchrun.log". This file chooses the tariff edition, builds the record,
// writes the files and batch commands, starts the rater hidden, waits for the answer and reads it.
//
// Calls on one rate directory are serialised with an OS file lock (flock) on "vxrltl.lck" beside
// the files: every caller in the directory shares "batchrun.log" and callers with the same bill
// rep share the request file, so without it one workstation could read another's answer.
//
// Waiting polls at short, growing intervals (1 ms doubling to 100 ms) within the overall time-out
// of about eleven seconds, and wakes early when a file of the rate directory is written, so an
// answer is read as soon as it is there.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ltl/rating/prompts.h"
#include "q32015/db.h"

namespace ltl::rating {

// ---- tariff editions --------------------------------------------------------------------------

struct TariffEdition {
  std::string year;     // four digits
  std::string month;    // two digits
  std::string release;  // two digits
  bool operator==(const TariffEdition&) const = default;
};

// The release of an edition: "01", except "07" for 2004/06, "03" for 2006/04, "02" for 2007/04.
std::string ReleaseFor(std::string_view year, std::string_view month);

// The edition a tariff "YYYYMM" is rated against: the newest of VXRLTL25 not later than it, else
// 1999/01. Nullopt with the failure when the read failed.
std::optional<TariffEdition> ChooseEdition(q32::Database& db, std::string_view tariff, q32::Failure& failure);

// ---- the request record -----------------------------------------------------------------------

inline constexpr std::size_t kRecordWidth = 500;

struct RateRequestFields {
  std::string destZip, originZip, freightClass, weight;  // weight "%.2f"
  TariffEdition edition;
};
// The 500-column request line (without its newline): fields left-justified, cut at their last
// column, every other column blank.
std::string BuildRequestRecord(const RateRequestFields& fields);

// What the engine takes from an answer: rate "%.2f" or "MC", charge "%.2f"; for a deficit answer
// deficit rate and charge "%.2f" and deficit weight "%.0f". All empty after a failure.
struct RaterAnswer {
  std::string rate, charge, deficitRate, deficitWeight, deficitCharge;
  bool operator==(const RaterAnswer&) const = default;
};

// Reads the answer in a request line. Nullopt while column 307 is blank. An answer that is cut
// short, holds text where a number belongs or no longer carries the request it answers (when
// `request` is given) is refused with `error` saying why.
std::optional<RaterAnswer> ReadAnswerRecord(std::string_view line, std::string_view request,
                                            std::string& error, bool& answered);

// The message a finished "batchrun.log" stands for, once the request file shows no answer:
// "Error in Calculation\nNormally Caused By Invalid Zip Codes" when its second line starts with
// "Errors" and holds a "0", "Error in Calculation\nTarrif file for %s Not Found" (tariff year)
// when it starts with "Errors" without one, else "Operation Timed Out".
std::string LogMessage(std::string_view logText, std::string_view tariffYear);

// ---- settings ---------------------------------------------------------------------------------

// The bill rep names the request file and the rating work table, so only plain names are taken:
// 1 to 15 ASCII letters, digits or '_'.
bool ValidBillRep(std::string_view billRep);

// The rate directory from RATEPATH, trimmed, with "\" added when missing. Empty when not set.
std::string RateDirectoryText(std::string_view ratePath);

// The folder DOVXRLTL.BAT is written to: the module's own folder (where libVXRLTL.so is) when it
// is writable, else the settings folder (os/paths.h).
std::filesystem::path ModuleBatchFolder();

// ---- channels ---------------------------------------------------------------------------------

// One exchange of a request record with a rater. The file protocol is the product's; a test or a
// benchmark may hand the record to a rater in the same process.
class RaterChannel {
 public:
  struct Result {
    bool ok = false;
    std::string answerLine;  // the request line as the rater answered it
    // When not ok: the messages to show, in order, each with its caption (the standard caption
    // where the protocol names none). "Could Not Calculate" follows them.
    std::vector<KeptPrompts::Said> messages;
  };
  virtual ~RaterChannel() = default;
  // rateDirectory is the text of RATEPATH with its "\" ("R:\RATES\"); tariffYear for messages.
  virtual Result exchange(std::string_view rateDirectory, std::string_view billRep, const std::string& record,
                          std::string_view tariffYear) = 0;
};

// The file protocol: vxrltl.bat and batchrun.log in the rate directory, DOVXRLTL.BAT in the
// module's folder, the request file "<rate directory><bill rep>.TXT"; the rater is started as
// "<rate directory>VXRLTL.BAT" through os/'s process layer, hidden, without waiting for it.
// The rate directory must be a path on a mapped drive ("R:\RATES\"), since the batch lines the
// rater runs name it so.
class FileRaterChannel : public RaterChannel {
 public:
  struct Options {
    std::chrono::milliseconds timeout{11000};  // the protocol's overall wait for an answer
    std::chrono::milliseconds lockTimeout{30000};
    // Polling pauses: the first, doubled up to the longest.
    std::chrono::milliseconds firstPoll{1};
    std::chrono::milliseconds longestPoll{100};
    // Also wake when a file of the rate directory changes (inotify), rather than only by the clock.
    bool watchDirectory = true;
    std::vector<std::filesystem::path>
        programFolders;                       // where batchdos is looked for after the rate directory
    std::filesystem::path moduleBatchFolder;  // empty: ModuleBatchFolder()
  };
  FileRaterChannel();
  explicit FileRaterChannel(Options options);
  Result exchange(std::string_view rateDirectory, std::string_view billRep, const std::string& record,
                  std::string_view tariffYear) override;

 private:
  struct WatchCache;
  Options options_;
  // The folder watch is kept from call to call: closing one waits for the kernel to retire it,
  // which costs milliseconds, as much as the rater's whole run.
  std::shared_ptr<WatchCache> watches_;
};

// The folders batchdos is looked for in by default: the folder of the running program and the
// module's folder (the product installs its programs side by side).
std::vector<std::filesystem::path> DefaultProgramFolders();

// ---- the call ---------------------------------------------------------------------------------

struct RaterCall {
  std::string freightClass;  // the rate-as class as it stands
  std::string weight;        // total shipment weight, "%.2f"
  std::string destZip;       // consignee zip
  std::string originZip;     // shipper zip
  std::string tariff;        // four-digit year and two-digit month
  std::string billRep;
};

// Rates one class line: reads RATEPATH, chooses the edition, builds the record and exchanges it
// over the channel. Every failure is told (its message, then "Could Not Calculate" with caption
// "Error") and gives empty answers; a failed read of the settings or editions is told as "Sql
// Failure" with the statement and the database's texts. Nullopt after a failure.
class BatchRater {
 public:
  BatchRater(q32::Database& db, RaterChannel& channel) : db_(db), channel_(channel) {}
  std::optional<RaterAnswer> rate(const RaterCall& call, RatingPrompts& prompts);

 private:
  q32::Database& db_;
  RaterChannel& channel_;
};

}  // namespace ltl::rating
