/*
 * Bytes as terminals send them go into a KeyDecoder, and the keys that come out are compared with
 * a list. Feed takes bytes with their arrival time and Poll tells the decoder that time has passed
 * without any; both add keys to the caller's vector. Since an ESC may be a key or the start of a
 * sequence, the decoder holds it until more bytes or a pause of 50 ms decide. Times are plain
 * numbers passed in, so no test has to sleep.
 */
#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

// Times are in nanoseconds.
constexpr int64_t kMs = 1'000'000;

TerminalKey K(PcKey key) {
  return TerminalKey{TerminalKey::Kind::kKey, key};
}
TerminalKey X(uint8_t scan_code) {
  return K(ExtendedKey(scan_code));
}
const TerminalKey kBreak{TerminalKey::Kind::kCtrlBreak, {}};
const TerminalKey kSuspend{TerminalKey::Kind::kSuspend, {}};
const TerminalKey kEscape = K(PcKey{27, scan::kEscape});
const TerminalKey kEnter = K(PcKey{13, scan::kEnter});

// All bytes arrive at time 0, so no pause falls between them. The Poll at the timeout is what
// releases an ESC left at the end.
std::vector<TerminalKey> DecodeAll(const std::string& bytes) {
  KeyDecoder d;
  std::vector<TerminalKey> out;
  d.Feed(bytes, 0, out);
  d.Poll(KeyDecoder::kEscapeTimeoutNs, out);
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<TerminalKey> keys;
};

