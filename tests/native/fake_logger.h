// SPDX-License-Identifier: MIT
#pragma once
// A stand-in for the running logger: the platform lookup and the document and entry objects it
// hands out. It records every call with each argument's kind, passing and value, can write into
// arguments passed by reference, answer numbers, objects or nothing usable, or fail a call.
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/automation.h"

namespace station_test {

using platform::Arg;
using platform::ArgKind;
using platform::Passing;

struct RecordedArg {
  ArgKind kind;
  Passing passing;
  double value;       // as the callee found it when the call began
  const void* where;  // the caller's variable for one by reference, else null
};

struct RecordedCall {
  std::string object;  // "platform", "document#1", "entry#2", ...
  std::string name;    // as sent; for the platform lookup, the identifier looked up
  std::vector<RecordedArg> args;
};

inline const char* KindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::Int16: return "Int16";
    case ArgKind::Double: return "Double";
    case ArgKind::Empty: return "Empty";
  }
  return "?";
}

// "entry#1.getlogfrequency(Int16&, Double&, Double&, Int16&)": name, kinds and passing;
// "GetActiveObject(writelog.document)" for the platform lookup.
inline std::string Shape(const RecordedCall& call) {
  if (call.object == "platform") return "GetActiveObject(" + call.name + ")";
  std::string out = call.object + "." + call.name + "(";
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    if (i != 0) out += ", ";
    out += KindName(call.args[i].kind);
    if (call.args[i].passing == Passing::ByReference) out += "&";
  }
  return out + ")";
}

inline std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

class FakeLogger;

// How the logger answers one method; the same for every object of the method's kind.
struct Method {
  std::function<void(std::vector<Arg>&)> write;  // writes into the by-reference arguments
  bool answers_object = false;                   // a new entry object (GetEntry)
  std::optional<double> number;                  // an answer that reads as a number
  std::string description = "Empty";
  bool fails = false;
};

class FakeObject : public platform::AutomationObject {
 public:
  FakeObject(FakeLogger& logger, std::string label, bool is_document)
      : logger_(logger), label_(std::move(label)), is_document_(is_document) {}
  platform::CallResult Call(const std::string& name, std::vector<Arg>& args) override;

 private:
  FakeLogger& logger_;
  std::string label_;
  bool is_document_;
};

class FakeLogger : public platform::Automation {
 public:
  FakeLogger() {
    document_methods["getentry"].answers_object = true;
    for (const char* name : {"getlogfrequency", "getband", "getantennaazimuth", "setantennaazimuth",
                             "setlogfrequencyex"}) {
      entry_methods[name];
    }
    Answer("getband", 6);
    Answer("getantennaazimuth", 0);
  }

  // The answer of an entry method, looked up without regard to case as the logger does.
  void Answer(const std::string& name, std::optional<double> number) {
    Method& m = Entry(name);
    m.number = number;
    std::ostringstream text;
    if (number) {
      text << "Double " << *number;
    } else {
      text << "String \"n/a\"";
    }
    m.description = text.str();
  }
  Method& Entry(const std::string& name) { return entry_methods.at(Lower(name)); }
  Method& Document(const std::string& name) { return document_methods.at(Lower(name)); }

  std::vector<std::string> Shapes() const {
    std::vector<std::string> shapes;
    for (const RecordedCall& call : calls) shapes.push_back(Shape(call));
    return shapes;
  }

  platform::ObjectRef GetActiveObject(const std::string& prog_id) override {
    calls.push_back({"platform", prog_id, {}});
    if (on_call) on_call(calls.back());
    if (!running) throw platform::Failure("no running object is registered as " + prog_id);
    auto document = std::make_shared<FakeObject>(
        *this, "document#" + std::to_string(documents.size() + 1), true);
    documents.push_back(document);
    return document;
  }

  bool running = true;
  std::map<std::string, Method> document_methods;
  std::map<std::string, Method> entry_methods;
  std::vector<RecordedCall> calls;
  // Runs at every call once it is recorded, before the logger answers.
  std::function<void(const RecordedCall&)> on_call;
  // Every object handed out, without holding it.
  std::vector<std::weak_ptr<platform::AutomationObject>> documents;
  std::vector<std::weak_ptr<platform::AutomationObject>> entries;
};

inline platform::CallResult FakeObject::Call(const std::string& name, std::vector<Arg>& args) {
  RecordedCall call{label_, name, {}};
  for (const Arg& a : args) {
    RecordedArg r{a.kind, a.passing, 0, nullptr};
    if (a.int16_ref != nullptr) {
      r.value = *a.int16_ref;
      r.where = a.int16_ref;
    } else if (a.double_ref != nullptr) {
      r.value = *a.double_ref;
      r.where = a.double_ref;
    } else {
      r.value = a.kind == ArgKind::Int16 ? a.int16_value : a.double_value;
    }
    call.args.push_back(r);
  }
  logger_.calls.push_back(call);
  if (logger_.on_call) logger_.on_call(call);

  auto& methods = is_document_ ? logger_.document_methods : logger_.entry_methods;
  auto it = methods.find(Lower(name));
  if (it == methods.end()) throw platform::Failure(label_ + " does not know " + name);
  const Method& m = it->second;
  if (m.fails) throw platform::Failure("the logger failed " + name);
  if (m.write) m.write(args);

  platform::CallResult result;
  result.number = m.number;
  result.description = m.description;
  if (m.answers_object) {
    auto entry = std::make_shared<FakeObject>(
        logger_, "entry#" + std::to_string(logger_.entries.size() + 1), false);
    logger_.entries.push_back(entry);
    result.object = entry;
    result.description = "Object";
  }
  return result;
}

}  // namespace station_test
