// SPDX-License-Identifier: GPL-3.0-or-later
#include "LargeBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// A transparent huge page on x86-64 and on arm64 with 4 KiB pages.
constexpr std::uintptr_t HugePageSize = std::uintptr_t(2) << 20;

// Calls madvise on the whole units of `unit` bytes inside the block: the units around it
// belong to other allocations.
void AdviseWithin(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t unit, int advice)
{
    const std::uintptr_t first = (begin + unit - 1) & ~(unit - 1);
    const std::uintptr_t last = end & ~(unit - 1);
    // Refused by an older kernel or where huge pages are switched off: the fill still works.
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, advice);
}

} // namespace

void PrepareLargeBlock(void* data, std::size_t bytes)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + bytes;
    AdviseWithin(begin, end, HugePageSize, MADV_HUGEPAGE);
    AdviseWithin(begin, end, std::uintptr_t(sysconf(_SC_PAGESIZE)), MADV_POPULATE_WRITE);
}
