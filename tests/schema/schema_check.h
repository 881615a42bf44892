// Reads the table definitions of schema/ the way the schema loader applies them
// (files in name order, statements ended by ';' at the end of a line) and
// reports everything that would break loading or the code relying on them.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace schemacheck {

struct Column {
  std::string name;
  std::string type;  // normalised: "CHAR(15)", "NUMERIC(10)", "NUMERIC(15,4)", "DATE"
};

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::string file;
  int line = 0;
  std::string sameColumnsAs;  // from a "-- @same-columns-as NAME" line before it
};

struct Index {
  std::string name;
  std::string table;
  std::vector<std::string> columns;
  bool unique = false;
  std::string file;
  int line = 0;
};

struct Problem {
  std::string file;
  int line = 0;
  std::string message;
  std::string text() const;  // "file:line: message"
};

struct Schema {
  std::vector<Table> tables;
  std::vector<Index> indexes;
  std::vector<Problem> problems;
  const Table* table(const std::string& name) const;  // case-insensitive
};

using SourceFile = std::pair<std::string, std::string>;  // file name, content

// Checks the files in file-name order, whatever order they are given in.
Schema checkFiles(std::vector<SourceFile> files);

// Checks every file of a schema folder; files other than *.sql (a README) are
// not schema files and are left alone.
Schema checkFolder(const std::filesystem::path& dir);

}  // namespace schemacheck
