#include "bridge/band_plan.h"

namespace bridge {

std::optional<double> LocalOscillatorKHz(std::int16_t band) {
  switch (band) {
    case 1: return 116000;
    case 2: return 194000;
    case 3: return 404000;
    case 4: return 875000;
    case 5: return 1268000;
    case 6: return 2276.0 * 1000;
    case 7: return 3428.0 * 1000;
    case 8: return 5732.0 * 1000;
    case 9: return 10340.0 * 1000;
    case 10: return 24164.0 * 1000;
    default: break;
  }
  if (band < 0) return std::nullopt;
  return 22000;  // band 0, and 11 and above
}

double IntermediateKHz(double reading) {
  double khz = reading / 100;
  return khz < 27000 ? 28100 : khz;
}

}  // namespace bridge
