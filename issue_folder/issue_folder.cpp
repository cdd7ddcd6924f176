#include "issue_folder/issue_folder.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "authoring/picture_sources.h"
#include "authoring/score.h"
#include "formats/article_sources.h"
#include "formats/byte_order_mark.h"
#include "formats/cp437.h"
#include "formats/printable_text.h"
#include "formats/sauce.h"
#include "issue_folder/menu_layout.h"
#include "issue_folder/toml_limits.h"
#include "output/pipe_writer.h"
#include "reader/article_reader.h"
#include "services/dos_files.h"
#include "services/folder_files.h"
#include "services/music_kit.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLineNumber = 32767;  // the menus name lines as signed 16-bit numbers
// Indexed by picture role, in step with kPictureNames, kPictureRows and the pictures of the
// issue's data; a change of order has to be made in all of them.
constexpr std::array<std::string_view, kIssuePictures> kPictureWhat = {
    "the intro picture (under the raster bars)",
    "the main menu's backdrop",
    "the info page's picture",
    "the slideshow's first picture",
    "the slideshow's second picture",
    "the slideshow's third picture",
    "the article viewer's frame"};

std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out += text;
  out += '"';
  return out;
}

int LineOf(const toml::node& node) {
  return std::max(1, static_cast<int>(node.source().begin.line));
}

const char* TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a number with a fraction";
    case toml::node_type::boolean:
      return "true or false";
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "an array";
    default:
      return "a date or time";
  }
}

// The faults of one folder, each "FILE:LINE: message".
struct Faults {
  // Refers to the IssueFolder's own list, so a fault is in the result as soon as it is added, and
  // the faults stand in the order they were found.
  std::vector<std::string>& list;
  void Add(std::string_view file, int line, const std::string& message) {
    list.push_back(std::string(file) + ":" + std::to_string(line) + ": " + message);
  }
  void InToml(int line, const std::string& message) { Add(kIssueToml, line, message); }
};

// The keys of one table of issue.toml: each read at most once, any other refused at the end.
class Keys {
 public:
  Keys(const toml::table& table, std::string where, Faults& faults)
      : table_(table), where_(std::move(where)), faults_(faults) {}

  // The member LineOf hides the free function of the same name inside this class, hence the vz::
  // in front.
  int Line() const { return vz::LineOf(table_); }
  const std::string& where() const { return where_; }

  // Notes the key even when the table lacks it, so that RejectOthers can name it among the keys
  // the table takes.
  const toml::node* Get(std::string_view key) {
    known_.push_back(key);
    return table_.get(key);
  }
  // The line of the key's value, or of the table when it has none.
  int LineOf(std::string_view key) const {
    // Looks the key up without noting it as known: asking for a line does not make a key accepted.
    // That takes one of the reading methods.
    const toml::node* node = table_.get(key);
    return node ? vz::LineOf(*node) : Line();
  }

  std::optional<std::string> String(std::string_view key, bool required,
                                    std::string_view what = "") {
    // Nothing comes back both for a missing key and for one of the wrong type. The second leaves a
    // fault in any case, the first only when the key is required, so callers need not report
    // either again.
    const toml::node* node = Get(key);
    if (!node) {
      if (required) {
        faults_.InToml(Line(), where_ + " needs " + std::string(key) +
                                   (what.empty() ? "" : ": " + std::string(what)));
      }
      return std::nullopt;
    }
    if (const auto* s = node->as_string()) return s->get();
    faults_.InToml(vz::LineOf(*node),
                   std::string(key) + " must be a string, not " + TypeName(*node));
    return std::nullopt;
  }

  std::optional<int> Integer(std::string_view key, int low, int high) {
    const toml::node* node = Get(key);
    if (!node) return std::nullopt;
    const auto* n = node->as_integer();
    if (!n) {
      faults_.InToml(vz::LineOf(*node),
                     std::string(key) + " must be an integer, not " + TypeName(*node));
      return std::nullopt;
    }
    // Compared as the 64-bit number TOML holds, before the cast to int, so a huge value is refused
    // here and cannot wrap into the range.
    if (n->get() < low || n->get() > high) {
      faults_.InToml(vz::LineOf(*node), std::string(key) + " " + std::to_string(n->get()) +
                                            " is out of range: it takes " + std::to_string(low) +
                                            " to " + std::to_string(high));
      return std::nullopt;
    }
    return static_cast<int>(n->get());
  }

  const toml::table* Table(std::string_view key, bool required) {
    const toml::node* node = Get(key);
    if (!node) {
      if (required) faults_.InToml(Line(), where_ + " needs a table [" + std::string(key) + "]");
      return nullptr;
    }
    if (const auto* t = node->as_table()) return t;
    faults_.InToml(vz::LineOf(*node),
                   std::string(key) + " must be a table, not " + TypeName(*node));
    return nullptr;
  }

  const toml::array* Array(std::string_view key, bool required) {
    const toml::node* node = Get(key);
    if (!node) {
      if (required) faults_.InToml(Line(), where_ + " needs " + std::string(key));
      return nullptr;
    }
    if (const auto* a = node->as_array()) return a;
    faults_.InToml(vz::LineOf(*node),
                   std::string(key) + " must be an array, not " + TypeName(*node));
    return nullptr;
  }

  // Every key nobody asked for is a fault: a misspelt key would otherwise do nothing.
  void RejectOthers() {
    // Call this after the last read of the table, since a key read later would be reported as
    // unknown. Lines may still be asked for afterwards.
    for (auto&& [key, node] : table_) {
      if (std::find(known_.begin(), known_.end(), key.str()) != known_.end()) continue;
      std::string known;
      for (std::string_view k : known_) known += (known.empty() ? "" : ", ") + std::string(k);
      faults_.InToml(vz::LineOf(node), "unknown key " + Quoted(key.str()) + " in " + where_ +
                                           "; the keys there are " + known);
    }
  }

 private:
  // The table and the fault list are only referred to; both must outlive this object.
  const toml::table& table_;
  std::string where_;
  Faults& faults_;
  // Views of the names passed in, not copies: pass literals or constants, not a temporary string.
  std::vector<std::string_view> known_;
};

