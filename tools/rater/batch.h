// One run of the batch rater over the file protocol.
//
// The caller writes a request record into <rate directory>/<bill rep>.TXT and the line "b"
// (busy) into <rate directory>/batchrun.log, starts the rater on the request, and polls: first
// the request file (column 307 not blank = answered), then the log (no longer "b" = finished).
// So the rater writes the answer into the request file first and the log last. The answer is
// written into the request file in place (its answer spans columns on both sides of the mark, so
// the caller reads the request for the answer only once the log shows the run finished); the log
// is rewritten in place with its first character last (a reader that sees the mark gone reads
// the rest later).
//
// Log written (replacing the busy mark):
//   rated      "Rated" / "<file>: <status> rate <r> charge <c> ..."
//   bad zip    "Failed" / "Errors 0: invalid zip code" / detail
//   no tariff  "Failed" / "Errors: tariff edition not found" / detail
//   bad tariff "Failed" / "Errors: tariff edition unusable" / file:line: detail
//   refused    "Refused" / why the request is not a rate request (the request file is left as is)
// The caller tells the two "Errors" lines apart by whether the line holds a "0"; the tariff
// lines therefore never do (details that might go on the third line).
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace rater {

inline constexpr const char* kLogFile = "batchrun.log";

enum ExitCode {
  kExitRated = 0,
  kExitNotRated = 1,  // bad zip, tariff missing or unusable, answer does not fit
  kExitRefused = 2,   // not a rate request, or bad command line
  kExitIoError = 3,   // request or log could not be read or written
};

// The request file a command-line argument names. The batch file names it the way the rating
// engine wrote it, possibly as a drive path ("X:\RATES\SMITH.TXT") after changing into the rate
// directory, and file names there are not case-sensitive: an argument that does not name a file
// as it stands is looked up by its last component, ignoring case, in its folder (or, for a
// drive path, in the current folder).
std::filesystem::path resolveRequestPath(std::string_view arg);

// Rates the request file and writes the answer and the log; messages for people go to err.
// Returns an ExitCode.
int runBatch(std::string_view requestArg, std::ostream& err);
// The same, adding the messages to a string: batchdos uses no streams, whose set-up (locales
// and facets) would cost a fresh process more than the rating itself.
int runBatch(std::string_view requestArg, std::string& messages);

// The caller's reading of batchrun.log once the request file shows no answer: busy while the
// log starts with "b"; otherwise the message the rating engine shows: "Error in Calculation\n
// Normally Caused By Invalid Zip Codes" when the second line starts with "Errors" and holds a
// "0", "Error in Calculation\nTarrif file for <tariff year> Not Found" when it starts with
// "Errors" without a "0", else "Operation Timed Out".
//
// The rater writes the answer before the log, so a caller that read the request file just
// before the answer landed can find the log already finished: it must read the request file
// once more before taking any of these messages.
struct LogReading {
  bool busy = false;
  std::string message;
};
LogReading readLog(std::string_view logText, std::string_view tariffYear);

}  // namespace rater
