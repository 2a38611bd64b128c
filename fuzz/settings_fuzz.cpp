// The settings file on any text: read into settings or refused with one message naming
// where, keeping the values it had.

#include <cstdlib>

#include "fuzz_support.h"
#include "runtime/os/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarry::fuzz::world();
  quarry::os::Settings settings;
  settings.set("kept", "1");
  std::string error;
  if (!settings.loadText(quarry::fuzz::text(data, size), "settings.json", error) &&
      (error.empty() || settings.get("kept") != "1"))
    std::abort();  // a refusal says why and changes nothing
  return 0;
}
