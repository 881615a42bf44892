/*
 * Loads a tariff edition from a folder of three text sources and answers lane and rate lookups
 * from one flat image addressed by offsets. Tariff::open first tries to map a saved index beside
 * the sources and keeps it only when its header, layout, stamps and folder name still match.
 * Otherwise build parses the edition, rates and lanes, compile turns overlapping zip ranges into
 * sorted segment arrays, serialize lays these after a Header, and a ReadWrite open saves the
 * result through a temporary file and rename. findLane and rateCents then read only through the
 * header's counts and offsets, so a mapped image and one parsed in memory are used the same way.
 */
#include "tools/rater/tariff.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "tools/rater/decimal.h"
#include "tools/rater/freight.h"

namespace rater {

// A line of 0 stands for a fault of the file as a whole, and the message then carries no line.
TariffError::TariffError(std::string file, int line, const std::string& message)
    : std::runtime_error(line > 0 ? file + ":" + std::to_string(line) + ": " + message
                                  : file + ": " + message),
      file_(std::move(file)),
      line_(line) {}

bool validTariffName(std::string_view name) {
  // At most 31 characters so that name and terminator fit the header's 32-byte name, which open
  // checks to end in a zero byte; blanks are allowed only inside.
  if (name.empty() || name.size() > 31 || name.front() == ' ' || name.back() == ' ') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '_';
  });
}

// Blanks are dropped and the numbers zero-padded: "MARS 500", 2006, 4, 3 gives
// "MARS500-200604-R03". build and open both require the folder to carry exactly this name.
std::string editionFolderName(const Edition& e) {
  std::string name;
  for (char c : e.name)
    if (c != ' ') name.push_back(c);
  name += '-';
  appendPadded(name, e.year, 4);
  appendPadded(name, e.month, 2);
  name += "-R";
  appendPadded(name, e.release, 2);
  return name;
}

// As "%0*d" does; by hand, because printf's machinery is a good part of what a fresh rater
// process would otherwise have to fault in.
void appendPadded(std::string& out, int value, int width) {
  // Negative values go through snprintf; a parsed edition never holds one, since its year, month
  // and release ranges all start above zero.
  if (value < 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    out += text;
    return;
  }
  // Twelve places hold any int. Digits are gathered lowest first and emitted reversed after the
  // zero padding, so 7 at width 2 gives "07" and a value wider than width is not cut.
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int i = n; i < width; ++i) out += '0';
  while (n > 0) out += digits[--n];
}

std::optional<ZipRange> parseZipRange(std::string_view text) {
  if (text == "*") return ZipRange{};
  auto digits = [](std::string_view s) {
    return !s.empty() && s.size() <= 5 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  auto value = [](std::string_view s) {
    uint32_t v = 0;
    for (char c : s) v = v * 10 + static_cast<uint32_t>(c - '0');
    return v;
  };
  // Without a dash lo and hi are the same text, so a single zip or prefix is a range of itself. A
  // second dash ends up in hi and fails the digit test, and both sides must be equally long.
  std::string_view lo = text, hi = text;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    lo = text.substr(0, dash);
    hi = text.substr(dash + 1);
  }
  if (!digits(lo) || !digits(hi) || lo.size() != hi.size() || value(lo) > value(hi)) return std::nullopt;
  // A prefix of n digits covers every zip that starts with it: "123" has unit 100 and gives
  // 12300-12399, "123-125" gives 12300-12599, and five digits have unit 1.
  uint32_t unit = 1;
  for (size_t i = lo.size(); i < 5; ++i) unit *= 10;
  return ZipRange{value(lo) * unit, (value(hi) + 1) * unit - 1};
}

