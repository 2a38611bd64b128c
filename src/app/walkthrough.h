#pragma once
// The walkthrough of a level file: the steps the autopilot plays the level by. Checked
// whole before the first step is taken, so that a broken file is one clear message (by
// --check-scenes and by the autopilot), never an exception halfway through a level.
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
// COND: "complete", "handover", "seconds:S", "active:PATH", "inactive:PATH".

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quarry::app {

/// Seconds a step may last at most (an hour of game time): beyond it a number is a mistake.
inline constexpr double kMaxStepSeconds = 3600.0;

/// Checks a walkthrough as read from a level file (`where` names it in the message). On a
/// problem returns false with one line: where, which step and what was expected.
bool checkWalkthrough(const nlohmann::json& walk, const std::string& where, std::string& error);

/// The walkthrough of a level file's text: nullopt with `error` when the file holds none
/// or a broken one.
std::optional<nlohmann::json> readWalkthrough(const std::string& text, const std::string& where,
                                              std::string& error);

}  // namespace quarry::app
