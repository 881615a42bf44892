#include "ltl/rating/zipimport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include "ltl/host/config.h"
#include "ltl/host/screens.h"
#include "os/desktop.h"
#include "os/paths.h"
#include "os/window.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"

namespace ltl::zipimport {
namespace {

// ---- the two tables -----------------------------------------------------------------------------

struct Column {
  const char* name;
  int width;
};

// VXRZIP as the import creates it; the file's fields in file order.
constexpr std::array<Column, 5> kGeneralColumns = {
    {{"ZIPCODE", 10}, {"STATE", 5}, {"CITY", 40}, {"LONGITUDE", 15}, {"LATITUDE", 15}}};
constexpr const char* kGeneralInsert =
    "INSERT INTO VXRZIP (ZIPCODE,STATE,CITY,LONGITUDE,LATITUDE,RECNO) VALUES (?,?,?,?,?,?)";
constexpr const char* kGeneralTable[] = {
    "DROP TABLE VXRZIP",
    "DELETE FROM VXRZIP",
    "CREATE TABLE VXRZIP (ZIPCODE CHAR(10),CITY CHAR(40),STATE CHAR(5),LONGITUDE CHAR(15),LATITUDE "
    "CHAR(15),RECNO NUMERIC(15))",
    "CREATE INDEX ZIP1x ON VXRZIP(ZIPCODE)",
};

// VXRLTL98: the file's seven fields in file order, then the vendor and its name.
constexpr std::array<Column, 9> kServiceColumns = {{{"CARRIER", 10},
                                                    {"CITY", 40},
                                                    {"STATE", 5},
                                                    {"ZIPCODE", 15},
                                                    {"DELTERM", 10},
                                                    {"SERVTIME", 10},
                                                    {"INTCODE", 10},
                                                    {"VENDOR", 15},
                                                    {"VENDNAME", 50}}};
constexpr const char* kServiceInsert =
    "INSERT INTO VXRLTL98 (CARRIER,CITY,STATE,ZIPCODE,DELTERM,SERVTIME,INTCODE,RECNO,VENDOR,VENDNAME) "
    "VALUES (?,?,?,?,?,?,?,?,?,?)";

struct CarrierVendor {
  const char* code;
  const char* vendor;
};
constexpr CarrierVendor kCarrierVendors[] = {
    {"", ""},         {"TTFG", "4076"}, {"RDWY", "4072"}, {"SPAI", "4805"}, {"GNZK", "439"},
    {"DSFL", "1533"}, {"RTLA", "2087"}, {"BRLR", "487"},  {"JAHN", "4833"}, {"RSMX", "1667"},
    {"BDTX", "4869"}, {"AFTL", "488"},  {"MRGQ", "487"},  {"VNST", "478"},  {"NVST", "478"},
};

// Record numbers are reserved a thousand at a time: each visit to the counter is a statement of
// its own, and taking them ten at a time cost the import a third of its speed.
constexpr long long kCounterBlock = 1000;

size_t fieldsNeeded(Kind kind) {
  return kind == Kind::GeneralZips ? kGeneralColumns.size() : 7;
}

// ---- reading the file ---------------------------------------------------------------------------

// Lines of a file, read in large blocks; a last line without a line feed is a line too.
class LineReader {
 public:
  explicit LineReader(std::FILE* f) : f_(f), buf_(std::make_unique<char[]>(kSize)) {}

  // The next line without its line feed, valid until the next call; false at the end.
  bool next(std::string_view& line) {
    if (pos_ == len_ && !fill()) return false;
    const char* start = buf_.get() + pos_;
    if (const void* nl = std::memchr(start, '\n', len_ - pos_)) {
      // The common case: the whole line lies in the block read.
      size_t n = static_cast<size_t>(static_cast<const char*>(nl) - start);
      pos_ += n + 1;
      line = std::string_view(start, n);
      return true;
    }
    long_.assign(start, len_ - pos_);
    pos_ = len_;
    while (fill()) {
      start = buf_.get();
      if (const void* nl = std::memchr(start, '\n', len_)) {
        size_t n = static_cast<size_t>(static_cast<const char*>(nl) - start);
        long_.append(start, n);
        pos_ = n + 1;
        break;
      }
      long_.append(start, len_);
      pos_ = len_;
    }
    line = long_;
    return true;
  }
  bool failed() const { return std::ferror(f_) != 0; }

