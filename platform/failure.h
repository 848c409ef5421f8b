// SPDX-License-Identifier: MIT
#pragma once
// An operating failure: something outside the program went wrong -- a file that cannot be read,
// a window Windows would not make, a call the automation server refused -- and may go away by
// itself. The message says so in plain words. The poll loop's retry rule retries exactly these;
// anything else (a logic_error, memory exhausted) is a fault of the program. The whole program
// fails with this one type, the core's steps as the platform's calls, so that the retry rule and
// the failure report treat them alike.
#include <stdexcept>

namespace platform {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace platform
