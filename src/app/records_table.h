// SPDX-License-Identifier: MIT
#pragma once
// quarry --records: the records file beside the preference file, as a table.

#include <ostream>

namespace quarry::app {

struct RunPlan;

/// Prints level, best time, last time and the last run's date for every level (a dash
/// for a level never completed) to `out`. Returns the exit code: 0, or 1 when there is
/// no place for the records (no home folder and no --prefs).
int printRecords(const RunPlan& plan, std::ostream& out);

}  // namespace quarry::app
