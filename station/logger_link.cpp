// SPDX-License-Identifier: MIT
#include "station/logger_link.h"

#include <string>
#include <vector>

#include "numbers/integer_convert.h"
#include "numbers/number_text.h"
#include "platform/failure.h"

namespace station {

using platform::Arg;

namespace {

// What to do first about an answer the program cannot use; the box that reports it names the
// program and says that it closes.
constexpr const char* kCheckTheLogger =
    "Check that the logger is the one this program works with, then start the program again. ";

}  // namespace

void LoggerLink::BindLogger() {
  objects_.document = automation_.GetActiveObject(kLoggerProgId);

  const char* name = dialect_.entry_call;
  std::vector<Arg> args;
  if (dialect_.radio_selects_entry) {
    args.push_back(Arg::Int16Ref(exchange_.radio));
  } else {
    args.push_back(Arg::EmptyRef());  // the handler's own, dropped after the call
  }
  platform::CallResult result = objects_.document->Call(name, args);
  if (!result.object) {
    throw platform::Failure(kCheckTheLogger + std::string("The logger's ") + name + " answered " +
                            result.description + " instead of its entry object.");
  }
  objects_.entry = std::move(result.object);
}

platform::CallResult LoggerLink::CallEntry(const char* name, std::vector<Arg>& args) {
  if (!objects_.entry) throw platform::Failure("The logger is not bound.");
  return objects_.entry->Call(name, args);
}

std::int16_t LoggerLink::ReadInt16(const char* name) {
  std::vector<Arg> none;
  platform::CallResult result = CallEntry(name, none);
  const std::string what = std::string("The logger's answer to ") + name;
  if (!result.number) {
    throw platform::Failure(kCheckTheLogger + what + " (" + result.description + ") is no number.");
  }
  // A band or bearing out of range is the logger's fault, and fails the call like a refusal.
  if (const std::optional<std::int16_t> value = numbers::ToInt16(*result.number)) return *value;
  throw platform::Failure(kCheckTheLogger + what + " (" + numbers::DoubleText(*result.number, ".") +
                          ") does not fit a 16-bit whole number.");
}

void LoggerLink::ReadLogFrequency() {
  // Order matters: the logger fills these by position, straight into the exchange, and the call's
  // own result is dropped.
  std::vector<Arg> args{Arg::Int16Ref(exchange_.mode), Arg::DoubleRef(exchange_.rx),
                        Arg::DoubleRef(exchange_.Tx), Arg::Int16Ref(exchange_.split)};
  CallEntry("getlogfrequency", args);
}

void LoggerLink::ReadBand() { exchange_.band = ReadInt16("getband"); }

void LoggerLink::ReadBearing() { exchange_.bearing = ReadInt16("getantennaazimuth"); }

void LoggerLink::PushAzimuth(double azimuth) {
  std::vector<Arg> args{Arg::Double(azimuth)};
  CallEntry("SetAntennaAzimuth", args);
}

void LoggerLink::PushLogFrequency(double& freqflo3) {
  // One variable stands in both frequency places by reference, so a write by the logger to either
  // would land in the caller's freqflo3.
  std::vector<Arg> args{Arg::Int16(0), Arg::DoubleRef(freqflo3), Arg::DoubleRef(freqflo3),
                        Arg::Int16(0)};
  CallEntry("SetLogFrequencyEx", args);
}

// A step that throws leaves the later fields at their previous values while the earlier ones are
// already new.
void LoggerLink::RefreshFromLogger() {
  ReadLogFrequency();
  if (dialect_.refresh_reads_bearing) ReadBearing();
  ReadBand();
}

}  // namespace station
