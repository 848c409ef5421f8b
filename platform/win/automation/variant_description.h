// SPDX-License-Identifier: MIT
#pragma once
// Plain words for an automation answer, for messages: "nothing", "the number 6.5",
// "the text \"abc\"", "an object".
#include "platform/win/windows_api.h"
#include <oaidl.h>

#include <string>

namespace platform::win {

std::string DescribeVariant(const VARIANT& value);

}  // namespace platform::win