// A text of issue.toml in code page 437, every character printable there; or a fault naming
// the first character that is not.
std::optional<std::string> Cp437Text(std::string_view utf8, int line, std::string_view what,
                                     Faults& faults) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> cp = NextUtf8(utf8, at);
    // One source character becomes one byte, so from here on the size of a text is also its number
    // of characters, and its width on the screen where it holds no pipe codes. The checks of
    // columns and lengths rely on that.
    const std::optional<uint8_t> byte = cp ? UnicodeToCp437(*cp) : std::nullopt;
    // A byte below 0x20 is refused even where code page 437 has a picture for it, because it would
    // act as a control code in the texts.
    if (cp && byte && *byte >= 0x20) {
      out += static_cast<char>(*byte);
      continue;
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", cp ? static_cast<unsigned>(*cp) : 0u);
    std::string shown;
    // The character itself goes into the message only when it is no control character; the U+ form
    // is there in both cases.
    if (cp && *cp >= 0x20) AppendUtf8(shown, *cp);
    faults.InToml(line, !cp || *cp < 0x20 || (*cp >= 0x7F && *cp < 0xA0)
                            ? "control character " + std::string(code) + " in " +
                                  std::string(what) + "; texts hold printable characters only"
                            : "character " + shown + " (" + code + ") in " + std::string(what) +
                                  " has no code page 437 form");
    return std::nullopt;
  }
  return out;
}

// What kind of file it is, for a fault that names a file of the wrong kind.
const char* KindOf(FileKind kind) {
  switch (kind) {
    case FileKind::kPlain:
      return "a plain file";
    case FileKind::kFolder:
      return "a folder";
    case FileKind::kNamedPipe:
      return "a named pipe";
    case FileKind::kSocket:
      return "a socket";
    case FileKind::kCharacterDevice:
      return "a character device";
    case FileKind::kBlockDevice:
      return "a block device";
    case FileKind::kUnknown:
      break;
  }
  return "a file of no known kind";
}

// The cells a text with pipe codes takes on the screen, as the writer draws it.
int VisibleCells(std::string_view text) {
  int cells = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '|') {
      // A | with a valid code after it takes no cell, and neither does its code character. A |
      // before anything else takes none either, but the character after it is counted as usual.
      // With a valid code X, "|XHi" takes 2 cells.
      ++cells;
    } else if (i + 1 < text.size() && PipeCodeAttr(static_cast<uint8_t>(text[i + 1]))) {
      ++i;
    }
  }
  return cells;
}

// A picture's size as a fault names it: "80x25 (4000 bytes of cells)".
std::string PictureSize(int rows) {
  return "80x" + std::to_string(rows) + " (" + std::to_string(160 * rows) + " bytes of cells)";
}

// The credits a picture source or a SAUCE record gives a picture.
template <typename Credits>
void TakeCredits(IssueData::Picture& picture, const Credits& from) {
  picture.title = from.title;
  picture.author = from.author;
  picture.group = from.group;
  picture.date = from.date;
}

// What reading the folder keeps between its parts.
class FolderReader {
 public:
  FolderReader(const fs::path& dir, const FolderFiles& files, const ModuleCheck& modules,
               IssueFolder& out)
      : dir_(dir), files_(files), modules_(modules), out_(out), faults_{out.faults} {}

  void Read();

 private:
  struct ArticleRange {
    int first = 0;
    int last = 0;
    bool filler = false;
  };
  // One item of the menu bar as issue.toml gives it, kept until the whole bar can be laid out,
  // with the lines a fault in its place should point to.
  struct BarPlace {
    BarItem item;
    int line = 0;         // of the item's bar text
    int column_line = 0;  // of its bar_column, when it has one
    bool placed_by_issue = false;
  };

  // A file the issue names or holds, and where its faults go: the line of issue.toml that names
  // it, or line 1 of the file itself when a scan of the folder found it.
  struct FileAt {
    std::string rel;         // its path in the folder, as named
    std::string fault_file;  // issue.toml, or the file itself
    int line = 1;
    std::string subject;  // what a fault calls it: its path, or "the article"
    std::string what;     // what the issue holds it for
  };

  std::optional<std::string> ReadIssueToml();
  std::optional<toml::table> ParseIssueToml(const std::string& text);
  std::optional<std::string> ReadNamed(std::string_view rel, int line, std::string_view what);
  std::optional<std::string> ReadFile(const FileAt& at);
  std::optional<fs::path> Locate(const FileAt& at, bool folder);
  std::optional<std::string> InsideFolder(std::string_view rel, int line);
  void ReadArticles(const toml::table* table);
  void ReadMenuItem(Keys& keys, int n);
  void ReadEntries(const toml::array* entries, const Keys& section, int s,
                   std::optional<int> highlight);
  void ReadSections(const toml::node* sections);
  void ReadSection(const toml::table& table, int s);
  void ReadExit(const toml::table* exit);
  void ReadEntry(const toml::table& table, int s, int n, std::optional<int> section_highlight);
  std::string EntryTitle(const std::optional<std::string>& raw, int title_line);
  bool TitleFits(const std::string& title, std::optional<int> column, std::optional<int> highlight,
                 int title_line);
  bool ReadEntryAction(const Keys& keys, const std::optional<std::string>& page,
                       const std::optional<std::string>& article, IssueData::Entry& entry);
  bool FindArticle(const std::string& article, int line, IssueData::Entry& entry);
  void PlaceBar();
  void ReportBarPastItsEnd(int k, int last, int line);
  void ReadPictures(Keys& keys);
  void ReadPicture(int role, std::string_view rel, int line);
  void ReadPictureSource(int role, const std::string& file, const std::string& bytes,
                         IssueData::Picture& picture);
  void ReadPictureBin(int role, const std::string& file, const std::string& bytes,
                      IssueData::Picture& picture);
  bool ArtHasRows(int role, const std::string& file, std::string_view art, int rows);
  bool ArtIsDrawable(const std::string& file, std::string_view art);
  void ReadMusic(Keys& keys);
  void ReadCredits(Keys& keys);

