#pragma once
// The platform tests include the stand-in's client by this name and use it without its
// namespace.
#include "tools/drive/standin_client.h"

using drive::StandinClient;
