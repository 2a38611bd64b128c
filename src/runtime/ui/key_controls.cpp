// SPDX-License-Identifier: MIT
#include "runtime/ui/key_controls.h"

#include <algorithm>
#include <vector>

#include "platform/settings.h"
#include "runtime/core/input_state.h"
#include "runtime/core/world.h"
#include "runtime/ui/ui_layout.h"
#include "runtime/ui/ui_system.h"

namespace quarry {

QUARRY_DESCRIBE(KeyShortcut) {
  d.field("action", &KeyShortcut::action);
}

QUARRY_DESCRIBE(SliderKeys) {
  d.field("slot", &SliderKeys::slot);
  d.field("isoStick", &SliderKeys::isoStick);
  d.field("saeStick", &SliderKeys::saeStick);
  d.field("speed", &SliderKeys::speed);
  d.field("hint", &SliderKeys::hint);
}

// --- KeyShortcut -------------------------------------------------------------------

namespace {

/// The actions and what a frame's input says of them.
struct ActionState {
  const char* name;
  bool pressed;   // went down this frame
  bool released;  // came up this frame
};

/// Pointer ids of the keys, apart from the mouse, the fingers and the helpers.
constexpr int kKeyPointers = UiSystem::kHelperPointers / 2;

/// What the keys hold, frame to frame (a World service).
struct KeyShortcutState {
  bool drillHeld = false;
  Ref<SceneObject> drillTarget;
};

/// The front-most shown button of `action` that would take a press at its own centre.
SceneObject* targetOf(World& world, std::string_view action, Vec2& centre) {
  const auto order = ui::drawOrder(world);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    SceneObject& o = *it->object;
    const KeyShortcut* k = o.getComponent<KeyShortcut>();
    const Button* b = o.getComponent<Button>();
    if (!k || k->action != action || !k->enabled() || !b || !b->interactable() ||
        !b->isActiveAndEnabled())
      continue;
    centre = it->rect.center();
    // Covered by a panel (or another button) it is not the one a finger would press.
    SceneObject* hit = ui::hitTest(world, centre);
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
      if (&t->object() == &o) return &o;
  }
  return nullptr;
}

}  // namespace

void KeyShortcut::dispatch(World& world, const InputState& input) {
  KeyShortcutState& st = world.service<KeyShortcutState>();
  const ActionState actions[] = {
      {"pause", input.pausePressed, input.pausePressed},
      {"bucket", input.bucketPressed, input.bucketPressed},
      {"drill", input.drillHeld && !st.drillHeld, !input.drillHeld && st.drillHeld},
  };
  st.drillHeld = input.drillHeld;
  UiSystem& ui = UiSystem::current();
  for (int i = 0; i < static_cast<int>(std::size(actions)); ++i) {
    const ActionState& a = actions[i];
    const int pointer = kKeyPointers + i;
    const bool held = std::string_view(a.name) == "drill";
    if (a.released && held) {
      if (SceneObject* o = st.drillTarget.get()) ui.pointerUp(pointer, ui::rectOf(*o).center());
      st.drillTarget.reset();
    }
    if (!a.pressed) continue;
    Vec2 centre{};
    SceneObject* target = targetOf(world, a.name, centre);
    if (!target) continue;
    ui.pointerDown(pointer, centre);
    if (held)
      st.drillTarget = target;
    else
      ui.pointerUp(pointer, centre);  // a press and its release: a click
  }
}

// --- SliderKeys --------------------------------------------------------------------

namespace {

/// The sliders moved by keys, as they were enabled (a World service).
struct SliderKeysRegistry {
  std::vector<Ref<SliderKeys>> all;
};

float stickValue(const InputState& in, std::string_view stick) {
  if (stick == "leftY") return in.leftStickY;
  if (stick == "rightX") return in.rightStickX;
  if (stick == "rightY") return in.rightStickY;
  return 0.0f;
}

}  // namespace

void SliderKeys::onEnabled() {
  auto& all = object().world().service<SliderKeysRegistry>().all;
  std::erase_if(all, [](const Ref<SliderKeys>& r) { return !r; });
  if (std::find(all.begin(), all.end(), Ref<SliderKeys>(this)) == all.end()) all.emplace_back(this);
}

void SliderKeys::onFrame() {
  if (slot < 0 || slot >= kArmSlots) return;
  const InputState& in = object().world().service<InputState>();
  const std::string& keys = in.armKeyNames[static_cast<std::size_t>(slot)];
  if (Text* t = hint.get(); t && !keys.empty() && t->text() != keys) t->setText(keys);
  Slider* s = object().getComponent<Slider>();
  if (!s || !s->interactable || !s->enabled()) return;
  const bool sae = settings::armPattern() == settings::ArmPattern::Sae;
  const float push = std::clamp(
      in.armKeys[static_cast<std::size_t>(slot)] + stickValue(in, sae ? saeStick : isoStick), -1.0f,
      1.0f);
  if (push == 0.0f) return;
  // Under a panel the player must answer a finger could not move it: nor do the keys.
  if (ui::modalOver(object().world(), object())) return;
  // Along the slider's own value: up is towards its maximum, whichever way it is drawn.
  s->setValue(s->value() + push * speed * (s->maxValue() - s->minValue()) * time::deltaTime());
}

bool SliderKeys::panelShown() {
  World* w = World::current();
  if (!w) return false;
  for (const auto& r : w->service<SliderKeysRegistry>().all)
    if (const SliderKeys* k = r.get(); k && k->isActiveAndEnabled()) return true;
  return false;
}

}  // namespace quarry
