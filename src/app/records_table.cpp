// SPDX-License-Identifier: MIT
#include "app/records_table.h"

#include <cstdio>
#include <iostream>

#include "app/game_run.h"
#include "level/level_report.h"
#include "runtime/prefs/prefs_file.h"
#include "runtime/records/records_store.h"

namespace quarry::app {

int printRecords(const RunPlan& plan, std::ostream& out) {
  const std::filesystem::path& prefs = plan.store.prefs;
  if (prefs.empty()) {
    std::cerr << "quarry: --records: no home folder and no --prefs PATH: no records to show\n";
    return 1;
  }
  std::string error;
  const int levels = levelCount(plan.data, error);
  if (levels < 0) {
    std::cerr << "quarry: --records: " << error << "\n";
    return 1;
  }
  // Read as a run would (a corrupt file is set aside with one line on stderr).
  RecordsStore store;
  store.open(recordsPathFor(prefs));
  out << "records: " << store.file()->file().string() << "\n";
  out << "level  best      last      runs  date (UTC)\n";
  for (int level = 0; level < levels; ++level) {
    const auto r = store.get(level);
    char line[128];
    if (r)
      std::snprintf(line, sizeof line, "%5d  %-8s  %-8s  %4d  %s\n", level,
                    formatRecordTime(r->bestSeconds).c_str(),
                    formatRecordTime(r->last.seconds).c_str(), r->runs, r->lastDate.c_str());
    else
      std::snprintf(line, sizeof line, "%5d  %-8s  %-8s  %4s  %s\n", level, "-", "-", "-", "-");
    out << line;
  }
  return 0;
}

}  // namespace quarry::app
