// SPDX-License-Identifier: MIT
#pragma once
// Late-bound automation calls, as the logger link makes them. The Windows side maps these onto
// IDispatch; tests use a fake logger that records every call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace platform {

enum class ArgKind { Int16, Double, Empty };
enum class Passing { ByValue, ByReference };

// One argument of a call. By value it carries its own copy; by reference it points at the
// caller's variable, which the callee may overwrite (an empty one it may fill with anything,
// which the caller then drops).
struct Arg {
  ArgKind kind;
  Passing passing;
  std::int16_t int16_value = 0;
  double double_value = 0;
  std::int16_t* int16_ref = nullptr;
  double* double_ref = nullptr;

  static Arg Int16(std::int16_t v) {
    return {ArgKind::Int16, Passing::ByValue, v, 0, nullptr, nullptr};
  }
  static Arg Double(double v) {
    return {ArgKind::Double, Passing::ByValue, 0, v, nullptr, nullptr};
  }
  static Arg Int16Ref(std::int16_t& v) {
    return {ArgKind::Int16, Passing::ByReference, 0, 0, &v, nullptr};
  }
  static Arg DoubleRef(double& v) {
    return {ArgKind::Double, Passing::ByReference, 0, 0, nullptr, &v};
  }
  static Arg EmptyRef() { return {ArgKind::Empty, Passing::ByReference, 0, 0, nullptr, nullptr}; }
};

class AutomationObject;
// A counted reference: storing a new one releases the reference held before.
using ObjectRef = std::shared_ptr<AutomationObject>;

// What a call answered, as far as the caller may use it.
struct CallResult {
  ObjectRef object;              // set when the answer is an object
  std::optional<double> number;  // set when the answer can be read as a number
  std::string description;       // the answer's kind and value, for messages
};

class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
  // Calls the method by name, with arguments in the caller's order. Throws Failure when the object
  // does not know the name or the call fails.
  virtual CallResult Call(const std::string& name, std::vector<Arg>& args) = 0;
};

class Automation {
 public:
  virtual ~Automation() = default;
  // The running object registered under the programmatic identifier; never starts a server.
  // Throws Failure when none is running.
  virtual ObjectRef GetActiveObject(const std::string& prog_id) = 0;
};

}  // namespace platform
