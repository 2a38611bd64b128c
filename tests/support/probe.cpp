// SPDX-License-Identifier: MIT
#include "support/probe.h"

namespace quarry::test {

std::vector<std::string>& Probe::journal() {
  static std::vector<std::string> j;
  return j;
}

QUARRY_DESCRIBE(Probe) {
  d.field("label", &Probe::label);
  d.field("pings", &Probe::pings);
  d.operation("Ping", &Probe::Ping);
  d.operation("PingWith", &Probe::PingWith);
}

}  // namespace quarry::test