  const fs::path& dir_;
  const FolderFiles& files_;
  const ModuleCheck& modules_;
  fs::path root_;  // the folder once its links are followed: every file stays under it
  IssueFolder& out_;
  Faults faults_;
  std::map<std::string, ArticleRange> articles_;  // by path in the folder
  int section_count_ = 0;  // the [[section]] tables read, Exit's item after them
  std::array<BarPlace, kMaxMenuItems> bar_{};  // the first section_count_ + 1
  std::set<std::string> faulty_articles_;      // .txt files left out for a fault of their own
  bool articles_listed_ = false;               // the articles folder was read, and holds some
  // Goes to false as soon as one item has no usable text and does not come back; PlaceBar then
  // does not run, as it would measure gaps against an empty item.
  bool bar_complete_ = true;
};

// A path named in issue.toml, as a path inside the folder; a fault for one that leaves it.
std::optional<std::string> FolderReader::InsideFolder(std::string_view rel, int line) {
  // Normalising works on the text of the path: "a/../b.txt" becomes "b.txt" and is accepted, while
  // "a/../../b.txt" becomes "../b.txt" and is refused because its first part is "..".
  const fs::path path = fs::path(rel).lexically_normal();
  if (rel.empty() || path.is_absolute() || path.empty() || *path.begin() == "..") {
    faults_.InToml(line, Quoted(rel) +
                             " is not a file inside the issue folder; name files by "
                             "their path in it, as pictures/intro.bin");
    return std::nullopt;
  }
  // With forward slashes on any system, so the same file has one spelling, whichever way
  // issue.toml writes it. The lookup in articles_ depends on that.
  return path.generic_string();
}

// Where a file of the issue leads once every symbolic link on the way is followed: a plain file
// (or, for the articles, a folder) under the issue folder, or a fault. Every file the issue
// names or holds is found through here, so a link to a host file (/etc/passwd) or out of the
// folder is refused alike when the issue is checked, run or exported.
std::optional<fs::path> FolderReader::Locate(const FileAt& at, bool folder) {
  const auto fault = [&](const std::string& message) -> std::optional<fs::path> {
    faults_.Add(at.fault_file, at.line, message);
    return std::nullopt;
  };
  const ResolvedPath place = files_.ResolvePath(root_ / at.rel);
  if (place.error == ELOOP)
    return fault(at.subject + " cannot be followed: a loop of symbolic links");
  if (place.error) return fault(at.subject + " cannot be followed: " + std::strerror(place.error));
  if (!PathWithin(root_, place.path)) {
    return fault(at.subject + " leads out of the issue folder (to " + place.path.string() +
                 ") through a symbolic link; an issue's files stay inside it");
  }
  const FileLook look = files_.LookAt(place.path);
  if (look.error != 0) {
    if (look.error != ENOENT && look.error != ENOTDIR) {
      return fault(at.subject + " cannot be read: " + std::strerror(look.error));
    }
    return fault(std::string(folder ? "missing folder " : "missing file ") + at.rel + " (" +
                 at.what + ")");
  }
  if (look.kind != (folder ? FileKind::kFolder : FileKind::kPlain)) {
    return fault(at.subject + " is " + KindOf(look.kind) + ", not " +
                 (folder ? "a folder" : "a plain file") + " (" + at.what + ")");
  }
  return place.path;
}

// A file named in issue.toml, read whole; its faults go on the line that names it.
std::optional<std::string> FolderReader::ReadNamed(std::string_view rel, int line,
                                                   std::string_view what) {
  const std::optional<std::string> inside = InsideFolder(rel, line);
  if (!inside) return std::nullopt;
  return ReadFile({*inside, std::string(kIssueToml), line, *inside, std::string(what)});
}

// The one place the folder's files are opened: where Locate found them, never through a link
// put there since (and never waiting on a pipe put there since).
std::optional<std::string> FolderReader::ReadFile(const FileAt& at) {
  const std::optional<fs::path> path = Locate(at, false);
  if (!path) return std::nullopt;
  out_.files_read.push_back(dir_ / at.rel);
  std::string bytes;
  std::string why;
  if (files_.ReadResolvedFile(path->string(), bytes, &why)) return bytes;
  faults_.Add(at.fault_file, at.line, at.subject + " cannot be read: " + why);
  return std::nullopt;
}

// issue.toml's text, read from the folder once its links are followed.
std::optional<std::string> FolderReader::ReadIssueToml() {
  const ResolvedPath folder = files_.ResolvePath(dir_);
  if (folder.error) {
    faults_.InToml(
        1, "the issue folder cannot be followed: " + std::string(std::strerror(folder.error)));
    return std::nullopt;
  }
  root_ = folder.path;
  const std::string toml_name(kIssueToml);
  return ReadFile({toml_name, toml_name, 1, toml_name, "an issue folder holds one"});
}

// issue.toml parsed by toml++, or its one fault.
std::optional<toml::table> FolderReader::ParseIssueToml(const std::string& whole) {
  const std::string_view text = WithoutByteOrderMark(whole);
  // Measured first: a file nested deep enough runs the parser out of stack.
  if (const std::optional<TomlLimitFault> over = CheckTomlLimits(text)) {
    faults_.InToml(over->line, over->message);
    return std::nullopt;
  }
  try {
    return toml::parse(text, std::string_view(kIssueToml));
  } catch (const toml::parse_error& e) {
    faults_.InToml(std::max(1, static_cast<int>(e.source().begin.line)),
                   std::string(e.description()));
    return std::nullopt;
  }
}

void FolderReader::Read() {
  const std::optional<std::string> text = ReadIssueToml();
  if (!text) return;
  const std::optional<toml::table> root = ParseIssueToml(*text);
  if (!root) return;
  Keys top(*root, "issue.toml", faults_);
  if (auto name = top.String("name", false)) out_.name = *name;

  ReadArticles(top.Table("articles", true));
  if (const toml::table* pictures = top.Table("pictures", true)) {
    Keys keys(*pictures, "[pictures]", faults_);
    ReadPictures(keys);
  }
  if (const toml::table* music = top.Table("music", true)) {
    Keys keys(*music, "[music]", faults_);
    ReadMusic(keys);
  }
  ReadSections(top.Get("section"));
  ReadExit(top.Table("exit", true));
  if (const toml::table* credits = top.Table("credits", true)) {
    Keys keys(*credits, "[credits]", faults_);
    ReadCredits(keys);
  }
  top.RejectOthers();
  if (bar_complete_) PlaceBar();
  if (out_.name.empty()) out_.name = fs::absolute(dir_).lexically_normal().filename().string();
}

