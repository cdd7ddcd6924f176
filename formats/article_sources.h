// The article sources of an issue and VORTZINE.DAT assembled from them.
//
// One UTF-8 source file holds one range of lines of VORTZINE.DAT, its lines ended by LF or, as a
// DOS editor saves them, CR LF (a CR anywhere else is a fault). A file whose first line is
// "@range FIRST LAST" (an article: its first and last lines hold text) or "@filler FIRST LAST"
// (a header, separator or banner: any line may be blank) holds the LAST - FIRST + 1 lines after
// it; any other file is an article of all its lines, placed right after the file before it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

// The widest line the article viewer shows.
inline constexpr int kArticleColumns = 79;

struct ArticleSource {
  std::string name;                // the file name, for messages
  int first_line = 0;              // in VORTZINE.DAT, 1-based, included; 0 until placed
  int last_line = 0;               // included
  bool filler = false;             // blank first and last lines allowed; never opened
  bool placed = false;             // it had no directive: PlaceArticles gave it its lines
  std::vector<std::string> lines;  // code page 437 bytes, no line ends
};

// Reads one source file. Every fault is appended to errors as "name:line: message": all the
// characters a line cannot hold in one fault (each shown, by name if it shows nothing, with its
// code point and what to type instead where that is clear), its width in another; the result is
// usable only when no error was added.
ArticleSource ParseArticleSource(std::string_view name, std::string_view text,
                                 std::vector<std::string>& errors);

// Gives each source that has no range of its own the lines right after the source before it.
void PlaceArticles(std::vector<ArticleSource>& sources);

// Sorts the sources by first line and checks that they cover lines 1..N once each.
void CheckArticleCoverage(std::vector<ArticleSource>& sources, std::vector<std::string>& errors);

// The bytes of VORTZINE.DAT: every line of the sorted sources, each ended by CR LF.
std::string AssembleArticleFile(const std::vector<ArticleSource>& sources);

}  // namespace vz