namespace {

// Marks a destination piece that no lane of its group covers.
constexpr uint32_t kNoLane = 0xFFFFFFFFu;
constexpr uint32_t kIndexVersion = 1;
constexpr char kMagic[8] = {'L', 'T', 'L', 'R', 'I', 'D', 'X', '\n'};
constexpr uint64_t kMaxIndexEntries = 64u * 1024 * 1024;  // refuses lanes that overlap past reason
constexpr int64_t kMaxRateCents = 999999;                 // 9999.99: six answer columns
constexpr int64_t kMaxMinimumCents = 99999999;            // 999999.99: eight answer columns

// What the index keeps of each source to tell later whether it changed: size, modification time to
// the nanosecond, and inode.
struct Stamp {
  uint64_t size = 0;
  int64_t mtimeSec = 0;
  int64_t mtimeNsec = 0;
  uint64_t inode = 0;
  bool operator==(const Stamp&) const = default;
};

struct Header {
  char magic[8];
  uint32_t version;
  uint32_t byteOrder;  // 0x01020304 as written
  Stamp stamps[3];     // edition.txt, rates.txt, lanes.txt
  uint64_t hashes[3];  // of their content
  int64_t builtSec;    // wall clock when the sources were read
  int32_t year, month, release, reserved;
  char name[32];
  // Counts and byte offsets of the eight arrays that follow the header; serialize puts each offset
  // on a multiple of 8 and open checks that with layoutFits.
  uint32_t nOriginSeg, nOriginRefs, nGroups, nDestSeg, nLanes, nScales;
  uint64_t offOriginStart, offOriginRefBegin, offOriginRefs, offGroupBegin, offDestStart, offDestLane,
      offLanes, offRates;
  uint64_t fileSize;
};

// A lane as findLane hands it out: its rate scale id, its line in the lanes file, and its minimum
// in cents.
struct PackedLane {
  uint32_t scale;
  uint32_t line;
  int64_t minimumCents;
};

constexpr const char* kSources[3] = {kEditionFile, kRatesFile, kLanesFile};

// stat follows symbolic links; anything but a regular file is refused, naming the file alone.
Stamp stampOf(const std::filesystem::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0)
    throw TariffError(file.filename().string(), 0, std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw TariffError(file.filename().string(), 0, "is not a file");
  return Stamp{static_cast<uint64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
               static_cast<int64_t>(st.st_mtim.tv_nsec), static_cast<uint64_t>(st.st_ino)};
}

// ---- text files ----

struct Line {
  int number;
  std::vector<std::string_view> fields;
  std::string_view rest;  // text after the first field, trimmed
};

// Reads raw bytes, so the hash covers exactly the text that was parsed.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TariffError(file.filename().string(), 0, "cannot be read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// FNV-1a: only tells whether a source changed under an unchanged stamp.
uint64_t hashOf(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

int64_t nowSec() {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec);
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Lines with their numbers, comments ("#" to the end) and blank lines dropped.
std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> out;
  int number = 0;
  // Lines are counted before comments and blanks are dropped, so every message points at the line
  // as it stands in the file.
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++number;
    // A "#" anywhere cuts the line, inside a value too.
    if (size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
    raw = trim(raw);
    if (raw.empty()) continue;
    Line line{number, {}, {}};
    std::string_view rest = raw;
    // Fields are split on space, tab and carriage return; rest is taken once, after the first
    // field, so a value such as an edition name may contain blanks.
    while (!rest.empty()) {
      size_t end = 0;
      while (end < rest.size() && !isBlank(rest[end])) ++end;
      line.fields.push_back(rest.substr(0, end));
      rest = trim(rest.substr(end));
      if (line.fields.size() == 1) line.rest = rest;
    }
    out.push_back(std::move(line));
  }
  return out;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Edition parseEdition(const std::string& text) {
  Edition e;
  // Maps each key to the line it first appeared on, for the duplicate message.
  std::map<std::string, int> seen;
  for (const Line& l : splitLines(text)) {
    std::string key(l.fields[0]);
    std::string_view value = l.rest;
    auto fail = [&](const std::string& m) { throw TariffError(kEditionFile, l.number, m); };
    if (seen.count(key))
      fail("\"" + key + "\" given twice (first on line " + std::to_string(seen[key]) + ")");
    seen[key] = l.number;
    // The exact digit count is checked first, so a month of "6" is refused and stoi only ever sees
    // digits; fail throws, so no value is returned after it.
    auto number = [&](size_t width, int lo, int hi) {
      if (value.size() != width || !allDigits(value))
        fail(key + " must be " + std::to_string(width) + " digits");
      int v = std::stoi(std::string(value));
      if (v < lo || v > hi) fail(key + " " + std::string(value) + " is out of range");
      return v;
    };
    if (key == "name") {
      if (!validTariffName(value)) fail("name must be letters, digits, blanks, \"-\" or \"_\" (31 at most)");
      e.name = std::string(value);
    } else if (key == "year") {
      e.year = number(4, 1900, 2999);
    } else if (key == "month") {
      e.month = number(2, 1, 12);
    } else if (key == "release") {
      e.release = number(2, 1, 99);
    } else if (key == "title") {
      // free text for people; not used in rating
    } else {
      fail("unknown key \"" + key + "\" (expected name, year, month, release or title)");
    }
  }
  // Missing keys are faults of the whole file and carry no line.
  for (const char* key : {"name", "year", "month", "release"})
    if (!seen.count(key)) throw TariffError(kEditionFile, 0, std::string("no ") + key + " given");
  return e;
}

// Amounts are kept as whole cents. allowZero lets a lane minimum be 0, which a Rating takes as no
// minimum, while rates must be above 0; max keeps each value within its answer columns.
int64_t parseCents(std::string_view text, int64_t max, const char* file, int line, const std::string& what,
                   bool allowZero) {
  auto d = Decimal::parse(text, 2);
  if (!d || d->isNegative() || (!allowZero && d->isZero()))
    throw TariffError(file, line,
                      what + " \"" + std::string(text) + "\" is not " +
                          (allowZero ? "an amount" : "a positive amount") + " with at most 2 decimals");
  int64_t cents = d->unitsAt(2);
  if (cents > max) throw TariffError(file, line, what + " " + std::string(text) + " is too large");
  return cents;
}

// Scale ids are handed out in order of first appearance in the rates file.
struct Rates {
  std::vector<std::string> names;                    // scale id -> name
  std::map<std::string, uint32_t, std::less<>> ids;  // name -> scale id
  std::vector<int32_t> cents;                        // [scale][class][break]
};

Rates parseRates(const std::string& text) {
  Rates r;
  std::vector<std::array<int, kClassCount>> lineOf;  // line of each scale's class, 0 = missing
  for (const Line& l : splitLines(text)) {
    auto fail = [&](const std::string& m) { throw TariffError(kRatesFile, l.number, m); };
    // Each line must hold a scale, a class and one rate per weight break, nothing more or less.
    if (l.fields.size() != 2 + kBreakCount)
      fail("expected a scale, a class and " + std::to_string(kBreakCount) + " rates (L5C to M40M), found " +
           std::to_string(l.fields.size()) + " fields");
    std::string_view scale = l.fields[0];
    if (scale.size() > 16 || !std::all_of(scale.begin(), scale.end(), [](char c) {
          return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_';
        }))
      fail("scale \"" + std::string(scale) + "\" must be up to 16 letters, digits, \"-\" or \"_\"");
    auto cls = classIndex(l.fields[1]);
    if (!cls) fail("class \"" + std::string(l.fields[1]) + "\" is not one of the 18 freight classes");
    auto it = r.ids.find(scale);
    uint32_t id;
    // A new scale takes the next id and a zeroed block of kClassCount times kBreakCount rates,
    // filled in as its class lines arrive.
    if (it == r.ids.end()) {
      id = static_cast<uint32_t>(r.names.size());
      r.ids.emplace(std::string(scale), id);
      r.names.emplace_back(scale);
      lineOf.push_back({});
      r.cents.resize(r.cents.size() + kClassCount * kBreakCount);
    } else {
      id = it->second;
    }
    int& first = lineOf[id][*cls];
    if (first)
      fail("scale " + std::string(scale) + " class " + std::string(l.fields[1]) +
           " given twice (first on line " + std::to_string(first) + ")");
    first = l.number;
    // Example: scale id 1, class index 3 and break b land at (1 * kClassCount + 3) * kBreakCount +
    // b.
    for (int b = 0; b < kBreakCount; ++b)
      r.cents[(id * kClassCount + *cls) * kBreakCount + b] =
          static_cast<int32_t>(parseCents(l.fields[2 + b], kMaxRateCents, kRatesFile, l.number,
                                          std::string(kBreakNames[b]) + " rate", false));
  }
  if (r.names.empty()) throw TariffError(kRatesFile, 0, "holds no rates");
  // Every scale must carry every class; a gap is reported at the scale's earliest line, since no
  // line holds the missing class.
  for (uint32_t id = 0; id < r.names.size(); ++id) {
    int firstLine = 0;
    for (int c = 0; c < kClassCount; ++c)
      if (lineOf[id][c] && (!firstLine || lineOf[id][c] < firstLine)) firstLine = lineOf[id][c];
    for (int c = 0; c < kClassCount; ++c)
      if (!lineOf[id][c])
        throw TariffError(kRatesFile, firstLine,
                          "scale " + r.names[id] + " has no rates for class " + std::string(kClassNames[c]));
  }
  return r;
}

struct LaneText {
  ZipRange origin, dest;
  uint32_t scale;
  int64_t minimumCents;
  uint32_t line;
};

std::vector<LaneText> parseLanes(const std::string& text, const Rates& rates) {
  std::vector<LaneText> lanes;
  std::map<std::array<uint32_t, 4>, int> seen;
  for (const Line& l : splitLines(text)) {
    auto fail = [&](const std::string& m) { throw TariffError(kLanesFile, l.number, m); };
    if (l.fields.size() != 4)
      fail("expected origin, destination, scale and minimum charge, found " +
           std::to_string(l.fields.size()) + " fields");
    auto origin = parseZipRange(l.fields[0]);
    if (!origin)
      fail("origin \"" + std::string(l.fields[0]) + "\" is not a zip, a zip prefix, a range lo-hi or *");
    auto dest = parseZipRange(l.fields[1]);
    if (!dest)
      fail("destination \"" + std::string(l.fields[1]) + "\" is not a zip, a zip prefix, a range lo-hi or *");
    auto scale = rates.ids.find(l.fields[2]);
    if (scale == rates.ids.end()) fail("scale \"" + std::string(l.fields[2]) + "\" is not in " + kRatesFile);
    int64_t minimum = parseCents(l.fields[3], kMaxMinimumCents, kLanesFile, l.number, "minimum charge", true);
    // Duplicates are found on the parsed ranges, not on the text: "12" and "12000-12999" both give
    // 12000-12999 and clash.
    auto [it, fresh] =
        seen.emplace(std::array<uint32_t, 4>{origin->lo, origin->hi, dest->lo, dest->hi}, l.number);
    if (!fresh) fail("same origin and destination as line " + std::to_string(it->second));
    // The line goes with the lane into the index, so a rating can name the lane it used.
    lanes.push_back({*origin, *dest, scale->second, minimum, static_cast<uint32_t>(l.number)});
  }
  if (lanes.empty()) throw TariffError(kLanesFile, 0, "holds no lanes");
  return lanes;
}

// ---- compiling the lookup ----

struct Interval {
  ZipRange range;
  uint32_t order;  // position in the file: earlier wins among equally narrow ranges
  uint32_t id;
  // Computed in 64 bits; a single zip has width 0.
  uint64_t width() const { return uint64_t{range.hi} - range.lo; }
  // Narrower ranges sort first and, among equal widths, the earlier one; this order both picks the
  // winning range and keys the active set in sweep, so callers give each item a distinct order.
  bool operator<(const Interval& o) const {
    if (width() != o.width()) return width() < o.width();
    return order < o.order;
  }
};

// Splits the zip axis at every range boundary. For each piece, calls emit(start, covering) with
// the ranges covering it, narrowest first. The first piece starts at 0.
template <typename Emit>
void sweep(std::vector<Interval> items, Emit emit) {
  // Cut points are 0, every lo, and every hi + 1 below the top zip. Example: 10000-19999 and
  // 12000-12999 give pieces starting at 0, 10000, 12000, 13000 and 20000.
  std::vector<uint32_t> bounds{0};
  for (const auto& i : items) {
    bounds.push_back(i.range.lo);
    if (i.range.hi < 99999) bounds.push_back(i.range.hi + 1);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  std::sort(items.begin(), items.end(),
            [](const Interval& a, const Interval& b) { return a.range.lo < b.range.lo; });
  // active holds the ranges covering the current piece in Interval order; byEnd tells which of
  // them end before the next piece.
  std::set<Interval> active;
  std::vector<Interval> byEnd;  // min-heap on hi
  auto endsLater = [](const Interval& a, const Interval& b) { return a.range.hi > b.range.hi; };
  size_t next = 0;
  for (uint32_t start : bounds) {
    // A range leaves at the piece starting at its hi + 1, always a cut point unless hi is 99999;
    // expired ranges go before new ones come in.
    while (!byEnd.empty() && byEnd.front().range.hi < start) {
      active.erase(byEnd.front());
      std::pop_heap(byEnd.begin(), byEnd.end(), endsLater);
      byEnd.pop_back();
    }
    while (next < items.size() && items[next].range.lo == start) {
      active.insert(items[next]);
      byEnd.push_back(items[next]);
      std::push_heap(byEnd.begin(), byEnd.end(), endsLater);
      ++next;
    }
    // emit sees every piece, also empty ones and ones whose covering set did not change; the
    // callers merge those.
    emit(start, active);
  }
}

// originStart, originRefBegin and originRefs map an origin piece to the groups covering it,
// narrowest first; groupBegin slices destStart and destLane per group, each destination piece
// naming its lane or kNoLane.
struct Compiled {
  std::vector<uint32_t> originStart, originRefBegin, originRefs, groupBegin, destStart, destLane;
  std::vector<PackedLane> lanes;
};

Compiled compile(const std::vector<LaneText>& lanes) {
  Compiled c;
  // Distinct origin ranges become groups, in order of first appearance.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> groupOf;
  std::vector<std::vector<Interval>> groupLanes;
  std::vector<Interval> groups;
  // A group's order is its first lane's position, and each destination Interval uses its lane's
  // position as both order and id, so within a group the narrowest destination wins and the
  // earlier lane breaks ties.
  for (uint32_t i = 0; i < lanes.size(); ++i) {
    const LaneText& l = lanes[i];
    c.lanes.push_back({l.scale, l.line, l.minimumCents});
    auto [it, fresh] =
        groupOf.emplace(std::make_pair(l.origin.lo, l.origin.hi), static_cast<uint32_t>(groups.size()));
    if (fresh) {
      groups.push_back({l.origin, i, it->second});
      groupLanes.emplace_back();
    }
    groupLanes[it->second].push_back({l.dest, i, i});
  }
  auto guard = [](size_t n) {
    if (n > kMaxIndexEntries) throw TariffError(kLanesFile, 0, "lanes overlap too much to be indexed");
  };
  for (const auto& members : groupLanes) {
    c.groupBegin.push_back(static_cast<uint32_t>(c.destStart.size()));
    sweep(members, [&](uint32_t start, const std::set<Interval>& active) {
      uint32_t lane = active.empty() ? kNoLane : active.begin()->id;
      // Adjacent pieces with the same lane are merged, but only within this group: the size test
      // always keeps a group's first piece, which starts at 0.
      if (c.destStart.size() > c.groupBegin.back() && c.destLane.back() == lane) return;
      c.destStart.push_back(start);
      c.destLane.push_back(lane);
      guard(c.destStart.size());
    });
  }
  // A closing entry makes groupBegin[g] to groupBegin[g + 1] a valid slice for the last group too,
  // and likewise for originRefBegin below.
  c.groupBegin.push_back(static_cast<uint32_t>(c.destStart.size()));
  std::vector<uint32_t> previous;
  bool first = true;
  // Origin pieces whose ordered group list equals the previous one are merged; the first piece, at
  // 0, is kept even when no group covers it.
  sweep(groups, [&](uint32_t start, const std::set<Interval>& active) {
    std::vector<uint32_t> ids;
    for (const auto& g : active) ids.push_back(g.id);
    if (!first && ids == previous) return;
    first = false;
    c.originStart.push_back(start);
    c.originRefBegin.push_back(static_cast<uint32_t>(c.originRefs.size()));
    c.originRefs.insert(c.originRefs.end(), ids.begin(), ids.end());
    guard(c.originRefs.size());
    previous = std::move(ids);
  });
  c.originRefBegin.push_back(static_cast<uint32_t>(c.originRefs.size()));
  return c;
}

uint64_t align8(uint64_t n) {
  return (n + 7) & ~uint64_t{7};
}

// Lays the compiled edition out as the index file holds it.
struct Sources {
  Stamp stamps[3];
  uint64_t hashes[3];
  int64_t builtSec;
};

// Header first, then the eight arrays, each on an 8-byte boundary in the order of their offsets.
// Example: with the header rounded to H bytes and 3 origin pieces, originStart sits at H and
// originRefBegin at H + 16.
std::vector<uint64_t> serialize(const Edition& e, const Sources& src, const Compiled& c, const Rates& r) {
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kIndexVersion;
  h.byteOrder = 0x01020304;
  std::copy(std::begin(src.stamps), std::end(src.stamps), h.stamps);
  std::copy(std::begin(src.hashes), std::end(src.hashes), h.hashes);
  h.builtSec = src.builtSec;
  h.year = e.year;
  h.month = e.month;
  h.release = e.release;
  // validTariffName keeps the name within 31 characters, so snprintf never cuts it and the last
  // byte stays zero.
  std::snprintf(h.name, sizeof h.name, "%s", e.name.c_str());
  h.nOriginSeg = static_cast<uint32_t>(c.originStart.size());
  h.nOriginRefs = static_cast<uint32_t>(c.originRefs.size());
  h.nGroups = static_cast<uint32_t>(c.groupBegin.size() - 1);
  h.nDestSeg = static_cast<uint32_t>(c.destStart.size());
  h.nLanes = static_cast<uint32_t>(c.lanes.size());
  h.nScales = static_cast<uint32_t>(r.names.size());
  uint64_t off = align8(sizeof(Header));
  auto place = [&](uint64_t& field, uint64_t bytes) {
    field = off;
    off = align8(off + bytes);
  };
  place(h.offOriginStart, 4 * c.originStart.size());
  place(h.offOriginRefBegin, 4 * c.originRefBegin.size());
  place(h.offOriginRefs, 4 * c.originRefs.size());
  place(h.offGroupBegin, 4 * c.groupBegin.size());
  place(h.offDestStart, 4 * c.destStart.size());
  place(h.offDestLane, 4 * c.destLane.size());
  place(h.offLanes, sizeof(PackedLane) * c.lanes.size());
  place(h.offRates, 4 * r.cents.size());
  h.fileSize = off;
  // A vector of uint64_t keeps the image 8-byte aligned so the arrays can be read in place; the
  // zero fill covers the padding between them.
  std::vector<uint64_t> buf(off / 8, 0);
  auto* base = reinterpret_cast<uint8_t*>(buf.data());
  std::memcpy(base, &h, sizeof h);
  auto put = [&](uint64_t at, const void* data, size_t bytes) {
    // Empty arrays are skipped, so no memcpy is made from an empty vector's data.
    if (bytes) std::memcpy(base + at, data, bytes);
  };
  put(h.offOriginStart, c.originStart.data(), 4 * c.originStart.size());
  put(h.offOriginRefBegin, c.originRefBegin.data(), 4 * c.originRefBegin.size());
  put(h.offOriginRefs, c.originRefs.data(), 4 * c.originRefs.size());
  put(h.offGroupBegin, c.groupBegin.data(), 4 * c.groupBegin.size());
  put(h.offDestStart, c.destStart.data(), 4 * c.destStart.size());
  put(h.offDestLane, c.destLane.data(), 4 * c.destLane.size());
  put(h.offLanes, c.lanes.data(), sizeof(PackedLane) * c.lanes.size());
  put(h.offRates, r.cents.data(), 4 * r.cents.size());
  return buf;
}

// The arrays of an index, checked to lie inside it.
bool layoutFits(const Header& h, size_t size) {
  if (h.fileSize != size) return false;
  auto fits = [&](uint64_t off, uint64_t count, uint64_t each) {
    // Dividing the remaining bytes by the element size, rather than multiplying the count, keeps
    // the test from overflowing on a damaged count.
    return off % 8 == 0 && off >= sizeof(Header) && off <= size && count <= (size - off) / each;
  };
  // At least one origin piece is needed, and both begin arrays must hold one entry more than their
  // counts, as compile writes them.
  return h.nOriginSeg > 0 && fits(h.offOriginStart, h.nOriginSeg, 4) &&
         fits(h.offOriginRefBegin, uint64_t{h.nOriginSeg} + 1, 4) &&
         fits(h.offOriginRefs, h.nOriginRefs, 4) && fits(h.offGroupBegin, uint64_t{h.nGroups} + 1, 4) &&
         fits(h.offDestStart, h.nDestSeg, 4) && fits(h.offDestLane, h.nDestSeg, 4) &&
         fits(h.offLanes, h.nLanes, sizeof(PackedLane)) &&
         fits(h.offRates, uint64_t{h.nScales} * kClassCount * kBreakCount, 4);
}

struct Built {
  Edition edition;
  std::vector<uint64_t> buffer;
};

// Stamps are taken before the files are read, so an edit during the read leaves a stamp that
// no longer matches and the index is rebuilt next time.
Built build(const std::filesystem::path& folder, Sources src) {
  std::string text[3];
  // Every source is read and hashed before any is parsed, so the hashes describe exactly the texts
  // that were parsed.
  for (int i = 0; i < 3; ++i) {
    text[i] = readFile(folder / kSources[i]);
    src.hashes[i] = hashOf(text[i]);
  }
  Edition e = parseEdition(text[0]);
  // The folder must carry the name of the edition it holds, the same test open makes on a mapped
  // index.
  std::string expected = editionFolderName(e);
  if (folder.filename() != expected)
    throw TariffError(kEditionFile, 0,
                      "names edition " + expected + " but lies in folder " + folder.filename().string());
  Rates rates = parseRates(text[1]);
  std::vector<LaneText> lanes = parseLanes(text[2], rates);
  Compiled c = compile(lanes);
  return {e, serialize(e, src, c, rates)};
}

// Without the clock (builtSec 0) for an open that will likely map a settled index: reading the
// clock faults in pages of its own, a good share of a fresh rater's time.
Sources stampSources(const std::filesystem::path& folder, bool withClock = true) {
  Sources src{};
  if (withClock) src.builtSec = nowSec();
  for (int i = 0; i < 3; ++i) src.stamps[i] = stampOf(folder / kSources[i]);
  return src;
}

// Whether a mapped index still describes the sources. Matching stamps are enough unless a
// source was written within a second of the index being built: file times are coarse, and an
// edit in that second could keep size, time and inode. Such a source is compared by content.
bool indexDescribes(const Header& h, const std::filesystem::path& folder, const Sources& now) {
  for (int i = 0; i < 3; ++i) {
    if (!(h.stamps[i] == now.stamps[i])) return false;
    // A source written less than a second before the build, or after it, is the racy case.
    // Example: built at 1000, a source stamped 999 is hashed and one at 998 is trusted.
    if (now.stamps[i].mtimeSec >= h.builtSec - 1) {
      try {
        // A source that can no longer be read makes the index stale, and the rebuild then reports
        // the error.
        if (hashOf(readFile(folder / kSources[i])) != h.hashes[i]) return false;
      } catch (const TariffError&) {
        return false;
      }
    }
  }
  return true;
}

void writeIndexFile(const std::filesystem::path& folder, const void* data, size_t bytes);

void writeIndexFile(const std::filesystem::path& folder, const std::vector<uint64_t>& buf) {
  writeIndexFile(folder, buf.data(), buf.size() * 8);
}

// The temporary name carries the process id, so concurrent writers do not share one file.
void writeIndexFile(const std::filesystem::path& folder, const void* data, size_t bytes) {
  std::filesystem::path final = folder / kIndexFile;
  std::filesystem::path temp = folder / (std::string(kIndexFile) + ".tmp." + std::to_string(::getpid()));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error(temp.string() + ": " + std::strerror(errno));
  const auto* p = static_cast<const char*>(data);
  size_t left = bytes;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    // An interrupted write is retried; any other failure, or a write of zero bytes, removes the
    // temporary file.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw std::runtime_error(temp.string() + ": " + std::strerror(err));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Readers map the index by name; the rename makes a half-written one impossible to see.
  if (::close(fd) != 0 || ::rename(temp.c_str(), final.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    throw std::runtime_error(final.string() + ": " + std::strerror(err));
  }
}

}  // namespace

// Reached through a shared pointer, so the image stays alive as long as anything holds it; the
// mapping is released with the last holder.
struct Tariff::Storage {
  std::vector<uint64_t> buffer;  // parsed in this process
  void* map = nullptr;           // or mapped from the index
  size_t mapSize = 0;
  ~Storage() {
    if (map) ::munmap(map, mapSize);
  }
};

namespace {
const Header& header(const uint8_t* base) {
  return *reinterpret_cast<const Header*>(base);
}

// An index built within a second of a source's time is checked by content at every open; once
// the sources are older than that, the same index is written again with the present time so
// that later opens trust the stamps alone.
void refreshBuildTime(const std::filesystem::path& folder, const Header& h, size_t size, const Sources& now,
                      Tariff::IndexUse use) {
  // Only a ReadWrite open may rewrite the index.
  if (use != Tariff::IndexUse::ReadWrite) return;
  bool racy = false;
  // The same racy test as indexDescribes, made on the stored stamps.
  for (const Stamp& s : h.stamps) racy = racy || s.mtimeSec >= h.builtSec - 1;
  if (!racy) return;
  // A mapped open stamps its sources without the clock, so it is read here only when needed.
  const int64_t nowSecs = now.builtSec != 0 ? now.builtSec : nowSec();
  bool settled = true;
  // Every source must be more than a second older than now; otherwise the rewritten index would
  // still be racy.
  for (const Stamp& s : h.stamps) settled = settled && s.mtimeSec < nowSecs - 1;
  if (!settled) return;
  // The mapped image is copied whole with only builtSec changed; stamps and hashes stay as they
  // were built.
  std::vector<uint64_t> copy(size / 8);
  std::memcpy(copy.data(), &h, size);
  reinterpret_cast<Header*>(copy.data())->builtSec = nowSecs;
  try {
    writeIndexFile(folder, copy);
  } catch (const std::exception&) {
    // Not written: the next open checks the content again.
  }
}
template <typename T>
const T* array(const uint8_t* base, uint64_t off) {
  return reinterpret_cast<const T*>(base + off);
}
}  // namespace

Tariff Tariff::open(const std::filesystem::path& folder, IndexUse use) {
  // The clock is read up front only when no index will be used, since then a build is certain.
  Sources src = stampSources(folder, use == IndexUse::None);
  Tariff t;
  if (use != IndexUse::None) {
    int fd = ::open((folder / kIndexFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st;
      void* map = MAP_FAILED;
      // Files shorter than a header are not mapped; a private read-only mapping stays valid after
      // its descriptor is closed.
      if (::fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) >= sizeof(Header))
        map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      ::close(fd);
      if (map != MAP_FAILED) {
        auto storage = std::make_shared<Storage>();
        storage->map = map;
        storage->mapSize = static_cast<size_t>(st.st_size);
        const auto* base = static_cast<const uint8_t*>(map);
        const Header& h = header(base);
        // The tests stop at the first failure, and indexDescribes, which may read and hash
        // sources, comes after all the header checks.
        bool fresh = std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.version == kIndexVersion &&
                     h.byteOrder == 0x01020304 && layoutFits(h, storage->mapSize) &&
                     h.name[sizeof h.name - 1] == '\0' && indexDescribes(h, folder, src);
        // A renamed folder keeps its files' stamps; it must still name the edition it holds.
        if (fresh)
          fresh = folder.filename() == editionFolderName(Edition{h.name, h.year, h.month, h.release});
        if (fresh) {
          refreshBuildTime(folder, h, storage->mapSize, src, use);
          t.edition_ = Edition{h.name, h.year, h.month, h.release};
          t.base_ = base;
          t.size_ = storage->mapSize;
          t.storage_ = std::move(storage);
          t.mapped_ = true;
          return t;
        }
      }
    }
  }
  // The clock is read before the stamps, as the index's build time must not be later than them.
  if (src.builtSec == 0) src = stampSources(folder);
  // Reached when the index is absent, unreadable, stale or not to be used.
  Built b = build(folder, src);
  if (use == IndexUse::ReadWrite) {
    try {
      writeIndexFile(folder, b.buffer);
    } catch (const std::exception&) {
      // A read-only rate directory still rates; each run then parses the text.
    }
  }
  auto storage = std::make_shared<Storage>();
  storage->buffer = std::move(b.buffer);
  t.edition_ = std::move(b.edition);
  t.base_ = reinterpret_cast<const uint8_t*>(storage->buffer.data());
  t.size_ = storage->buffer.size() * 8;
  t.storage_ = std::move(storage);
  return t;
}

void writeIndex(const std::filesystem::path& folder) {
  // Always rebuilds from the sources, reading the clock, and writes the index; unlike open, it
  // lets a write failure throw.
  writeIndexFile(folder, build(folder, stampSources(folder)).buffer);
}

std::optional<LaneMatch> Tariff::findLane(uint32_t originZip, uint32_t destZip) const {
  const Header& h = header(base_);
  const auto* oStart = array<uint32_t>(base_, h.offOriginStart);
  const auto* oRefBegin = array<uint32_t>(base_, h.offOriginRefBegin);
  const auto* oRefs = array<uint32_t>(base_, h.offOriginRefs);
  const auto* gBegin = array<uint32_t>(base_, h.offGroupBegin);
  const auto* dStart = array<uint32_t>(base_, h.offDestStart);
  const auto* dLane = array<uint32_t>(base_, h.offDestLane);
  const auto* lanes = array<PackedLane>(base_, h.offLanes);
  // A mapped index is our own file, but it is still read defensively: every step is checked
  // against the counts, so a damaged one finds no lane rather than reading out of bounds.
  size_t seg = static_cast<size_t>(std::upper_bound(oStart, oStart + h.nOriginSeg, originZip) - oStart);
  if (seg == 0) return std::nullopt;
  --seg;
  uint32_t refEnd = oRefBegin[seg + 1];
  if (refEnd > h.nOriginRefs) return std::nullopt;
  // Groups come narrowest origin first, and the first one with a lane for this destination wins,
  // so a narrow origin without one falls through to a wider range. Example: lanes 12 to 5 and 1 to
  // 6; origin 12345 to destination 60000 finds kNoLane in the 12000-12999 group and takes the
  // second lane.
  for (uint32_t r = oRefBegin[seg]; r < refEnd; ++r) {
    uint32_t g = oRefs[r];
    if (g >= h.nGroups) return std::nullopt;
    uint32_t b = gBegin[g], e = gBegin[g + 1];
    if (b >= e || e > h.nDestSeg) return std::nullopt;
    // upper_bound less one finds the destination piece holding destZip inside this group's slice.
    const uint32_t* at = std::upper_bound(dStart + b, dStart + e, destZip);
    if (at == dStart + b) continue;
    uint32_t lane = dLane[at - dStart - 1];
    if (lane == kNoLane) continue;
    if (lane >= h.nLanes || lanes[lane].scale >= h.nScales) return std::nullopt;
    return LaneMatch{lanes[lane].scale, lanes[lane].minimumCents, lanes[lane].line};
  }
  return std::nullopt;
}

int64_t Tariff::rateCents(uint32_t scale, int freightClass, int weightBreak) const {
  const Header& h = header(base_);
  if (scale >= h.nScales || freightClass < 0 || freightClass >= kClassCount || weightBreak < 0 ||
      weightBreak >= kBreakCount)
    throw std::out_of_range("rate outside the tariff");
  // The same scale, class, break layout that parseRates fills.
  return array<int32_t>(base_, h.offRates)[(scale * kClassCount + freightClass) * kBreakCount + weightBreak];
}

size_t Tariff::laneCount() const {
  return header(base_).nLanes;
}
size_t Tariff::scaleCount() const {
  return header(base_).nScales;
}

}  // namespace rater
