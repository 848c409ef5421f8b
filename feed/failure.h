// SPDX-License-Identifier: MIT
#pragma once
// The core's failures are operating failures like the platform's, so that the retry rule and the
// failure report treat both alike.
#include "platform/failure.h"

namespace feed {

using platform::Failure;

}  // namespace feed
