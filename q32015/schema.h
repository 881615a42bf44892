// Creating and upgrading the schema on open.
//
// The schema folder holds files named NNN-name.sql, applied in the order of their
// numbers, each exactly once; the names of applied files are kept in SCHEMAVERSION.
// A file holds statements of the suite dialect, each ending with ';' at the end of a
// line, and '--' comments. Each file runs in one transaction: it is applied whole or
// not at all. Several processes opening one database at once apply each file once.
//
// Two comment lines before a file's first statement change how it applies:
//   -- @engine postgresql   (or sqlite) the file is that engine's own SQL, run as written
//                           there and recorded with nothing run on the other engine;
//   -- @optional            a failure rolls the file back and leaves it for the next open
//                           instead of stopping the schema (for what only speeds things up).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace q32 {

struct SchemaResult {
  bool ok = true;
  std::vector<std::string> applied;  // file names applied by this call
  std::vector<std::string> skipped;  // optional files that failed: "name:line: what the database said"
  std::string file;                  // on failure: the file,
  int line = 0;                      // the line its failing statement starts on,
  Failure failure;                   // and what the database said

  std::string message() const;
};

struct SchemaStatement {
  std::string text;
  int line = 0;  // line of the statement's first character, 1 first
};

// The folder from the environment variable LTL_SCHEMA_DIR, else the one the library
// was built with.
std::string defaultSchemaDir();

// Applies the files of dir (empty: defaultSchemaDir()) not applied yet.
SchemaResult installSchema(Database& db, std::string_view dir = {});
// Applies these files, in this order, those not applied yet.
SchemaResult installSchemaFiles(Database& db, const std::vector<std::filesystem::path>& files);
// The schema files of a folder in the order they apply.
std::vector<std::filesystem::path> schemaFiles(const std::filesystem::path& dir);
// The statements of a file's text.
std::vector<SchemaStatement> splitSchema(std::string_view text);

// The @engine and @optional marks of a file's text (comment lines before its first statement).
struct SchemaFileOptions {
  std::string engine;  // "postgresql", "sqlite", or empty for the dialect of every engine
  bool optional = false;
};
SchemaFileOptions schemaFileOptions(std::string_view text);

}  // namespace q32
