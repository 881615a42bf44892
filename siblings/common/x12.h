// ANSI X12 interchanges (version 004010) as the EDI stand-ins write and read them.
//
// Separators written: "*" between elements, ">" between components (ISA16), "~" after each
// segment, followed by a line feed so that a file can be read by a person (readers ignore white
// space between segments). X12 004010 has no release character, so data never carries a
// separator: clean() replaces each of "*", "~", ">", ":" and "^" (the separators partners use),
// and control characters, with a blank, joins runs of blanks and trims. A partner therefore
// receives "SMITH   JONES" for "Smith * Jones"-style input, never a broken segment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace q32 {
class Database;
}

namespace sib::x12 {

inline constexpr char kElement = '*';
inline constexpr char kComponent = '>';
inline constexpr char kSegment = '~';

// Data made safe for an element (see above), upper-cased when asked, cut to maxLength (0: no cut).
std::string clean(std::string_view text, size_t maxLength = 0, bool upper = false);

// Builds the segments of one transaction set; counts them for SE01.
class SegmentWriter {
 public:
  // Elements after the tag; trailing empty elements are dropped, as the standard asks. The
  // elements are written as given: pass data through clean() first.
  SegmentWriter& add(std::string_view tag, const std::vector<std::string>& elements);
  size_t count() const { return count_; }
  const std::string& text() const { return text_; }
  void clear() {
    text_.clear();
    count_ = 0;
  }

 private:
  std::string text_;
  size_t count_ = 0;
};

// The fixed-width interchange header.
struct InterchangeIds {
  std::string senderQualifier = "ZZ", senderId, receiverQualifier = "ZZ", receiverId;
  char usage = 'P';  // P production, T test
};
// ISA segment (with its terminator): date "YYMMDD", time "HHMM", control number 1..999999999.
std::string isaSegment(const InterchangeIds& ids, std::string_view yymmdd, std::string_view hhmm,
                       long long controlNumber);
// "%09lld"
std::string controlText(long long controlNumber);

// ---- partners, files, dates -------------------------------------------------------------------

// What the shared EDI settings file says about one partner's interchanges of a kind ("210",
// "214"): section [X12 <partner>] first, then [X12] (see siblings/README.md).
struct PartnerSettings {
  InterchangeIds ids;
  std::string senderCode, receiverCode, scac, folder, fileName;
};
PartnerSettings partnerSettings(q32::Database& db, const std::string& partner, const std::string& kind);
// The folder outgoing interchanges of these settings go to, made when missing; "" with why.
std::filesystem::path outputFolder(const PartnerSettings& s, std::string& why);
// A setting of [X12] alone.
std::string setting(const std::string& key, const std::string& defaultValue);

// A name fit for a file: letters, digits, '-' and '_' only.
std::string fileSafe(std::string_view text);
std::string replaceAll(std::string s, std::string_view what, std::string_view with);
struct Clock {
  std::string yymmdd, ccyymmdd, hhmm, hhmmss;
};
Clock now();
// "MM/DD/YYYY" as "CCYYMMDD"; "" when it is not a date.
std::string x12Date(std::string_view mdy);
// "CCYYMMDD" as "MM/DD/YYYY"; "" when it is not a date.
std::string mdyDate(std::string_view ccyymmdd);

// Writes text to a hidden file beside target, flushes and syncs it, renames it to target and syncs
// the folder: target is then complete on disk, or absent. false with why.
bool writeDurably(const std::filesystem::path& target, const std::string& text, std::string& why);

// ---- reading ----------------------------------------------------------------------------------

struct Segment {
  std::string tag;
  std::vector<std::string> elements;  // elements[0] is element 01
  // Element n (1-based), "" when absent.
  const std::string& at(size_t n) const;
};

struct Transaction {
  std::string type, control;      // ST01, ST02
  std::vector<Segment> segments;  // between ST and SE
};
struct Group {
  std::string functionalId, sender, receiver, control, version;  // GS01, GS02, GS03, GS06, GS08
  std::vector<Transaction> transactions;
};
struct Interchange {
  std::string senderId, receiverId, control;  // ISA06, ISA08 (trimmed), ISA13
  std::vector<Group> groups;
};

// Every interchange in the text, envelopes checked: ISA of its fixed length first, each ST closed
// by an SE with its segment count and control number, each GS by a GE with its set count and
// control number, each ISA by an IEA with its group count and control number, nothing but white
// space after the last IEA. nullopt with the reason ("truncated: ...", "SE01 is 12 but ...") when
// the text is not such X12.
std::optional<std::vector<Interchange>> parse(std::string_view text, std::string& why);

}  // namespace sib::x12
