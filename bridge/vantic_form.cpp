#include "bridge/vantic_form.h"

#include "bridge/band_plan.h"
#include "bridge/vantic_layout.h"
#include "feed/number_text.h"

namespace bridge {

VanticForm::VanticForm(platform::Form& form, platform::LoopHost& host,
                       platform::Automation& automation)
    : StationWindow(feed::LinkDialect::Vantic, {kQuitButton, kGetDataButton}, form, host,
                    automation) {}

void VanticForm::OnButton(int control_id) {
  if (control_id == kSetRigButton) SetRig();
}

void VanticForm::OnChange(const feed::Reading& reading, feed::RetryRule& rule) {
  freqflo = reading.freqflo;
  rule.Run([&] { form_.SetText(kReadingBox, feed::SignSlotText(freqflo)); });
  // The press runs Set Rig to completion; a failure inside it comes back here, so the retry rule
  // presses again until the logger answers and no reading is lost.
  rule.Run([&] { SetRig(); });
}

void VanticForm::SetRig() {
  link_.BindLogger();
  link_.ReadLogFrequency();
  link_.ReadBand();
  if (auto oscillator = LocalOscillatorKHz(exchange.band)) bandf = *oscillator;
  freqflo2 = IntermediateKHz(freqflo);
  if (bandf < kOscillatorFloorKHz) bandf = kOscillatorFloorKHz;
  freqflo3 = bandf + freqflo2;
  link_.PushLogFrequency(freqflo3);
  link_.RefreshFromLogger();
  ShowLoggerValues();
  form_.SetText(kPushedBox, feed::DoubleText(freqflo3, form_.DecimalSeparator()));
}

void VanticForm::ShowLoggerValues() {
  form_.SetText(kBandBox, feed::IntegerText(exchange.band));
  form_.SetText(kReceiveBox, feed::DoubleText(exchange.rx, form_.DecimalSeparator()));
}

}  // namespace bridge
