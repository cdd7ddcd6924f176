// `vortzine --check-issue DIR` as a user runs it: the sample issue passes with its one-line
// summary; copies of it broken one way each give exactly one fault, FILE:LINE: what is wrong and
// the limit; and the program itself will not start a faulty issue.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_files.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

// What one run of the program left behind. An exit_code of -1 means the shell did not end
// normally, which no test takes for the 0 of a ready issue or the 2 of a faulty one.
struct Ran {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs through the shell with args unquoted, so a path in them must hold no space. Both outputs go
// to files in scratch, which the next run with the same scratch overwrites; read them from Ran,
// not from the files.
Ran RunProgram(const std::string& args, const TempDir& scratch) {
  const std::string out = scratch.File("out.txt"), err = scratch.File("err.txt");
  const std::string command = std::string(VORTZINE_BINARY) + " " + args + " >" + out + " 2>" + err;
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

// A copy of the sample issue to break.
class BrokenIssue {
 public:
  BrokenIssue() {
    // The copy sits in a subfolder of scratch, so out.txt and err.txt land beside the issue and
    // not inside the folder being checked.
    fs::copy(std::string(VZ_SOURCE_DIR) + "/examples/issue0", dir(), fs::copy_options::recursive);
  }
  std::string dir() const { return scratch_.File("issue"); }
  fs::path File(const std::string& name) const { return fs::path(dir()) / name; }

  void Write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary and closes at the end of the statement, so the bytes are written
    // out before the program is run.
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  // Replaces the first `from` in the file; the test fails if it is not there.
  void Replace(const std::string& name, const std::string& from, const std::string& to) const {
    std::string text = ReadFile(File(name));
    const std::size_t at = text.find(from);
    // A failed ASSERT returns from Replace, not from the test that called it: the file stays as it
    // was and the test goes on, marked as failed.
    ASSERT_NE(at, std::string::npos) << from;
    Write(name, text.replace(at, from.size(), to));
  }
  // The line of issue.toml (or another file) that holds `text`, counted from 1.
  int LineOf(const std::string& text, const std::string& name = "issue.toml") const {
    const std::string all = ReadFile(File(name));
    const std::size_t at = all.find(text);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns int.
    EXPECT_NE(at, std::string::npos) << text;
    return 1 + static_cast<int>(std::count(all.begin(), all.begin() + at, '\n'));
  }
  // Changes byte `offset` of a file.
  void Poke(const std::string& name, std::size_t offset, uint8_t byte) const {
    std::string bytes = ReadFile(File(name));
    bytes.at(offset) = static_cast<char>(byte);
    Write(name, bytes);
  }
  const TempDir& scratch() const { return scratch_; }

 private:
  TempDir scratch_;
};

TEST(CheckIssue, TheSampleIssuePassesWithItsSummary) {
  TempDir scratch;
  const std::string dir = std::string(VZ_SOURCE_DIR) + "/examples/issue0";
  // The other tests rest on this one: they add a fault to a copy and expect that fault alone,
  // which holds only while the sample has none.
  const Ran ran = RunProgram("--check-issue " + dir, scratch);
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out,
            dir +
                ": issue \"Vortzine #0 (the sample issue)\" is ready: 4 sections with 8 "
                "titles, 7 articles in 168 lines of VORTZINE.DAT, 7 pictures, 2 modules\n");
}

// One way to break the sample and the fault it must give. damage runs first, since fault looks up
// its line number in the files as damage left them.
struct Broken {
  const char* name;
  std::function<void(const BrokenIssue&)> damage;
  std::function<std::string(const BrokenIssue&)> fault;  // FILE:LINE: ..., FILE in the folder
};

// Finds the line by its text and not by a fixed number, so the sample can gain or lose lines
// without a change here. The text must be one whose first occurrence is on the faulty line.
std::string At(const BrokenIssue& issue, const std::string& text, const std::string& message) {
  return "issue.toml:" + std::to_string(issue.LineOf(text)) + ": " + message;
}
std::string InScore(const BrokenIssue& issue, const std::string& text, const std::string& message) {
  const std::string score = "music/theme.score";
  return score + ":" + std::to_string(issue.LineOf(text, score)) + ": " + message;
}

// A section of one title, put before [exit] to give the sample issue a fifth or a sixth.
std::string SmallSection(const std::string& bar) {
  // It opens an article the sample already has, so the new section adds no missing-file fault of
  // its own.
  return "[[section]]\nbar = \"" + bar +
         "\"\nmarquee = \"x\"\n\n[[section.entry]]\ntitle = \"Welcome\"\n"
         "article = \"articles/01-welcome.txt\"\n\n";
}

// The place in the table matters for the first entry, which TheProgramWillNotStartAFaultyIssue
// uses as kBroken[0] and expects to give a single fault.
const Broken kBroken[] = {
    {"bar item too long for the row",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "bar = \"·Exit·\"", "bar = \"·Exit to the Prompt·\"");
     },
     [](const BrokenIssue& i) {
       // The text is 20 cells wide and ends at column 82, so it starts at 63: 63 + 20 - 1 = 82.
       // Cells are counted, not UTF-8 bytes, of which each · takes two.
       return At(i, "·Exit to the Prompt·",
                 "bar item \"·Exit to the Prompt·\" ends at column 82; the bar's items end by "
                 "column 77 (the lit item's ▌▒ and the bar's closing ▐ follow)");
     }},
    {"bar item that pushes the ones after it past the row",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "bar = \"·The Engine·\"",
                 "bar = \"·The Engine and Everything Else·\"");
     },
     [](const BrokenIssue& i) {
       // The item grows from 12 cells to 32 and moves the later ones 20 to the right, so ·Tunes &
       // Checks· ends at 79 instead of 59. The fault stands at the item that pushes and names the
       // first one pushed too far.
       return At(i, "·The Engine and Everything Else·",
                 "bar item \"·The Engine and Everything Else·\" takes 32 cells and pushes the "
                 "items after it past the bar's end: \"·Tunes & Checks·\" ends at column 79; the "
                 "bar's items end by column 77 (the lit item's ▌▒ and the bar's closing ▐ follow)");
     }},
    {"bar item placed where it pushes the ones after it past the row",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "bar = \"·Tunes & Checks·\"",
                 "bar = \"·Tunes & Checks·\"\nbar_column = 60");
     },
     [](const BrokenIssue& i) {
       // The placed item itself fits, ending at 60 + 16 - 1 = 75. After a gap of 3 cells ·Exit·
       // runs from 79 to 84, which is past 77, and the fault goes to the bar_column line.
       return At(i, "bar_column = 60",
                 "bar item \"·Tunes & Checks·\" starts at column 60, takes 16 cells and pushes "
                 "the items after it past the bar's end: \"·Exit·\" ends at column 84; the "
                 "bar's items end by column 77 (the lit item's ▌▒ and the bar's closing ▐ follow)");
     }},
    {"bar items too close",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "bar = \"·Exit·\"", "bar = \"·Exit·\"\nbar_column = 61");
     },
     [](const BrokenIssue& i) {
       // The item before ends at column 59, so a start at 61 leaves column 60 as the single cell
       // between; 62 would be the nearest start with two.
       return At(i, "bar_column = 61",
                 "bar item \"·Exit·\" starts at column 61, 1 cell after the one before; items "
                 "stand at least 2 cells apart");
     }},
    {"bar_unlit of another width",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "bar = \"·Welcome·\"",
                 "bar = \"·Welcome·\"\nbar_unlit = \"Welcome·\"");
     },
     [](const BrokenIssue& i) {
       // Dropping the first · leaves 8 characters against 9. Both are counted as characters: in
       // UTF-8 the two texts are 9 and 11 bytes.
       return At(i, "bar_unlit",
                 "bar_unlit has 8 characters; it stands in for the bar's text and "
                 "must have its 9");
     }},
    {"title longer than the box allows",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "\"What an Issue Folder Holds\"",
                 "\"What an Issue Folder Holds, and How the Engine Reads It All\"");
     },
     [](const BrokenIssue& i) {
       return At(i, "How the Engine",
                 "the title has 59 characters; the box allows 58 (centred, it must end under the "
                 "highlight, columns 12 to 70)");
     }},
    {"title past the box from its own column",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "title = \"Every Edition, One Folder\"",
                 "title = \"Every Edition, One Folder\"\ncolumn = 50");
     },
     [](const BrokenIssue& i) {
       // The title has 25 characters, so from column 50 it ends at 50 + 25 - 1 = 74. Its length
       // alone would fit; the column is what takes it past 72.
       return At(i, "Every Edition, One Folder",
                 "the title runs from column 50 to 74; the box allows titles in columns 12 to 72");
     }},
    {"more titles than the box holds",
     [](const BrokenIssue& i) {
       std::string more;
       for (int n = 0; n < 11; ++n)
         more += "[[section.entry]]\ntitle = \"Again\"\narticle = \"articles/05-checking.txt\"\n\n";
       i.Replace("issue.toml", "[exit]", more + "[exit]");
     },
     [](const BrokenIssue& i) {
       // The 13th title of section 4: the 11th of those added after its two.
       const std::string all = ReadFile(i.File("issue.toml"));
       std::size_t at = all.find("title = \"Again\"");
       for (int n = 1; n < 11; ++n) at = all.find("title = \"Again\"", at + 1);
       // The line ends before the title are counted without adding 1, which gives the line above
       // it: the [[section.entry]] header, where the fault is reported.
       const int line = static_cast<int>(std::count(all.begin(), all.begin() + at, '\n'));
       return "issue.toml:" + std::to_string(line) +
              ": section 4 has 13 titles; its box holds 12 (rows 10 to 21)";
     }},
    {"a section without titles",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml",
                 "[[section.entry]]\ntitle = \"Drawing the Seven Pictures\"\n"
                 "article = \"articles/03-drawing-pictures.txt\"\n",
                 "");
     },
     [](const BrokenIssue& i) {
       // The text spans two lines so that it finds this section's header and not the first
       // [[section]] in the file.
       return At(i, "[[section]]\nbar = \"·Pictures·\"",
                 "section 3 has no [[section.entry]] tables; a section holds 1 to 12 titles");
     }},
    {"picture of the wrong size",
     [](const BrokenIssue& i) {
       fs::copy_file(i.File("pictures/SLIDE1.BIN"), i.File("pictures/SLIDE2.BIN"),
                     fs::copy_options::overwrite_existing);
     },
     [](const BrokenIssue&) {
       return std::string(
           "pictures/SLIDE2.BIN:1: the picture is 80x50 (8000 bytes of cells); "
           "slide2 is 80x25 (4000 bytes of cells)");
     }},
    {"picture with a control code",
     [](const BrokenIssue& i) { i.Poke("pictures/INFO.BIN", (6 * 80 + 2) * 2, 7); },
     [](const BrokenIssue&) {
       return std::string(
           "pictures/INFO.BIN:7: the cell in column 3 holds code 7, a control "
           "code; pictures hold codes 32 to 255");
     }},
    {"picture that blinks",
     [](const BrokenIssue& i) { i.Poke("pictures/BACKDROP.BIN", (1 * 80 + 9) * 2 + 1, 0x8F); },
     [](const BrokenIssue&) {
       // The + 1 in the offset picks the colour byte of the cell, at (80 + 9) * 2 + 1 = 179. Its
       // value 0x8F has the top bit set, which is the blink bit.
       return std::string(
           "pictures/BACKDROP.BIN:2: the cell in column 10 has the blink bit set; no picture "
           "blinks");
     }},
    {"picture without its SAUCE record",
     [](const BrokenIssue& i) {
       // The first 4000 bytes are the cells of 25 rows, 160 * 25, so the picture stays whole and
       // only the record after it goes.
       i.Write("pictures/READER.BIN", ReadFile(i.File("pictures/READER.BIN")).substr(0, 4000));
     },
     [](const BrokenIssue&) {
       return std::string(
           "pictures/READER.BIN:1: no SAUCE record: a picture is a BinaryText file (.BIN) saved "
           "with its SAUCE record (title, author, group)");
     }},
    {"character with no code page 437 form",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "an issue of your own!\"", "an issue of your own! €\"");
     },
     [](const BrokenIssue& i) {
       return At(i, "own! €", "character € (U+20AC) in the marquee has no code page 437 form");
     }},
    {"control character in a title",
     [](const BrokenIssue& i) {
       // The doubled backslash writes \t into issue.toml as two characters. The TOML parser turns
       // that escape into a tab, so the control character appears only after parsing, while the
       // line is found by the escape.
       i.Replace("issue.toml", "\"Two Tunes from Two Scores\"", "\"Two Tunes\\tfrom Two Scores\"");
     },
     [](const BrokenIssue& i) {
       return At(i, "Two Tunes\\t",
                 "control character U+0009 in the title; texts hold printable characters only");
     }},
    {"title with a colour code",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "\"Two Tunes from Two Scores\"", "\"Two Tunes |W from Two Scores\"");
     },
     [](const BrokenIssue& i) {
       return At(i, "Two Tunes |W",
                 "the title holds a |, which the writer takes for a colour code");
     }},
    {"missing file", [](const BrokenIssue& i) { fs::remove(i.File("music/slides.score")); },
     [](const BrokenIssue& i) {
       return At(i, "music/slides.score",
                 "missing file music/slides.score (the slideshow's music (MAGMUSIC.1))");
     }},
    {"a title that opens a missing article",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "articles/06-every-edition.txt", "articles/06-every-edtion.txt");
     },
     [](const BrokenIssue& i) {
       return At(i, "06-every-edtion",
                 "missing file articles/06-every-edtion.txt (the article this title opens)");
     }},
    {"a file outside the folder",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "\"pictures/INTRO.BIN\"", "\"../INTRO.BIN\"");
     },
     [](const BrokenIssue& i) {
       return At(i, "../INTRO.BIN",
                 "\"../INTRO.BIN\" is not a file inside the issue folder; name files by their "
                 "path in it, as pictures/intro.bin");
     }},
    {"article over the reader's 200 lines",
     [](const BrokenIssue& i) {
       std::string text = ReadFile(i.File("articles/05-checking.txt"));
       for (int n = 0; n < 200; ++n) text += "  more\n";
       i.Write("articles/05-checking.txt", text);
     },
     [](const BrokenIssue&) {
       return std::string(
           "articles/05-checking.txt:201: the article has 220 lines; the reader holds 200");
     }},
    {"articles folder missing", [](const BrokenIssue& i) { fs::remove_all(i.File("articles")); },
     [](const BrokenIssue& i) {
       return At(i, "folder = \"articles\"", "missing folder articles (the articles)");
     }},
    {"empty article", [](const BrokenIssue& i) { i.Write("articles/05-checking.txt", ""); },
     [](const BrokenIssue&) {
       return std::string(
           "articles/05-checking.txt:1: empty file; an article holds at least one line");
     }},
    {"article with a broken directive",
     [](const BrokenIssue& i) { i.Write("articles/05-checking.txt", "@range 5\nChecking\n"); },
     [](const BrokenIssue&) {
       return std::string(
           "articles/05-checking.txt:1: the first line must be \"@range FIRST LAST\" or "
           "\"@filler FIRST LAST\" with 1 <= FIRST <= LAST");
     }},
    {"article line too wide",
     [](const BrokenIssue& i) {
       i.Write("articles/03-drawing-pictures.txt",
               ReadFile(i.File("articles/03-drawing-pictures.txt")) + std::string(80, '=') + "\n");
     },
     [](const BrokenIssue&) {
       return std::string(
           "articles/03-drawing-pictures.txt:29: line is 80 characters wide, at most 79 fit");
     }},
    {"article character with no code page 437 form",
     [](const BrokenIssue& i) { i.Replace("articles/01-welcome.txt", "1995", "1995 €"); },
     [](const BrokenIssue&) {
       return std::string(
           "articles/01-welcome.txt:5: character € (U+20AC) at column 36 has no printable code "
           "page 437 byte (use EUR)");
     }},
    {"score with a fault",
     [](const BrokenIssue& i) { i.Replace("music/theme.score", "order 0 1", "order 0 7"); },
     [](const BrokenIssue& i) {
       return InScore(i, "order 0 7", "the order names pattern 7, which is not there");
     }},
    {"score playing a sample it never gives",
     [](const BrokenIssue& i) {
       i.Replace("music/theme.score", "phrase fill  = C-2:1", "phrase fill  = C-2:9");
     },
     [](const BrokenIssue& i) {
       return InScore(i, "phrase fill",
                      "sample 9 is played here but never given (\"sample 9 NAME WAVE ...\")");
     }},
    {"score with a misspelt sample key",
     [](const BrokenIssue& i) { i.Replace("music/theme.score", "volume=44", "volme=10"); },
     [](const BrokenIssue& i) {
       return InScore(i, "volme=10",
                      "unknown key volme; a sample takes amp, beat, cycle, cycles, end, half, "
                      "length, seed, smooth, start, tone, volume, width and loop");
     }},
    {"score with a volume past 64",
     [](const BrokenIssue& i) { i.Replace("music/theme.score", "volume=44", "volume=65"); },
     [](const BrokenIssue& i) {
       return InScore(i, "volume=65", "volume=65 is out of range: volume takes 0 to 64");
     }},
    {"score with a phrase past a channel's rows",
     [](const BrokenIssue& i) {
       // Phrase a fills 64 rows, exactly the limit, and passes. Phrase big repeats it 64 times, 64
       // * 64 = 4096 rows, so the fault must land on big and not on a.
       i.Replace("music/theme.score", "# ---- one bar each\n",
                 "# ---- one bar each\nphrase a = .*64\nphrase big = @a*64\n");
     },
     [](const BrokenIssue& i) {
       return InScore(i, "phrase big",
                      "phrase big runs past 64 rows, the most a pattern's channel holds");
     }},
    {"score with a sample key out of range",
     [](const BrokenIssue& i) { i.Replace("music/theme.score", "length=2400", "length=1e20"); },
     [](const BrokenIssue& i) {
       // 1e20 is larger than a 64-bit integer can hold, so the range has to be judged before the
       // number is turned into one. The message repeats it as it was written.
       return InScore(i, "length=1e20", "length=1e20 is out of range: length takes 1 to 131070");
     }},
    {"file that is no module",
     [](const BrokenIssue& i) {
       i.Write("music/theme.mod", "not a module at all");
       i.Replace("issue.toml", "music/theme.score", "music/theme.mod");
     },
     [](const BrokenIssue&) {
       return std::string(
           "music/theme.mod:1: not a module the player reads (MOD, S3M, XM, IT and the other "
           "kinds libxmp plays), or its samples are mostly missing");
     }},
    {"unknown key",
     [](const BrokenIssue& i) { i.Replace("issue.toml", "[exit]\n", "[exit]\ncolour = 3\n"); },
     [](const BrokenIssue& i) {
       return At(i, "colour = 3",
                 "unknown key \"colour\" in [exit]; the keys there are bar, bar_unlit, "
                 "bar_column, marquee");
     }},
    {"key of the wrong type",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "[exit]\n", "[exit]\nbar_column = \"71\"\n");
     },
     [](const BrokenIssue& i) {
       return At(i, "bar_column = \"71\"", "bar_column must be an integer, not a string");
     }},
    {"page that is not one",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "page = \"slideshow\"", "page = \"gallery\"");
     },
     [](const BrokenIssue& i) {
       return At(i, "gallery",
                 "page \"gallery\" is none of the pages: \"slideshow\" or \"info\" (the info "
                 "picture, then its article)");
     }},
    {"no section",
     [](const BrokenIssue& i) {
       const std::string all = ReadFile(i.File("issue.toml"));
       i.Write("issue.toml",
               all.substr(0, all.find("[[section]]")) + all.substr(all.find("[exit]")));
     },
     [](const BrokenIssue&) {
       return std::string(
           "issue.toml:1: issue.toml needs its sections: 1 to 5 [[section]] "
           "tables, one for each item of the menu bar before Exit");
     }},
    {"six sections",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "[exit]",
                 SmallSection("·Mail·") + SmallSection("·More·") + "[exit]");
     },
     [](const BrokenIssue& i) {
       // Four sections and two more make six, and the fault stands at the sixth. The added items
       // would also push ·Exit· past the bar's end, yet the count is the one fault expected.
       return At(i, "[[section]]\nbar = \"·More·\"",
                 "section 6 is one too many: the menu bar holds at most 5 sections and Exit");
     }},
    {"five sections past the bar's end",
     [](const BrokenIssue& i) {
       i.Replace("issue.toml", "[exit]", SmallSection("·Letters·") + "[exit]");
     },
     [](const BrokenIssue& i) {
       // ·Letters· takes 9 cells and a gap of 3, which moves the end of ·Exit· from 68 to 80. The
       // fault is expected at ·Tunes & Checks·, the widest item with 16 cells, and not at the
       // section that was added.
       return At(i, "bar = \"·Tunes & Checks·\"",
                 "bar item \"·Tunes & Checks·\" takes 16 cells and pushes the items after it past "
                 "the bar's end: \"·Exit·\" ends at column 80; the bar's items end by column 77 "
                 "(the lit item's ▌▒ and the bar's closing ▐ follow)");
     }},
    {"credit line too wide",
     [](const BrokenIssue& i) {
       // |W is a colour code and takes no cell, so the line is 82 characters but 80 cells. It is
       // far within 254 characters; the 80th cell is what breaks the limit of 79.
       i.Replace("issue.toml", "lines = [\n", "lines = [\n  \"|W" + std::string(80, '-') + "\",\n");
     },
     [](const BrokenIssue& i) {
       return At(i, "|W---",
                 "the credit line takes 80 cells in 82 characters with its colour codes; a line "
                 "holds 79 cells in at most 254");
     }},
    {"broken issue.toml",
     [](const BrokenIssue& i) { i.Replace("issue.toml", "[music]", "[music"); },
     [](const BrokenIssue& i) {
       // The text after the line number is the TOML parser's own, so a change of parser or of its
       // wording breaks this entry and not the check.
       return At(i, "[music", "Error while parsing table header: expected ']', saw '\\n'");
     }},
};

