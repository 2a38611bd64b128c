// SPDX-License-Identifier: MIT
#pragma once
// The run's log. Debug lines are kept (a bounded history) and printed only when asked
// for (--verbose); warnings and errors are also printed to standard error.

#include <string_view>

namespace quarry::log {

void debug(std::string_view line);
void warning(std::string_view line);
void error(std::string_view line);

}  // namespace quarry::log
