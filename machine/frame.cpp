#include "machine/frame.h"

namespace vz {

Dac Frame::DacAtEnd() const {
  Dac dac = dac_at_start;
  for (const DacWrite& w : dac_writes) dac[w.index] = w.colour;
  return dac;
}

Dac DefaultVgaDac() {
  // Mode 3 loads the 64 EGA colours into entries 0-63: bits 0-2 are blue, green, red at 2/3,
  // bits 3-5 the same at 1/3. The rest of the DAC stays black.
  Dac dac{};
  for (int i = 0; i < 64; ++i) {
    auto level = [i](int high_bit, int low_bit) {
      return static_cast<uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
    };
    dac[i] = Rgb6{level(2, 5), level(1, 4), level(0, 3)};
  }
  return dac;
}

}  // namespace vz
