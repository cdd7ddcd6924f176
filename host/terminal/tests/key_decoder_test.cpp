/*
 * Feeds a KeyDecoder the bytes terminals send and compares the PC keys that come out, in order,
 * with the expected ones. The tests are tables of cases, each case with a fresh decoder because
 * bytes held from one read carry over to the next. Time is passed in as plain numbers, so no test
 * sleeps: Feed takes the bytes with the moment they were read, and Poll tells the decoder how late
 * it is. What is still held after the last Feed shows only through Poll and Holding.
 */
#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

// Nanoseconds in a millisecond; Feed and Poll take their times in nanoseconds.
constexpr int64_t kMs = 1'000'000;

TerminalKey K(PcKey key) {
  return TerminalKey{TerminalKey::Kind::kKey, key};
}
// An extended key is known by its scan code alone: X(59) is F1 and X(68) is F10.
TerminalKey X(uint8_t scan_code) {
  return K(ExtendedKey(scan_code));
}
// Ctrl-C and Ctrl-Z come out as kinds of their own with an empty key, not as characters 3 and 26.
const TerminalKey kBreak{TerminalKey::Kind::kCtrlBreak, {}};
const TerminalKey kSuspend{TerminalKey::Kind::kSuspend, {}};
const TerminalKey kEscape = K(PcKey{27, scan::kEscape});
const TerminalKey kEnter = K(PcKey{13, scan::kEnter});
const TerminalKey kQ = K(CharKey('q'));

// The bytes in one read, or one byte a read, and then the pause.
std::vector<TerminalKey> DecodeAll(const std::string& bytes, bool one_by_one = false) {
  KeyDecoder d;
  std::vector<TerminalKey> out;
  if (one_by_one) {
    // Built by length, so that a zero byte would still be fed as one byte. All reads happen at
    // time 0, so the pause cannot pass between them.
    for (const char c : bytes) d.Feed(std::string(1, c), 0, out);
  } else {
    d.Feed(bytes, 0, out);
  }
  // The bytes came at 0, so this is the first moment the pause is over: a lone ESC becomes Escape
  // only here.
  d.Poll(KeyDecoder::kEscapeTimeoutNs, out);
  EXPECT_FALSE(d.Holding());
  return out;
}

// A std::string made from a bare literal ends at its first zero byte, which is why the Ctrl-Space
// row builds its string by length.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<TerminalKey> keys;
};