// The [[section]] tables, 1 to kMaxSections, each an item of the menu bar (before Exit) and its
// entries. How many fit the bar is PlaceBar's to say, by their widths.
void FolderReader::ReadSections(const toml::node* sections) {
  const toml::array* section_list = sections ? sections->as_array() : nullptr;
  const bool tables = section_list && section_list->is_array_of_tables();
  section_count_ =
      tables ? static_cast<int>(std::min<std::size_t>(section_list->size(), kMaxSections)) : 0;
  out_.data.sections.resize(static_cast<std::size_t>(section_count_));
  out_.data.marquees.resize(static_cast<std::size_t>(section_count_ + 1));
  if (!sections) {
    faults_.InToml(1, "issue.toml needs its sections: 1 to " + std::to_string(kMaxSections) +
                          " [[section]] tables, one for each item of the menu bar before Exit");
    bar_complete_ = false;
    return;
  }
  if (!tables) {
    faults_.InToml(LineOf(*sections),
                   "section must be [[section]] tables, not " + std::string(TypeName(*sections)));
    bar_complete_ = false;
    return;
  }
  int s = 0;
  for (const toml::node& node : *section_list) {
    ++s;
    if (s > kMaxSections) {
      faults_.InToml(LineOf(node), "section " + std::to_string(s) +
                                       " is one too many: the menu bar holds at most " +
                                       std::to_string(kMaxSections) + " sections and Exit");
      break;
    }
    ReadSection(*node.as_table(), s);
  }
}

void FolderReader::ReadSection(const toml::table& table, int s) {
  Keys keys(table, "section " + std::to_string(s), faults_);
  ReadMenuItem(keys, s);
  // The section's own highlight width, for every title that gives none.
  const std::optional<int> highlight = keys.Integer("highlight_cells", 1, kFormWidth);
  ReadEntries(keys.Array("entry", false), keys, s, highlight);
  keys.RejectOthers();
}

// [exit]: the menu bar's last item; without it the bar is not laid out.
void FolderReader::ReadExit(const toml::table* exit) {
  if (!exit) {
    bar_complete_ = false;
    return;
  }
  Keys keys(*exit, "[exit]", faults_);
  ReadMenuItem(keys, section_count_ + 1);
  keys.RejectOthers();
}

// ---------------------------------------------------------------- articles

void FolderReader::ReadArticles(const toml::table* table) {
  if (!table) return;
  Keys keys(*table, "[articles]", faults_);
  const std::optional<std::string> folder =
      keys.String("folder", true, "the folder of the article files");
  keys.RejectOthers();
  if (!folder) return;
  const int folder_line = keys.LineOf("folder");
  const std::optional<std::string> inside = InsideFolder(*folder, folder_line);
  if (!inside) return;
  const std::optional<fs::path> found =
      Locate({*inside, std::string(kIssueToml), folder_line, *inside, "the articles"}, true);
  if (!found) return;
  // Every .txt file is an article, whatever its kind: one that cannot be read is a fault of its
  // own, never left out unseen.
  std::error_code ec;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(*found, ec)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path().filename());
  }
  if (ec) {
    faults_.InToml(folder_line, "the folder " + *inside + " cannot be read: " + ec.message());
    return;
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    faults_.InToml(folder_line, "the folder " + *inside + " holds no article (.txt) file");
    return;
  }
  articles_listed_ = true;
  std::vector<ArticleSource> sources;
  std::vector<std::string> errors;
  bool dropped = false;  // a file left out for a fault of its own
  for (const fs::path& file : files) {
    const std::string rel = (fs::path(*inside) / file).generic_string();
    faulty_articles_.insert(rel);
    const std::optional<std::string> text = ReadFile(
        {rel, rel, 1, "the article", "every .txt file of the articles folder is an article"});
    if (!text) {
      dropped = true;
      continue;
    }
    ArticleSource source = ParseArticleSource(rel, *text, errors);
    // A file whose directive is broken (or an empty one) has no lines to place; its own fault
    // says so.
    if (source.first_line > 0 || !source.lines.empty()) {
      faulty_articles_.erase(rel);
      sources.push_back(std::move(source));
    } else {
      dropped = true;
    }
  }
  PlaceArticles(sources);
  // The lines a file left out would have held are no gap of the files around it.
  std::vector<std::string> coverage;
  CheckArticleCoverage(sources, coverage);
  if (!dropped) errors.insert(errors.end(), coverage.begin(), coverage.end());
  for (std::string& e : errors) out_.faults.push_back(std::move(e));
  for (const ArticleSource& source : sources) {
    articles_[source.name] = {source.first_line, source.last_line, source.filler};
    if (source.filler) continue;
    ++out_.article_count;
    const int count = static_cast<int>(source.lines.size());
    if (count > kArticleCapacity) {
      // The line that does not fit, counted in the file (after a directive, if it has one).
      faults_.Add(source.name, kArticleCapacity + 1 + (source.placed ? 0 : 1),
                  "the article has " + std::to_string(count) + " lines; the reader holds " +
                      std::to_string(kArticleCapacity));
    }
  }
  if (!sources.empty() && sources.back().last_line > kMaxLineNumber) {
    faults_.Add(sources.back().name, 1,
                "VORTZINE.DAT would have " + std::to_string(sources.back().last_line) +
                    " lines; the menus count them to " + std::to_string(kMaxLineNumber));
  }
  out_.articles = AssembleArticleFile(sources);
  out_.article_lines = sources.empty() ? 0 : sources.back().last_line;
}

// ---------------------------------------------------------------- the menu bar and sections

