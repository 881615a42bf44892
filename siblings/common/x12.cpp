/*
 * Writes and reads ANSI X12 interchanges. Outgoing data passes through clean(), SegmentWriter
 * gathers segments, and isaSegment() builds the fixed-width header. partnerSettings() resolves a
 * partner's identifiers and file names from the shared EDI profile, and outputFolder() and
 * writeDurably() put the finished text on disk through a temporary file and a rename. parse()
 * reads text back in two passes: it takes the separators from the first ISA and splits the text
 * into segments. It then walks them as ISA/GS/ST nesting, checking each closing segment's count
 * and control number against its opener.
 */
#include "siblings/common/x12.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "os/paths.h"
#include "os/profile.h"
#include "q32015/ediflag.h"
#include "q32015/text.h"
#include "siblings/common/support.h"

namespace sib::x12 {

// A separator or space only sets a pending blank, which is written just before the next kept
// character, so leading, trailing and repeated blanks vanish: " a**b~ " gives "a b".
std::string clean(std::string_view text, size_t maxLength, bool upper) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    bool separator = c == '*' || c == '~' || c == '>' || c == ':' || c == '^' || u < 0x20 || u == 0x7f;
    if (separator || c == ' ') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += upper ? static_cast<char>(std::toupper(u)) : c;
  }
  // After the cut a trailing blank is dropped too, so "AB CD" with maxLength 3 gives "AB", two
  // characters.
  if (maxLength && out.size() > maxLength) {
    out.resize(maxLength);
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  return out;
}

// Only trailing empty elements go; empty ones in the middle keep their place, so tag "N1" with
// {"A", "", "B", "", ""} gives "N1*A**B~" and a line feed.
SegmentWriter& SegmentWriter::add(std::string_view tag, const std::vector<std::string>& elements) {
  size_t used = elements.size();
  while (used > 0 && elements[used - 1].empty()) --used;
  text_ += tag;
  for (size_t i = 0; i < used; ++i) {
    text_ += kElement;
    text_ += elements[i];
  }
  text_ += kSegment;
  text_ += '\n';
  // count_ grows by one per added segment whatever its content, so count() is the number of
  // segments written since the last clear().
  ++count_;
  return *this;
}

namespace {
// clean() may drop trailing blanks after cutting, so the resize pads back to exactly width and
// each ISA field keeps its fixed size.
std::string padded(std::string_view text, size_t width) {
  std::string s = clean(text, width, true);
  s.resize(width, ' ');
  return s;
}
}  // namespace

// Zero-padded to nine digits: 42 gives "000000042".
std::string controlText(long long controlNumber) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%09lld", controlNumber);
  return buf;
}

// With a 6-character date and a 4-character time the field values total 86 characters; with "ISA"
// and 16 separators the terminator falls at character 105, giving the 106-character segment that
// parse() requires.
std::string isaSegment(const InterchangeIds& ids, std::string_view yymmdd, std::string_view hhmm,
                       long long controlNumber) {
  std::string s = "ISA";
  auto el = [&](std::string_view v) {
    s += kElement;
    s += v;
  };
  // ISA01 to ISA04: no authorization or security information, each qualifier followed by ten
  // blanks.
  el("00");
  el(std::string(10, ' '));
  el("00");
  el(std::string(10, ' '));
  el(padded(ids.senderQualifier, 2));
  el(padded(ids.senderId, 15));
  el(padded(ids.receiverQualifier, 2));
  el(padded(ids.receiverId, 15));
  el(yymmdd);
  el(hhmm);
  // ISA11 to ISA14: standards identifier, version 00401, control number, and "0" for no
  // acknowledgment requested.
  el("U");
  el("00401");
  el(controlText(controlNumber));
  el("0");
  // Any usage other than 'T' is written as production.
  el(std::string(1, ids.usage == 'T' ? 'T' : 'P'));
  el(std::string(1, kComponent));
  s += kSegment;
  s += '\n';
  return s;
}

namespace {
// A value in [X12 <partner>] wins, but an empty one there counts as absent, so a partner cannot
// blank out a setting that [X12] gives. With no partner, only [X12] is read.
std::string profileSetting(const std::string& file, const std::string& partner, const std::string& key,
                           const std::string& def) {
  std::string v = partner.empty() ? "" : os::getProfileString("X12 " + partner, key, "", file);
  if (v.empty()) v = os::getProfileString("X12", key, def, file);
  return v;
}
}  // namespace

std::string setting(const std::string& key, const std::string& defaultValue) {
  return profileSetting(q32::edi::settingsFile(), "", key, defaultValue);
}

