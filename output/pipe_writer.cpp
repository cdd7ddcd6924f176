#include "output/pipe_writer.h"

#include <array>
#include <string>

#include "formats/ansi_colours.h"
#include "machine/machine.h"
#include "machine/text.h"
#include "output/ansi_terminal.h"
#include "output/remote_link.h"

namespace vz {

namespace {
constexpr uint8_t kBar = '|';
constexpr uint8_t kCarriageReturn = 13;

struct PipeCode {
  uint8_t letter = 0;
  uint8_t attr = 0;
};
constexpr std::array<PipeCode, 17> kPipeCodes = {{
    {'b', 1},
    {'g', 2},
    {'c', 3},
    {'r', 4},
    {'m', 5},
    {'y', 6},
    {'w', 7},
    {'D', 8},
    {'B', 9},
    {'G', 10},
    {'C', 11},
    {'R', 12},
    {'M', 13},
    {'Y', 14},
    {'W', 15},
    {'(', 0xBE},
    {')', 0x3E},
}};
}  // namespace

std::optional<uint8_t> PipeCodeAttr(uint8_t letter) {
  for (const PipeCode& code : kPipeCodes) {
    if (code.letter == letter) return code.attr;
  }
  return std::nullopt;
}

std::string ColourSequence(uint8_t attr) {
  // Light grey foreground and black background need no number: the leading 0 selects them.
  std::string sequence = "\x1b[0";
  auto append_number = [&sequence](int n) {
    sequence += ';';
    sequence += std::to_string(n);
  };
  const int foreground = attr & 7;
  const int background = (attr >> 4) & 7;
  if (foreground != 7) append_number(30 + AnsiColourOfPc(foreground));
  if (background != 0) append_number(40 + AnsiColourOfPc(background));
  if ((attr & kAttrBright) != 0) sequence += ";1";
  if ((attr & kAttrBlink) != 0) sequence += ";5";
  sequence += 'm';
  return sequence;
}

PipeWriter::PipeWriter(Machine& pc, AnsiTerminal& ansi, RemoteLink& link)
    : pc_(pc), ansi_(ansi), link_(link) {}

void PipeWriter::WritePipe(std::string_view text) {
  WriterLoop(CutText(text));
}

void PipeWriter::WritePipeLine(std::string_view text) {
  Text line = CutText(text);
  if (line.size() < kMaxTextLength) line += static_cast<char>(kCarriageReturn);
  WriterLoop(line);
}

bool PipeWriter::LineCheck() {
  return link_.LineCheck(*this);
}

void PipeWriter::WriterLoop(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<uint8_t>(text[i]);
    if (ch == kBar) {
      if (++i == text.size()) break;  // a closing bar is dropped
      if (auto attr = PipeCodeAttr(static_cast<uint8_t>(text[i]))) {
        SetColour(*attr);
      } else {
        --i;  // not a code: the bar is lost and the letter is taken next as it stands
      }
    } else if (ch == kCarriageReturn) {
      // The line end goes to the console directly, past the ANSI driver and its state.
      pc_.ConsoleWriteByte(13);
      pc_.ConsoleWriteByte(10);
      if (LineCheck()) link_.RemoteWriteString("\r\n");
    } else {
      EmitChar(ch);
    }
  }
}

void PipeWriter::SetColour(uint8_t attr) {
  pc_.SetCurrentAttr(attr);
  // Through the writer loop, so that every byte reaches the emulator and the remote side.
  WriterLoop(ColourSequence(attr));
}

void PipeWriter::EmitChar(uint8_t ch) {
  ansi_.AnsiPut(ch);  // the local screen first
  if (LineCheck()) link_.RemoteWriteByte(ch);
}

}  // namespace vz
