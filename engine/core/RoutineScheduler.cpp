#include "engine/core/RoutineScheduler.h"

#include "engine/core/Time.h"

#include <algorithm>

namespace Tilora::Engine {

RoutineScheduler& RoutineScheduler::Instance() {
  static RoutineScheduler scheduler;
  return scheduler;
}

bool Routine::promise_type::ChildAwaiter::await_ready() noexcept {
  auto& s = RoutineScheduler::Instance();
  RoutineId childId = s.StartChild(parent->owner, Routine(child), s.m_running);
  if (childId == 0) return true;  // ended inside its first step: go on at once
  parent->wait = Wait::Child;
  parent->child = childId;
  return false;
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) { return StartChild(owner, std::move(routine), 0); }

RoutineId RoutineScheduler::StartChild(Component* owner, Routine routine, RoutineId parent) {
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  h.promise().owner = owner;
  // Stopped routines are swept at the next tick; many starts and stops without a frame between
  // (focus notices in a burst) sweep them here as well, so they never pile up.
  if (m_depth == 0 && m_entries.size() >= 2 * m_sizeAfterSweep + 64) Sweep();
  RoutineId id = m_nextId++;
  m_entries.push_back(Entry{id, owner, h, parent, false, Time::frameCount()});
  Resume(m_entries.back());
  Entry* e = FindEntry(id);
  return (e && !e->stopped) ? id : 0;
}

RoutineScheduler::Entry* RoutineScheduler::FindEntry(RoutineId id) {
  // Entries stay in the order of their ids (appended as ids grow, swept in order).
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id, [](const Entry& e, RoutineId v) { return e.id < v; });
  return it != m_entries.end() && it->id == id ? &*it : nullptr;
}

void RoutineScheduler::Sweep() {
  auto dead = std::stable_partition(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.stopped; });
  for (auto it = dead; it != m_entries.end(); ++it) it->handle.destroy();
  m_entries.erase(dead, m_entries.end());
  m_sizeAfterSweep = m_entries.size();
}

void RoutineScheduler::Resume(Entry& entry) {
  RoutineId id = entry.id;
  Routine::Handle h = entry.handle;
  h.promise().wait = Routine::Wait::None;
  RoutineId saved = m_running;
  m_running = id;
  ++m_depth;
  h.resume();
  --m_depth;
  m_running = saved;
  Entry* e = FindEntry(id);  // the vector may have grown while it ran
  if (!e) return;
  if (h.promise().error) {
    auto err = h.promise().error;
    h.promise().error = nullptr;
    e->stopped = true;
    std::rethrow_exception(err);
  }
  if (h.done() && !e->stopped) {
    e->stopped = true;
    RoutineId parent = e->parent;
    if (parent) {
      if (Entry* p = FindEntry(parent); p && !p->stopped && p->handle.promise().wait == Routine::Wait::Child &&
                                         p->handle.promise().child == id)
        p->handle.promise().wait = Routine::Wait::Frame;  // resumes on the next tick
    }
  }
}

void RoutineScheduler::Stop(RoutineId id) {
  // A routine waiting on another one stops that one too: it runs as a part of it.
  while (Entry* e = FindEntry(id)) {
    if (e->stopped) return;
    e->stopped = true;
    if (e->handle.promise().wait != Routine::Wait::Child) return;
    id = e->handle.promise().child;
  }
}

void RoutineScheduler::StopAll(Component* owner) {
  for (auto& e : m_entries)
    if (e.owner == owner) e.stopped = true;
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  const Entry* e = const_cast<RoutineScheduler*>(this)->FindEntry(id);
  return e && !e->stopped;
}

void RoutineScheduler::Tick(float scaledDt, float unscaledDt) {
  const std::size_t count = m_entries.size();
  for (std::size_t i = 0; i < count && i < m_entries.size(); ++i) {
    Entry& e = m_entries[i];
    if (e.stopped || e.startFrame == Time::frameCount()) continue;
    auto& p = e.handle.promise();
    bool ready = false;
    switch (p.wait) {
      case Routine::Wait::None:
      case Routine::Wait::Frame: ready = true; break;
      case Routine::Wait::Seconds:
        p.remaining -= scaledDt;
        ready = p.remaining <= 1e-5f;
        break;
      case Routine::Wait::Realtime:
        p.remaining -= unscaledDt;
        ready = p.remaining <= 1e-5f;
        break;
      case Routine::Wait::Child: ready = false; break;
    }
    if (ready) Resume(m_entries[i]);
  }
  if (m_depth == 0) Sweep();
}

std::size_t RoutineScheduler::Count() const {
  return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.stopped; }));
}

void RoutineScheduler::Clear() {
  for (auto& e : m_entries) e.handle.destroy();
  m_entries.clear();
  m_sizeAfterSweep = 0;
}

}  // namespace Tilora::Engine
