// Where a finished document goes: to the workstation's freight bill printer when that printer is
// on this machine, else into a PDF file in the reports folder beside the settings (opened in the
// system viewer when a desktop host runs). A caller that names a file (the command-line host,
// tests) gets the PDF there instead.
#pragma once

#include <filesystem>
#include <string>

#include "siblings/q32ltlr/documents.h"

namespace ltlr {

// Names the file the following documents are written to; empty goes back to printer or folder.
void setOutputFile(std::string path);
std::string outputFile();

struct Delivered {
  bool ok = false;
  std::string where;  // the file written, or "printer NAME"
  std::string error;
  int pages = 0;
};
Delivered deliver(const Made& made);

// <settings folder>/reports
std::filesystem::path reportsFolder();
// "<kind>-<key>-<YYYYMMDD-HHMMSS>.pdf" with every character of the key that is not a letter, a
// digit, '-' or '_' made '_', and the key cut to 40 characters: a number from the database never
// names a folder or climbs out of the reports folder.
std::string fileNameFor(const std::string& kind, const std::string& key);

// The last document delivered in this process (for the hosts' messages).
std::string lastDelivered();

}  // namespace ltlr
