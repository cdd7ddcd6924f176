/*
 * Turns one loaded issue into a folder of linked HTML pages. ExportSite first refuses an output
 * folder that is also an input, then has a SiteWriter make the style sheet, the articles, the
 * pictures, the credits and the live copy. Those steps share one growing index text: each appends
 * its own headings and links, so the order of the calls is the order of the index, and index.html
 * is written last. The first step that fails ends the export with its message, and the files
 * written before it stay on disk.
 */
#include "shell/export_site.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "display/picture_export.h"
#include "formats/base64.h"
#include "formats/html_text.h"
#include "formats/printable_text.h"
#include "host/files/dos_files.h"
#include "host/files/whole_file.h"
#include "issue_folder/issue_folder.h"
#include "issue_folder/tables_file.h"
#include "output/pipe_writer.h"
#include "reader/article_reader.h"
#include "reader/dos_text_file.h"
#include "shell/issue_directory.h"
#include "shell/issue_manifest.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

// Both names serve as folders on disk and as the start of relative links, so paths and links
// change together.
constexpr std::string_view kLiveFolder = "live";
constexpr std::string_view kPictureFolder = "pictures";

// The sixteen text colours as the VGA shows them.
constexpr std::array<std::string_view, 16> kVgaColours = {
    "#000", "#00a", "#0a0", "#0aa", "#a00", "#a0a", "#a50", "#aaa",
    "#555", "#55f", "#5f5", "#5ff", "#f55", "#f5f", "#ff5", "#fff"};

std::string StyleSheet() {
  std::string css =
      "body{background:#000;color:#aaa;font-family:monospace;margin:1em auto;max-width:82ch}\n"
      "a{color:#5ff}h1,h2{color:#fff}pre{font-size:1rem;line-height:1.2;white-space:pre}\n"
      "img{display:block;max-width:100%;image-rendering:pixelated}\n"
      "dt{float:left;clear:left;width:7ch;color:#55f}dd{margin-left:8ch}\n";
  // Text can take all sixteen colours but a background only the first eight, matching the masks in
  // PipeLineHtml. Colour 7 gives both .f7 and .b7 in #aaa; colour 8 gives only .f8.
  for (std::size_t c = 0; c < kVgaColours.size(); ++c) {
    css += ".f" + std::to_string(c) + "{color:" + std::string(kVgaColours[c]) + "}";
    if (c < 8) css += ".b" + std::to_string(c) + "{background:" + std::string(kVgaColours[c]) + "}";
    css += '\n';
  }
  return css;
}

// Both arguments go in unescaped, so callers pass finished HTML. The style sheet's link is
// relative, which ties these pages to the top of the output folder, where style.css is written.
std::string Page(const std::string& title_html, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" +
         title_html + "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n" +
         body + "</body>\n</html>\n";
}

// Only the address is escaped here. The text must already be HTML, since escaping it a second time
// would show the entities themselves.
std::string Link(const std::string& href, const std::string& text_html) {
  return "<a href=\"" + HtmlEscaped(href) + "\">" + text_html + "</a>";
}