PartnerSettings partnerSettings(q32::Database& db, const std::string& partner, const std::string& kind) {
  const std::string file = q32::edi::settingsFile();
  auto get = [&](const std::string& key, const std::string& def) {
    return profileSetting(file, partner, key, def);
  };
  PartnerSettings s;
  // Order matters: later defaults use values resolved here, so SenderCode defaults to the resolved
  // SenderId and ReceiverCode to the resolved ReceiverId, which itself defaults to the partner's
  // name.
  s.ids.senderQualifier = get("SenderQualifier", "ZZ");
  s.ids.senderId = get("SenderId", "LTLCARRIER");
  s.ids.receiverQualifier = get("ReceiverQualifier", "ZZ");
  s.ids.receiverId = get("ReceiverId", partner);
  std::string usage = get("Usage", "P");
  // Only a value starting with 'T' or 't' selects test; anything else, empty included, is
  // production.
  s.ids.usage = !usage.empty() && (usage[0] == 'T' || usage[0] == 't') ? 'T' : 'P';
  s.senderCode = get("SenderCode", s.ids.senderId);
  s.receiverCode = get("ReceiverCode", s.ids.receiverId);
  s.scac = get("Scac", "");
  // Without a configured Scac, CUSTCODE of record 1 in VXRLTL20 is used when, cleaned and
  // upper-cased, it has 2 to 4 characters; otherwise, or when the query yields nothing, "LTLC".
  if (s.scac.empty()) {
    q32::Failure f;
    auto code = sib::scalar(db, q32::Sql("SELECT CUSTCODE FROM VXRLTL20 WHERE RECNO = 1"), f);
    std::string c = code ? clean(*code, 0, true) : "";
    s.scac = c.size() >= 2 && c.size() <= 4 ? c : "LTLC";
  }
  // 210s: OutputFolder and FileName; other kinds: Output<kind>Folder and FileName<kind>, which
  // fall back to the 210 folder.
  s.folder = get("OutputFolder", "");
  s.fileName = get("FileName", "210_{partner}_{icn}.edi");
  // For kind "214", Output214Folder defaults to the value just resolved for OutputFolder, but
  // FileName214 does not fall back to FileName: its default is "214_{partner}_{icn}.edi".
  if (kind != "210") {
    s.folder = get("Output" + kind + "Folder", s.folder);
    s.fileName = get("FileName" + kind, kind + "_{partner}_{icn}.edi");
  }
  return s;
}

std::filesystem::path outputFolder(const PartnerSettings& s, std::string& why) {
  namespace fs = std::filesystem;
  fs::path folder;
  // An unset folder means edi/out under the settings directory.
  if (s.folder.empty()) {
    folder = os::settingsDirectory() / "edi" / "out";
  } else {
    os::PathResult p = os::resolvePath(s.folder);
    if (!p) {
      why = "The output folder " + s.folder + " cannot be used: " + p.error;
      return {};
    }
    folder = p.path;
  }
  std::error_code ec;
  // create_directories makes missing parents and gives no error for a folder that already exists;
  // a path naming an existing file fails is_directory and is reported as "not a folder".
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    why = "The output folder " + folder.string() + " cannot be made: " + (ec ? ec.message() : "not a folder");
    return {};
  }
  return folder;
}

// Each byte outside letters, digits, '-' and '_' becomes '_', keeping the length: "A&B Co." gives
// "A_B_Co_". Empty text gives "_", so a name part never vanishes.
std::string fileSafe(std::string_view text) {
  std::string out;
  for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return out.empty() ? "_" : out;
}

// The search resumes after the inserted text, so a replacement containing what is not replaced
// again: "{icn}" with "{icn}" replaced by "x{icn}" gives "x{icn}".
std::string replaceAll(std::string s, std::string_view what, std::string_view with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

// One reading of the clock feeds all four fields, so date and time agree even across midnight.
Clock now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char a[16], b[16], c[16], d[16];
  std::strftime(a, sizeof a, "%y%m%d", &tm);
  std::strftime(b, sizeof b, "%Y%m%d", &tm);
  std::strftime(c, sizeof c, "%H%M", &tm);
  std::strftime(d, sizeof d, "%H%M%S", &tm);
  return {a, b, c, d};
}

// Only the length and the two slashes are checked: characters 6 to 9 become the year, followed by
// characters 0 to 1 and then 3 to 4.
std::string x12Date(std::string_view mdy) {
  std::string d(q32::trim(mdy));
  if (d.size() != 10 || d[2] != '/' || d[5] != '/') return {};
  return d.substr(6, 4) + d.substr(0, 2) + d.substr(3, 2);
}

