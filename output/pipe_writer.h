// The pipe-code writer: every text the magazine writes through its own output passes here.
// "|W" and friends select colours; everything reaches the ANSI driver and, when the line is up,
// the remote side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

class Machine;
class AnsiTerminal;
class RemoteLink;

// The attribute a pipe-code letter selects, or nothing for a letter that is not a code.
std::optional<uint8_t> PipeCodeAttr(uint8_t letter);
// The ANSI sequence that selects the attribute: "ESC[0" and only what differs from light grey
// on black, then "m".
std::string ColourSequence(uint8_t attr);

class PipeWriter {
 public:
  PipeWriter(Machine& pc, AnsiTerminal& ansi, RemoteLink& link);

  // Writes the text (at most 255 characters) through the writer loop.
  void WritePipe(std::string_view text);
  // The text with a carriage return appended (none when it already holds 255 characters).
  void WritePipeLine(std::string_view text);

 private:
  void WriterLoop(std::string_view text);
  void SetColour(uint8_t attr);
  void EmitChar(uint8_t ch);
  bool LineCheck();

  Machine& pc_;
  AnsiTerminal& ansi_;
  RemoteLink& link_;
};

}  // namespace vz