// A file name as it may stand in the site: letters, digits, dot, dash and underscore, never
// leading with a dot.
std::string SafeFileName(std::string_view name) {
  std::string safe;
  // The test is per byte, so a UTF-8 letter of two bytes becomes two underscores.
  for (const char ch : name) {
    const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                       (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '_';
    safe += plain ? ch : '_';
  }
  // An empty name becomes "_" and ".." becomes "_..", so the result can't stand for the folder
  // itself or its parent.
  if (safe.empty() || safe.front() == '.') safe.insert(safe.begin(), '_');
  return safe;
}

// A line of pipe codes as the writer shows it, each colour a span of classes; a bar before a
// letter that is no code is lost, a closing bar dropped.
std::string PipeLineHtml(std::string_view line) {
  std::string html;
  std::string run;
  bool open = false;
  // Plain text is gathered in run and converted as one piece, before a new span starts or the line
  // ends. Without this call ahead of the span, the text would take the next code's colour.
  const auto flush = [&] {
    html += HtmlFromCp437(run);
    run.clear();
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '|') {
      run += line[i];
      continue;
    }
    if (i + 1 == line.size()) break;
    const std::optional<uint8_t> attr = PipeCodeAttr(static_cast<uint8_t>(line[i + 1]));
    // The index stays on the bar, so the character after it is looked at again: it is kept as text
    // or, if it is a bar itself, may begin a code of its own.
    if (!attr) continue;
    ++i;
    flush();
    // Each code sets text colour and background together, so the earlier span is closed and not
    // nested.
    if (open) html += "</span>";
    // The low four bits pick the text colour and the next three the background; the top bit is
    // left out. An attribute of 0x1E gives classes f14 and b1.
    html += "<span class=\"f" + std::to_string(*attr & 15) + " b" +
            std::to_string((*attr >> 4) & 7) + "\">";
    open = true;
  }
  flush();
  // Closing here keeps each line's HTML balanced, and no colour runs on into the next line.
  if (open) html += "</span>";
  return html;
}

// The article's lines as the reader loads them: the range's lines of VORTZINE.DAT, each cut to
// the viewer's 79 columns, at most 200, ending early at the end of the text.
bool ArticleLines(const Issue& issue, const SectionItem& item, std::vector<std::string>& lines,
                  std::string* error) {
  HostDosDrive drive;
  DosTextFile file(drive);
  if (!file.Open(std::string(kArticleFileName).c_str(), issue.files)) {
    if (error) *error = "cannot export the site: there is no " + std::string(kArticleFileName);
    return false;
  }
  // Lines are numbered from 1: a first_line of 5 reads past four lines, and 1 skips nothing.
  for (int skip = 1; skip < item.first_line; ++skip) file.ReadLine(0);
  lines.clear();
  for (;;) {
    lines.push_back(file.ReadLine(kArticleLineWidth));
    const auto count = static_cast<int32_t>(lines.size());
    if (file.Eof() || count > item.last_line - item.first_line || count == kArticleCapacity) break;
  }
  // A read error turns the whole article down, so no page is written with only part of its text.
  if (file.error() != 0) {
    if (error)
      *error = "cannot export the site: " + std::string(kArticleFileName) + " cannot be read";
    return false;
  }
  return true;
}

// The item index counts from 0 and the file name from 1: section 2, item 0 is section2-1.html. The
// index link and the written page both take their name from here, so they agree.
std::string ArticleFileName(int section, std::size_t item) {
  return "section" + std::to_string(section) + "-" + std::to_string(item + 1) + ".html";
}

// The role is used as an index into kPictureNames, so the enum and that array must keep the same
// order. Pictures gives its sections the same names as ids, which is where these links land.
std::string PictureAnchor(PictureRole role) {
  return "pictures.html#" + std::string(kPictureNames[static_cast<std::size_t>(role)]);
}

// Where an item of a section menu leads in the site.
std::string ItemHref(const SectionItem& item, int section, std::size_t at) {
  switch (item.action) {
    case ItemAction::kSlideshow:
      return PictureAnchor(PictureRole::kSlide1);
    case ItemAction::kInfoPage:
      return PictureAnchor(PictureRole::kInfo);
    case ItemAction::kReadArticle:
      break;
  }
  // Only articles have a page of their own; the other actions have already returned a place on the
  // pictures page.
  return ArticleFileName(section, at);
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Links and different spellings of one existing folder are caught here. A folder not made yet
  // can't be compared this way, so the line below compares the resolved paths instead.
  if (fs::equivalent(a, b, ec) && !ec) return true;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec) && !ec;
}

// OUT, and every folder the site writes into, is neither the issue's folder nor the page's.
bool OutsideInputs(const SiteSource& source, const fs::path& out, std::string* error) {
  // The subfolders are checked as well as OUT: with OUT "site", an issue kept in "site/pictures"
  // is refused. An input left empty was not given and is passed over.
  for (const fs::path& written : {out, out / kPictureFolder, out / kLiveFolder}) {
    for (const std::string& input : {source.issue_dir, source.page_dir}) {
      if (input.empty() || !SameFolder(written, input)) continue;
      if (error) *error = "--export-site would write into its input " + input;
      return false;
    }
  }
  return true;
}