void FolderReader::ReadMenuItem(Keys& keys, int n) {
  // Items are numbered from 1, as on the bar, and stored from 0.
  BarPlace& place = bar_[static_cast<std::size_t>(n - 1)];
  place.line = keys.LineOf("bar");
  const std::optional<std::string> bar =
      keys.String("bar", true, "the item's text on the menu bar");
  std::optional<std::string> text;
  if (bar) text = Cp437Text(*bar, keys.LineOf("bar"), "the bar's text", faults_);
  if (text && text->empty()) {
    faults_.InToml(keys.LineOf("bar"), "the bar's text is empty");
    text.reset();
  }
  // The bar's columns are worked out from the text's size, so a colour code inside it would put
  // every later item in the wrong place.
  if (text && text->find('|') != std::string::npos) {
    faults_.InToml(keys.LineOf("bar"),
                   "the bar's text holds a |, which the writer takes for a colour code");
    text.reset();
  }
  std::optional<std::string> unlit;
  if (const auto raw = keys.String("bar_unlit", false)) {
    unlit = Cp437Text(*raw, keys.LineOf("bar_unlit"), "bar_unlit", faults_);
    // The two texts stand in the same cells, one while the item is lit and the other while it is
    // not. With different lengths the items after it would move as the light goes along the bar.
    if (unlit && text && unlit->size() != text->size()) {
      faults_.InToml(keys.LineOf("bar_unlit"), "bar_unlit has " + std::to_string(unlit->size()) +
                                                   " characters; it stands "
                                                   "in for the bar's text and must have its " +
                                                   std::to_string(text->size()));
      unlit.reset();
      // Dropping the text marks the whole bar as incomplete below, so PlaceBar adds no further
      // faults about an item already refused.
      text.reset();
    } else if (unlit && unlit->find('|') != std::string::npos) {
      faults_.InToml(keys.LineOf("bar_unlit"),
                     "bar_unlit holds a |, which the writer takes for a colour code");
      text.reset();
    }
  }
  const std::optional<int> column = keys.Integer("bar_column", 1, 80);
  if (!text) {
    bar_complete_ = false;
  } else {
    place.item.text = *text;
    // Without a bar_unlit of its own the item reads the same lit and unlit.
    place.item.unlit = unlit ? *unlit : *text;
    // 0 means that the issue gave no column; Integer takes only 1 to 80, so it cannot come from
    // the file.
    place.item.column = column.value_or(0);
    place.placed_by_issue = column.has_value();
    place.column_line = keys.LineOf("bar_column");
  }
  // Read whether or not the bar's text was good, so that faults in both are shown in one run.
  const std::optional<std::string> marquee =
      keys.String("marquee", true, "the text that scrolls along the bottom line");
  if (!marquee) return;
  const int line = keys.LineOf("marquee");
  std::optional<std::string> scrolled = Cp437Text(*marquee, line, "the marquee", faults_);
  if (!scrolled) return;
  // Measured in code page 437 bytes, after the conversion; the UTF-8 text in issue.toml may be
  // longer.
  if (scrolled->empty() || scrolled->size() > kMaxTextLength) {
    faults_.InToml(line, "the marquee has " + std::to_string(scrolled->size()) +
                             " characters; it takes 1 to " + std::to_string(kMaxTextLength));
    return;
  }
  out_.data.marquees[static_cast<std::size_t>(n - 1)] = std::move(*scrolled);
}

void FolderReader::PlaceBar() {
  const BarItem* previous = nullptr;
  bool fits = true;
  const int item_count = section_count_ + 1;
  bool past_end = false;
  BarItems items(static_cast<std::size_t>(item_count));
  for (int k = 1; k <= item_count; ++k) {
    BarPlace& place = bar_[static_cast<std::size_t>(k - 1)];
    BarItem& item = place.item;
    const int rule = RuleBarColumn(previous);
    if (!item.column) item.column = rule;
    const int line = place.placed_by_issue ? place.column_line : place.line;
    const int last = item.column + static_cast<int>(item.text.size()) - 1;
    if (!previous && item.column < kBarLowestColumn) {
      faults_.InToml(line, "bar_column " + std::to_string(item.column) +
                               ": the first item starts at column " +
                               std::to_string(kBarLowestColumn) +
                               " or later (the lit item's \u2590 stands before it)");
      fits = false;
    } else if (previous) {
      const int previous_last = previous->column + static_cast<int>(previous->text.size()) - 1;
      const int gap = item.column - previous_last - 1;
      if (gap < kBarMinGap) {
        faults_.InToml(line, "bar item " + Quoted(Cp437ToUtf8(item.text)) + " starts at column " +
                                 std::to_string(item.column) + ", " + std::to_string(gap) +
                                 (gap == 1 ? " cell" : " cells") +
                                 " after the one before; items stand at least " +
                                 std::to_string(kBarMinGap) + " cells apart");
        fits = false;
      }
    }
    // Past the end, the items after it are past it too: the first one past is the one told.
    if (last > kBarLastColumn && !past_end) {
      ReportBarPastItsEnd(k, last, line);
      past_end = true;
    }
    items[static_cast<std::size_t>(k - 1)] = item;
    previous = &items[static_cast<std::size_t>(k - 1)];
  }
  if (!fits || past_end) return;
  for (int lit = 1; lit <= item_count; ++lit) out_.data.bars.push_back(BarStream(items, lit));
}

// Item k ends at column `last`, past the bar's end. An item placed by the rule stands where the
// one before it ends, so what pushed it there is the widest item since the last one the issue
// placed itself (or the first): that one is named, on its line, unless it is item k itself.
void FolderReader::ReportBarPastItsEnd(int k, int last, int line) {
  int from = k;
  while (from > 1 && !bar_[static_cast<std::size_t>(from - 1)].placed_by_issue) --from;
  int widest = k;
  for (int n = from; n < k; ++n) {
    if (bar_[static_cast<std::size_t>(n - 1)].item.text.size() >
        bar_[static_cast<std::size_t>(widest - 1)].item.text.size())
      widest = n;
  }
  const std::string end = "; the bar's items end by column " + std::to_string(kBarLastColumn) +
                          " (the lit item's \u258c\u2592 and the bar's closing \u2590 follow)";
  const std::string ends = Quoted(Cp437ToUtf8(bar_[static_cast<std::size_t>(k - 1)].item.text)) +
                           " ends at column " + std::to_string(last) + end;
  if (widest == k) {
    faults_.InToml(line, "bar item " + ends);
    return;
  }
  // One the issue placed may be too far right as well as too wide: its bar_column is told.
  const BarPlace& pusher = bar_[static_cast<std::size_t>(widest - 1)];
  const std::string placed =
      pusher.placed_by_issue ? " starts at column " + std::to_string(pusher.item.column) + "," : "";
  faults_.InToml(pusher.placed_by_issue ? pusher.column_line : pusher.line,
                 "bar item " + Quoted(Cp437ToUtf8(pusher.item.text)) + placed + " takes " +
                     std::to_string(pusher.item.text.size()) +
                     " cells and pushes the items after it past the bar's end: " + ends);
}

