// The minimap singleton: one per run, owned by the world.

#include "platform/minimap.h"
#include "runtime/core/world.h"

namespace quarry {

Minimap& Minimap::instance() { return World::current()->service<Minimap>(); }

}  // namespace quarry
