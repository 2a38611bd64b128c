// SPDX-License-Identifier: MIT
#include "runtime/core/startup_phases.h"

#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace quarry {

namespace {

/// How long ago the process started, from /proc/self/stat's start time (clock ticks since
/// boot, usually 10 ms each); 0 where that cannot be read.
double processAgeMs() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name (field 2) may hold spaces: the fields counted after its ')'.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0.0;
  // Skips the bracket and the space, so the first field read is number 3.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22) startTicks = std::stoull(field);
  timespec now{};
  const long hz = sysconf(_SC_CLK_TCK);
  if (startTicks == 0 || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0.0;
  const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1e6;
  // 5000 ticks at 100 per second are 50000 ms.
  const double startMs = static_cast<double>(startTicks) * 1000.0 / static_cast<double>(hz);
  return std::max(0.0, nowMs - startMs);
}

}  // namespace

StartupPhases::StartupPhases() : last_(Clock::now()), beforeMainMs_(processAgeMs()) {
  phases_.push_back({"process start", beforeMainMs_});
}

void StartupPhases::mark(std::string name) {
  // One reading both ends this phase and starts the next, so no time falls between them.
  const auto now = Clock::now();
  phases_.push_back(
      {std::move(name), std::chrono::duration<double, std::milli>(now - last_).count()});
  last_ = now;
}

double StartupPhases::sinceProcessStartMs() const {
  double total = 0.0;
  for (const Phase& p : phases_) total += p.ms;
  return total + std::chrono::duration<double, std::milli>(Clock::now() - last_).count();
}

std::string StartupPhases::report(const std::string& what) const {
  // Time since the last mark is left out, unlike in sinceProcessStartMs.
  double total = 0.0;
  for (const Phase& p : phases_) total += p.ms;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f ms", total);
  std::string out = std::string(buf) + " to " + what + ":";
  for (std::size_t i = 0; i < phases_.size(); ++i) {
    std::snprintf(buf, sizeof buf, " %.1f", phases_[i].ms);
    out += (i ? ", " : " ") + phases_[i].name + buf;
  }
  return out;
}

}  // namespace quarry
