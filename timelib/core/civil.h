// SPDX-License-Identifier: MIT
// The library's one calendar lives in the public timelib/civil.h; the core's
// sources name it by this path as well.
#pragma once

#include "timelib/civil.h"
