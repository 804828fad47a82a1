// Staged routines as C++20 coroutines: `co_await WaitForSeconds(s)` (scaled time),
// `co_await NextFrame()` and `co_await OtherRoutine()`; resumed by the RoutineScheduler.
#pragma once

#include "engine/base/StdCompat.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace Tilora::Engine {

class Component;
using RoutineId = std::uint64_t;

struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
};
// Waits in unscaled time (keeps running while the game is paused).
struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
};
struct NextFrame {};

// Move-only owner of a coroutine frame: one that is never started destroys its frame here, while
// Release passes that duty to the scheduler.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // What the scheduler's Tick checks: None and Frame are ready at once, Seconds and Realtime count
  // `remaining` down, and Child holds until the child's end turns it into Frame.
  enum class Wait { None, Seconds, Realtime, Frame, Child };

  struct promise_type {
    Wait wait = Wait::None;
    float remaining = 0.f;
    RoutineId child = 0;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    // Nothing runs until the scheduler has set the owner and listed the routine, which its first
    // step may rely on.
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Keeps the finished frame alive, so that the scheduler can still read done() and the error
    // before it destroys the frame.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(WaitForSeconds w) {
      wait = Wait::Seconds;
      // Each tick subtracts its time: 0.05 at 0.02 a tick leaves 0.03, 0.01, then -0.01, and
      // resumes on the third. Even a wait of 0 suspends until a tick.
      remaining = w.seconds;
      return {};
    }
    std::suspend_always await_transform(WaitForSecondsRealtime w) {
      wait = Wait::Realtime;
      remaining = w.seconds;
      return {};
    }
    std::suspend_always await_transform(NextFrame) {
      wait = Wait::Frame;
      return {};
    }
    // Awaiting another routine runs it (first step at once) and resumes when it ends.
    struct ChildAwaiter {
      promise_type* parent;
      std::coroutine_handle<promise_type> child;
      // Starts the child; true when it ended within its first step, so the parent goes on without
      // suspending.
      bool await_ready() noexcept;
      void await_suspend(std::coroutine_handle<>) noexcept {}
      void await_resume() noexcept {}
    };
    // Release keeps the parameter's destructor from destroying the child's frame before
    // await_ready hands it to the scheduler.
    ChildAwaiter await_transform(Routine routine) { return ChildAwaiter{this, routine.Release()}; }
    Component* owner = nullptr;
  };

  Routine() = default;
  explicit Routine(Handle h) : m_handle(h) {}
  Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (m_handle) m_handle.destroy();
      m_handle = std::exchange(o.m_handle, {});
    }
    return *this;
  }
  ~Routine() {
    if (m_handle) m_handle.destroy();
  }
  Handle Release() { return std::exchange(m_handle, {}); }
  bool valid() const { return static_cast<bool>(m_handle); }

 private:
  Handle m_handle;
};

}  // namespace Tilora::Engine
