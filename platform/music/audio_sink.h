// Where prepared sound goes. The player only ever writes here from the program's own thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vz {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
};

}  // namespace vz