 private:
  static constexpr size_t kSize = 1 << 16;
  bool fill() {
    len_ = std::fread(buf_.get(), 1, kSize, f_);
    pos_ = 0;
    return len_ > 0;
  }
  std::FILE* f_;
  std::unique_ptr<char[]> buf_;
  size_t pos_ = 0, len_ = 0;
  std::string long_;  // a line that runs over the end of a block
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Control bytes that never occur in a text file (tab, line ends, form feed and the old end-of-file
// mark do).
bool binaryByte(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f' && c != 0x1A;
}
bool hasBinaryByte(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && binaryByte(static_cast<unsigned char>(c))) return true;
  return false;
}

// Fields of a line as the import reads them (see the header), as views into `line` or, when the
// line needs rewriting, into `store`. `quoted`: commas inside double quotes do not split, and the
// quotes go.
void splitLine(std::string_view line, bool quoted, std::vector<std::string>& store,
               std::vector<std::string_view>& fields) {
  fields.clear();
  // The common line needs nothing removed or replaced: its fields are views into it.
  size_t at = 0;
  bool plain = true;
  for (size_t i = 0; i < line.size() && plain; ++i) {
    const char c = line[i];
    if (c == ',') {
      fields.push_back(line.substr(at, i - at));
      at = i + 1;
    } else if (c == '\r' || c == '\n' || c == '\'' || (quoted && c == '"')) {
      plain = false;
    }
  }
  if (plain) {
    fields.push_back(line.substr(at));
    return;
  }
  fields.clear();
  size_t n = 0;
  auto next = [&]() -> std::string& {
    if (store.size() <= n) store.emplace_back();
    store[n].clear();
    return store[n++];
  };
  std::string* field = &next();
  bool inQuotes = false;
  for (char c : line) {
    if (c == '\r' || c == '\n') continue;
    if (quoted && c == '"') {
      inQuotes = !inQuotes;
      continue;
    }
    if (c == ',' && !inQuotes) {
      field = &next();
      continue;
    }
    *field += c == '\'' ? '`' : c;
  }
  for (size_t i = 0; i < n; ++i) fields.push_back(store[i]);
}

// How many fields splitLine would give, without building them.
size_t countFields(std::string_view line, bool quoted) {
  size_t n = 1;
  bool inQuotes = false;
  for (char c : line) {
    if (quoted && c == '"')
      inQuotes = !inQuotes;
    else if (c == ',' && !inQuotes)
      ++n;
  }
  return n;
}

// A value as stored: trimmed, UTF-8 (Windows-1252 read as such), cut to the column's characters.
q32::Value columnValue(std::string_view raw, int width) {
  std::string_view text = q32::trim(raw);
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return q32::Value(text.substr(0, static_cast<size_t>(width)));
  std::string converted;
  if (!q32::isCleanText(text)) {
    converted = q32::cleanText(text);
    text = converted;
  }
  int chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == width) {
        text = text.substr(0, i);
        break;
      }
      ++chars;
    }
  }
  return q32::Value(text);
}

// What a line's failing insert reads like with its values in place, for the failure box.
std::string shownStatement(Kind kind, const std::vector<q32::Value>& values) {
  std::string out = kind == Kind::GeneralZips
                        ? "INSERT INTO VXRZIP (ZIPCODE,STATE,CITY,LONGITUDE,LATITUDE,RECNO) VALUES ("
                        : "INSERT INTO VXRLTL98 (CARRIER,CITY,STATE,ZIPCODE,DELTERM,SERVTIME,INTCODE,RECNO,"
                          "VENDOR,VENDNAME) VALUES (";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    const q32::Value& v = values[i];
    out += v.kind() == q32::Value::Kind::Integer ? std::to_string(v.integer()) : q32::quote(v.text());
  }
  return out + ")";
}

// What the first pass found out about the file.
struct Survey {
  long lines = 0;
  bool binary = false;
  bool data = false;  // a line after the header has enough fields
};

Survey survey(std::FILE* f, Kind kind) {
  Survey s;
  LineReader reader(f);
  std::string_view line;
  const bool quoted = kind == Kind::GeneralZips;
  while (reader.next(line)) {
    ++s.lines;
    if (hasBinaryByte(line)) {
      s.binary = true;
      return s;
    }
    if (s.lines > 1 && !s.data && countFields(line, quoted) >= fieldsNeeded(kind)) s.data = true;
  }
  return s;
}

// ---- the import ---------------------------------------------------------------------------------

class Importer {
 public:
  Importer(q32::Database& db, Kind kind, Watcher& watcher) : db_(db), kind_(kind), watcher_(watcher) {}