// An issue.toml nested far past what the parser's stack holds, in each way TOML nests, or too
// large: refused before it is parsed, on the line where the limit is passed.
std::string Chain(int parts) {
  std::string chain = "a";
  for (int n = 1; n < parts; ++n) chain += ".a";
  return chain;
}
std::string Nested(const std::string& open, const std::string& close, int depth) {
  std::string text;
  for (int n = 0; n < depth; ++n) text += open;
  text += "1";
  for (int n = 0; n < depth; ++n) text += close;
  return text;
}
void AfterExit(const BrokenIssue& i, const std::string& text) {
  i.Replace("issue.toml", "[exit]\n", "[exit]\n" + text + "\n");
}
constexpr int kDeep = 50000;
const Broken kTooDeep[] = {
    {"dotted keys", [](const BrokenIssue& i) { AfterExit(i, Chain(kDeep) + " = 1"); },
     [](const BrokenIssue& i) {
       return At(i, "a.a.a", "the dotted key has 50000 parts; a key has at most 32 (a.b.c has 3)");
     }},
    {"table headers", [](const BrokenIssue& i) { AfterExit(i, "[" + Chain(kDeep) + "]"); },
     [](const BrokenIssue& i) {
       return At(i, "[a.a.a",
                 "the table header has 50000 parts; a table's name has at most 32 "
                 "([section.entry] has 2)");
     }},
    {"inline tables",
     [](const BrokenIssue& i) { AfterExit(i, "x = " + Nested("{a = ", "}", kDeep)); },
     [](const BrokenIssue& i) {
       // Nesting is reported as 33, the first depth past the limit, and not as 50000: the count
       // stops there. The dotted keys above are counted to their end instead.
       return At(i, "{a = {",
                 "arrays and inline tables nest 33 deep here; issue.toml nests them at most 32 "
                 "deep");
     }},
    {"arrays", [](const BrokenIssue& i) { AfterExit(i, "x = " + Nested("[", "]", kDeep)); },
     [](const BrokenIssue& i) {
       return At(i, "x = [[",
                 "arrays and inline tables nest 33 deep here; issue.toml nests them at most 32 "
                 "deep");
     }},
    {"past 1 MB", [](const BrokenIssue& i) { AfterExit(i, "# " + std::string(1 << 20, '-')); },
     [](const BrokenIssue& i) {
       // The added comment line alone has 1 << 20 = 1048576 dashes, so the file is past the limit
       // whatever else it holds. The size in the message is read from the file.
       return "issue.toml:1: the file is " + std::to_string(fs::file_size(i.File("issue.toml"))) +
              " bytes; issue.toml holds at most 1048576 (1 MB)";
     }},
};

