// Runs every staged routine of the process: starts them, resumes them each frame, stops them.
#pragma once

#include "engine/core/Routine.h"

#include <vector>

namespace Tilora::Engine {

class RoutineScheduler {
 public:
  static RoutineScheduler& Instance();

  // Runs the first step at once; returns 0 when the routine ended inside that step.
  RoutineId Start(Component* owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(Component* owner);
  bool IsRunning(RoutineId id) const;
  // Resumes the routines whose wait is over (once per frame, after Update).
  void Tick(float scaledDt, float unscaledDt);
  std::size_t Count() const;
  void Clear();

 private:
  struct Entry {
    RoutineId id;
    Component* owner;
    Routine::Handle handle;
    RoutineId parent;  // routine waiting for this one, 0 if none
    bool stopped;
    long long startFrame;  // a wait counts from the frame after the one it started in
  };
  void Resume(Entry& e);
  void Finish(std::size_t index);
  Entry* FindEntry(RoutineId id);
  void Sweep();  // frees the stopped routines
  friend struct Routine::promise_type::ChildAwaiter;
  RoutineId StartChild(Component* owner, Routine routine, RoutineId parent);

  std::vector<Entry> m_entries;
  RoutineId m_nextId = 1;
  RoutineId m_running = 0;
  int m_depth = 0;
  std::size_t m_sizeAfterSweep = 0;
};

}  // namespace Tilora::Engine