void FolderReader::ReadEntries(const toml::array* entries, const Keys& section, int s,
                               std::optional<int> highlight) {
  // A missing, an empty and a wrongly typed list share one message. The line is that of the list
  // when it holds something, otherwise that of the section.
  if (!entries || entries->empty() || !entries->is_array_of_tables()) {
    faults_.InToml(entries && !entries->empty() ? LineOf(*entries) : section.Line(),
                   "section " + std::to_string(s) +
                       " has no [[section.entry]] tables; a section "
                       "holds 1 to " +
                       std::to_string(kMaxSectionItems) + " titles");
    return;
  }
  int n = 0;
  for (const toml::node& node : *entries) {
    ++n;
    // Reported once, at the first title that does not fit and with the full count; the titles
    // before it have been read by then.
    if (n > kMaxSectionItems) {
      faults_.InToml(LineOf(node), "section " + std::to_string(s) + " has " +
                                       std::to_string(entries->size()) + " titles; its box holds " +
                                       std::to_string(kMaxSectionItems) + " (rows 10 to " +
                                       std::to_string(kFirstItemRow + kMaxSectionItems - 1) + ")");
      return;
    }
    ReadEntry(*node.as_table(), s, n, highlight);
  }
}

void FolderReader::ReadEntry(const toml::table& table, int s, int n,
                             std::optional<int> section_highlight) {
  Keys keys(table, "section " + std::to_string(s) + ", entry " + std::to_string(n), faults_);
  const std::optional<std::string> raw = keys.String("title", true, "the text of the title");
  const std::optional<int> column =
      keys.Integer("column", kFormColumn, kFormColumn + kFormWidth - 1);
  std::optional<int> highlight = keys.Integer("highlight_cells", 1, kFormWidth);
  if (!highlight) highlight = section_highlight;
  const std::optional<std::string> article = keys.String("article", false);
  const std::optional<std::string> page = keys.String("page", false);
  keys.RejectOthers();

  // Every fault of the entry is found: what Enter opens is checked whatever the title's.
  const int title_line = keys.LineOf("title");
  const std::string title = EntryTitle(raw, title_line);
  bool ok = !title.empty() && TitleFits(title, column, highlight, title_line);
  IssueData::Entry entry;
  ok = ReadEntryAction(keys, page, article, entry) && ok;
  if (!ok) return;
  IssueData::Entry laid = LayOutTitle(n, title, column.value_or(0), highlight.value_or(0));
  laid.action = entry.action;
  laid.first_line = entry.first_line;
  laid.last_line = entry.last_line;
  out_.data.sections[static_cast<std::size_t>(s - 1)].push_back(std::move(laid));
}

// The title in code page 437; empty when it is missing or has a fault of its own.
std::string FolderReader::EntryTitle(const std::optional<std::string>& raw, int title_line) {
  std::string title;
  if (raw) title = Cp437Text(*raw, title_line, "the title", faults_).value_or("");
  if (title.find('|') != std::string::npos) {
    faults_.InToml(title_line, "the title holds a |, which the writer takes for a colour code");
    title.clear();
  } else if (raw && raw->empty()) {
    faults_.InToml(title_line, "the title is empty");
  }
  return title;
}

// Whether the title fits the box and its highlight, where it is placed (or centred by the rule).
bool FolderReader::TitleFits(const std::string& title, std::optional<int> column,
                             std::optional<int> highlight, int title_line) {
  const int length = static_cast<int>(title.size());
  const int start = column.value_or(RuleTitleColumn(length));
  const int end = start + length - 1;
  const int lit_end = kFormColumn + highlight.value_or(kHighlightCells) - 1;
  if (!column && !highlight && length > kMaxTitleLength) {
    faults_.InToml(title_line, "the title has " + std::to_string(length) +
                                   " characters; the box allows " +
                                   std::to_string(kMaxTitleLength) +
                                   " (centred, it must end under the highlight, columns 12 to 70)");
    return false;
  }
  if (end > kFormColumn + kFormWidth - 1) {
    faults_.InToml(title_line, "the title runs from column " + std::to_string(start) + " to " +
                                   std::to_string(end) +
                                   "; the box allows titles in columns 12 to 72");
    return false;
  }
  if (end > lit_end) {
    faults_.InToml(title_line, "the title ends at column " + std::to_string(end) +
                                   ", past the highlight's last column " + std::to_string(lit_end) +
                                   " (highlight_cells " +
                                   std::to_string(highlight.value_or(kHighlightCells)) + ")");
    return false;
  }
  return true;
}

// What Enter opens: the slideshow, the info page or an article, into `entry`; false on a fault.
bool FolderReader::ReadEntryAction(const Keys& keys, const std::optional<std::string>& page,
                                   const std::optional<std::string>& article,
                                   IssueData::Entry& entry) {
  if (page && *page != "slideshow" && *page != "info") {
    faults_.InToml(keys.LineOf("page"), "page " + Quoted(*page) +
                                            " is none of the pages: \"slideshow\" or "
                                            "\"info\" (the info picture, then its article)");
    return false;
  }
  if (page && *page == "slideshow") {
    entry.action = ItemAction::kSlideshow;
    if (!article) return true;
    faults_.InToml(keys.LineOf("article"), "the slideshow opens no article; leave article out");
    return false;
  }
  entry.action = page ? ItemAction::kInfoPage : ItemAction::kReadArticle;
  if (!article) {
    faults_.InToml(keys.Line(), keys.where() + " needs article (the article file Enter opens)" +
                                    (page ? "" : ", or page = \"slideshow\""));
    return false;
  }
  return FindArticle(*article, keys.LineOf("article"), entry);
}

