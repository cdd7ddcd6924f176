#include "formats/article_sources.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "formats/byte_order_mark.h"
#include "formats/cp437.h"
#include "formats/printable_text.h"
#include "formats/utf8.h"

namespace vz {

namespace {

std::string CodePointName(char32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  return name;
}

// What a fault says of a character an article cannot hold: a name for one that shows nothing
// (a space, a mark, a control), and a code page 437 or ASCII stand-in where one is clear.
struct CharacterAdvice {
  char32_t first = 0;
  char32_t last = 0;
  const char* name = nullptr;  // shown instead of the character itself
  const char* use = nullptr;   // what to type instead
};

constexpr CharacterAdvice kAdvice[] = {
    {0x0009, 0x0009, "tab", "use spaces"},
    {0x00A6, 0x00A6, nullptr, "use |"},
    {0x00A9, 0x00A9, nullptr, "use (C)"},
    {0x00AD, 0x00AD, "soft hyphen", "delete it"},
    {0x00AE, 0x00AE, nullptr, "use (R)"},
    {0x00B4, 0x00B4, nullptr, "use '"},
    {0x00BE, 0x00BE, nullptr, "use 3/4"},
    {0x00C0, 0x00C3, nullptr, "use A"},
    {0x00C8, 0x00C8, nullptr, "use E"},
    {0x00CA, 0x00CB, nullptr, "use E"},
    {0x00CC, 0x00CF, nullptr, "use I"},
    {0x00D2, 0x00D5, nullptr, "use O"},
    {0x00D7, 0x00D7, nullptr, "use x"},
    {0x00D9, 0x00DB, nullptr, "use U"},
    {0x00DD, 0x00DD, nullptr, "use Y"},
    {0x00E3, 0x00E3, nullptr, "use a"},
    {0x00F5, 0x00F5, nullptr, "use o"},
    {0x00FD, 0x00FD, nullptr, "use y"},
    {0x02C6, 0x02C6, nullptr, "use ^"},
    {0x02DC, 0x02DC, nullptr, "use ~"},
    {0x0300, 0x036F, "combining mark", "use the accented letter, or none"},
    {0x061C, 0x061C, "direction mark", "delete it"},
    {0x1AB0, 0x1AFF, "combining mark", nullptr},
    {0x1DC0, 0x1DFF, "combining mark", nullptr},
    {0x2000, 0x200A, "typographic space", "use a space"},
    {0x200B, 0x200B, "zero-width space", "delete it"},
    {0x200C, 0x200D, "zero-width joiner", "delete it"},
    {0x200E, 0x200F, "direction mark", "delete it"},
    {0x2010, 0x2015, nullptr, "use -"},
    {0x2018, 0x201B, nullptr, "use '"},
    {0x201C, 0x201F, nullptr, "use \""},
    {0x2022, 0x2022, nullptr, "use \xE2\x88\x99"},  // ∙, byte 249
    {0x2024, 0x2024, nullptr, "use ."},
    {0x2025, 0x2025, nullptr, "use .."},
    {0x2026, 0x2026, nullptr, "use ..."},
    {0x2028, 0x2029, "line or paragraph separator", "end the line there"},
    {0x202A, 0x202E, "direction control", "delete it"},
    {0x202F, 0x202F, "narrow no-break space", "use a space"},
    {0x2032, 0x2032, nullptr, "use '"},
    {0x2033, 0x2033, nullptr, "use \""},
    {0x2039, 0x2039, nullptr, "use <"},
    {0x203A, 0x203A, nullptr, "use >"},
    {0x203C, 0x203C, nullptr, "use !!"},
    {0x2044, 0x2044, nullptr, "use /"},
    {0x205F, 0x205F, "typographic space", "use a space"},
    {0x2060, 0x2064, "invisible character", "delete it"},
    {0x2066, 0x206F, "direction control", "delete it"},
    {0x20AC, 0x20AC, nullptr, "use EUR"},
    {0x20D0, 0x20FF, "combining mark", nullptr},
    {0x2122, 0x2122, nullptr, "use TM"},
    {0x2190, 0x2190, nullptr, "use <-"},
    {0x2192, 0x2192, nullptr, "use ->"},
    {0x2194, 0x2194, nullptr, "use <->"},
    {0x2212, 0x2212, nullptr, "use -"},
    {0x2215, 0x2215, nullptr, "use /"},
    {0x3000, 0x3000, "ideographic space", "use a space"},
    {0xFE00, 0xFE0F, "variation selector", "delete it"},
    {0xFE20, 0xFE2F, "combining mark", nullptr},
    {0xFEFF, 0xFEFF, "byte order mark", "delete it"},
    {0xFFF9, 0xFFFB, "invisible character", "delete it"},
    {0xE0000, 0xE0FFF, "invisible character", "delete it"},
};

const CharacterAdvice* AdviceFor(char32_t cp) {
  for (const CharacterAdvice& advice : kAdvice) {
    if (cp >= advice.first && cp <= advice.last) return &advice;
  }
  return nullptr;
}

// The character as a fault shows it: the glyph itself and its code point, or, for one that
// would show nothing or act on the terminal, only the code point and a name.
std::string Shown(char32_t cp) {
  const CharacterAdvice* advice = AdviceFor(cp);
  if (advice && advice->name) return CodePointName(cp) + " (" + advice->name + ")";
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return CodePointName(cp) + " (control character)";
  std::string glyph;
  AppendUtf8(glyph, cp);
  return glyph + " (" + CodePointName(cp) + ")";
}

// "a", "a and b", "a, b and c"; with `more` left out, "a, b and 7 more".
std::string Listed(const std::vector<std::string>& items, size_t more) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() && more == 0 ? " and " : ", ";
    out += items[i];
  }
  if (more > 0) out += " and " + std::to_string(more) + " more";
  return out;
}

