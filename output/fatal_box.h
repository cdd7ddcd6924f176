// The fatal message box: three growing frames with a title, three lines and the exit code,
// then the end of the program with that code.
#pragma once

#include <cstdint>
#include <string_view>

namespace vz {

class Machine;
class PipeWriter;
class RemoteLink;

[[noreturn]] void FatalBox(Machine& pc, PipeWriter& writer, RemoteLink& link,
                           std::string_view line1, std::string_view line2, std::string_view line3,
                           uint8_t exit_code, uint16_t delay_ms);

}  // namespace vz
