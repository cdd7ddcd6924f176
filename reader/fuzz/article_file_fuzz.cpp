// Any bytes as VORTZINE.DAT: the reader loads an article from them and scrolls it; the buffer
// and counters stay in their bounds and the console keeps its cursor on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "display/palette.h"
#include "reader/article_reader.h"
#include "reader/dos_text_file.h"
#include "testing/fake_dos_drive.h"
#include "testing/fake_music_kit.h"
#include "testing/test_machine.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckLoad(const vz::ArticleReader& reader, int16_t first, int16_t last) {
  const uint16_t count = reader.LineCount();
  Check(count >= 1 && count <= vz::kArticleCapacity);
  Check(last < first || count <= last - first + 1);
  for (int i = 1; i <= vz::kArticleCapacity; ++i) {
    const std::string& line = reader.ArticleLines()[i];
    Check(line.size() <= vz::kArticleLineWidth);
    if (i > count) Check(line == " ");
  }
}

void ReadTheArticle(std::string bytes, bool with_viewer) {
  vz::testing::TestPc t;
  vz::testing::FakeDosDrive drive;
  drive.files["VORTZINE.DAT"] = {std::move(bytes), std::nullopt};
  vz::testing::FakeMusicKit player;
  vz::Palette palette(t.pc, player);
  vz::ArticleReader reader(t.pc, player, palette, drive);
  // An article, a range longer than the buffer and a range given backwards.
  const int16_t ranges[][2] = {{21, 43}, {1, 250}, {5, 2}};
  for (const auto& range : ranges) {
    vz::DosTextFile file(drive);
    Check(file.Open("VORTZINE.DAT"));
    reader.LoadArticleLines(file, range[0], range[1]);
    Check(file.error() == 0);
    CheckLoad(reader, range[0], range[1]);
  }
  if (!with_viewer) return;
  // The viewer on the first of them: down to the end and back, then Escape.
  for (int i = 0; i < 3; ++i) t.front.pending.push_back(vz::ExtendedKey(80));
  t.front.pending.push_back(vz::ExtendedKey(72));
  t.front.pending.push_back(vz::CharKey(27));
  reader.ReadArticle(21, 43);
  CheckLoad(reader, 21, 43);
  Check(reader.TopLine() >= 1 &&
        (reader.LineCount() <= 12 || reader.TopLine() <= reader.LineCount() - 12));
  Check(t.pc.CursorColumn() >= 1 && t.pc.CursorColumn() <= vz::kColumns && t.pc.CursorRow() >= 1 &&
        t.pc.CursorRow() <= t.pc.ConsoleRows());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The viewer's fades take most of the time: it runs on every eighth input, and on the first,
  // so that a single input given again always reaches it.
  static int inputs = 0;
  const bool with_viewer = inputs++ % 8 == 0;
  ReadTheArticle(std::string(reinterpret_cast<const char*>(data), size), with_viewer);
  return 0;
}
