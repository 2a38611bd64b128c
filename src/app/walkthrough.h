// SPDX-License-Identifier: MIT
#pragma once
// The walkthrough of a level file: the steps the autopilot plays the level by, read once
// into typed steps and checked whole before the first step is taken, so that a broken
// file is one clear message "FILE:LINE:COL: JSONPATH: what" (from --check-scenes and from
// the autopilot), never a step silently misread halfway through a level.
//
// A walkthrough is an array of steps, or {"first": [...], "replay": [...]} for a level
// played one way the first time and another way after. Each step is an object:
//   {"do": "ok"}                                       the objective panel's OK
//   {"do": "wait", "seconds": S}
//   {"do": "click", "button": PATH}
//   {"do": "slider", "slider": PATH, "value": 0..1}    drag it there and keep holding it
//   {"do": "let_go", "slider": PATH}
//   {"do": "hold", "button": PATH, "until": COND [, "timeout": S]}
//   {"do": "drive", "path": [[x, z], ...], ["until": "arrive" | COND,] ["reverse": B,]
//    ["speed": M/S,] ["timeout": S]}
// COND: "complete", "handover", "seconds:S", "active:PATH", "inactive:PATH". A PATH is
// relative to the level's root, or absolute in the gameplay scene with a leading "/".

#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "runtime/scene_io/json_doc.h"
#include "runtime/scene_io/load_error.h"

namespace quarry::app {

/// Seconds a step may last at most (an hour of game time): beyond it a number is a mistake.
inline constexpr double kMaxStepSeconds = 3600.0;

/// What a hold or a drive step waits for.
struct Until {
  enum class Kind : std::uint8_t { Arrive, Complete, Handover, Seconds, Active, Inactive };
  Kind kind = Kind::Arrive;
  double seconds = 0.0;  ///< Seconds: how long the step lasts
  std::string path;      ///< Active, Inactive: the object shown or hidden
};

/// One step, as typed as its kind needs.
struct Step {
  enum class Kind : std::uint8_t { Ok, Wait, Click, Slider, LetGo, Hold, Drive };
  Kind kind = Kind::Ok;
  std::string name;        ///< the kind as the file writes it ("let_go"), for messages
  std::string where;       ///< "FILE:LINE:COL" of the step, for the log
  double seconds = 0.0;    ///< wait
  std::string target;      ///< click, hold: the button; slider, let_go: the slider
  float value = 0.0f;      ///< slider: where it is dragged to, 0..1
  Until until;             ///< hold, drive (a drive ends on arriving by default)
  double timeout = 120.0;  ///< hold, drive: seconds before the level is given up
  std::vector<Vec2> path;  ///< drive: the points [x, z] in turn
  bool reverse = false;    ///< drive: backing up along the points
  float speed = 10.0f;     ///< drive: the top speed, m/s
};

/// Where a step names an object, for checking that it exists (the kind of widget it must be).
struct NamedObject {
  std::string path;
  enum class Widget : std::uint8_t { Any, Button, Slider } widget = Widget::Any;
  scene_io::Where where;
};

/// A level's walkthrough.
struct Walkthrough {
  bool twoWays = false;              ///< {"first", "replay"} rather than one list
  std::vector<Step> first;           ///< the steps (of the first play, when there are two ways)
  std::vector<Step> replay;          ///< the later plays' steps when there are two ways
  std::vector<NamedObject> objects;  ///< every object a step names, in file order

  const std::vector<Step>& steps(bool firstPlay) const {
    return twoWays && !firstPlay ? replay : first;
  }
};

/// Reads the walkthrough (key "walkthrough") of a level file `file` parsed with positions.
/// Throws scene_io::LoadError.
Walkthrough readWalkthrough(const std::string& file, const scene_io::JsonValue& levelFile);

/// The walkthrough of a level file's text: nullopt with the one-line message in `error`
/// when the file is no JSON or holds none or a broken one.
std::optional<Walkthrough> readWalkthrough(const std::string& text, const std::string& file,
                                           std::string& error);

}  // namespace quarry::app
