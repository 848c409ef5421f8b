// SPDX-License-Identifier: MIT
#pragma once
// The core's failures are operating failures like the platform's, so that the retry rule and the
// failure report treat both alike.
#include "platform/failure.h"

namespace feed {

using platform::Failure;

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
