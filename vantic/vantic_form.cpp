// SPDX-License-Identifier: MIT
#include "vantic/vantic_form.h"

#include <string>

#include "numbers/number_text.h"
#include "vantic/band_plan.h"
#include "vantic/vantic_layout.h"

namespace vantic {

VanticForm::VanticForm(platform::Form& form, platform::LoopHost& host,
                       platform::Automation& automation, platform::ActionRunner& actions)
    : StationWindow(station::kVanticDialect, {kQuitButton, kGetDataButton}, form, host, automation,
                    actions) {}

void VanticForm::OnButton(int control_id) {
  if (control_id == kSetRigButton) SetRig();
}

void VanticForm::OnChange(const feed::Reading& reading, feed::RetryRule& rule) {
  freqflo = reading.freqflo;
  rule.Run([&] { form_.SetText(kReadingBox, numbers::SignSlotText(freqflo)); });
  // The press is one step: when any of its calls fails, the rule presses Set Rig again whole,
  // binding anew and reading the band again, so that a logger restarted or a band changed
  // meanwhile is met as it is then. A press made again may push this reading twice, never an
  // older one: the loop reads the file again only once the press went through.
  rule.Run([&] { SetRig(); });
}

void VanticForm::SetRig() {
  link_.BindLogger();
  link_.ReadLogFrequency();
  link_.ReadBand();
  bandf = PushOscillatorKHz(exchange.band, bandf);
  freqflo2 = IntermediateKHz(freqflo);
  freqflo3 = bandf + freqflo2;
  link_.PushLogFrequency(freqflo3);
  // Shown as soon as the logger has it, and told to the action, so that a read-back the logger
  // then refuses leaves the window and the question saying what the logger holds.
  const std::string pushed = numbers::DoubleText(freqflo3, form_.DecimalSeparator());
  form_.SetText(kPushedBox, pushed);
  actions_.NoteTaken(pushed + " kHz");
  link_.ReadLogFrequency();
  link_.ReadBand();
  ShowLoggerValues();
}

void VanticForm::ShowLoggerValues() {
  form_.SetText(kBandBox, numbers::IntegerText(exchange.band));
  form_.SetText(kReceiveBox, numbers::DoubleText(exchange.rx, form_.DecimalSeparator()));
}

}  // namespace vantic
