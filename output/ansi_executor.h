// The ANSI driver's executor: the parser's events drawn on the console. It keeps no screen of
// its own (cursor, attribute and cells belong to the Machine), only what lives from one
// sequence to the next: reverse video, bright, the saved position.
#pragma once

#include <cstdint>
#include <functional>

#include "output/ansi_parser.h"

namespace vz {

class Machine;
class RemoteLink;

// Fixed at build time.
// Off: J without a parameter clears the whole screen (mode 2), not to its end (mode 0). K sets
// its own default afterwards and erases to the end of the line either way.
inline constexpr bool kEraseDefaultToEnd = false;
inline constexpr bool kReverseClearsBlink = true;
// The mode commands (h, l) do nothing, so the screen is always 80 columns of 25 rows here.
inline constexpr int kScreenColumns = 80;  // right edge for the erase commands
inline constexpr int kScreenRows = 25;     // bottom row for erasing to the end of the screen

// FormFeedHook and BellHook: called for form feed (12) and bell (7) on the text and replay
// paths. The magazine installs neither; while empty, both bytes do nothing there.
struct AnsiHooks {
  std::function<void()> form_feed = nullptr;
  std::function<void()> bell = nullptr;
};

class AnsiExecutor : public AnsiEvents {
 public:
  AnsiExecutor(Machine& pc, RemoteLink& link) : pc_(pc), link_(link) {}

  void InstallHooks(AnsiHooks hooks) { hooks_ = std::move(hooks); }

  void OnText(uint8_t byte) override;
  void OnControl(uint8_t byte) override;
  void OnSequence(const AnsiSequence& sequence) override;
  void OnAbandoned(const AnsiHeld& held) override;

 private:
  // One method per final byte; p1 and p2 are the first two parameters.
  void CursorTo(int p1, int p2);                              // H, f
  void CursorBy(int d_column, int d_row, int p1);             // A, B, C, D (multiples of p1)
  void EraseDisplay(int p1);                                  // J
  void EraseLine(int p1);                                     // K
  void SelectGraphicRendition(const AnsiSequence& sequence);  // m
  void DeviceStatusReport(int p1);                            // n
  void SavePosition();                                        // s
  void RestorePosition();                                     // u
  void Replay(const AnsiHeld& held);                          // any other final byte

  void ClampedMove(int column, int row);
  void EraseRegion(int x1, int y1, int x2, int y2);
  void EraseColumns(int a, int b);

  Machine& pc_;
  RemoteLink& link_;
  AnsiHooks hooks_;
  bool reverse_on_ = false;
  bool bright_on_ = false;
  uint8_t saved_column_ = 1;
  uint8_t saved_row_ = 1;
};

}  // namespace vz
