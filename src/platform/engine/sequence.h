// SPDX-License-Identifier: MIT
#pragma once
// Timed sequences: member coroutines of a component that wait in game time.
//
//   Sequence dia_FadeOut() {
//     co_await waitSeconds(1.0f);
//     ...
//   }
//   startSequence(dia_FadeOut());
//
// A sequence runs synchronously until its first wait, belongs to the component that
// started it and ends for good when that component's object is deactivated or destroyed.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace quarry {

/// Game clocks are integers of 1/3,000,000 s, so 1/60 s and 0.02 s are exact.
using TimeUnits = std::int64_t;
inline constexpr TimeUnits kUnitsPerSecond = 3'000'000;
/// Seconds to clock units, rounded to nearest.
TimeUnits toUnits(double seconds);
inline double toSeconds(TimeUnits u) {
  return static_cast<double>(u) / kUnitsPerSecond;
}

enum class WaitKind : std::uint8_t { NextFrame, Scaled, Unscaled, PhysicsStep };

struct WaitRequest {
  WaitKind kind = WaitKind::NextFrame;
  TimeUnits duration = 0;
};

class Sequence {
 public:
  struct promise_type {
    WaitRequest wait;
    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Sequence() = default;
  explicit Sequence(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  /// Hands the coroutine over to the scheduler (runtime use).
  std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

 private:
  std::coroutine_handle<promise_type> handle_;
};

/// What `co_await` takes; made by the wait functions below.
struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
    h.promise().wait = request;
  }
  void await_resume() const noexcept {}
};

/// Wait `seconds` of scaled game time (a non-positive value waits one frame).
inline WaitAwaiter waitSeconds(double seconds) {
  if (seconds <= 0) return {{WaitKind::NextFrame, 0}};
  return {{WaitKind::Scaled, toUnits(seconds)}};
}
/// Wait `seconds` of real time, unaffected by the time scale.
inline WaitAwaiter waitUnscaled(double seconds) {
  if (seconds <= 0) return {{WaitKind::NextFrame, 0}};
  return {{WaitKind::Unscaled, toUnits(seconds)}};
}
/// Wait until the next frame's timed-sequence pass.
inline WaitAwaiter nextFrame() {
  return {{WaitKind::NextFrame, 0}};
}
/// Wait until the end of the next physics step.
inline WaitAwaiter nextPhysicsStep() {
  return {{WaitKind::PhysicsStep, 0}};
}

/// Identifies a started sequence, for stopping it.
struct SequenceId {
  std::uint64_t value = 0;
  bool operator==(const SequenceId&) const = default;
};

}  // namespace quarry
