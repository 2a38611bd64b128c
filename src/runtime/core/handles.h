// SPDX-License-Identifier: MIT
#pragma once
// The process-wide handle table behind Ref<T>. Generations only grow, so a handle
// from an earlier run or an unloaded scene never resolves to a newer target.

#include "platform/engine/ref.h"

namespace quarry::handles {

Handle acquire(void* target);
void release(Handle h);
void* resolve(Handle h);

}  // namespace quarry::handles
