// Descriptions of the built-in components that have no behaviour of their own here.

#include "platform/engine.h"

namespace quarry {

QUARRY_DESCRIBE(MeshRenderer) {
  d.field("shape", &MeshRenderer::shape);
  d.field("size", &MeshRenderer::size);
  d.field("offset", &MeshRenderer::offset);
  d.field("color", &MeshRenderer::color);
  d.field("emissive", &MeshRenderer::emissive);
  d.field("detail", &MeshRenderer::detail);
}

QUARRY_DESCRIBE(Camera) {
  d.field("fieldOfView", &Camera::fieldOfView);
  d.field("nearClip", &Camera::nearClip);
  d.field("farClip", &Camera::farClip);
  d.field("priority", &Camera::priority);
}

}  // namespace quarry
