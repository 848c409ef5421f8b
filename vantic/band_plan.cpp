// SPDX-License-Identifier: MIT
#include "vantic/band_plan.h"

#include <iterator>
#include <optional>

namespace vantic {

namespace {

// The lowest local oscillator a push uses: band 0's, any band past the plan's, and a first push
// on a band below 0.
constexpr double kOscillatorFloorKHz = 22'000;

// The local oscillator of each band index from 0 up, kHz. Band 0, like every band past the end
// of the plan, takes the floor.
constexpr double kPlanKHz[] = {
    kOscillatorFloorKHz,  // band 0
    116'000,              // 1
    194'000,              // 2
    404'000,              // 3
    875'000,              // 4
    1'268'000,            // 5
    2'276'000,            // 6
    3'428'000,            // 7
    5'732'000,            // 8
    10'340'000,           // 9
    24'164'000,           // 10
};

// The transverter's IF window: a reading below the lowest IF stands for the usual one.
constexpr double kLowestIntermediateKHz = 27'000;
constexpr double kUsualIntermediateKHz = 28'100;

// A reading is in 10 Hz units.
constexpr double kReadingUnitsPerKHz = 100;

// The plan's oscillator for a band index; none for a band below 0 (the last one stays).
std::optional<double> LocalOscillatorKHz(std::int16_t band) {
  if (band < 0) return std::nullopt;
  if (static_cast<std::size_t>(band) < std::size(kPlanKHz)) return kPlanKHz[band];
  return kOscillatorFloorKHz;
}

}  // namespace

double PushOscillatorKHz(std::int16_t band, double last) {
  const double oscillator = LocalOscillatorKHz(band).value_or(last);
  return oscillator < kOscillatorFloorKHz ? kOscillatorFloorKHz : oscillator;
}

double IntermediateKHz(double reading) {
  const double khz = reading / kReadingUnitsPerKHz;
  return khz < kLowestIntermediateKHz ? kUsualIntermediateKHz : khz;
}

}  // namespace vantic
