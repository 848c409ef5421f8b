// SPDX-License-Identifier: MIT
#pragma once
// The transverter's band plan and IF rule, in kHz.
#include <cstdint>

namespace vantic {

// The local oscillator a push on `band` uses, given the one the last push used (`last`, 0
// before the first): the plan's for a band of 0 or more; for a band below 0 the last one again,
// but never below the plan's floor of 22 000 kHz, which only a first push on such a band meets.
double PushOscillatorKHz(std::int16_t band, double last);

// The IF in kHz for a reading in 10 Hz units: below 27 000 kHz the transverter's usual
// 28 100 kHz is taken instead.
double IntermediateKHz(double reading);

}  // namespace vantic
