// SPDX-License-Identifier: MIT
#pragma once
// What the number helpers fail with: operating failures like the platform's, since a number comes
// from outside (the file, the logger, the operator's typing), so that the retry rule and the
// failure report treat them alike.
#include "platform/failure.h"

namespace numbers {

// A number at the front of a text that is too large for a double.
class NumberTooLarge : public platform::Failure {
 public:
  using platform::Failure::Failure;
};

// A value that does not fit the integer it must become, or is no number at all.
class IntegerOverflow : public platform::Failure {
 public:
  using platform::Failure::Failure;
};

}  // namespace numbers