// Serves one export. It keeps references to the issue and the source, so both must outlive it.
class SiteWriter {
 public:
  SiteWriter(const Issue& issue, const SiteSource& source, fs::path out)
      : issue_(issue), source_(source), out_(std::move(out)) {}

  bool Write(std::string* error) {
    std::error_code ec;
    // Makes the output folder too, as the parent of the pictures folder.
    fs::create_directories(out_ / kPictureFolder, ec);
    if (ec) {
      if (error) *error = "cannot make " + (out_ / kPictureFolder).string() + ": " + ec.message();
      return false;
    }
    // The && chain runs from left to right and stops at the first failure. Articles has to come
    // before the other index writers because it starts the index afresh, and the index page is
    // built only once all of them have added to it.
    return WriteExported(out_ / "style.css", StyleSheet(), error) && Articles(error) &&
           Pictures(error) && Credits(error) && Live(error) &&
           WriteExported(out_ / "index.html", Page(title_, index_), error);
  }

 private:
  bool Articles(std::string* error) {
    index_ = "<h1>" + title_ + "</h1>\n";
    for (int s = 1; s <= issue_.section_count; ++s) {
      // Marquees and sections are looked up by the section's number, counted from 1, so element 0
      // is not read here.
      const auto at = static_cast<std::size_t>(s);
      index_ += "<h2 id=\"section" + std::to_string(s) + "\">Section " + std::to_string(s) +
                "</h2>\n<p>" + HtmlFromCp437(issue_.marquees[at]) + "</p>\n<ul>\n";
      const std::span<const SectionItem> items = issue_.sections[at];
      for (std::size_t i = 0; i < items.size(); ++i) {
        const SectionItem& item = items[i];
        const std::string title = HtmlFromCp437(item.title);
        index_ += "<li>" + Link(ItemHref(item, s, i), title) + "</li>\n";
        // Slideshow and info items get a link in the index but no file, since their pictures are
        // on pictures.html.
        if (item.action == ItemAction::kReadArticle && !Article(item, s, i, title, error))
          return false;
      }
      index_ += "</ul>\n";
    }
    return true;
  }

  bool Article(const SectionItem& item, int section, std::size_t at, const std::string& title,
               std::string* error) {
    std::vector<std::string> lines;
    // Each article opens the text file anew and skips to its first line, so articles don't depend
    // on one another's reading position.
    if (!ArticleLines(issue_, item, lines, error)) return false;
    std::string text;
    for (const std::string& line : lines) text += HtmlFromCp437(line) + "\n";
    const std::string body = "<p>" + Link("index.html", title_) + "</p>\n<h1>" + title +
                             "</h1>\n<pre id=\"article\">" + text + "</pre>\n";
    return WriteExported(out_ / ArticleFileName(section, at), Page(title, body), error);
  }

