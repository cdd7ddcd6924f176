/*
 * Fills a DisplayAdapter record from the video BIOS and the console, then switches the console
 * between its base mode and that mode with the small font. After setting a mode both switches read
 * the row count back from the machine, so the record follows what really shows. The record's
 * adapter code gates the way in, its row count the way out.
 */
#include "display/line_modes.h"

#include "machine/machine.h"

namespace vz {

namespace {
constexpr uint8_t kDisplayCombinationService = 0x1A;  // AL after a supported function 1Ah
constexpr uint8_t kMonochromeTextMode = 7;
constexpr int kSmallFont = 256;
}  // namespace

uint8_t AdapterCodeFor(uint8_t display_combination) {
  switch (display_combination) {
    case 0x00:
      return kNoDisplay;
    case 0x01:
      return kMonochromeAdapter;
    case 0x04:
      return kEgaColour;
    case 0x05:
      return kEgaMonochrome;
    case 0x07:
      return kVgaMonochrome;
    case 0x08:
      return kVgaColour;
    case 0x0A:
    case 0x0C:
      return kMcgaColour;
    case 0x0B:
      return kMcgaMonochrome;
    default:
      return kColourGraphicsAdapter;
  }
}

uint8_t DetectAdapter(const Machine& pc) {
  uint8_t al = 0;
  uint8_t bl = 0;
  pc.ReadDisplayCombination(al, bl);
  if (al == kDisplayCombinationService) return AdapterCodeFor(bl);
  // The emulated BIOS always has the service; a BIOS without it (and without EGA information)
  // is taken for a colour graphics adapter.
  return kColourGraphicsAdapter;
}

DisplayAdapter::DisplayAdapter(const Machine& pc)
    : colour_graphics(false),
      columns(80),
      rows(static_cast<uint8_t>(pc.ConsoleRows())),
      video_segment(pc.GetVideoMode() == kMonochromeTextMode ? 0xB000 : 0xB800),
      adapter_code(DetectAdapter(pc)) {
  // Set in the body because colour_graphics is declared before adapter_code, so it is initialised
  // while that code is still unset.
  colour_graphics = adapter_code == kColourGraphicsAdapter;
}

void Enter50Lines(Machine& pc, DisplayAdapter& adapter) {
  // Relies on the order of the enum: codes 5 to 8 are EGA and VGA, and both MCGA codes fall below.
  if (adapter.adapter_code < kEgaMonochrome || adapter.adapter_code > kVgaColour) return;
  // The mask drops a font flag already set: 259 becomes 3, then 259 again, so repeated calls never
  // add 256 twice.
  pc.SetTextMode((pc.CurrentMode() & 0xFF) + kSmallFont);
  adapter.rows = static_cast<uint8_t>(pc.ConsoleRows());
}

void Leave50Lines(Machine& pc, DisplayAdapter& adapter) {
  if (adapter.rows == 25) return;
  pc.SetTextMode(pc.CurrentMode() & 0xFF);
  adapter.rows = static_cast<uint8_t>(pc.ConsoleRows());
}

}  // namespace vz