TEST(CheckIssue, AnIssueTomlTooDeepIsRefusedCheckedOrRun) {
  for (const Broken& deep : kTooDeep) {
    SCOPED_TRACE(deep.name);
    BrokenIssue issue;
    deep.damage(issue);
    const std::string fault = issue.dir() + "/" + deep.fault(issue) + "\n";
    for (const std::string mode : {"--check-issue ", "--headless --issue "}) {
      SCOPED_TRACE(mode);
      const Ran ran = RunProgram(mode + issue.dir(), issue.scratch());
      EXPECT_EQ(ran.exit_code, 2);
      EXPECT_EQ(ran.err, fault);
    }
  }
}

// A folder of a thousand faults prints the first 50 of them and a count of the rest.
TEST(CheckIssue, ManyFaultsPrintFiftyAndACount) {
  BrokenIssue issue;
  std::string keys;
  // Each key differs by its number, because TOML forbids the same key twice in a table and the
  // parser would report that instead.
  for (int n = 0; n < 1000; ++n) keys += "colour" + std::to_string(n) + " = 3\n";
  AfterExit(issue, keys);
  for (const std::string mode : {"--check-issue ", "--headless --issue "}) {
    SCOPED_TRACE(mode);
    const Ran ran = RunProgram(mode + issue.dir(), issue.scratch());
    EXPECT_EQ(ran.exit_code, 2);
    std::vector<std::string> lines;
    std::istringstream err(ran.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    // 50 faults and the line that counts the rest make 51, and 1000 - 50 = 950. ASSERT stops here
    // on a mismatch, so the indexing below stays within lines; the printed error is cut to 400
    // characters.
    ASSERT_EQ(lines.size(), 51u) << ran.err.substr(0, 400);
    for (std::size_t n = 0; n < 50; ++n) {
      // rfind with position 0 looks at the start alone, so this tests that the line begins with
      // the file's path.
      EXPECT_EQ(lines[n].rfind(issue.dir() + "/issue.toml:", 0), 0u) << lines[n];
      EXPECT_NE(lines[n].find(": unknown key \"colour"), std::string::npos) << lines[n];
    }
    EXPECT_EQ(lines.back(), "... and 950 more faults");
  }
}

TEST(CheckIssue, EachBrokenFolderGivesItsOneFault) {
  for (const Broken& broken : kBroken) {
    SCOPED_TRACE(broken.name);
    BrokenIssue issue;
    broken.damage(issue);
    const Ran ran = RunProgram("--check-issue " + issue.dir(), issue.scratch());
    EXPECT_EQ(ran.exit_code, 2);
    EXPECT_EQ(ran.out, "");
    // Comparing the whole output, line end included, is what proves that one fault gives one line.
    EXPECT_EQ(ran.err, issue.dir() + "/" + broken.fault(issue) + "\n");
  }
}

// Every fault is found, not only the first; the program prints the same and never starts.
TEST(CheckIssue, TheProgramWillNotStartAFaultyIssue) {
  BrokenIssue issue;
  kBroken[0].damage(issue);
  // A second fault of another kind, in a file and not in the bar, shows that the check goes on
  // after the first. That makes two lines, counted below by their line ends.
  fs::remove(issue.File("music/slides.score"));
  const Ran check = RunProgram("--check-issue " + issue.dir(), issue.scratch());
  EXPECT_EQ(check.exit_code, 2);
  EXPECT_EQ(std::count(check.err.begin(), check.err.end(), '\n'), 2) << check.err;
  for (const char* mode : {"--headless", "--headless --picture intro", "--window"}) {
    SCOPED_TRACE(mode);
    const Ran run = RunProgram(std::string(mode) + " --issue " + issue.dir(), issue.scratch());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, check.err);
  }
}