  bool Pictures(std::string* error) {
    std::vector<ExportedFile> files;
    // The code below relies on the order of this list: first one .BIN for each picture name, then
    // the PNGs in the same order.
    if (!PictureExportFiles(issue_.pictures, issue_.picture_credits, files, error)) return false;
    for (const ExportedFile& file : files) {
      if (!WriteExported(out_ / kPictureFolder / SafeFileName(file.name), file.bytes, error))
        return false;
    }
    std::string body = "<p>" + Link("index.html", title_) + "</p>\n<h1>Pictures</h1>\n";
    // A picture's PNG lies one full set of names after its .BIN: with four names, files[1] would
    // pair with files[5]. The second test keeps that index inside the list, so a picture without a
    // PNG gets no section.
    for (std::size_t p = 0; p < kPictureNames.size() && p + kPictureNames.size() < files.size();
         ++p) {
      const PictureCredits& credits = issue_.picture_credits[p];
      const std::string folder = std::string(kPictureFolder) + "/";
      // Names go through SafeFileName just as they did when the files were written, or the links
      // would miss them.
      const std::string bin = SafeFileName(files[p].name);
      const std::string png = SafeFileName(files[p + kPictureNames.size()].name);
      body += "<section id=\"" + std::string(kPictureNames[p]) + "\">\n<h2>" +
              std::string(kPictureNames[p]) + "</h2>\n<img src=\"" + HtmlEscaped(folder + png) +
              "\" alt=\"" + HtmlFromCp437(credits.title) + "\">\n<dl>\n<dt>Title</dt><dd>" +
              HtmlFromCp437(credits.title) + "</dd>\n<dt>Author</dt><dd>" +
              HtmlFromCp437(credits.author) + "</dd>\n<dt>Group</dt><dd>" +
              HtmlFromCp437(credits.group) + "</dd>\n<dt>Date</dt><dd>" +
              HtmlFromCp437(credits.date) + "</dd>\n</dl>\n<p>" +
              Link(folder + bin, HtmlEscaped(bin)) + " (BinaryText with SAUCE)</p>\n</section>\n";
    }
    index_ += "<h2>" + Link("pictures.html", "Pictures") + "</h2>\n<ul>\n";
    for (std::size_t p = 0; p < kPictureNames.size(); ++p) {
      index_ += "<li>" +
                Link(PictureAnchor(static_cast<PictureRole>(p)), std::string(kPictureNames[p])) +
                "</li>\n";
    }
    index_ += "</ul>\n";
    return WriteExported(out_ / "pictures.html", Page("Pictures", body), error);
  }

  bool Credits(std::string* error) {
    std::string lines;
    for (std::string_view line : issue_.credit_lines) lines += PipeLineHtml(line) + "\n";
    const std::string body = "<p>" + Link("index.html", title_) +
                             "</p>\n<h1>Credits</h1>\n<pre id=\"credits\">" + lines + "</pre>\n";
    index_ += "<h2>" + Link("credits.html", "Credits") + "</h2>\n";
    return WriteExported(out_ / "credits.html", Page("Credits", body), error);
  }

  // The web edition's page copied into live/, with the issue exported beside it.
  bool Live(std::string* error) {
    index_ += "<h2>The live magazine</h2>\n";
    // Having no page folder is no failure: the index explains how to add the live page, and the
    // export succeeds.
    if (source_.page_dir.empty()) {
      index_ +=
          "<p>To add the magazine as it runs, export the site again with <code>--page-dir "
          "DIR</code>, DIR the web edition's page folder (<code>build/web/page</code> once "
          "<code>cmake --build --preset web</code> has made it).</p>\n";
      return true;
    }
    const fs::path live = out_ / kLiveFolder;
    std::error_code ec;
    fs::create_directories(live, ec);
    // The page's own issue files give way to this issue's.
    const auto issue_file = [](const std::string& name) {
      return name == kArticleFileName || name == kTablesFileName || name == kIssueNameFileName ||
             name == kIssueManifestName ||
             std::find(kModuleFileNames.begin(), kModuleFileNames.end(), name) !=
                 kModuleFileNames.end();
    };
    std::vector<fs::path> page_files;
    for (const fs::directory_entry& entry : fs::directory_iterator(source_.page_dir, ec)) {
      // Subfolders are not copied. The link test is needed besides the first one, which follows a
      // link and would accept one that leads to a regular file.
      if (entry.is_regular_file() && !entry.is_symlink() &&
          !issue_file(entry.path().filename().string()))
        page_files.push_back(entry.path());
    }
    // A folder is listed in no fixed order; sorting makes the files, and the lines printed for
    // them, come out in the same order on every run.
    std::sort(page_files.begin(), page_files.end());
    if (ec) {
      if (error) *error = "cannot read the page folder " + source_.page_dir + ": " + ec.message();
      return false;
    }
    for (const fs::path& file : page_files) {
      std::string bytes;
      std::string why;
      if (!ReadResolvedFile(file.string(), bytes, &why)) {
        if (error) *error = "cannot read " + file.string() + ": " + why;
        return false;
      }
      if (!WriteExported(live / SafeFileName(file.filename().string()), bytes, error)) return false;
    }
    // Has to come before OneFile, which reads the issue's files back from the live folder.
    if (!ExportIssue(issue_, source_.name, live.string(), error)) return false;
    // An issue named "My Zine" gives vortzine-My_Zine.html, which goes beside index.html and not
    // into live/.
    const std::string one_file = "vortzine-" + SafeFileName(source_.name) + ".html";
    if (!OneFile(live, one_file, error)) return false;
    index_ += "<p>" + Link(std::string(kLiveFolder) + "/index.html", "Read it as it ran") +
              " (needs script; served over http), or " + Link(one_file, HtmlEscaped(one_file)) +
              ", the whole magazine in one file that plays offline and from file://.</p>\n";
    return true;
  }