TEST(KeyDecoderTest, DecodesTheFormsTerminalsSend) {
  // The function keys run from 59 for F1 to 68 for F10. Some literals are split in two because a
  // hex escape swallows every hex digit after it: "\xac" followed directly by a would be read as
  // one number.
  const std::vector<Case> cases = {
      {"letters", "aZ1", {K(CharKey('a')), K(CharKey('Z')), K(CharKey('1'))}},
      {"CR is Enter", "\r", {kEnter}},
      {"LF is Enter", "\n", {kEnter}},
      {"DEL is Backspace", "\x7f", {K(PcKey{8, scan::kBackspace})}},
      {"tab", "\t", {K(PcKey{9, scan::kTab})}},
      {"space", " ", {K(PcKey{' ', scan::kSpace})}},
      {"Ctrl-C", "\x03", {kBreak}},
      {"Ctrl-Z", "\x1a", {kSuspend}},
      {"CSI arrows",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {X(scan::kUp), X(scan::kDown), X(scan::kRight), X(scan::kLeft)}},
      {"SS3 arrows",
       "\x1bOA\x1bOB\x1bOC\x1bOD",
       {X(scan::kUp), X(scan::kDown), X(scan::kRight), X(scan::kLeft)}},
      {"modifiers ignored",
       "\x1b[1;5A\x1b[1;2D\x1b[5;3~",
       {X(scan::kUp), X(scan::kLeft), X(scan::kPgUp)}},
      {"home and end",
       "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {X(scan::kHome), X(scan::kEnd), X(scan::kHome), X(scan::kEnd), X(scan::kHome), X(scan::kEnd),
        X(scan::kHome), X(scan::kEnd)}},
      {"editing keys",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {X(scan::kIns), X(scan::kDel), X(scan::kPgUp), X(scan::kPgDn)}},
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
      {"modified F1", "\x1b[1;2P", {X(59)}},
      {"F5-F10",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {X(63), X(64), X(65), X(66), X(67), X(68)}},
      {"old xterm F1-F5",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {X(59), X(60), X(61), X(62), X(63)}},
      {"Linux console F1-F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {X(59), X(60), X(61), X(62), X(63)}},
      {"keypad Enter", "\x1bOM", {kEnter}},
      {"unknown sequence dropped", "\x1b[99~\x1b[?1;2cq", {K(CharKey('q'))}},
      {"SGR mouse reports dropped", "\x1b[<0;12;5M\x1b[<0;12;5mq", {K(CharKey('q'))}},
      // ESC [ M and three raw bytes: button and column, row (each plus 32, up to 255).
      {"X10 mouse press and release dropped",
       "\x1b[M !!\x1b[M#\xff\x80"
       "q",
       {K(CharKey('q'))}},
      {"X10 mouse report of control-looking bytes dropped", "\x1b[M`\x1b\x03q", {K(CharKey('q'))}},
      {"lone ESC at the end", "\x1b", {kEscape}},
      {"ESC then a letter", "\x1bx", {kEscape, K(CharKey('x'))}},
      {"two ESCs", "\x1b\x1b", {kEscape, kEscape}},
      {"UTF-8 to CP437", "\xc3\xa9\xe2\x96\x91", {K(CharKey(0x82)), K(CharKey(0xB0))}},
      {"UTF-8 shown by a control byte is not that key", "\xe2\x86\x90", {}},
      {"UTF-8 with no CP437 form",
       "\xe2\x82\xac"
       "a",
       {K(CharKey('a'))}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoderTest, SequencesSplitAcrossReadsStillDecode) {
  const std::string all = "\x1b[1;5A\x1bOP\x1b[21~\x1b[M !!\xc3\xa9";
  const std::vector<TerminalKey> want = {X(scan::kUp), X(59), X(68), K(CharKey(0x82))};
  // Every cut leaves both parts non-empty. The second comes 10 ms later, well inside the 50 ms, so
  // a held start must be joined to its rest. The mouse report gives no key, which leaves four.
  for (std::size_t cut = 1; cut < all.size(); ++cut) {
    KeyDecoder d;
    std::vector<TerminalKey> out;
    d.Feed(all.substr(0, cut), 0, out);
    d.Feed(all.substr(cut), 10 * kMs, out);
    d.Poll(20 * kMs, out);
    EXPECT_EQ(out, want) << "cut at " << cut;
  }
}

TEST(KeyDecoderTest, LoneEscapeWaitsForThePause) {
  KeyDecoder d;
  std::vector<TerminalKey> out;
  d.Feed("\x1b", 0, out);
  // The limit is inclusive: at 49 ms the ESC is still held, at 50 ms it is a key.
  d.Poll(49 * kMs, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.Holding());
  d.Poll(50 * kMs, out);
  EXPECT_EQ(out, std::vector<TerminalKey>{kEscape});
  EXPECT_FALSE(d.Holding());
}

TEST(KeyDecoderTest, BytesAfterThePauseAreANewKey) {
  // Escape, then a moment later '[' and 'A' typed by hand: not the Up arrow.
  KeyDecoder d;
  std::vector<TerminalKey> out;
  d.Feed("\x1b", 0, out);
  // No Poll comes between the two reads, so Feed itself must see that 80 ms have passed and
  // release the held ESC before it looks at the new bytes.
  d.Feed("[A", 80 * kMs, out);
  EXPECT_EQ(out, (std::vector<TerminalKey>{kEscape, K(CharKey('[')), K(CharKey('A'))}));
}

TEST(KeyDecoderTest, UnfinishedSequenceGivesEscapeAndItsBytes) {
  KeyDecoder d;
  std::vector<TerminalKey> out;
  d.Feed("\x1b[", 0, out);
  d.Poll(60 * kMs, out);
  EXPECT_EQ(out, (std::vector<TerminalKey>{kEscape, K(CharKey('['))}));
  // A mouse report cut off is no key at all.
  out.clear();
  // Only one of the three raw bytes has come. After the pause the piece is dropped whole, unlike
  // ESC [ above, because its bytes were never typed; Holding must then be false, or later keys
  // would be taken for the rest.
  d.Feed("\x1b[M!", 100 * kMs, out);
  d.Poll(200 * kMs, out);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(d.Holding());
}

// A door asks the caller's terminal questions; the answers come in among the keys.
TEST(KeyDecoderTest, KeptReportsAreTakenOutOfTheKeys) {
  KeyDecoder d;
  d.KeepReports(true);
  std::vector<TerminalKey> out;
  // Replies ending in R or $y are taken out whole and in order, while 15~ between them is still
  // F5, kF1 + 4.
  d.Feed("a\x1b[1;2Rb\x1b[?33;1$y\x1b[15~\x1b[80;1R", 0, out);
  EXPECT_EQ(out, (std::vector<TerminalKey>{K(CharKey('a')), K(CharKey('b')), X(scan::kF1 + 4)}));
  EXPECT_EQ(d.TakeReports(), (std::vector<std::string>{"\x1b[1;2R", "\x1b[?33;1$y", "\x1b[80;1R"}));
  // Taking the reports empties the store, so none is handed over twice.
  EXPECT_TRUE(d.TakeReports().empty());
  // Not kept, a position report is what xterm sends for Shift-F3, and a mode report is dropped.
  EXPECT_EQ(DecodeAll("\x1b[1;2R\x1b[?33;1$y"), (std::vector<TerminalKey>{X(scan::kF1 + 2)}));
}

}  // namespace
}  // namespace vz
