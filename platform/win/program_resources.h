// SPDX-License-Identifier: MIT
#pragma once
// Resource ids both programs' executables share, for the resource script and the code alike.
#define STATION_PROGRAM_ICON 1
