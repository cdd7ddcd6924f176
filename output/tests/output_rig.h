// The output units on a test machine: remote link, ANSI driver and pipe-code writer, built in
// the program's order, with helpers to read what the screen shows.
#pragma once

#include <memory>
#include <string>

#include "output/ansi_terminal.h"
#include "output/pipe_writer.h"
#include "output/remote_link.h"
#include "testing/test_machine.h"

namespace vz::testing {

// A line that keeps what it is sent; the carrier stays until a test drops it.
struct RecordingLine : RemoteLineDriver {
  explicit RecordingLine(std::string& into) : sent(into) {}
  Transmitted Transmit(uint8_t byte, int) override {
    sent += static_cast<char>(byte);
    return Transmitted::kTaken;
  }
  uint8_t RequestStatus() override { return kCarrierDetectBit; }
  void Deinitialise() override {}
  std::string& sent;
};

// Asks a rig for remote mode off: no line at all.
struct WithoutLine {};

struct OutputRig {
  OutputRig() : OutputRig(nullptr) {}
  // Over the given line; without one, over a RecordingLine filling `sent`.
  explicit OutputRig(std::unique_ptr<RemoteLineDriver> driver)
      : link(t.pc, driver ? std::move(driver) : std::make_unique<RecordingLine>(sent)) {}
  explicit OutputRig(WithoutLine) : link(t.pc) {}

  void Feed(std::string_view bytes) {
    for (char c : bytes) ansi.AnsiPut(static_cast<uint8_t>(c));
  }
  // The characters of `count` cells from (column, row).
  std::string Chars(int column, int row, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(t.pc.CharAt(column + i, row));
    return s;
  }
  // Each cell's attribute as the pipe-code letter that selects it ('?' for any other).
  std::string Colours(int column, int row, int count) const {
    static constexpr char kLetters[] = "?bgcrmywDBGCRMYW";
    std::string s;
    for (int i = 0; i < count; ++i) {
      const uint8_t a = t.pc.AttrAt(column + i, row);
      s += a < 16 ? kLetters[a] : '?';
    }
    return s;
  }

  std::string sent;  // what a RecordingLine was sent
  TestPc t;
  RemoteLink link;
  AnsiTerminal ansi{t.pc, link};
  PipeWriter writer{t.pc, ansi, link};
};

}  // namespace vz::testing
