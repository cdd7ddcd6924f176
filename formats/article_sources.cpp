#include "formats/article_sources.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "formats/byte_order_mark.h"
#include "formats/cp437.h"

namespace vz {

namespace {

std::string CodePointName(char32_t cp) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (int shift = cp > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4)
    digits += kHex[(cp >> shift) & 0xF];
  return "U+" + digits;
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
    raw.push_back(text.substr(start, end - start));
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
    std::string bytes;
    size_t pos = 0;
    bool bad = false;
    while (pos < line.size() && !bad) {
      const size_t column = bytes.size() + 1;
      const auto cp = NextUtf8(line, pos);
      if (!cp) {
        fail(i + 1, "malformed UTF-8 at column " + std::to_string(column) + where);
        bad = true;
      } else if (const auto byte = UnicodeToCp437(*cp); !byte || *byte < 0x20) {
        fail(i + 1, "character " + CodePointName(*cp) + " at column " + std::to_string(column) +
                        " has no printable code page 437 byte" + where);
        bad = true;
      } else {
        bytes += static_cast<char>(*byte);
      }
    }
    if (!bad && bytes.size() > static_cast<size_t>(kArticleColumns)) {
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
    if (source.last_line >= next) next = source.last_line + 1;
  }
}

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