// The lines of the article a title opens, into `entry`; false when it is none of the issue's.
bool FolderReader::FindArticle(const std::string& article, int line, IssueData::Entry& entry) {
  const std::optional<std::string> inside = InsideFolder(article, line);
  // Without the folder's articles, the fault that kept them is the one told.
  if (!inside || !articles_listed_) return false;
  const auto found = articles_.find(*inside);
  if (found == articles_.end()) {
    // An article left out for a fault of its own has had its fault told; Locate says why when
    // the file is missing, out of the folder or of another kind.
    if (!faulty_articles_.count(*inside) &&
        Locate({*inside, std::string(kIssueToml), line, *inside, "the article this title opens"},
               false)) {
      faults_.InToml(line, *inside +
                               " is not one of the issue's articles (the .txt files of "
                               "the articles folder)");
    }
    return false;
  }
  if (found->second.filler) {
    faults_.InToml(line, *inside + " is a @filler, not an article; make it @range to open it");
    return false;
  }
  entry.first_line = static_cast<int16_t>(found->second.first);
  entry.last_line = static_cast<int16_t>(found->second.last);
  return true;
}

// ---------------------------------------------------------------- pictures, music, credits

void FolderReader::ReadPictures(Keys& keys) {
  for (int role = 0; role < kIssuePictures; ++role) {
    const std::string_view name = kPictureNames[static_cast<std::size_t>(role)];
    const std::optional<std::string> rel =
        keys.String(name, true, std::string(kPictureWhat[static_cast<std::size_t>(role)]));
    if (rel) ReadPicture(role, *rel, keys.LineOf(name));
  }
  keys.RejectOthers();
}

void FolderReader::ReadPicture(int role, std::string_view rel, int line) {
  const std::size_t r = static_cast<std::size_t>(role);
  const std::optional<std::string> bytes = ReadNamed(rel, line, kPictureWhat[r]);
  if (!bytes) return;
  const std::string file = *InsideFolder(rel, line);
  IssueData::Picture& picture = out_.data.pictures[r];
  picture.rows = static_cast<uint16_t>(kPictureRows[r]);
  std::string extension = fs::path(file).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".txt") {
    ReadPictureSource(role, file, *bytes, picture);
  } else {
    ReadPictureBin(role, file, *bytes, picture);
  }
}

// The picture's text source, as issue 1 keeps its own.
void FolderReader::ReadPictureSource(int role, const std::string& file, const std::string& bytes,
                                     IssueData::Picture& picture) {
  std::vector<std::string> errors;
  std::optional<PictureSource> source = ParsePictureSource(file, bytes, errors);
  for (std::string& e : errors) out_.faults.push_back(std::move(e));
  if (!source) return;
  if (source->rows != picture.rows) {
    faults_.Add(file, 1,
                "the picture has " + std::to_string(source->rows) + " rows; " +
                    std::string(kPictureNames[static_cast<std::size_t>(role)]) + " is " +
                    PictureSize(picture.rows));
    return;
  }
  picture.cells = std::move(source->cells);
  TakeCredits(picture, *source);
}

// A BinaryText file with its SAUCE record: 80 columns, the role's rows, only drawable cells.
void FolderReader::ReadPictureBin(int role, const std::string& file, const std::string& bytes,
                                  IssueData::Picture& picture) {
  const std::optional<SauceRecord> sauce = ParseSauce(bytes);
  if (!sauce) {
    faults_.Add(file, 1,
                "no SAUCE record: a picture is a BinaryText file (.BIN) saved with its "
                "SAUCE record (title, author, group)");
    return;
  }
  if (sauce->Width() != 80) {
    faults_.Add(file, 1,
                "the SAUCE record says " + std::to_string(sauce->Width()) +
                    " columns; pictures are 80 columns wide");
    return;
  }
  const std::string_view art = SauceArt(bytes);
  if (!ArtHasRows(role, file, art, picture.rows) || !ArtIsDrawable(file, art)) return;
  picture.cells.assign(art.begin(), art.end());
  TakeCredits(picture, *sauce);
}

// Whether the cells make the role's rows of 80 columns.
bool FolderReader::ArtHasRows(int role, const std::string& file, std::string_view art, int rows) {
  if (art.size() == static_cast<std::size_t>(160 * rows)) return true;
  const std::string name(kPictureNames[static_cast<std::size_t>(role)]);
  faults_.Add(file, 1,
              art.size() % 160 == 0 ? "the picture is 80x" + std::to_string(art.size() / 160) +
                                          " (" + std::to_string(art.size()) + " bytes of cells); " +
                                          name + " is " + PictureSize(rows)
                                    : std::to_string(art.size()) +
                                          " bytes of cells are no whole number of "
                                          "80-column rows; " +
                                          name + " is " + PictureSize(rows));
  return false;
}

// Codes below 32 are control codes the screen would show as the smileys and arrows of code page
// 437 only by accident of the copy; the blink bit would make the art flash. Either is a fault at
// its first cell.
bool FolderReader::ArtIsDrawable(const std::string& file, std::string_view art) {
  int control = 0, blink = 0;
  std::size_t first_control = 0, first_blink = 0;
  for (std::size_t k = 0; k < art.size(); k += 2) {
    if (static_cast<uint8_t>(art[k]) < 32 && control++ == 0) first_control = k / 2;
    if ((static_cast<uint8_t>(art[k + 1]) & 0x80) && blink++ == 0) first_blink = k / 2;
  }
  auto in_all = [](int count) {
    return count > 1 ? " (" + std::to_string(count) + " such cells in all)" : std::string();
  };
  if (control) {
    faults_.Add(file, static_cast<int>(first_control / 80) + 1,
                "the cell in column " + std::to_string(first_control % 80 + 1) + " holds code " +
                    std::to_string(static_cast<uint8_t>(art[first_control * 2])) +
                    ", a control code; pictures hold codes 32 to 255" + in_all(control));
  }
  if (blink) {
    faults_.Add(file, static_cast<int>(first_blink / 80) + 1,
                "the cell in column " + std::to_string(first_blink % 80 + 1) +
                    " has the blink bit set; no picture blinks" + in_all(blink));
  }
  return !control && !blink;
}