// The scratch folder the issue sits in, as its links resolve: a place outside the issue.
fs::path Outside(const BrokenIssue& issue) {
  // canonical gives the path with links followed, as the program prints it. A temporary folder
  // that is itself reached through a link would otherwise not match the message.
  return fs::canonical(issue.scratch().path());
}

// Moves a file of the issue to `to` outside it.
void MoveOut(const BrokenIssue& issue, const std::string& name, const fs::path& to) {
  fs::create_directories(to.parent_path());
  // The name must be free before a link of that name can be made, so the file is moved and not
  // copied. The callers stay within the scratch folder, as rename does not cross file systems.
  fs::rename(issue.File(name), to);
}

std::string LeadsOut(const std::string& subject, const fs::path& to) {
  return subject + " leads out of the issue folder (to " + to.string() +
         ") through a symbolic link; an issue's files stay inside it";
}

const std::string kNoPlainArticle =
    ", not a plain file (every .txt file of the articles folder is an article)";

// Files that lead out of the folder through a symbolic link, and .txt files of another kind
// among the articles.
const Broken kLinked[] = {
    {"an article linked to a host file",
     [](const BrokenIssue& i) {
       // A file made in the scratch folder plays the host's part, so the test depends on no file
       // of the machine. issue.toml does not name the link, so the fault is reported at the
       // article and not in issue.toml.
       std::ofstream(Outside(i) / "passwd") << "root:x:0:0:root:/root:/bin/bash\n";
       fs::create_symlink(Outside(i) / "passwd", i.File("articles/08-passwd.txt"));
     },
     [](const BrokenIssue& i) {
       return "articles/08-passwd.txt:1: " + LeadsOut("the article", Outside(i) / "passwd");
     }},
    {"the articles folder linked outside",
     [](const BrokenIssue& i) {
       MoveOut(i, "articles", Outside(i) / "elsewhere");
       fs::create_symlink(Outside(i) / "elsewhere", i.File("articles"));
     },
     [](const BrokenIssue& i) {
       return At(i, "folder = \"articles\"", LeadsOut("articles", Outside(i) / "elsewhere"));
     }},
    {"a picture linked outside",
     [](const BrokenIssue& i) {
       MoveOut(i, "pictures/INTRO.BIN", Outside(i) / "INTRO.BIN");
       fs::create_symlink(Outside(i) / "INTRO.BIN", i.File("pictures/INTRO.BIN"));
     },
     [](const BrokenIssue& i) {
       return At(i, "pictures/INTRO.BIN", LeadsOut("pictures/INTRO.BIN", Outside(i) / "INTRO.BIN"));
     }},
    {"a module linked outside",
     [](const BrokenIssue& i) {
       MoveOut(i, "music/theme.score", Outside(i) / "theme.score");
       fs::create_symlink(Outside(i) / "theme.score", i.File("music/theme.score"));
     },
     [](const BrokenIssue& i) {
       return At(i, "music/theme.score", LeadsOut("music/theme.score", Outside(i) / "theme.score"));
     }},
    {"a relative link climbing out",
     [](const BrokenIssue& i) {
       MoveOut(i, "pictures/READER.BIN", Outside(i) / "READER.BIN");
       // A relative link starts from the folder the link is in: from issue/pictures, two steps up
       // reach the scratch folder.
       fs::create_symlink("../../READER.BIN", i.File("pictures/READER.BIN"));
     },
     [](const BrokenIssue& i) {
       return At(i, "pictures/READER.BIN",
                 LeadsOut("pictures/READER.BIN", Outside(i) / "READER.BIN"));
     }},
    {"a link into a folder beside it whose name begins the same",
     [](const BrokenIssue& i) {
       // Both folder names begin with "issue", so comparing the paths as plain text would take
       // issue2/INFO.BIN for a file inside. The comparison has to go by whole path parts.
       MoveOut(i, "pictures/INFO.BIN", Outside(i) / "issue2/INFO.BIN");
       fs::create_symlink("../../issue2/INFO.BIN", i.File("pictures/INFO.BIN"));
     },
     [](const BrokenIssue& i) {
       return At(i, "pictures/INFO.BIN",
                 LeadsOut("pictures/INFO.BIN", Outside(i) / "issue2/INFO.BIN"));
     }},
    {"a loop of links",
     [](const BrokenIssue& i) {
       // SLIDE2.BIN leads to SLIDE2.LNK and that back to SLIDE2.BIN. The picture is removed first,
       // because create_symlink fails on a name that is taken.
       fs::remove(i.File("pictures/SLIDE2.BIN"));
       fs::create_symlink("SLIDE2.LNK", i.File("pictures/SLIDE2.BIN"));
       fs::create_symlink("SLIDE2.BIN", i.File("pictures/SLIDE2.LNK"));
     },
     [](const BrokenIssue& i) {
       return At(i, "pictures/SLIDE2.BIN",
                 "pictures/SLIDE2.BIN cannot be followed: a loop of symbolic links");
     }},
    {"a named pipe among the articles",
     [](const BrokenIssue& i) {
       // Opening a pipe for reading normally waits until something opens it for writing, so the
       // kind of file has to be settled before that, or the run would hang here.
       ASSERT_EQ(::mkfifo(i.File("articles/08-pipe.txt").c_str(), 0600), 0);
     },
     [](const BrokenIssue&) {
       return "articles/08-pipe.txt:1: the article is a named pipe" + kNoPlainArticle;
     }},
    {"a folder named as an article",
     [](const BrokenIssue& i) { fs::create_directory(i.File("articles/08-folder.txt")); },
     [](const BrokenIssue&) {
       return "articles/08-folder.txt:1: the article is a folder" + kNoPlainArticle;
     }},
};

