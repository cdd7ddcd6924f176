// The display adapter record and the switch between 25 text rows and the 8x8 font's 50 (43 on
// EGA), made only on adapters that can show it.
#pragma once

#include <cstdint>

namespace vz {

class Machine;

// Adapter codes as DetectAdapter reports them.
enum AdapterCode : uint8_t {
  kNoDisplay = 0,
  kMonochromeAdapter = 1,
  kColourGraphicsAdapter = 2,  // and anything not recognised
  kMcgaMonochrome = 3,
  kMcgaColour = 4,
  kEgaMonochrome = 5,
  kEgaColour = 6,
  kVgaMonochrome = 7,
  kVgaColour = 8,
};

// The adapter code for a display combination code (video BIOS function 1Ah).
uint8_t AdapterCodeFor(uint8_t display_combination);

// Asks the video BIOS which adapter and display are active.
uint8_t DetectAdapter(const Machine& pc);

struct DisplayAdapter {
  // Fills the record in from the video BIOS and the console.
  explicit DisplayAdapter(const Machine& pc);

  bool colour_graphics = false;  // the adapter code is 2
  uint8_t columns = 80;
  uint8_t rows = 25;  // the console's rows, kept up to date by the switches
  uint16_t video_segment = 0xB800;
  uint8_t adapter_code = kColourGraphicsAdapter;
};

inline uint8_t AdapterRows(const DisplayAdapter& adapter) {
  return adapter.rows;
}

// EGA and VGA: the current base mode with the 8x8 font. Elsewhere nothing changes.
void Enter50Lines(Machine& pc, DisplayAdapter& adapter);
// Back to the base mode's 25 rows; nothing happens when 25 rows show already.
void Leave50Lines(Machine& pc, DisplayAdapter& adapter);

}  // namespace vz