void FolderReader::ReadMusic(Keys& keys) {
  constexpr std::array<std::string_view, 2> kKeys = {"background", "slideshow"};
  constexpr std::array<std::string_view, 2> kWhat = {"the music from start to end (MAGMUSIC.0)",
                                                     "the slideshow's music (MAGMUSIC.1)"};
  for (std::size_t m = 0; m < kKeys.size(); ++m) {
    const std::optional<std::string> rel = keys.String(kKeys[m], true, kWhat[m]);
    if (!rel) continue;
    const int line = keys.LineOf(kKeys[m]);
    std::optional<std::string> bytes = ReadNamed(*rel, line, kWhat[m]);
    if (!bytes) continue;
    const std::string file = *InsideFolder(*rel, line);
    if (fs::path(file).extension() == ".score") {
      // A score of the project's tune writer, made into its module here.
      ScoreFault fault;
      bytes = ModuleFromScore(*bytes, "", &fault);
      if (!bytes) {
        faults_.Add(file, std::max(1, fault.line), fault.message);
        continue;
      }
    }
    if (!modules_.IsPlayableModule(*bytes)) {
      faults_.Add(file, 1,
                  "not a module the player reads (MOD, S3M, XM, IT and the other kinds "
                  "libxmp plays), or its samples are mostly missing");
      continue;
    }
    out_.modules[m] = std::move(*bytes);
  }
  keys.RejectOthers();
}

void FolderReader::ReadCredits(Keys& keys) {
  const toml::array* lines = keys.Array("lines", true);
  keys.RejectOthers();
  if (!lines) return;
  // With too many lines none is read. The fault points to the first that does not fit, the one at
  // index kMaxCreditLines.
  if (lines->size() > kMaxCreditLines) {
    faults_.InToml(LineOf((*lines)[kMaxCreditLines]),
                   "the credits have " + std::to_string(lines->size()) + " lines; the page holds " +
                       std::to_string(kMaxCreditLines));
    return;
  }
  for (const toml::node& node : *lines) {
    const int line = LineOf(node);
    const auto* text = node.as_string();
    if (!text) {
      faults_.InToml(line, std::string("a credit line must be a string, not ") + TypeName(node));
      continue;
    }
    std::optional<std::string> bytes = Cp437Text(text->get(), line, "the credits", faults_);
    if (!bytes) continue;
    const int cells = VisibleCells(*bytes);
    // Two limits: the cells that show on the screen, and the bytes with their colour codes, so a
    // line with many codes can be too long while it looks short. The bytes must stay below
    // kMaxTextLength, whereas a marquee may reach it. An empty line passes with 0 cells.
    if (cells > kCreditCells || bytes->size() >= kMaxTextLength) {
      faults_.InToml(line, "the credit line takes " + std::to_string(cells) + " cells in " +
                               std::to_string(bytes->size()) +
                               " characters with its colour codes; a line holds " +
                               std::to_string(kCreditCells) + " cells in at most " +
                               std::to_string(kMaxTextLength - 1));
      continue;
    }
    out_.data.credits.push_back(std::move(*bytes));
  }
}

}  // namespace

// Any failure to look, a missing folder included, gives false and does not throw.
bool IsIssueFolder(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / kIssueToml, ec);
}

IssueFolder ReadIssueFolder(const fs::path& dir, const FolderFiles& files,
                            const ModuleCheck& modules) {
  IssueFolder out;
  FolderReader(dir, files, modules, out).Read();
  return out;
}

std::string IssueSummary(const IssueFolder& folder) {
  int titles = 0;
  for (const auto& section : folder.data.sections) titles += static_cast<int>(section.size());
  const std::size_t sections = folder.data.sections.size();
  return "issue " + Quoted(folder.name) + " is ready: " + std::to_string(sections) +
         (sections == 1 ? " section with " : " sections with ") + std::to_string(titles) +
         " titles, " + std::to_string(folder.article_count) + " articles in " +
         std::to_string(folder.article_lines) + " lines of VORTZINE.DAT, " +
         std::to_string(kIssuePictures) + " pictures, 2 modules";
}

// Puts the folder before the fault, so "issues/07" and "issue.toml:3: ..." give
// "issues/07/issue.toml:3: ...". An empty folder or "." adds nothing, and a slash already at the
// end is not doubled.
std::string FaultShown(std::string_view folder_shown, std::string_view fault) {
  std::string shown;
  if (!folder_shown.empty() && folder_shown != ".") {
    shown = folder_shown;
    if (shown.back() != '/') shown += '/';
  }
  // A fault repeats what the folder holds (a key, a name): no control byte reaches the terminal.
  return PrintableText(shown + std::string(fault));
}

std::vector<std::string> FaultLines(std::string_view folder_shown,
                                    const std::vector<std::string>& faults) {
  std::vector<std::string> lines;
  for (std::size_t n = 0; n < faults.size() && n < kFaultsShown; ++n) {
    lines.push_back(FaultShown(folder_shown, faults[n]));
  }
  if (faults.size() > kFaultsShown) {
    lines.push_back("... and " + std::to_string(faults.size() - kFaultsShown) + " more faults");
  }
  return lines;
}

// Takes the folder by value and moves its articles, modules and data out, so a caller that moves
// it in pays for no copy. The articles and modules are held under the file names the program knows
// them by.
std::unique_ptr<HeldIssue> HoldIssue(IssueFolder folder) {
  DataFiles files;
  files.Hold(std::string(kArticleFileName), std::move(folder.articles));
  for (std::size_t m = 0; m < kModuleFileNames.size(); ++m) {
    files.Hold(std::string(kModuleFileNames[m]), std::move(folder.modules[m]));
  }
  return std::make_unique<HeldIssue>(std::move(folder.data), std::move(files));
}

}  // namespace vz