// Each is refused with its fault (the first; titles that open what a folder link took along
// follow it) by --check-issue, by a run and by --export-issue alike, and nothing is written.
TEST(CheckIssue, FilesLeadingOutOfTheFolderOrOfAnotherKindAreRefused) {
  for (const Broken& linked : kLinked) {
    SCOPED_TRACE(linked.name);
    BrokenIssue issue;
    linked.damage(issue);
    const std::string fault = issue.dir() + "/" + linked.fault(issue) + "\n";
    const Ran check = RunProgram("--check-issue " + issue.dir(), issue.scratch());
    EXPECT_EQ(check.exit_code, 2);
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.err.substr(0, fault.size()), fault);
    // The export goes beside the issue, to a name nothing has made yet, so its absence at the end
    // shows that the refusal came before writing.
    const std::string exported = issue.scratch().File("exported");
    for (const std::string& mode : {std::string("--headless"), "--export-issue " + exported}) {
      SCOPED_TRACE(mode);
      const Ran run = RunProgram(mode + " --issue " + issue.dir(), issue.scratch());
      EXPECT_EQ(run.exit_code, 2);
      EXPECT_EQ(run.err, check.err);
    }
    EXPECT_FALSE(fs::exists(exported));
  }
}

// A picture source of the info page's size: any glyphs, white on blue.
std::string InfoPictureSource() {
  // Each of the three layers is 25 rows of 80 characters, one character for each cell, which makes
  // an 80x25 picture.
  std::string text = "title Info\nauthor A\ngroup G\ndate 19950701\nrows 25\n";
  for (const auto& [layer, cell] :
       {std::pair{"glyphs", 'x'}, {"foreground", 'f'}, {"background", '1'}}) {
    text += std::string(layer) + "\n";
    for (int row = 0; row < 25; ++row) text += std::string(80, cell) + "\n";
  }
  return text;
}