  Result run(std::string_view path) {
    std::string error;
    File file(os::openFile(path, "rb", &error));
    if (!file) return refused(Result::Outcome::CannotOpen, error);
    Survey s = survey(file.get(), kind_);
    if (std::ferror(file.get())) return refused(Result::Outcome::CannotOpen, std::strerror(errno));
    result_.lines = s.lines;
    if (s.binary) return refused(Result::Outcome::NotText, "not a text file");
    if (!s.data) return refused(Result::Outcome::NoData, "no line to import");
    std::rewind(file.get());

    watcher_.starting(s.lines);
    if (!beginBatch()) return failed();
    // The first numbers are taken before the table is touched: a counter seen for the first time
    // looks at the table's highest RECNO, which a dropped table in an open transaction would keep
    // it waiting for on a shared server.
    if (!nextRecno()) return failed();
    if (kind_ == Kind::GeneralZips) {
      for (const char* sql : kGeneralTable) {
        q32::Failure ignored;  // a missing table to drop or empty is what a first import meets
        db_.run(sql, ignored);
      }
    }
    // The table must be there before any line is read (a statement may compile only when first
    // run): without it every line would fail, and the old table is kept instead.
    q32::Failure f;
    insert_ = db_.prepare(kind_ == Kind::GeneralZips ? kGeneralInsert : kServiceInsert, f);
    if (!insert_ || !db_.run(kind_ == Kind::GeneralZips ? "SELECT RECNO FROM VXRZIP WHERE RECNO = 0"
                                                        : "SELECT RECNO FROM VXRLTL98 WHERE RECNO = 0",
                             f)) {
      result_.failure = f;
      return failed();
    }

    LineReader reader(file.get());
    std::string_view line;
    std::vector<std::string> storage;
    std::vector<std::string_view> fields;
    long number = 0;
    result_.outcome = Result::Outcome::Finished;
    while (reader.next(line)) {
      ++number;
      if (!watcher_.line(number)) {
        result_.outcome = Result::Outcome::Cancelled;
        break;
      }
      splitLine(line, kind_ == Kind::GeneralZips, storage, fields);
      if (fields.size() < fieldsNeeded(kind_)) {
        if (number > 1) ++result_.skipped;
        continue;
      }
      if (kind_ == Kind::GeneralZips)
        watcher_.adding(q32::trim(fields[0]), q32::trim(fields[2]), q32::trim(fields[1]));
      else
        watcher_.adding(q32::trim(fields[0]), q32::trim(fields[1]), q32::trim(fields[3]));
      if (number == 1) continue;
      if (!store(fields)) return failed();
      if (batchFull() && !(commitBatch() && beginBatch())) return failed();
    }
    if (reader.failed()) {
      const int e = errno;
      commitBatch();
      return refused(Result::Outcome::ReadFailed, std::strerror(e));
    }
    if (!commitBatch()) return failed();
    return result_;
  }

 private:
  Result refused(Result::Outcome outcome, std::string error) {
    result_.outcome = outcome;
    result_.error = std::move(error);
    return result_;
  }

  Result failed() {
    tx_.reset();  // rolls the open batch back
    result_.outcome = Result::Outcome::Failed;
    return result_;
  }

  // Record numbers are reserved from the counter a block at a time and handed out one per row.
  bool nextRecno() {
    if (recno_ > 0 && recno_ < recnoEnd_) return true;
    const char* counter = kind_ == Kind::GeneralZips ? "VXRZIP" : "VXRLTL98";
    recno_ = q32::nextNumber(db_, counter, kCounterBlock, kCounterBlock, result_.failure);
    recnoEnd_ = recno_ + kCounterBlock;
    return recno_ > 0;
  }

  // A batch ends after kBatchLines lines or kBatchTime, whichever comes first: the other
  // workstations' writes wait no longer than that for the table.
  bool batchFull() {
    ++inBatch_;
    if (inBatch_ >= kBatchLines) return true;
    return inBatch_ % 256 == 0 && std::chrono::steady_clock::now() - batchStart_ >= kBatchTime;
  }

  bool beginBatch() {
    tx_.emplace(db_);
    inBatch_ = 0;
    batchStart_ = std::chrono::steady_clock::now();
    if (tx_->ok()) return true;
    result_.failure = tx_->failure();
    return false;
  }

  bool commitBatch() {
    if (!tx_) return true;
    bool ok = tx_->commit();
    if (!ok) result_.failure = tx_->failure();
    tx_.reset();
    return ok;
  }