TEST(KeyDecoderTest, DecodesTheFormsTerminalsSend) {
  // Many rows end in q to show that dropping a sequence stops at its last byte and typing goes on.
  // The arrow U+2190 must give nothing: code page 437 draws it for byte 27, which would otherwise
  // come out as Escape. In the second X10 row the ESC and Ctrl-C bytes are coordinates, so they
  // must not end the program. The literal before "a" is split because a is a hex digit and would
  // be read into the \xac escape.
  const std::vector<Case> cases = {
      {"letters", "aZ1", {K(CharKey('a')), K(CharKey('Z')), K(CharKey('1'))}},
      {"CR is Enter", "\r", {kEnter}},
      {"LF is Enter", "\n", {kEnter}},
      {"DEL is Backspace", "\x7f", {K(PcKey{8, scan::kBackspace})}},
      {"BS is Backspace", "\x08", {K(PcKey{8, scan::kBackspace})}},
      {"tab", "\t", {K(PcKey{9, scan::kTab})}},
      {"space", " ", {K(PcKey{' ', scan::kSpace})}},
      {"Ctrl-Space is no key", std::string(1, '\0'), {}},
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
      {"Shift-Tab", "\x1b[Z", {X(scan::kTab)}},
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
      {"Linux console form of another letter dropped", "\x1b[[Fq", {kQ}},
      {"Linux console form broken off by a digit", "\x1b[[1", {K(CharKey('1'))}},
      {"keypad Enter", "\x1bOM", {kEnter}},
      {"unknown sequence dropped", "\x1b[99~\x1b[?1;2cq", {kQ}},
      {"sequence broken off by a control byte", "\x1b[1;\tq", {K(PcKey{9, scan::kTab}), kQ}},
      {"sequence too long to be a key dropped",
       "\x1b[" + std::string(32, '1') + "q",
       {K(CharKey('1')), kQ}},
      {"SGR mouse reports dropped", "\x1b[<0;12;5M\x1b[<0;12;5mq", {kQ}},
      // ESC [ M and three raw bytes: button and column, row (each plus 32, up to 255).
      {"X10 mouse press and release dropped",
       "\x1b[M !!\x1b[M#\xff\x80"
       "q",
       {kQ}},
      {"X10 mouse report of control-looking bytes dropped", "\x1b[M`\x1b\x03q", {kQ}},
      {"lone ESC at the end", "\x1b", {kEscape}},
      {"ESC then a letter", "\x1bx", {kEscape, K(CharKey('x'))}},
      {"two ESCs", "\x1b\x1b", {kEscape, kEscape}},
      {"UTF-8 to CP437", "\xc3\xa9\xe2\x96\x91", {K(CharKey(0x82)), K(CharKey(0xB0))}},
      {"UTF-8 shown by a control byte is not that key", "\xe2\x86\x90", {}},
      {"UTF-8 with no CP437 form",
       "\xe2\x82\xac"
       "a",
       {K(CharKey('a'))}},
      {"UTF-8 of four bytes has no CP437 form", "\xf0\x9f\x8e\xb5q", {kQ}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
}

// Typed bytes that are no UTF-8 character give no key; what follows them still does.
TEST(KeyDecoderTest, MalformedUtf8GivesNoKey) {
  // A lax decoder would find characters here: E0 83 A9 adds up to E9, e acute, and C1 81 to 41,
  // the letter A. ED A0 80 is D800, the first surrogate, and F4 90 80 80 is 110000, one past the
  // last code point. A byte that breaks a character off is read afresh: after E2, the C3 A9 still
  // gives 0x82.
  const std::vector<Case> cases = {
      {"stray continuation bytes", "\x80\xbfq", {kQ}},
      {"overlong e acute", "\xe0\x83\xa9q", {kQ}},
      {"overlong in two bytes", "\xc1\x81q", {kQ}},
      {"surrogate", "\xed\xa0\x80q", {kQ}},
      {"above U+10FFFF", "\xf4\x90\x80\x80q", {kQ}},
      {"lead bytes that open nothing", "\xf5\xfe\xffq", {kQ}},
      {"broken off by a letter", "\xe2\x96q", {kQ}},
      {"broken off by another character", "\xe2\xc3\xa9", {K(CharKey(0x82))}},
      {"broken off by ESC", "\xc3\x1b[A", {X(scan::kUp)}},
      {"cut off at the end", "q\xe2\x96", {kQ}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoderTest, SequencesSplitAcrossReadsStillDecode) {
  // The mouse report and the broken-off E2 96 leave no key, so neither appears in the wanted list.
  // The string ends in a complete sequence, so the last key needs no pause.
  const std::string all =
      "\x1b[1;5A\x1bOP\x1b[21~\x1b[M !!\xc3\xa9\x1b[[B\xe2\x96\x91\xe2\x96q\x1b[1;2R\x1bOM";
  const std::vector<TerminalKey> want = {
      X(scan::kUp),     X(59), X(68), K(CharKey(0x82)), X(60), K(CharKey(0xB0)), kQ,
      X(scan::kF1 + 2), kEnter};
  EXPECT_EQ(DecodeAll(all), want);
  EXPECT_EQ(DecodeAll(all, true), want);
  // Each cut leaves bytes on both sides. The second read at 10 ms and the poll at 20 ms fall
  // within the pause, so an ESC at the cut must wait for its rest.
  for (std::size_t cut = 1; cut < all.size(); ++cut) {
    KeyDecoder d;
    std::vector<TerminalKey> out;
    d.Feed(all.substr(0, cut), 0, out);
    d.Feed(all.substr(cut), 10 * kMs, out);
    d.Poll(20 * kMs, out);
    EXPECT_EQ(out, want) << "cut at " << cut;
  }
}

// Reads at given times, then a poll: the keys, and whether bytes are still held.
struct TimedCase {
  const char* name;
  std::vector<std::pair<std::string, int64_t>> reads;
  int64_t poll_ms = 0;
  std::vector<TerminalKey> keys;
  bool holding = false;
};

TEST(KeyDecoderTest, TheEscapePause) {
  // The pause is 50 ms, and the 50th counts as over. In the row with a read at 80 ms, Feed must
  // let the old ESC go before it takes "[A", or the three would join into Up. In the last row only
  // 20 ms have passed since the "1" but 50 since the ESC, so the bytes come out.
  const std::vector<TimedCase> cases = {
      {"a lone ESC waits for the pause", {{"\x1b", 0}}, 49, {}, true},
      {"a lone ESC is Escape after it", {{"\x1b", 0}}, 50, {kEscape}, false},
      // Escape, then a moment later '[' and 'A' typed by hand: not the Up arrow.
      {"bytes after the pause are a new key",
       {{"\x1b", 0}, {"[A", 80 * kMs}},
       80,
       {kEscape, K(CharKey('[')), K(CharKey('A'))},
       false},
      {"ESC [ alone is Escape and '['", {{"\x1b[", 0}}, 60, {kEscape, K(CharKey('['))}, false},
      {"an unfinished sequence is Escape and its bytes",
       {{"\x1b[1;", 0}},
       60,
       {kEscape, K(CharKey('[')), K(CharKey('1')), K(CharKey(';'))},
       false},
      {"an unfinished SS3 sequence", {{"\x1bO", 0}}, 60, {kEscape, K(CharKey('O'))}, false},
      {"a mouse report cut off is no key", {{"\x1b[M!", 0}}, 100, {}, false},
      {"a cut-off UTF-8 character is no key", {{"\xe2\x96", 0}}, 100, {}, false},
      {"a cut-off UTF-8 character waits", {{"\xe2\x96", 0}}, 49, {}, true},
      {"the pause counts from the first byte held",
       {{"\x1b[", 0}, {"1", 30 * kMs}},
       50,
       {kEscape, K(CharKey('[')), K(CharKey('1'))},
       false},
  };
  for (const TimedCase& c : cases) {
    KeyDecoder d;
    std::vector<TerminalKey> out;
    for (const auto& [bytes, at_ns] : c.reads) d.Feed(bytes, at_ns, out);
    d.Poll(c.poll_ms * kMs, out);
    EXPECT_EQ(out, c.keys) << c.name;
    // An empty key list can mean bytes waiting or bytes dropped; E2 96 gives no key at 49 ms or at
    // 100 ms, and only this tells the two apart.
    EXPECT_EQ(d.Holding(), c.holding) << c.name;
  }
}

// A door asks the caller's terminal questions; the answers come in among the keys.
TEST(KeyDecoderTest, KeptReportsAreTakenOutOfTheKeys) {
  struct ReportCase {
    const char* name;
    bool keep = false;
    std::string bytes;
    std::vector<TerminalKey> keys;
    std::vector<std::string> reports;
  };
  // ESC [1;2R is both the answer "row 1, column 2" and Shift-F3; when reports are kept, the ';'
  // decides for the report.
  const std::vector<ReportCase> cases = {
      {"kept",
       true,
       "a\x1b[1;2Rb\x1b[?33;1$y\x1b[15~\x1b[80;1R",
       {K(CharKey('a')), K(CharKey('b')), X(scan::kF1 + 4)},
       {"\x1b[1;2R", "\x1b[?33;1$y", "\x1b[80;1R"}},
      {"kept, a form with no ';' is still F3", true, "\x1b[R\x1b[1R", {X(61), X(61)}, {}},
      // Not kept, a position report is what xterm sends for Shift-F3, and a mode report is
      // dropped.
      {"not kept", false, "\x1b[1;2R\x1b[?33;1$y", {X(scan::kF1 + 2)}, {}},
  };
  for (const ReportCase& c : cases) {
    KeyDecoder d;
    d.KeepReports(c.keep);
    std::vector<TerminalKey> out;
    d.Feed(c.bytes, 0, out);
    EXPECT_EQ(out, c.keys) << c.name;
    EXPECT_EQ(d.TakeReports(), c.reports) << c.name;
    // Taking the reports empties the list, so a second call must not hand out the same answers
    // again.
    EXPECT_TRUE(d.TakeReports().empty()) << c.name;
  }
}

}  // namespace
}  // namespace vz
