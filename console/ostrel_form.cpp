#include "console/ostrel_form.h"

#include "console/ostrel_layout.h"
#include "console/seven_digit.h"
#include "feed/failure.h"
#include "feed/integer_convert.h"
#include "feed/number_parse.h"
#include "feed/number_text.h"

namespace console {

OstrelForm::OstrelForm(platform::Form& form, platform::LoopHost& host,
                       platform::Automation& automation)
    : form_(form), host_(host), link_(feed::LinkDialect::Ostrel, automation, objects, exchange) {}

void OstrelForm::Load() {
  form_.Show();
  feed.freqold.clear();
  link_.BindLogger();
  link_.RefreshFromLogger();
  ShowLoggerValues();
  feed::PollLoop(host_, feed, *this).Run();
}

void OstrelForm::OnClick(int control_id) {
  switch (control_id) {
    case kCommand1: Quit(); break;
    case kCommand2: ReSend(); break;
    case kCommand3: GetData(); break;
    case kCommand4: SetRig(); break;
    default: break;
  }
}

std::string OstrelForm::Text(double value) {
  return feed::DoubleText(value, form_.DecimalSeparator());
}

void OstrelForm::OnChange(feed::RetryRule& rule) {
  rule.Run([&] {
    // Turned into text, read back and turned into text again: a reading's plain digits. Fifteen
    // digits of the very largest doubles round past the largest one; such a value stays as it is
    // rather than fail this step for ever.
    std::string once = Text(feed.freqflo);
    double again = feed.freqflo;
    try {
      again = feed::ParseLeadingNumber(once);
    } catch (const feed::NumberTooLarge&) {
    }
    form_.SetText(kText1, Text(again));
  });
  // A value beyond 32 bits (only with an exponent in the file) has no seven-digit form: "Out"
  // stays empty rather than the step failing for ever.
  rule.Run([&] {
    try {
      freqlon = feed::ToInt32(feed.freqflo, "the reading");
    } catch (const feed::IntegerOverflow&) {
      freqlon.reset();
    }
  });
  std::optional<SevenDigitForm> seven;
  rule.Run([&] {
    if (!freqlon) return;
    feed.freq = feed::IntegerText(*freqlon);
    seven = MakeSevenDigitForm(*freqlon);
  });
  rule.Run([&] { form_.SetText(kText2, seven ? seven->text : ""); });
  rule.Run([&] {
    if (seven) frame.Build(seven->groups);
  });
}

void OstrelForm::SetRig() {
  link_.BindLogger();
  link_.ReadLogFrequency();
  link_.ReadBand();
  std::string typed = form_.GetText(kText6);
  double azimuth = 0;
  try {
    azimuth = feed::ParseLeadingNumber(typed);
  } catch (const feed::NumberTooLarge&) {
    form_.ShowMessage("The azimuth \"" + typed.substr(0, 40) +
                      "\" is too large to be a bearing. Nothing was sent to the logger.");
    return;
  }
  link_.PushAzimuth(azimuth);
  link_.RefreshFromLogger();
  ShowLoggerValues();
}

void OstrelForm::GetData() {
  link_.BindLogger();
  link_.RefreshFromLogger();
  ShowLoggerValues();
}

void OstrelForm::ReSend() { frame.Rebuild(); }

void OstrelForm::Quit() {
  host_.CloseAllFiles();
  form_.Close();
  host_.EndProcess(0);
}

void OstrelForm::ShowLoggerValues() {
  form_.SetText(kText3, feed::IntegerText(exchange.bearing));
  form_.SetText(kText4, feed::IntegerText(exchange.band));
  form_.SetText(kText5, Text(exchange.rx));
}

}  // namespace console
