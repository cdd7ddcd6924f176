/*
 * Turns an issue's tables into one run of bytes and back, and opens a folder that holds such a
 * file as a ready issue. Writing goes through Writer and reading through Reader, and the two must
 * take the same fields in the same order, since the bytes carry no field names. Reading runs on to
 * the end with a failure flag that stays set, is judged once, and then hands the tables to
 * WhatIsWrongWith, so a caller gets checked tables or none. Loading a folder first follows its
 * files to where they lead, and reads the tables only when they lie inside it.
 */
#include "issue_folder/tables_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "issue_folder/issue_folder.h"
#include "issue_folder/menu_layout.h"
#include "services/dos_files.h"
#include "services/folder_files.h"

namespace vz {

namespace {

constexpr std::string_view kMagic = "VORTZINE TABLES\x1a";
// Version 1 held four sections; version 2 says how many it holds. Both are read; 2 is written.
constexpr uint8_t kVersion = 2;
constexpr uint8_t kFourSectionVersion = 1;
constexpr int kFourSections = 4;

class Writer {
 public:
  void Byte(uint8_t b) { out_ += static_cast<char>(b); }
  void Word(uint16_t w) {
    Byte(static_cast<uint8_t>(w));
    Byte(static_cast<uint8_t>(w >> 8));
  }
  void Bytes(std::string_view bytes) {
    // A text must be at most 65535 bytes long: the length is cut to 16 bits while the bytes go out
    // whole. Tables that pass WhatIsWrongWith stay far below, a picture of 50 rows being 160 * 50
    // = 8000 bytes.
    Word(static_cast<uint16_t>(bytes.size()));
    out_ += bytes;
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// Reads in the order Writer wrote. The first read past the end clears ok_ for good, and a read
// that fails gives 0 or an empty text, so the caller can go on and ask ok() once. It holds a view,
// so the bytes must outlive it.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return at_ == in_.size(); }
  uint8_t Byte() {
    if (at_ >= in_.size()) {
      ok_ = false;
      return 0;
    }
    return static_cast<uint8_t>(in_[at_++]);
  }
  uint16_t Word() {
    // The low byte is fetched in its own statement because C++ does not fix which side of | runs
    // first. Bytes 2C 01 give 0x2C | 0x100 = 300.
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  std::string Bytes() {
    const std::size_t length = Word();
    // at_ never passes the size, so the subtraction cannot wrap; with 3 bytes left and a length of
    // 5, 3 < 5 fails the read and nothing is copied.
    if (!ok_ || in_.size() - at_ < length) {
      ok_ = false;
      return {};
    }
    std::string out(in_.substr(at_, length));
    at_ += length;
    return out;
  }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

std::string Numbered(const char* what, std::size_t n) {
  return std::string(what) + " " + std::to_string(n + 1);
}

}  // namespace

std::optional<std::string> WhatIsWrongWith(const IssueData& data) {
  const std::size_t sections = data.sections.size();
  if (sections < 1 || sections > kMaxSections) {
    return "it holds " + std::to_string(sections) + " sections; an issue has 1 to " +
           std::to_string(kMaxSections);
  }
  if (data.bars.size() != sections + 1 || data.marquees.size() != sections + 1) {
    return "its bars and marquees are not one for each section and Exit";
  }
  for (std::size_t n = 0; n < data.bars.size(); ++n) {
    if (data.bars[n].empty() || data.bars[n].size() > kMaxTextLength)
      return Numbered("the bar of item", n) + " is empty or longer than 255";
    if (data.marquees[n].empty() || data.marquees[n].size() > kMaxTextLength)
      return Numbered("the marquee of item", n) + " is empty or longer than 255";
  }
  for (std::size_t s = 0; s < sections; ++s) {
    const auto& entries = data.sections[s];
    if (entries.empty() || entries.size() > kMaxSectionItems)
      return Numbered("section", s) + " holds no title or more than 12";
    for (std::size_t n = 0; n < entries.size(); ++n) {
      const IssueData::Entry& e = entries[n];
      const int length = static_cast<int>(e.title.size());
      // Titles fill the rows from kFirstItemRow down without a gap, and the spaces and title
      // together fill the box's width exactly. A title 5 columns right of kFormColumn needs
      // spaces_before of 5.
      const bool placed = e.row == kFirstItemRow + n && e.column >= kFormColumn &&
                          e.spaces_before == e.column - kFormColumn && length > 0 &&
                          e.spaces_before + length + e.spaces_after == kFormWidth &&
                          e.highlight_after <= e.spaces_after;
      if (!placed)
        return Numbered("section", s) + ", " + Numbered("title", n) + " is out of its box";
      // A byte from a file can hold an action past the last one, so the range is tested as well.
      // The line numbers matter for these two actions alone.
      const bool reads = e.action == ItemAction::kReadArticle || e.action == ItemAction::kInfoPage;
      if (e.action > ItemAction::kInfoPage ||
          (reads && (e.first_line < 1 || e.last_line < e.first_line)))
        return Numbered("section", s) + ", " + Numbered("title", n) + " opens nothing it can";
    }
  }
  if (data.credits.size() > kMaxCreditLines) return "the credits have more than 24 lines";
  for (const std::string& line : data.credits) {
    if (line.size() >= kMaxTextLength) return "a credit line is longer than 254";
  }
  for (std::size_t p = 0; p < kIssuePictures; ++p) {
    const IssueData::Picture& picture = data.pictures[p];
    // A row is 80 cells of 2 bytes, the character and then its colours, hence 160. The size test
    // comes before the loop, which reads cells[k + 1] and needs an even count.
    if (picture.rows != kPictureRows[p] || picture.cells.size() != 160u * picture.rows)
      return "the picture " + std::string(kPictureNames[p]) + " is not of its size";
    for (std::size_t k = 0; k < picture.cells.size(); k += 2) {
      if (picture.cells[k] < 32 || picture.cells[k + 1] & 0x80)
        return "the picture " + std::string(kPictureNames[p]) + " holds a control code or blinks";
    }
  }
  return std::nullopt;
}

// Checks nothing itself: counts are cut to a byte and line numbers to 16 bits, so the tables must
// already be ones WhatIsWrongWith accepts. A change of fields here must be made in ReadTablesFile
// too.
std::string TablesFileBytes(const IssueData& data) {
  Writer w;
  w.out() += kMagic;
  w.Byte(kVersion);
  w.Byte(static_cast<uint8_t>(data.sections.size()));
  for (const std::string& bar : data.bars) w.Bytes(bar);
  for (const std::string& marquee : data.marquees) w.Bytes(marquee);
  for (const auto& entries : data.sections) {
    w.Byte(static_cast<uint8_t>(entries.size()));
    for (const IssueData::Entry& e : entries) {
      w.Byte(e.row);
      w.Byte(e.column);
      w.Bytes(e.title);
      w.Byte(e.spaces_before);
      w.Byte(e.spaces_after);
      w.Byte(e.highlight_after);
      w.Byte(static_cast<uint8_t>(e.action));
      w.Word(static_cast<uint16_t>(e.first_line));
      w.Word(static_cast<uint16_t>(e.last_line));
    }
  }
  w.Byte(static_cast<uint8_t>(data.credits.size()));
  for (const std::string& line : data.credits) w.Bytes(line);
  for (const IssueData::Picture& p : data.pictures) {
    w.Word(p.rows);
    w.Bytes(std::string_view(reinterpret_cast<const char*>(p.cells.data()), p.cells.size()));
    for (const std::string* field : {&p.title, &p.author, &p.group, &p.date}) w.Bytes(*field);
  }
  return std::move(w.out());
}

std::optional<IssueData> ReadTablesFile(std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<IssueData> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!bytes.starts_with(kMagic)) return fail("not a tables file");
  Reader r(bytes.substr(kMagic.size()));
  const uint8_t version = r.Byte();
  if (version != kVersion && version != kFourSectionVersion) {
    return fail("a tables file of another version");
  }
  // Version 1 has no count byte, so none may be read for it, or the first bar's length would lose
  // its low byte.
  const int sections = version == kVersion ? r.Byte() : kFourSections;
  IssueData data;
  data.sections.resize(static_cast<std::size_t>(sections));
  data.bars.resize(static_cast<std::size_t>(sections + 1));
  data.marquees.resize(static_cast<std::size_t>(sections + 1));
  for (std::string& bar : data.bars) bar = r.Bytes();
  for (std::string& marquee : data.marquees) marquee = r.Bytes();
  for (auto& entries : data.sections) {
    const int count = r.Byte();
    // The test of ok() ends the loop at a cut, where a count of up to 255 would otherwise add
    // empty entries.
    for (int n = 0; n < count && r.ok(); ++n) {
      IssueData::Entry e;
      e.row = r.Byte();
      e.column = r.Byte();
      e.title = r.Bytes();
      e.spaces_before = r.Byte();
      e.spaces_after = r.Byte();
      e.highlight_after = r.Byte();
      e.action = static_cast<ItemAction>(r.Byte());
      e.first_line = static_cast<int16_t>(r.Word());
      e.last_line = static_cast<int16_t>(r.Word());
      entries.push_back(std::move(e));
    }
  }
  const int credits = r.Byte();
  for (int n = 0; n < credits && r.ok(); ++n) data.credits.push_back(r.Bytes());
  for (IssueData::Picture& p : data.pictures) {
    p.rows = r.Word();
    const std::string cells = r.Bytes();
    p.cells.assign(cells.begin(), cells.end());
    for (std::string* field : {&p.title, &p.author, &p.group, &p.date}) *field = r.Bytes();
  }
  // A cut file is named as such before the other tests, since the zeros and empty texts its failed
  // reads leave would look like damage.
  if (!r.ok()) return fail("the tables file is cut short");
  if (!r.AtEnd()) return fail("the tables file goes on past its tables");
  if (const auto wrong = WhatIsWrongWith(data))
    return fail("the tables file is damaged: " + *wrong);
  return data;
}

std::unique_ptr<HeldIssue> LoadTablesFile(const std::filesystem::path& dir, const FolderFiles& host,
                                          std::string* error) {
  const std::string tables_name(kTablesFileName);
  // Anything of that name makes a built issue, a dangling link or a loop too: it is refused
  // below, not taken for issue 1's files.
  if (host.LookAt(dir / kTablesFileName).error != 0) return nullptr;
  const auto fail = [&](std::string_view file, const std::string& what) {
    if (error) *error = std::string(file) + ":1: " + what;
    return nullptr;
  };
  // The folder is resolved first because the files below are compared with it by resolved path; a
  // folder itself reached through a link would otherwise seem to hold none of them.
  const ResolvedPath root = host.ResolvePath(dir);
  if (root.error) {
    return fail(tables_name,
                "the issue folder cannot be followed: " + std::string(std::strerror(root.error)));
  }
  // Every file of the issue where it leads, refused when that is out of the folder: a stranger's
  // built issue cannot show a host file (VORTZINE.DAT -> /etc/passwd) to its readers.
  DataFiles files;
  std::string tables_at;
  const std::array<std::string_view, 4> names = {kTablesFileName, kArticleFileName,
                                                 kModuleFileNames[0], kModuleFileNames[1]};
  for (const std::string_view name : names) {
    const std::string shown(name);
    const ResolvedPath place = host.ResolvePath(root.path / name);
    if (place.error == ELOOP) {
      return fail(name, shown + " cannot be followed: a loop of symbolic links");
    }
    if (place.error) {
      return fail(name, shown + " cannot be followed: " + std::strerror(place.error));
    }
    if (!PathWithin(root.path, place.path)) {
      return fail(name, shown + " leads out of the issue folder (to " + place.path.string() +
                            ") through a symbolic link; an issue's files stay inside it");
    }
    if (name == kTablesFileName) {
      tables_at = place.path.string();
    } else {
      files.Place(shown, place.path.string());
    }
  }
  std::string bytes;
  std::string why;
  // Read by the resolved path, and only after the names above have passed, so a link that leads
  // out is reported before damage in the tables.
  if (!host.ReadResolvedFile(tables_at, bytes, &why)) {
    return fail(tables_name, tables_name + " cannot be read: " + why);
  }
  std::optional<IssueData> data = ReadTablesFile(bytes, &why);
  if (!data) return fail(tables_name, why);
  return std::make_unique<HeldIssue>(std::move(*data), std::move(files));
}

}  // namespace vz
