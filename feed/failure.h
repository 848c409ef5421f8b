#pragma once
// A failure is an exception whose message says in plain words what went wrong.
#include <stdexcept>
#include <string>

namespace feed {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number at the front of a text that is too large for a double.
class NumberTooLarge : public Failure {
 public:
  using Failure::Failure;
};

// A value that does not fit the integer it must become, or is no number at all.
class IntegerOverflow : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace feed