// A UTF-8 byte-order mark at the start of any text file of an issue is let go: the issue is
// as ready as without it. Anywhere else U+FEFF is a character with no code page 437 form.
TEST(CheckIssue, AByteOrderMarkStartingATextFileIsLetGo) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string ready =
      "issue \"Vortzine #0 (the sample issue)\" is ready: 4 sections with 8 titles, 7 articles "
      "in 168 lines of VORTZINE.DAT, 7 pictures, 2 modules\n";
  const std::vector<std::string> files = {"issue.toml", "articles/01-welcome.txt",
                                          "music/theme.score", "pictures/info.txt"};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    BrokenIssue issue;
    // The sample's info picture is binary, so a text source takes its place in each round and the
    // mark can be tried on a picture file too.
    issue.Write("pictures/info.txt", InfoPictureSource());
    issue.Replace("issue.toml", "pictures/INFO.BIN", "pictures/info.txt");
    // Added last, after Replace has edited issue.toml, so the mark is in front of the final text.
    issue.Write(file, mark + ReadFile(issue.File(file)));
    const Ran ran = RunProgram("--check-issue " + issue.dir(), issue.scratch());
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.out, issue.dir() + ": " + ready);
    EXPECT_EQ(ran.exit_code, 0);
  }
  BrokenIssue issue;
  issue.Replace("articles/01-welcome.txt", "\n", "\n" + mark);
  const Ran ran = RunProgram("--check-issue " + issue.dir(), issue.scratch());
  EXPECT_EQ(ran.err, issue.dir() +
                         "/articles/01-welcome.txt:2: character U+FEFF (byte order mark) at "
                         "column 1 has no printable code page 437 byte (delete it)\n");
}