// Enough places to list every fault of a line the viewer holds; a line far wider (a whole
// paragraph pasted as one line) is told in part, with a count of the rest.
constexpr size_t kPlacesListed = kArticleColumns;

// Where in a line something is: "column 5", "columns 5 and 9", each with a note if given.
struct Places {
  std::vector<std::string> listed;
  size_t count = 0;

  void Add(size_t column, bool list, const std::string& note = "") {
    ++count;
    if (list) listed.push_back(std::to_string(column) + note);
  }
  void Add(size_t column, const std::string& note = "") {
    Add(column, listed.size() < kPlacesListed, note);
  }
  std::string Text() const {
    return (count == 1 ? "column " : "columns ") + Listed(listed, count - listed.size());
  }
};

// A character of a line without a printable code page 437 byte, and where it stands.
struct Unfit {
  char32_t code_point = 0;
  Places places;
};

// Everything wrong with one line's characters, told as one fault.
struct LineFaults {
  std::vector<Unfit> unfit;   // in the order each first appears
  size_t unfit_listed = 0;    // their places listed, all of them together
  size_t unfit_unlisted = 0;  // characters met once the places listed reached the bound
  Places malformed;           // bytes that are no UTF-8 character, shown as \xHH
  Places lone_cr;             // a CR that is not the CR of a CR LF

  void AddUnfit(char32_t cp, size_t column) {
    const bool list = unfit_listed < kPlacesListed;
    auto it = std::find_if(unfit.begin(), unfit.end(),
                           [cp](const Unfit& u) { return u.code_point == cp; });
    if (it == unfit.end()) {
      if (!list) {
        ++unfit_unlisted;
        return;
      }
      it = unfit.insert(unfit.end(), Unfit{cp, {}});
    }
    it->places.Add(column, list);
    if (list) ++unfit_listed;
  }

  std::string Text() const {
    std::vector<std::string> parts;
    if (unfit.size() == 1 && unfit_unlisted == 0) {
      parts.push_back("character " + Shown(unfit[0].code_point) + " at " + unfit[0].places.Text() +
                      " has no printable code page 437 byte" + Use(unfit[0].code_point));
    } else if (!unfit.empty()) {
      std::string list;
      for (const Unfit& u : unfit) {
        list += (list.empty() ? "" : "; ") + Shown(u.code_point) + " at " + u.places.Text() +
                Use(u.code_point);
      }
      if (unfit_unlisted > 0) list += "; and " + std::to_string(unfit_unlisted) + " more";
      parts.push_back("characters with no printable code page 437 byte: " + list);
    }
    if (malformed.count > 0) parts.push_back("malformed UTF-8 at " + malformed.Text());
    if (lone_cr.count > 0) {
      parts.push_back((lone_cr.count == 1 ? "a carriage return (CR) alone at "
                                          : "carriage returns (CR) alone at ") +
                      lone_cr.Text() + " (a line ends in LF or CR LF)");
    }
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
  }

