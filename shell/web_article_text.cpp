// What the web page asks the program for an article's text ("Read as text"): plain C++, kept in
// the program by the page's link options, which export it. It runs between the program's turns
// and waits for nothing.
#include <cstdlib>
#include <string>

#include "formats/cp437.h"
#include "host/files/dos_files.h"
#include "reader/article_reader.h"
#include "reader/dos_text_file.h"

// Lines first..last of the VORTZINE.DAT beside the page as UTF-8 text, a line each, as the
// reader keeps them (79 columns, 200 lines at most); the caller frees it.
extern "C" char* vz_article_text(int first, int last) {
  vz::HostDosDrive drive;
  vz::DosTextFile file(drive);
  std::string text;
  if (file.Open("VORTZINE.DAT")) {
    for (int skip = 1; skip < first && !file.error(); ++skip) file.ReadLine(0);
    for (int line = first; line <= last && line < first + vz::kArticleCapacity; ++line) {
      const std::string read = file.ReadLine(vz::kArticleLineWidth);
      if (file.error()) break;
      text += vz::Cp437ToUtf8(read) + "\n";
      if (file.Eof()) break;
    }
    file.Close();
  }
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) {
    text.copy(copy, text.size());
    copy[text.size()] = '\0';
  }
  return copy;
}
