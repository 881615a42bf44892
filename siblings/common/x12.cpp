#include "siblings/common/x12.h"

#include <cctype>
#include <cstdio>

namespace sib::x12 {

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
  if (maxLength && out.size() > maxLength) {
    out.resize(maxLength);
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  return out;
}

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
  ++count_;
  return *this;
}

namespace {
std::string padded(std::string_view text, size_t width) {
  std::string s = clean(text, width, true);
  s.resize(width, ' ');
  return s;
}
}  // namespace

std::string controlText(long long controlNumber) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%09lld", controlNumber);
  return buf;
}

std::string isaSegment(const InterchangeIds& ids, std::string_view yymmdd, std::string_view hhmm,
                       long long controlNumber) {
  std::string s = "ISA";
  auto el = [&](std::string_view v) {
    s += kElement;
    s += v;
  };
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
  el("U");
  el("00401");
  el(controlText(controlNumber));
  el("0");
  el(std::string(1, ids.usage == 'T' ? 'T' : 'P'));
  el(std::string(1, kComponent));
  s += kSegment;
  s += '\n';
  return s;
}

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
  text.remove_prefix(start);
  if (text.size() < 3 || text.substr(0, 3) != "ISA") {
    why = "not X12: the file does not begin with an ISA segment";
    return std::nullopt;
  }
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

  std::vector<Interchange> out;
  Interchange* ic = nullptr;
  Group* group = nullptr;
  Transaction* tx = nullptr;
  size_t txSegments = 0;
  for (const Segment& s : segs) {
    const std::string& t = s.tag;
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