// Links that stay inside the folder are its own files: to a folder or a file, relative or
// absolute.
TEST(CheckIssue, LinksInsideTheFolderStayFine) {
  BrokenIssue issue;
  fs::rename(issue.File("articles"), issue.File("texts"));
  fs::create_symlink("texts", issue.File("articles"));
  fs::rename(issue.File("texts/01-welcome.txt"), issue.File("welcome.txt"));
  // The target is sought from the folder the link really lies in, texts, so ../welcome.txt is the
  // file at the top of the issue. The article is reached through two links, first articles and
  // then this one.
  fs::create_symlink("../welcome.txt", issue.File("texts/01-welcome.txt"));
  fs::rename(issue.File("pictures/INTRO.BIN"), issue.File("INTRO.BIN"));
  fs::create_symlink(fs::canonical(issue.File("INTRO.BIN")), issue.File("pictures/INTRO.BIN"));
  const Ran ran = RunProgram("--check-issue " + issue.dir(), issue.scratch());
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_EQ(ran.err, "");
  // The counts equal those of the untouched sample, so the linked articles were read and none was
  // skipped.
  EXPECT_NE(ran.out.find("is ready: 4 sections with 8 titles, 7 articles in 168 lines"),
            std::string::npos)
      << ran.out;
}

}  // namespace
}  // namespace vz
