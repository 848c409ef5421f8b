// SPDX-License-Identifier: MIT
#include "ostrel/ostrel_form.h"

#include "numbers/integer_convert.h"
#include "numbers/number_parse.h"
#include "numbers/number_text.h"
#include "ostrel/ostrel_layout.h"
#include "ostrel/seven_digit.h"

namespace ostrel {

OstrelForm::OstrelForm(platform::Form& form, platform::LoopHost& host,
                       platform::Automation& automation, platform::ActionRunner& actions)
    : StationWindow(station::kOstrelDialect, {kQuitButton, kGetDataButton}, form, host, automation,
                    actions) {}

void OstrelForm::OnButton(int control_id) {
  if (control_id == kReSendButton) ReSend();
  if (control_id == kSetRigButton) SetRig(form_.GetText(kAzimuthEntry));
}

std::string OstrelForm::Text(double value) {
  return numbers::DoubleText(value, form_.DecimalSeparator());
}

void OstrelForm::OnChange(const feed::Reading& reading, feed::RetryRule& rule) {
  freq = reading.freq;
  const double freqflo = reading.freqflo;
  rule.Run([&] {
    // Turned into text, read back and turned into text again: a reading's plain digits. Fifteen
    // digits of the very largest doubles round past the largest one; such a value stays as it is.
    const double again = numbers::ParseLeadingNumber(Text(freqflo)).value_or(freqflo);
    form_.SetText(kReadingBox, Text(again));
  });
  // A value beyond 32 bits (only with an exponent in the file) has no seven-digit form: "Out"
  // stays empty.
  rule.Run([&] { freqlon = numbers::ToInt32(freqflo); });
  std::optional<SevenDigitForm> seven;
  rule.Run([&] {
    if (!freqlon) return;
    freq = numbers::IntegerText(*freqlon);
    seven = MakeSevenDigitForm(*freqlon);
  });
  rule.Run([&] { form_.SetText(kSevenDigitBox, seven ? seven->text : ""); });
  rule.Run([&] {
    if (seven) frame.Build(seven->groups);
  });
}

platform::Click OstrelForm::TakeClick(int control_id) {
  if (control_id != kSetRigButton) return StationWindow::TakeClick(control_id);
  // The azimuth the box holds at the click is the one sent, however long the logger keeps the
  // click waiting and whatever the operator types meanwhile; two clicks with different azimuths
  // are two clicks, each sent.
  std::string typed = form_.GetText(kAzimuthEntry);
  return {[this, typed] { SetRig(typed); }, typed};
}

void OstrelForm::SetRig(const std::string& typed) {
  link_.BindLogger();
  link_.ReadLogFrequency();
  link_.ReadBand();
  const std::optional<double> azimuth = numbers::ParseLeadingNumber(typed);
  if (!azimuth) {
    form_.ShowMessage("The azimuth \"" + typed.substr(0, 40) +
                      "\" is too large to be a bearing. Nothing was sent to the logger.");
    return;
  }
  link_.PushAzimuth(*azimuth);
  actions_.NoteTaken("the azimuth " + Text(*azimuth));
  link_.RefreshFromLogger();
  ShowLoggerValues();
}

void OstrelForm::ReSend() { frame.Rebuild(); }

void OstrelForm::ShowLoggerValues() {
  form_.SetText(kBearingBox, numbers::IntegerText(exchange.bearing));
  form_.SetText(kBandBox, numbers::IntegerText(exchange.band));
  form_.SetText(kReceiveBox, Text(exchange.rx));
}

}  // namespace ostrel
