// What a DOS ANSI driver and the ANSI-BBS terminals of today's callers both take: colours as
// ESC[...m in the old form (0 reset, 1 bright, 30-37, 40-47, 5), and the bytes they act on
// instead of drawing a glyph.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vz {

// Appends the sequence that takes a driver whose attribute is `from` (nothing: not known) to the
// PC attribute `to`, appending nothing when they are the same. Bit 7 is SGR 5, whatever the far
// end makes of it (blinking, or with iCE colours a bright background). Only 0 turns bright or
// bit 7 off in these drivers, and a background colour drops bit 7 in a DOS driver, so either may
// cost a reset; the parameters never pass the DOS driver's five, and an empty ESC[m (bright in
// the DOS driver) is never sent.
// With `black` kExplicit a black background after a reset is sent as 40 too: a caller's terminal
// takes a reset to mean its own default background, which on a light theme is white.
enum class BlackBackground { kByReset, kExplicit };
void AppendRendition(std::optional<uint8_t> from, uint8_t to, std::string& out,
                     BlackBackground black = BlackBackground::kByReset);

// The full sequence for an attribute from any state: reset, then what differs from attribute 7.
std::string Rendition(uint8_t attr);

// Bytes a DOS ANSI driver acts on instead of drawing (bell, backspace, line feed, form feed,
// carriage return, end of file, escape).
bool DriverActsOn(uint8_t ch);

// What a caller's line may carry for a cell's code page 437 byte: the byte itself, or a space
// for those a terminal acts on (the DOS driver's, and also NUL, tab and DEL).
uint8_t LineByteForCell(uint8_t ch);

}  // namespace vz
