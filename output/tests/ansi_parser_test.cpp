// The ANSI driver's parser on its own: the events it sends for a byte stream, with the DOS
// driver's limits (ten held bytes, five digits, 16-bit values, five parameters, "=" and "?"
// ignored wherever they come).
#include "output/ansi_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

// Writes the events down: text as it came, <BEL> and <FF> for controls, CSI for a finished
// sequence (final byte, its `count` parameters with d for a defaulted one, the held bytes) and
// ABANDONED with the held bytes for a broken one. Bytes below 32 inside quotes show as {n}.
class EventLog : public AnsiEvents {
 public:
  void OnText(uint8_t byte) override { Append(byte); }
  void OnControl(uint8_t byte) override { log += byte == 7 ? "<BEL>" : "<FF>"; }
  void OnSequence(const AnsiSequence& s) override {
    log += "CSI ";
    Append(s.final_byte);
    log += ' ';
    for (int i = 0; i < s.count; ++i) {
      if (i > 0) log += ';';
      log += s.defaulted[i] ? "d" : std::to_string(s.values[i]);
    }
    log += ' ';
    AppendQuoted(s.held);
  }
  void OnAbandoned(const AnsiHeld& held) override {
    log += "ABANDONED ";
    AppendQuoted(held);
  }

  std::string log;

 private:
  void Append(uint8_t byte) {
    if (byte >= 32) {
      log += static_cast<char>(byte);
      return;
    }
    log += '{';
    log += std::to_string(byte);
    log += '}';
  }
  void AppendQuoted(const AnsiHeld& held) {
    log += '"';
    for (uint8_t byte : held) Append(byte);
    log += "\"|";
  }
};

struct ParserCase {
  const char* name;
  std::string bytes;
  std::string events;
};

const std::string E = "\x1b";

const ParserCase kParserCases[] = {
    {"text and controls", "Hi\x07\x0c!", "Hi<BEL><FF>!"},
    {"control bytes other than 7 and 12 are text", "a\b\r\n", "a{8}{13}{10}"},
    {"a sequence with two parameters", E + "[1;2m", "CSI m 1;2 \"[1;2m\"|"},
    {"no parameter: one, defaulted", E + "[m", "CSI m d \"[m\"|"},
    {"an empty first parameter", E + "[;5H", "CSI H d;5 \"[;5H\"|"},
    {"a separator at the end gives a defaulted last one", E + "[5;H", "CSI H 5;d \"[5;H\"|"},
    {"= and ? are ignored wherever they come", E + "[?1=;?=2H", "CSI H 1;2 \"[?1=;?=2H\"|"},
    {"only five digits count", E + "[0000012C", "CSI C 0 \"[0000012C\"|"},
    {"a value keeps its low 16 bits", E + "[65546C", "CSI C 10 \"[65546C\"|"},
    {"above 32767 reads as negative", E + "[99999C", "CSI C -31073 \"[99999C\"|"},
    {"ten bytes are held: the final byte is not", E + "[123456789z", "CSI z 12345 \"[123456789\"|"},
    {"five parameters", E + "[1;2;3;4;5m", "CSI m 1;2;3;4;5 \"[1;2;3;4;5\"|"},
    {"ESC and a byte other than [", E + "x" + "y", "ABANDONED \"x\"|y"},
    {"ESC ESC", E + E + "[m", "ABANDONED \"{27}\"|[m"},
    {"two semicolons", E + "[1;;2m", "ABANDONED \"[1;;\"|2m"},
    {"a sixth parameter: abandoned at the eleventh byte, which is not held", E + "[1;2;3;4;5;6m",
     "ABANDONED \"[1;2;3;4;5\"|6m"},
    {"a new ESC inside a sequence is its final byte", E + "[1" + E + "[0m",
     "CSI {27} 1 \"[1{27}\"|[0m"},
    {"a form feed as the final byte", E + "[\x0c", "CSI {12} d \"[{12}\"|"},
    {"a bell in the parameters is the final byte", E + "[2\x07", "CSI {7} 2 \"[2{7}\"|"},
    {"the parser is back in text after each", E + "[H" + "a" + E + "x" + "b" + E + "[;;",
     "CSI H d \"[H\"|aABANDONED \"x\"|bABANDONED \"[;;\"|"},
};

TEST(AnsiParser, EventsForEachByteStream) {
  for (const ParserCase& c : kParserCases) {
    SCOPED_TRACE(c.name);
    EventLog log;
    AnsiParser parser(log);
    for (char byte : c.bytes) parser.Put(static_cast<uint8_t>(byte));
    EXPECT_EQ(log.log, c.events);
  }
}

// A sequence may arrive in any number of pieces: nothing is sent before its final byte.
TEST(AnsiParser, NothingIsSentBeforeTheFinalByte) {
  EventLog log;
  AnsiParser parser(log);
  for (char byte : E + "[?12;=5") {
    parser.Put(static_cast<uint8_t>(byte));
    EXPECT_EQ(log.log, "") << byte;
  }
  parser.Put('H');
  EXPECT_EQ(log.log, "CSI H 12;5 \"[?12;=5H\"|");
}

// All five are converted whatever the count: the absent ones as 1, defaulted.
TEST(AnsiParser, AbsentParametersAreOneAndDefaulted) {
  struct LastSequence : AnsiEvents {
    void OnText(uint8_t) override {}
    void OnControl(uint8_t) override {}
    void OnSequence(const AnsiSequence& s) override { last = s; }
    void OnAbandoned(const AnsiHeld&) override {}
    AnsiSequence last;
  } events;
  AnsiParser parser(events);
  for (char byte : E + "[7;;") parser.Put(static_cast<uint8_t>(byte));  // abandoned
  for (char byte : E + "[12m") parser.Put(static_cast<uint8_t>(byte));
  EXPECT_EQ(events.last.count, 1);
  EXPECT_EQ(events.last.values[0], 12);
  EXPECT_FALSE(events.last.defaulted[0]);
  for (int i = 1; i < AnsiSequence::kMaxParams; ++i) {
    EXPECT_EQ(events.last.values[i], 1) << i;
    EXPECT_TRUE(events.last.defaulted[i]) << i;
  }
}

TEST(AnsiParser, ResetForgetsTheSequenceInProgress) {
  EventLog log;
  AnsiParser parser(log);
  for (char byte : E + "[4") parser.Put(static_cast<uint8_t>(byte));
  parser.Reset();
  for (char byte : std::string("H") + E + "[m") parser.Put(static_cast<uint8_t>(byte));
  EXPECT_EQ(log.log, "HCSI m d \"[m\"|");
}

}  // namespace
}  // namespace vz