  // The live page as one file: its scripts inline, and every file it fetches (the program's
  // .wasm, the sound worklet, the issue's files) as base64 in window.vortzineFiles, which the
  // page reads instead of fetching.
  bool OneFile(const fs::path& live, const std::string& name, std::string* error) {
    const auto read = [&](std::string_view file, std::string& bytes) {
      if (ReadWholeFile((live / file).string(), bytes)) return true;
      if (error) *error = "cannot read " + (live / file).string();
      return false;
    };
    std::string page;
    std::string files = "<script>window.vortzineFiles = {";
    // All of these must be in the live folder; a single one missing fails the export.
    for (std::string_view file :
         {"vortzine.wasm", "audio-worklet.js", "VORTZINE.DAT", "MAGMUSIC.0", "MAGMUSIC.1",
          "VORTZINE.TAB", "VORTZINE.NAM", "vortzine-issue.json"}) {
      std::string bytes;
      if (!read(file, bytes)) return false;
      files += "\n\"" + std::string(file) + "\": \"" + Base64(bytes) + "\",";
    }
    files += "\n};</script>\n";
    if (!read("index.html", page)) return false;
    for (std::string_view script : {"vortzine.js", "place.js", "issue_check.js", "page.js"}) {
      // The tag is matched character for character, so the page has to load its scripts in exactly
      // this form, without further attributes.
      const std::string tag = "<script src=\"" + std::string(script) + "\"></script>";
      const std::size_t at = page.find(tag);
      // The page's helpers (place.js, issue_check.js) go in where it loads them.
      const bool required = script == "vortzine.js" || script == "page.js";
      if (at == std::string::npos && !required) continue;
      std::string code;
      // When the tag is there but the script can't be read, read has already set the message, so
      // only a missing tag is reported here.
      if (at == std::string::npos || !read(script, code)) {
        if (error && at == std::string::npos)
          *error = "the page's index.html loads no " + std::string(script);
        return false;
      }
      // Nothing in the code may end its script element early.
      for (std::size_t end = code.find("</"); end != std::string::npos; end = code.find("</", end))
        code.replace(end, 2, "<\\/");
      // The embedded files go ahead of the first script, so window.vortzineFiles is set before any
      // of these scripts runs.
      page.replace(at, tag.size(),
                   (script == "vortzine.js" ? files : "") + "<script>\n" + code + "</script>");
    }
    return WriteExported(out_ / name, page, error);
  }

  const Issue& issue_;
  const SiteSource& source_;
  fs::path out_;
  // Must stay below source_: members are initialised in the order they are declared, and this one
  // reads source_.
  std::string title_ = HtmlEscaped(PrintableText(source_.name));
  std::string index_;
};

}  // namespace

bool ExportSite(const Issue& issue, const SiteSource& source, const std::string& out,
                std::string* error) {
  // Comes before the writer so that a refused folder is left untouched, with nothing created in
  // it.
  if (!OutsideInputs(source, out, error)) return false;
  return SiteWriter(issue, source, out).Write(error);
}

}  // namespace vz
