// Zip code imports from comma-separated files.
//
// ZipImport (export) rebuilds the general zip table VXRZIP from a file the user names: a header
// line, then zip, state, city, longitude, latitude. CreateZipImport (export) appends rows to the zip
// service file VXRLTL98 from c:\corvid.csv: a header line, then carrier code, city, state, zip,
// delivering terminal, service time, internal code; the carrier code gives the vendor and its name.
//
// The import itself (run) opens no window: it tells a Watcher what it does and asks it whether to go
// on, so that the exports, a batch host and the tests run the same code.
//
// How a file is read:
//   - line 1 is a header and never stored; CR, LF and (VXRZIP only) double quotes are removed, an
//     apostrophe becomes a backquote (the form the suite has always stored), fields are split at
//     commas and trimmed. For VXRZIP a comma inside double quotes does not split ("Foo, Bar");
//   - a line with fewer fields than the table needs (5, or 7) is skipped; extra fields are ignored;
//   - values longer than their column are cut to the column's width (characters), the way a
//     fixed-width column keeps them; text that is not UTF-8 is read as Windows-1252;
//   - a file that cannot be opened, is not text (NUL or other control bytes) or has no line after
//     the header with enough fields is refused before anything is changed.
//
// Writing: rows go in in batches, each batch one transaction; VXRZIP is dropped and created again in
// the first batch, so a failure before any row is stored leaves the old table. A cancelled import
// commits the rows read so far and stops (the old VXRZIP is gone by then, as the user was told). An
// insert that fails is reported and the import goes on with the next line; a lost connection ends
// the import, with the rows of earlier batches kept.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace ltl::zipimport {

enum class Kind {
  GeneralZips,  // VXRZIP, replaced
  ServiceZips,  // VXRLTL98, appended
};

// Where CreateZipImport reads its file (through the drive map).
inline constexpr const char* kServiceFile = "c:\\corvid.csv";

// A transaction holds at most this many lines, or this much time's work.
inline constexpr long kBatchLines = 20000;
inline constexpr std::chrono::milliseconds kBatchTime{500};

// The person watching the import.
class Watcher {
 public:
  virtual ~Watcher() = default;
  // The file is readable: this many lines, about to be imported.
  virtual void starting(long lines) {}
  // Before line `number` (1 first). False stops the import: the person cancelled.
  virtual bool line(long number) { return true; }
  // The line's fields were read (before it is stored): zip, city, state for VXRZIP; carrier, city,
  // zip for VXRLTL98.
  virtual void adding(std::string_view, std::string_view, std::string_view) {}
  // An insert failed: the statement as it would read with its values, and the failure. The import
  // goes on.
  virtual void insertFailed(const q32::Failure& failure) {}
};

struct Result {
  enum class Outcome {
    Finished,    // every line read
    Cancelled,   // stopped by the watcher; the rows so far are kept
    CannotOpen,  // missing or unreadable: `error` says why
    NotText,     // a binary file
    NoData,      // no line after the header with enough fields
    ReadFailed,  // the file could not be read to its end: `error`; the lines before are kept
    Failed,      // the database failed: `failure`; rows of earlier batches are kept
  };
  Outcome outcome = Outcome::Failed;
  long lines = 0;       // lines in the file
  long inserted = 0;    // rows stored
  long skipped = 0;     // lines after the header with too few fields
  long failedRows = 0;  // inserts that failed
  std::string error;
  q32::Failure failure;
};

// Imports the file at `path` (drive form or POSIX) into the kind's table.
Result run(q32::Database& db, Kind kind, std::string_view path, Watcher& watcher);

// The vendor reference of a carrier code (a code not in the table is its own vendor).
std::string vendorForCarrier(std::string_view carrierCode);

}  // namespace ltl::zipimport