// All eight characters must be digits; month and day ranges are not checked.
std::string mdyDate(std::string_view ccyymmdd) {
  std::string d(q32::trim(ccyymmdd));
  if (d.size() != 8) return {};
  for (char c : d)
    if (!std::isdigit(static_cast<unsigned char>(c))) return {};
  return d.substr(4, 2) + "/" + d.substr(6, 2) + "/" + d.substr(0, 4);
}

bool writeDurably(const std::filesystem::path& target, const std::string& text, std::string& why) {
  namespace fs = std::filesystem;
  // The temporary file sits in the target's own folder, so the rename stays within one file system
  // and replaces target in one step.
  fs::path temp = target.parent_path() / ("." + target.filename().string() + ".part");
  // O_EXCL makes the open fail when a file of that name already exists, rather than writing into
  // it.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = "Cannot write " + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  // EINTR repeats the write; a write of zero bytes counts as failure, so the loop cannot spin.
  while (ok && done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // fsync before the rename puts the data on disk before the name appears; errno is saved at once
  // because close may change it.
  ok = ok && ::fsync(fd) == 0;
  int err = errno;
  // close runs even after a failure, so the descriptor is released on every path.
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  if (!ok) {
    why = "Cannot write " + temp.string() + ": " + std::strerror(err);
    fs::remove(temp, ec);
    return false;
  }
  // rename replaces an existing target, which keeps its old content until this step succeeds.
  fs::rename(temp, target, ec);
  if (ec) {
    why = "Cannot name " + target.string() + ": " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  // Syncing the folder makes the rename itself durable; a failure here is ignored and the file
  // still counts as written.
  int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// The static empty string lets a missing element be returned by reference; n of 0 counts as
// absent.
const std::string& Segment::at(size_t n) const {
  static const std::string empty;
  return n >= 1 && n <= elements.size() ? elements[n - 1] : empty;
}

namespace {

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

bool isWhite(char c) {
  return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

}  // namespace

std::optional<std::vector<Interchange>> parse(std::string_view text, std::string& why) {
  size_t start = 0;
  while (start < text.size() && isWhite(text[start])) ++start;
  // start is kept so that reported positions count from the beginning of the original text.
  text.remove_prefix(start);
  if (text.size() < 3 || text.substr(0, 3) != "ISA") {
    why = "not X12: the file does not begin with an ISA segment";
    return std::nullopt;
  }
  // The first ISA is fixed at 106 characters: its element separator is character 3 and reappears
  // at 103 before ISA16, and character 105 is the segment terminator. Separators come from the
  // text itself, not from kElement and kSegment; later ISAs are split with these same separators
  // and not checked for length.
  if (text.size() < 106) {
    why = "truncated: the ISA segment is cut off";
    return std::nullopt;
  }
  const char elem = text[3], seg = text[105];
  if (text[103] != elem || std::isalnum(static_cast<unsigned char>(elem)) ||
      std::isalnum(static_cast<unsigned char>(seg)) || elem == seg) {
    why = "not X12: the ISA segment is not 106 characters with its separators";
    return std::nullopt;
  }

  // Split into segments.
  std::vector<Segment> segs;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isWhite(text[i])) ++i;
    if (i >= text.size()) break;
    // White space between segments, such as the line feed after each terminator, is skipped;
    // non-white text after the last terminator has no terminator of its own and is reported as
    // truncated.
    size_t end = text.find(seg, i);
    if (end == std::string_view::npos) {
      why = "truncated: the last segment has no terminator";
      return std::nullopt;
    }
    std::string_view raw = text.substr(i, end - i);
    Segment s;
    size_t p = 0;
    bool first = true;
    while (true) {
      // Only the element separator splits, so components stay inside their element. The tag is
      // trimmed and elements are kept as written: "ST*210*0001" gives tag "ST" and elements "210"
      // and "0001".
      size_t q = raw.find(elem, p);
      std::string_view part = raw.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p);
      if (first)
        s.tag = trimmed(part);
      else
        s.elements.emplace_back(part);
      first = false;
      if (q == std::string_view::npos) break;
      p = q + 1;
    }
    if (s.tag.empty() || s.tag.size() > 3) {
      why = "not X12: a segment without a tag at character " + std::to_string(i + start);
      return std::nullopt;
    }
    segs.push_back(std::move(s));
    i = end + 1;
  }

  // ic, group and tx point into the vectors being filled. Each vector grows only while no pointer
  // into it is live (a new ISA only after IEA, GS only after GE, ST only outside a transaction),
  // so growth never leaves one dangling.
  std::vector<Interchange> out;
  Interchange* ic = nullptr;
  Group* group = nullptr;
  Transaction* tx = nullptr;
  size_t txSegments = 0;
  for (const Segment& s : segs) {
    const std::string& t = s.tag;
    // Inside a transaction every segment but SE is content; an envelope tag there means the SE is
    // missing.
    if (tx && t != "SE") {
      if (t == "ST" || t == "GE" || t == "GS" || t == "IEA" || t == "ISA") {
        why = "truncated: transaction set " + tx->control + " has no SE before " + t;
        return std::nullopt;
      }
      tx->segments.push_back(s);
      ++txSegments;
      continue;
    }
    if (t == "ISA") {
      if (ic) {
        why = "truncated: interchange " + ic->control + " has no IEA";
        return std::nullopt;
      }
      // Sixteen elements are ISA01 to ISA16, so at(6), at(8) and at(13) are sender, receiver and
      // control number; the control number stays untrimmed for its text comparison with IEA02.
      if (s.elements.size() != 16) {
        why = "not X12: the ISA segment has " + std::to_string(s.elements.size()) + " elements, not 16";
        return std::nullopt;
      }
      out.emplace_back();
      ic = &out.back();
      ic->senderId = trimmed(s.at(6));
      ic->receiverId = trimmed(s.at(8));
      ic->control = s.at(13);
    } else if (t == "GS") {
      if (!ic || group) {
        why = "not X12: a GS segment outside an interchange or inside another group";
        return std::nullopt;
      }
      ic->groups.emplace_back();
      group = &ic->groups.back();
      group->functionalId = s.at(1);
      group->sender = s.at(2);
      group->receiver = s.at(3);
      group->control = s.at(6);
      group->version = s.at(8);
    } else if (t == "ST") {
      if (!group) {
        why = "not X12: an ST segment outside a functional group";
        return std::nullopt;
      }
      group->transactions.emplace_back();
      tx = &group->transactions.back();
      tx->type = s.at(1);
      tx->control = s.at(2);
      txSegments = 0;
    } else if (t == "SE") {
      if (!tx) {
        why = "not X12: an SE segment without its ST";
        return std::nullopt;
      }
      // SE01 counts ST and SE as well as the content: ST, ten segments and SE give "12". The
      // comparison is textual, so "012" does not match.
      size_t expected = txSegments + 2;
      if (s.at(1) != std::to_string(expected)) {
        why = "count mismatch: SE01 is \"" + s.at(1) + "\" but transaction set " + tx->control + " has " +
              std::to_string(expected) + " segments";
        return std::nullopt;
      }
      if (s.at(2) != tx->control) {
        why = "control number mismatch: SE02 \"" + s.at(2) + "\" closes ST02 \"" + tx->control + "\"";
        return std::nullopt;
      }
      tx = nullptr;
    } else if (t == "GE") {
      if (!group) {
        why = "not X12: a GE segment without its GS";
        return std::nullopt;
      }
      // GE01, like IEA01 below, is compared as text with the count of sets or groups.
      if (s.at(1) != std::to_string(group->transactions.size())) {
        why = "count mismatch: GE01 is \"" + s.at(1) + "\" but group " + group->control + " has " +
              std::to_string(group->transactions.size()) + " transaction sets";
        return std::nullopt;
      }
      if (s.at(2) != group->control) {
        why = "control number mismatch: GE02 \"" + s.at(2) + "\" closes GS06 \"" + group->control + "\"";
        return std::nullopt;
      }
      group = nullptr;
    } else if (t == "IEA") {
      if (!ic || group) {
        // An IEA while a group is still open is reported as that group's missing GE.
        why = group ? "truncated: group " + group->control + " has no GE" : "not X12: an IEA without its ISA";
        return std::nullopt;
      }
      if (s.at(1) != std::to_string(ic->groups.size())) {
        why = "count mismatch: IEA01 is \"" + s.at(1) + "\" but interchange " + ic->control + " has " +
              std::to_string(ic->groups.size()) + " groups";
        return std::nullopt;
      }
      if (s.at(2) != ic->control) {
        why = "control number mismatch: IEA02 \"" + s.at(2) + "\" closes ISA13 \"" + ic->control + "\"";
        return std::nullopt;
      }
      ic = nullptr;
    } else {
      why = "not X12: segment " + t + " outside a transaction set";
      return std::nullopt;
    }
  }
  // Checked innermost first, so the message names the deepest envelope left open.
  if (tx) {
    why = "truncated: transaction set " + tx->control + " has no SE";
    return std::nullopt;
  }
  if (group) {
    why = "truncated: group " + group->control + " has no GE";
    return std::nullopt;
  }
  if (ic) {
    why = "truncated: interchange " + ic->control + " has no IEA";
    return std::nullopt;
  }
  return out;
}

}  // namespace sib::x12