  static std::string Use(char32_t cp) {
    const CharacterAdvice* advice = AdviceFor(cp);
    return advice && advice->use ? std::string(" (") + advice->use + ")" : "";
  }
};

// One line of a source in code page 437, a '?' standing in for each character it cannot hold
// so that the width still counts it.
std::string Cp437Line(std::string_view line, LineFaults& faults) {
  std::string bytes;
  for (size_t at = 0; at < line.size();) {
    const size_t column = bytes.size() + 1;
    const Utf8Unit unit = DecodeUtf8(line.substr(at));
    const std::string_view unit_bytes = line.substr(at, unit.length);
    at += unit.length;
    const std::optional<uint8_t> byte =
        unit.code_point ? UnicodeToCp437(*unit.code_point) : std::nullopt;
    if (byte && *byte >= 0x20) {
      bytes += static_cast<char>(*byte);
      continue;
    }
    if (!unit.code_point) {
      faults.malformed.Add(column, " (" + PrintableText(unit_bytes) + ")");
    } else if (*unit.code_point == '\r') {
      faults.lone_cr.Add(column);
    } else {
      faults.AddUnfit(*unit.code_point, column);
    }
    bytes += '?';
  }
  return bytes;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

struct Directive {
  bool ok = false;
  bool filler = false;
  int first = 0;
  int last = 0;
};

Directive ParseDirective(std::string_view line) {
  Directive d;
  std::string_view rest;
  if (line.starts_with("@range ")) {
    rest = line.substr(7);
  } else if (line.starts_with("@filler ")) {
    d.filler = true;
    rest = line.substr(8);
  } else {
    return d;
  }
  const char* p = rest.data();
  const char* end = rest.data() + rest.size();
  // from_chars skips no leading blanks, so exactly one space may stand between the numbers and
  // nothing may follow the second. It does accept a minus sign, which the range test below
  // refuses.
  auto r1 = std::from_chars(p, end, d.first);
  if (r1.ec != std::errc{} || r1.ptr == end || *r1.ptr != ' ') return d;
  auto r2 = std::from_chars(r1.ptr + 1, end, d.last);
  if (r2.ec != std::errc{} || r2.ptr != end) return d;
  d.ok = d.first >= 1 && d.last >= d.first;
  return d;
}

}  // namespace

