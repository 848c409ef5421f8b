// SPDX-License-Identifier: MIT
#pragma once
// A variable given its value back, however the scope that changes it is left: a handler that
// returns or throws, an action that ends or is cancelled.
#include <utility>

namespace platform {

template <class T>
class KeptValue {
 public:
  explicit KeptValue(T& variable) : variable_(variable), before_(variable) {}
  ~KeptValue() { variable_ = std::move(before_); }
  KeptValue(const KeptValue&) = delete;
  KeptValue& operator=(const KeptValue&) = delete;

 private:
  T& variable_;
  T before_;
};

}  // namespace platform
