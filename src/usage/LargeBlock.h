// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// Readies a large block of memory that is about to be filled whole. Where the system allows,
// the block is backed by large pages, all put in place at once; otherwise the fill would take
// one page fault per 4 KiB page it first touches, most of the time a long log takes to load.
// A hint only: the block's contents stay as they are, and where there is no such hint nothing
// happens.
void PrepareLargeBlock(void* data, std::size_t bytes);
