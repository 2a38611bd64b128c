// SPDX-License-Identifier: MIT
#pragma once
// How much memory the process holds on its heap now: the figure that the monkey and the
// memory benchmark follow from minute to minute and from load to load.

#include <cstddef>

namespace quarry {

/// Bytes of heap in use by live allocations (the allocator's own count; under
/// AddressSanitizer, the sanitizer allocator's).
std::size_t heapInUseBytes();

/// Hands the free pages of every heap arena back to the system: after a burst of short-lived
/// allocations (the start-up's reading of the data files), so that they do not stay resident.
void releaseFreeHeap();

}  // namespace quarry