  bool store(const std::vector<std::string_view>& fields) {
    if (!nextRecno()) return false;
    values_.clear();
    if (kind_ == Kind::GeneralZips) {
      for (size_t i = 0; i < kGeneralColumns.size(); ++i)
        values_.push_back(columnValue(fields[i], kGeneralColumns[i].width));
      values_.emplace_back(recno_);
    } else {
      for (size_t i = 0; i < 7; ++i) values_.push_back(columnValue(fields[i], kServiceColumns[i].width));
      values_.emplace_back(recno_);
      const std::string& carrier = values_[0].text();
      const Vendor& v = vendor(carrier);
      values_.emplace_back(v.reference);
      values_.emplace_back(v.name);
    }
    ++recno_;
    q32::Failure f;
    if (insert_->execute(values_, f)) {
      ++result_.inserted;
      return true;
    }
    // A lost connection or a spoilt transaction takes the open batch with it: every later line
    // would fail the same way.
    if (f.code.rfind("08", 0) == 0 || f.code == "25P02") {
      result_.failure = f;
      return false;
    }
    ++result_.failedRows;
    f.statement = shownStatement(kind_, values_);
    watcher_.insertFailed(f);
    return true;
  }

  struct Vendor {
    std::string reference, name;
  };
  // The carrier's vendor and its name from VXRAP50, read once per carrier code.
  const Vendor& vendor(const std::string& carrier) {
    auto it = vendors_.find(carrier);
    if (it != vendors_.end()) return it->second;
    Vendor v;
    v.reference = columnValue(vendorForCarrier(carrier), kServiceColumns[7].width).text();
    if (!v.reference.empty()) {
      q32::Failure f;
      if (!vendorName_) vendorName_ = db_.prepare("SELECT NAME FROM VXRAP50 WHERE REFERENCE = ?", f);
      q32::Value key(v.reference);
      if (vendorName_ && vendorName_->execute(std::span<const q32::Value>(&key, 1), f) && vendorName_->next())
        v.name = columnValue(vendorName_->text(0), kServiceColumns[8].width).text();
    }
    return vendors_.emplace(carrier, std::move(v)).first->second;
  }

  q32::Database& db_;
  Kind kind_;
  Watcher& watcher_;
  Result result_;
  std::optional<q32::Transaction> tx_;
  long inBatch_ = 0;
  std::chrono::steady_clock::time_point batchStart_;
  long long recno_ = 0, recnoEnd_ = 0;  // the next number reserved, and the end of the block
  std::unique_ptr<q32::Statement> insert_, vendorName_;
  std::vector<q32::Value> values_;
  std::map<std::string, Vendor> vendors_;
};

// ---- the exports' operations --------------------------------------------------------------------

constexpr const char* kConfirmCaption = "Confirm";
constexpr const char* kProgressTitle = "Importing Zipcode Service File";
// Texts and the status line are brought up to date this often at most: more is only drawing.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// The progress window, the status line and the questions of a run at the desktop.
class DesktopWatcher : public Watcher {
 public:
  DesktopWatcher(os::Hwnd parent, Kind kind, std::unique_ptr<os::Progress>& progress)
      : parent_(parent), kind_(kind), progress_(progress) {}

  void starting(long lines) override {
    // The counting window gives way to the import's own.
    progress_.reset();
    progress_ = os::desktop().openProgress(kProgressTitle, parent_);
    progress_->setRange(0, lines);
    // The bar moves, and Cancel is looked at, about a thousand times in a run: more is only
    // drawing and event handling.
    step_ = std::max(1L, lines / 1000);
  }

  bool line(long number) override {
    if (number % step_ != 0) {
      line_ = number;
      return true;
    }
    progress_->setPosition(number);
    if (progress_->cancelRequested()) {
      show();
      if (os::messageBox(parent_, "Cancel Operation?", kConfirmCaption, os::Buttons::YesNo,
                         os::Icon::Question) == os::Answer::Yes)
        return false;
      progress_->clearCancel();
    }
    line_ = number;
    if (due()) show();
    return true;
  }

  void adding(std::string_view a, std::string_view b, std::string_view c) override {
    a_.assign(a);
    b_.assign(b);
    c_.assign(c);
    textLine_ = line_;
    if (shownText_ == 0) show();
  }

  void insertFailed(const q32::Failure& failure) override {
    show();
    os::messageBox(parent_, failure.text(), "SQL Failure", os::Buttons::Ok, os::Icon::Exclamation);
  }

