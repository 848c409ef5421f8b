// SPDX-License-Identifier: MIT
#include "vantic/vantic_form.h"

#include "feed/number_text.h"
#include "vantic/band_plan.h"
#include "vantic/vantic_layout.h"

namespace vantic {

// Turns a reading into the frequency the logger should show and pushes it there. OnChange and the
// Set Rig button share SetRigSteps and differ only in how a step is run, under the retry rule or
// straight through. The steps hand values on through the window's fields and `exchange`, so their
// order matters: the band is read before the sum, and the sum is made before the push.
VanticForm::VanticForm(platform::Form& form, platform::LoopHost& host,
                       platform::Automation& automation)
    : StationWindow(station::kVanticDialect, {kQuitButton, kGetDataButton}, form, host,
                    automation) {}

void VanticForm::OnButton(int control_id) {
  if (control_id == kSetRigButton) SetRig();
}

void VanticForm::OnChange(const feed::Reading& reading, feed::RetryRule& rule) {
  freqflo = reading.freqflo;
  rule.Run([&] { form_.SetText(kReadingBox, feed::SignSlotText(freqflo)); });
  // A failing step comes back here, so the retry rule makes it again until the logger answers
  // and no reading is lost; the steps before it stay done.
  SetRigSteps([&](auto&& step) { rule.Run(step); });
}

void VanticForm::SetRig() {
  SetRigSteps([](auto&& step) { step(); });
}

template <class Run>
void VanticForm::SetRigSteps(Run&& run) {
  run([&] { link_.BindLogger(); });
  run([&] { link_.ReadLogFrequency(); });
  run([&] { link_.ReadBand(); });
  run([&] {
    // A negative band keeps the previous oscillator. In band 1, a reading of 2 850 000 gives 116
    // 000 + 28 500 = 144 500 kHz.
    if (auto oscillator = LocalOscillatorKHz(exchange.band)) bandf = *oscillator;
    freqflo2 = IntermediateKHz(freqflo);
    if (bandf < kOscillatorFloorKHz) bandf = kOscillatorFloorKHz;
    freqflo3 = bandf + freqflo2;
  });
  run([&] { link_.PushLogFrequency(freqflo3); });
  // Read again so the boxes show the logger's values after the push.
  run([&] { link_.ReadLogFrequency(); });
  run([&] { link_.ReadBand(); });
  run([&] {
    ShowLoggerValues();
    form_.SetText(kPushedBox, feed::DoubleText(freqflo3, form_.DecimalSeparator()));
  });
}

void VanticForm::ShowLoggerValues() {
  form_.SetText(kBandBox, feed::IntegerText(exchange.band));
  form_.SetText(kReceiveBox, feed::DoubleText(exchange.rx, form_.DecimalSeparator()));
}

}  // namespace vantic
