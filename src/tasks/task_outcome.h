// SPDX-License-Identifier: MIT
#pragma once
// How a finished mining task ends its level: through the HUD controller's completion.

#include <string_view>

namespace quarry {

/// Calls Func_Complete of UIHandler's manager. Without a HUD controller (a scene that
/// has none, or one already unloaded) the call is skipped with an error line naming
/// `caller`, and the caller goes on.
void completeLevel(std::string_view caller);

}  // namespace quarry