ArticleSource ParseArticleSource(std::string_view name, std::string_view text,
                                 std::vector<std::string>& errors) {
  ArticleSource source;
  source.name = std::string(name);
  auto fail = [&](size_t file_line, const std::string& message) {
    errors.push_back(source.name + ":" + std::to_string(file_line) + ": " + message);
  };

  text = WithoutByteOrderMark(text);
  std::vector<std::string_view> raw;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // A line may end in CR LF, as DOS editors save it: the same line as with LF alone.
    const size_t line_end =
        end > start && end < text.size() && text[end - 1] == '\r' ? end - 1 : end;
    raw.push_back(text.substr(start, line_end - start));
    start = end + 1;
  }
  if (raw.empty()) {
    fail(1, "empty file; an article holds at least one line");
    return source;
  }
  // A file that starts with a directive holds the range it names; any other is an article
  // whose lines follow the file before it.
  const bool directed = raw[0].starts_with("@");
  const Directive directive = directed ? ParseDirective(raw[0]) : Directive{};
  if (directed && !directive.ok) {
    fail(1,
         "the first line must be \"@range FIRST LAST\" or \"@filler FIRST LAST\" with "
         "1 <= FIRST <= LAST");
    return source;
  }
  source.first_line = directive.first;
  source.last_line = directive.last;
  source.filler = directive.filler;
  const size_t body = directed ? 1 : 0;  // the file line of the range's first line, less one

  const size_t have = raw.size() - body;
  const size_t wanted = directed ? static_cast<size_t>(directive.last - directive.first + 1) : have;
  if (directed) {
    char prefix[16] = {};
    const auto written =
        std::to_chars(prefix, prefix + sizeof prefix, directive.first).ptr - prefix;
    std::string expected(written < 4 ? 4 - written : 0, '0');
    expected.append(prefix, written);
    if (!name.substr(name.rfind('/') + 1).starts_with(expected + "-")) {
      fail(1, "the file name must start with the first line number: \"" + expected + "-...\"");
    }
    if (have != wanted) {
      fail(1, "range " + std::to_string(directive.first) + "-" + std::to_string(directive.last) +
                  " needs " + std::to_string(wanted) + " lines after the directive, the file has " +
                  std::to_string(have));
    }
  }

  for (size_t i = body; i < raw.size(); ++i) {
    const std::string_view line = raw[i];
    const std::string where =
        directed ? " (VORTZINE.DAT line " +
                       std::to_string(directive.first + static_cast<int>(i - body)) + ")"
                 : "";
    // Every character a line cannot hold is told at once, and its width is checked all the same.
    LineFaults faults;
    std::string bytes = Cp437Line(line, faults);
    if (const std::string told = faults.Text(); !told.empty()) fail(i + 1, told + where);
    if (bytes.size() > static_cast<size_t>(kArticleColumns)) {
      fail(i + 1, "line is " + std::to_string(bytes.size()) + " characters wide, at most " +
                      std::to_string(kArticleColumns) + " fit" + where);
    }
    source.lines.push_back(std::move(bytes));
  }

  if (directed && !source.filler && have == wanted) {
    if (IsBlank(source.lines.front())) fail(2, "an article's first line must hold text");
    if (IsBlank(source.lines.back())) fail(raw.size(), "an article's last line must hold text");
  }
  return source;
}

// Expects each first_line to be 1 or more: previous is null until a source has been passed, and
// next starting at 1 then keeps the first source out of the overlap branch.
void CheckArticleCoverage(std::vector<ArticleSource>& sources, std::vector<std::string>& errors) {
  std::sort(sources.begin(), sources.end(), [](const ArticleSource& a, const ArticleSource& b) {
    return a.first_line < b.first_line;
  });
  int next = 1;
  const ArticleSource* previous = nullptr;
  for (const ArticleSource& source : sources) {
    const std::string range =
        std::to_string(source.first_line) + "-" + std::to_string(source.last_line);
    if (source.first_line > next) {
      errors.push_back(source.name + ":1: lines " + std::to_string(next) + "-" +
                       std::to_string(source.first_line - 1) +
                       " are in no source file (gap before " + range + ")");
    } else if (source.first_line < next) {
      errors.push_back(source.name + ":1: range " + range + " overlaps " + previous->name +
                       " (up to line " + std::to_string(next - 1) + ")");
    }
    // Only a source that reaches further moves the mark. With 1-20, 5-8 and 21-30 the second
    // overlaps but next stays 21, so the third is not reported as well.
    if (source.last_line + 1 > next) {
      next = source.last_line + 1;
      previous = &source;
    }
  }
  if (sources.empty()) errors.push_back("no article sources given");
}

void PlaceArticles(std::vector<ArticleSource>& sources) {
  int next = 1;
  for (ArticleSource& source : sources) {
    if (source.first_line == 0 && !source.lines.empty()) {
      source.first_line = next;
      source.last_line = next + static_cast<int>(source.lines.size()) - 1;
      source.placed = true;
    }
    // next is the line after the furthest end so far: five unnumbered lines after a 1-10 source
    // become 11-15.
    if (source.last_line >= next) next = source.last_line + 1;
  }
}

// Line numbers are not looked at here; the order of the vector alone decides where a line lands.
std::string AssembleArticleFile(const std::vector<ArticleSource>& sources) {
  std::string out;
  for (const ArticleSource& source : sources) {
    for (const std::string& line : source.lines) {
      out += line;
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace vz