  // Brings the bar, the status line and the progress text up to the last line read.
  void show() {
    if (progress_ && line_ > 0) progress_->setPosition(line_);
    if (line_ > 0 && shownLine_ != line_) {
      os::hostStatusText(parent_, _Fmt("Reading Line : %li", line_));
      shownLine_ = line_;
    }
    if (textLine_ > 0 && shownText_ != textLine_) {
      const char* format = kind_ == Kind::GeneralZips ? "Adding Zipcode %s : City %s : State %s"
                                                      : "Adding Carrier %s : City %s : Zip %s";
      progress_->setText(_Fmt(format, a_.c_str(), b_.c_str(), c_.c_str()));
      shownText_ = textLine_;
    }
    lastShown_ = std::chrono::steady_clock::now();
  }

 private:
  bool due() const {
    return shownLine_ == 0 || std::chrono::steady_clock::now() - lastShown_ >= kRedrawInterval;
  }

  os::Hwnd parent_;
  Kind kind_;
  std::unique_ptr<os::Progress>& progress_;
  long step_ = 1, line_ = 0, shownLine_ = 0, textLine_ = 0, shownText_ = 0;
  std::string a_, b_, c_;
  std::chrono::steady_clock::time_point lastShown_;
};

void tell(os::Hwnd parent, const std::string& text, const std::string& caption,
          os::Icon icon = os::Icon::Exclamation) {
  os::messageBox(parent, text, caption, os::Buttons::Ok, icon);
}

int runAtDesktop(os::Hwnd parent, Kind kind, const std::string& path) {
  std::shared_ptr<q32::Database> db = q32::databaseFor(ltl::connectionInstance());
  if (!db) {
    tell(parent, "Unable to connect to database.", "Error");
    return 0;
  }
  Result r;
  {
    std::unique_ptr<os::Progress> progress = os::desktop().openProgress("...initializing", parent);
    DesktopWatcher watcher(parent, kind, progress);
    r = run(*db, kind, path, watcher);
    watcher.show();
  }
  switch (r.outcome) {
    case Result::Outcome::Finished:
    case Result::Outcome::Cancelled:
      tell(parent, "Finished", "Tallowmere", os::Icon::Information);
      return r.outcome == Result::Outcome::Finished ? 1 : 0;
    case Result::Outcome::CannotOpen:
      // The box says what it always has; the status line says why.
      os::hostStatusText(parent, "Unable To Open File " + path + " : " + r.error);
      tell(parent, "Unable To Open File", "Error");
      return 0;
    case Result::Outcome::NotText:
      tell(parent, "Unable To Open File", "Not A Text File");
      return 0;
    case Result::Outcome::NoData:
      tell(parent,
           _Fmt("No Zip Codes To Import\n%s has no line after the first with %zu fields.", path.c_str(),
                fieldsNeeded(kind)),
           "Empty File");
      return 0;
    case Result::Outcome::ReadFailed:
      tell(parent, "The file could not be read to its end: " + r.error + "\nThe lines before were imported.",
           "Error");
      return 0;
    case Result::Outcome::Failed:
      tell(parent, r.failure.text(), "SQL Failure");
      return 0;
  }
  return 0;
}

int zipImport(os::Hwnd parent, int) {
  if (os::messageBox(parent, "This will import zipcode data\nContinue?", kConfirmCaption,
                     os::Buttons::OkCancel, os::Icon::Question) != os::Answer::Ok)
    return 0;
  std::string path;
  while (path.empty()) {
    os::InputBoxSpec box;
    box.title = "File Name";
    box.prompt = "Enter Import File Location/Name:";
    box.maxLength = 100;
    box.owner = parent;
    std::optional<std::string> answer = os::desktop().inputBox(box);
    if (!answer) return 0;
    path = std::string(q32::trim(*answer));
  }
  return runAtDesktop(parent, Kind::GeneralZips, path);
}

int createZipImport(os::Hwnd parent, int) {
  if (os::messageBox(parent, "This will import zipcode data from C:\\CORVID.CSV\nContinue?", kConfirmCaption,
                     os::Buttons::OkCancel, os::Icon::Question) != os::Answer::Ok)
    return 0;
  return runAtDesktop(parent, Kind::ServiceZips, kServiceFile);
}

}  // namespace

std::string vendorForCarrier(std::string_view carrierCode) {
  for (const CarrierVendor& c : kCarrierVendors)
    if (carrierCode == c.code) return c.vendor;
  return std::string(carrierCode);
}

Result run(q32::Database& db, Kind kind, std::string_view path, Watcher& watcher) {
  return Importer(db, kind, watcher).run(path);
}

LTL_REGISTER_OPERATION(ZipImport, zipImport);
LTL_REGISTER_OPERATION(CreateZipImport, createZipImport);

}  // namespace ltl::zipimport
