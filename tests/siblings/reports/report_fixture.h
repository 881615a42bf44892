// Documents of the report module read back as text: rows written into the tables, the report made,
// the PDF turned into text with pdftotext and the figures a reader relies on looked for there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "q32015/db.h"
#include "q32015/quote.h"
#include "tests/siblings/fixture.h"

namespace rpttest {

namespace fs = std::filesystem;

// The output of a command (standard output only).
inline std::string capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

inline std::string quoted(const fs::path& p) {
  std::string q = "'";
  for (char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The text of a PDF, pages ended by form feeds; layout keeps a row of a table on one line.
inline std::string pdfText(const fs::path& pdf) {
  return capture("pdftotext -layout -enc UTF-8 " + quoted(pdf) + " - 2>/dev/null");
}

inline std::vector<std::string> pages(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  std::string page;
  while (std::getline(s, page, '\f'))
    if (!page.empty()) out.push_back(page);
  return out;
}

inline int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The line of the text that holds `what` ("" when none does).
inline std::string lineWith(const std::string& text, const std::string& what) {
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line))
    if (line.find(what) != std::string::npos) return line;
  return {};
}

// The last line of the text that holds `what` (totals come after the table's headings).
inline std::string lastLineWith(const std::string& text, const std::string& what) {
  std::stringstream s(text);
  std::string line, found;
  while (std::getline(s, line))
    if (line.find(what) != std::string::npos) found = line;
  return found;
}

// The text in the order it was drawn with every run of blanks and line ends made one blank: a
// cell wrapped onto several lines reads as one text.
inline std::string flatText(const fs::path& pdf) {
  std::string raw = capture("pdftotext -raw -enc UTF-8 " + quoted(pdf) + " - 2>/dev/null"), out;
  for (char c : raw) {
    bool blank = c == ' ' || c == '\n' || c == '\f' || c == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// Words drawn on the pages, with their horizontal extent in points.
struct Word {
  std::string text;
  double xMin = 0, xMax = 0;
};
inline std::vector<Word> words(const fs::path& pdf) {
  std::string html = capture("pdftotext -bbox -enc UTF-8 " + quoted(pdf) + " - 2>/dev/null");
  std::vector<Word> out;
  for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    Word w;
    auto attr = [&](const char* name) {
      size_t p = html.find(std::string(name) + "=\"", at);
      return p == std::string::npos ? 0.0 : std::strtod(html.c_str() + p + std::strlen(name) + 2, nullptr);
    };
    w.xMin = attr("xMin");
    w.xMax = attr("xMax");
    size_t open = html.find('>', at) + 1, close = html.find("</word>", open);
    w.text = html.substr(open, close - open);
    out.push_back(w);
  }
  return out;
}

// A database with every table, registered as the host's, a headless desktop, and a folder of
// its own for the settings (and so the reports folder).
class ReportTest : public sibtest::SiblingDbTest {
 protected:
  void SetUp() override {
    sibtest::SiblingDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    char pattern[] = "/tmp/ltl-reports-XXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("LTL_SETTINGS_DIR", (dir_ / "settings").c_str(), 1);
    fs::create_directories(dir_ / "settings");
    exec(
        {"INSERT INTO VXRLTL20 (RECNO, COMPNAME, COMPADD1, COMPCITY, COMPSTATE, COMPZIP, COMPPHONE) VALUES "
         "(1, 'Lakeshore Freight Lines', '4100 Harbor Rd', 'Toledo', 'OH', '43604', '419-555-0100')"});
  }
  void TearDown() override {
    unsetenv("LTL_SETTINGS_DIR");
    std::error_code ec;
    // LTL_KEEP_REPORTS=1 keeps the documents of a test to look at.
    if (!dir_.empty() && !getenv("LTL_KEEP_REPORTS")) fs::remove_all(dir_, ec);
    sibtest::SiblingDbTest::TearDown();
  }

  // One row; values bound as given (q32::Value::date for DATE columns).
  void insert(const std::string& table, const std::vector<std::pair<std::string, q32::Value>>& values) {
    std::string cols, marks;
    for (auto& [c, v] : values) {
      cols += (cols.empty() ? "" : ",") + c;
      marks += marks.empty() ? "?" : ",?";
    }
    q32::Sql sql("INSERT INTO " + q32::Ident(table).str() + " (" + cols + ") VALUES (" + marks + ")");
    for (auto& [c, v] : values) sql.bind(v);
    q32::Failure f;
    ASSERT_TRUE(db().run(sql, f)) << f.text();
  }

  static q32::Value date(const char* mdy) { return q32::Value::date(mdy); }

  // A bill with its lines: {pieces, description, class, weight, rate, charge}.
  void bill(const std::string& pro, long recno, const std::vector<std::vector<std::string>>& lines,
            const std::vector<std::pair<std::string, q32::Value>>& more = {}) {
    std::vector<std::pair<std::string, q32::Value>> head = {{"BILLNUMBER", pro},
                                                            {"RECNO", recno},
                                                            {"PICKUPDATE", date("03/02/2026")},
                                                            {"SHIPNAME", "Acme Tool & Die"},
                                                            {"SHIPCITY", "Cleveland"},
                                                            {"SHIPSTATE", "OH"},
                                                            {"CONNAME", "Buckeye Paper Co"},
                                                            {"CONCITY", "Columbus"},
                                                            {"CONSTATE", "OH"},
                                                            {"BILLTO", "ACME01"},
                                                            {"BILLNAME", "Acme Tool & Die"},
                                                            {"BILLTYPE", "2"},
                                                            {"ORGTERM", "CLE"},
                                                            {"DESTTERM", "CMH"}};
    for (auto& m : more) {
      bool replaced = false;
      for (auto& h : head)
        if (h.first == m.first) h.second = m.second, replaced = true;
      if (!replaced) head.push_back(m);
    }
    insert("VXRLTL81", head);
    long n = recno * 1000;
    for (auto& l : lines)
      insert("VXRLTL82", {{"BILLNUMBER", pro},
                          {"PIECES", l.at(0)},
                          {"DESCRIPT", l.at(1)},
                          {"CLASS", l.at(2)},
                          {"WEIGHT", l.at(3)},
                          {"CWT", l.at(4)},
                          {"TOTAL", l.at(5)},
                          {"RECNO", ++n}});
  }

  fs::path dir_;
};

}  // namespace rpttest
