// SPDX-License-Identifier: GPL-3.0-or-later
#include "LargeBlock.h"

// No large-page hint is available here, so the block stays untouched.
void PrepareLargeBlock(void*, std::size_t) {}
