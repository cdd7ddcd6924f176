#include "machine/beam.h"

namespace vz {

BeamPosition BeamAt(int64_t t_ns) {
  BeamPosition p;
  p.frame = t_ns / kFrameNs;
  const int64_t in_frame = t_ns % kFrameNs;
  p.line = static_cast<int>(in_frame / kLineNs);
  p.in_line_ns = in_frame % kLineNs;
  return p;
}

uint8_t StatusAt(int64_t t_ns) {
  const BeamPosition p = BeamAt(t_ns);
  uint8_t status = 0;
  if (p.line >= kVisibleLines || p.in_line_ns >= kDisplayEndNs) status |= kStatusBlank;
  if (p.line >= kRetraceFirstLine && p.line < kRetraceEndLine) status |= kStatusRetrace;
  return status;
}

int64_t NextStatusChange(int64_t t_ns) {
  const BeamPosition p = BeamAt(t_ns);
  const int64_t line_start = t_ns - p.in_line_ns;
  if (p.line < kVisibleLines) {
    // Visible line: blanking starts at the end of the shown characters, ends with the line,
    // except after line 399, where the vertical blanking carries on until the retrace.
    if (p.in_line_ns < kDisplayEndNs) return line_start + kDisplayEndNs;
    if (p.line + 1 < kVisibleLines) return line_start + kLineNs;
    return line_start + (kRetraceFirstLine - p.line) * kLineNs;
  }
  if (p.line < kRetraceFirstLine) return line_start + (kRetraceFirstLine - p.line) * kLineNs;
  if (p.line < kRetraceEndLine) return line_start + (kRetraceEndLine - p.line) * kLineNs;
  // After the retrace: the next change is the end of vertical blanking at the frame's end.
  return line_start + (kLinesPerFrame - p.line) * kLineNs;
}

}  // namespace vz
