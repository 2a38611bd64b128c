// SPDX-License-Identifier: MIT
// The widgets' own rules: a rect's cover, fill clamping, slider clamping and notification.

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "runtime/core/world.h"
#include "runtime/ui/ui_layout.h"

namespace quarry {

void UIRect::onCreated() {
  object().world().service<ui::CanvasList>().rects.emplace_back(this);
}

// One active object in the list is enough; destroyed or empty references cover nothing.
bool UIRect::covered() const {
  for (const auto& c : coveredBy)
    if (const SceneObject* o = c.get(); o && o->activeInHierarchy()) return true;
  return false;
}

void Image::setFillAmount(float v) {
  fillAmount_ = std::clamp(v, 0.0f, 1.0f);
}

float Slider::clampValue(float v) const {
  // The bounds are put in order first, because std::clamp needs low <= high and a slider's range
  // may run backwards.
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::setValue(float v) {
  const float next = clampValue(v);
  // Compared after clamping and rounding: with whole numbers at 2, a drag to 2.4 is still 2 and
  // notifies nobody.
  if (next == value_) return;
  value_ = next;
  // A copy, so a handler may add or remove handlers during the loop. value_ is read for each call,
  // so if a handler sets the value again, the later ones get the newest.
  const auto handlers = onValueChanged;
  for (const auto& h : handlers) h(value_);
}

void Slider::setValueWithoutNotify(float v) {
  value_ = clampValue(v);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero. A reversed one works: min 10, max 0 and value 7.5 give
  // 0.25.
  if (max_ == min_) return 0.0f;
  return (value_ - min_) / (max_ - min_);
}

void Slider::setNormalizedValue(float n) {
  setValue(min_ + n * (max_ - min_));
}

void Slider::setRange(float min, float max) {
  min_ = min;
  max_ = max;
  // Fits the old value into the new range and notifies only if that changes it: 8 in 0..5 becomes
  // 5.
  setValue(value_);
}

void Canvas::onCreated() {
  // Entries are not removed here when a canvas goes; ui::drawOrder() drops the dead ones.
  object().world().service<ui::CanvasList>().canvases.emplace_back(this);
}

QUARRY_DESCRIBE(Canvas) {
  d.field("sortOrder", &Canvas::sortOrder);
}

QUARRY_DESCRIBE(UIRect) {
  d.field("anchorMin", &UIRect::anchorMin);
  d.field("anchorMax", &UIRect::anchorMax);
  d.field("pivot", &UIRect::pivot);
  d.field("position", &UIRect::position);
  d.field("size", &UIRect::size);
  d.field("sortOrder", &UIRect::sortOrder);
  d.field("raiseWhenShown", &UIRect::raiseWhenShown);
  d.field("pressThrough", &UIRect::pressThrough);
  d.field("modal", &UIRect::modal);
  d.field("coveredBy", &UIRect::coveredBy);
}

QUARRY_DESCRIBE(Plot) {
  d.field("background", &Plot::background);
  d.field("gridColor", &Plot::gridColor);
  d.field("lineWidth", &Plot::lineWidth);
}

QUARRY_DESCRIBE(Image) {
  d.field("fillAmount", &Image::fillAmount_);
  d.field("color", &Image::color);
  d.field("fillMethod", &Image::fillMethod);
  d.field("sprite", &Image::sprite);
  d.field("cornerRadius", &Image::cornerRadius);
  d.field("raycastTarget", &Image::raycastTarget);
  d.field("rotation", &Image::rotation);
}

// Example: fadeIn 0.5, hold 2, fadeOut 1 give 0.5 at 0.25 s, 1 from 0.5 s to 2.5 s, 0.5 at 3 s and
// 0 from 3.5 s on. The small floor keeps a zero fade time from dividing by zero.
float ImageFade::opacity() const {
  const float in = std::max(fadeIn, 1e-4f), out = std::max(fadeOut, 1e-4f);
  if (shown_ < fadeIn) return std::clamp(shown_ / in, 0.0f, 1.0f);
  if (shown_ < fadeIn + hold) return 1.0f;
  return std::clamp(1.0f - (shown_ - fadeIn - hold) / out, 0.0f, 1.0f);
}

void ImageFade::onEnabled() {
  shown_ = 0.0f;
  onFrame();  // the first frame it is drawn is already the start of the fade
}

void ImageFade::onFrame() {
  Image* image = object().getComponent<Image>();
  if (!image) return;
  // Negative means not read yet. The alpha is taken once, as on a later enabling the image would
  // hold a faded one.
  if (baseAlpha_ < 0.0f) baseAlpha_ = image->color.a;
  image->color.a = baseAlpha_ * opacity();
  // Advanced after the alpha is set, so the call from onEnabled() shows the fade at time 0.
  shown_ += time::deltaTime();
}

QUARRY_DESCRIBE(ImageFade) {
  d.field("fadeIn", &ImageFade::fadeIn);
  d.field("hold", &ImageFade::hold);
  d.field("fadeOut", &ImageFade::fadeOut);
}

QUARRY_DESCRIBE(Text) {
  d.field("text", &Text::text_);
  d.field("fontSize", &Text::fontSize);
  d.field("color", &Text::color);
  d.field("align", &Text::align);
  d.field("bold", &Text::bold);
}

// Binds the members themselves, not the setters that clamp and notify.
QUARRY_DESCRIBE(Slider) {
  d.field("minValue", &Slider::min_);
  d.field("maxValue", &Slider::max_);
  d.field("value", &Slider::value_);
  d.field("wholeNumbers", &Slider::wholeNumbers_);
  d.field("direction", &Slider::direction);
  d.field("interactable", &Slider::interactable);
}

QUARRY_DESCRIBE(Button) {
  d.field("interactable", &Button::interactable_);
  d.field("onClick", &Button::onClick);
  d.field("onPress", &Button::onPress);
  d.field("onRelease", &Button::onRelease);
}

}  // namespace quarry
