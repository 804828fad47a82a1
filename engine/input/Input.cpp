/*
 * Turns finger events into one touch list per frame. The Finger calls only append to a queue;
 * BeginFrame replays it in arrival order over the list, which touchCount and GetTouch then read
 * unchanged until the next BeginFrame or Reset. An event that would hide a phase not yet seen
 * stays queued for a later frame. The id map stands apart from this: a feeder gets a finger's
 * touch id from TouchIdFor and gives it back through ReleaseTouchId.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <map>

namespace Tilora::Engine {

namespace {
struct Event {
  enum Kind { Down, Move, Up, Cancel } kind;
  int finger;
  Vec2 pos;
};
struct State {
  std::vector<Touch> touches;
  std::vector<Event> queue;
  std::map<long long, int> fingerIds;  // platform finger -> touch id
};
State& S() {
  static State s;
  return s;
}
Touch* FindTouch(int finger) {
  for (auto& t : S().touches)
    if (t.fingerId == finger) return &t;
  return nullptr;
}
}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  auto& t = S().touches;
  // An index outside the list gives a default Touch, with finger 0 and phase Began, so check
  // touchCount first.
  if (index < 0 || index >= static_cast<int>(t.size())) return {};
  return t[static_cast<std::size_t>(index)];
}

void Input::FingerDown(int fingerId, Vec2 position) { S().queue.push_back({Event::Down, fingerId, position}); }
void Input::FingerMove(int fingerId, Vec2 position) { S().queue.push_back({Event::Move, fingerId, position}); }
void Input::FingerUp(int fingerId, Vec2 position) { S().queue.push_back({Event::Up, fingerId, position}); }
void Input::FingerCancel(int fingerId) { S().queue.push_back({Event::Cancel, fingerId, {}}); }

int Input::TouchIdFor(long long platformFinger) {
  auto& ids = S().fingerIds;
  if (auto it = ids.find(platformFinger); it != ids.end()) return it->second;
  int id = 1;
  // The map is ordered by platform finger, not by id, so each clash restarts the scan with the
  // next id. With 1 and 3 held, 1 is taken, 2 passes a whole scan and is returned.
  for (bool taken = true; taken; ) {
    taken = false;
    for (const auto& [finger, used] : ids)
      if (used == id) {
        taken = true;
        ++id;
        break;
      }
  }
  ids[platformFinger] = id;
  return id;
}

void Input::ReleaseTouchId(long long platformFinger) { S().fingerIds.erase(platformFinger); }

void Input::BeginFrame() {
  auto& s = S();
  // Touches that ended last frame are gone; the others rest until an event moves them.
  s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                 [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                  s.touches.end());
  for (auto& t : s.touches) t.phase = TouchPhase::Stationary;
  // One phase per touch and frame: a touch that began this frame stays Began even if it
  // moved; an up in the frame of its down waits for the next frame, so Began is always seen.
  std::vector<Event> later;
  // Once one event of a finger is held back, its later ones must wait too, or they would overtake
  // it. Down, Up, Down in one frame gives Began now, Ended next frame and Began again in the
  // third.
  std::vector<int> deferred;
  auto isDeferred = [&](int f) { return std::find(deferred.begin(), deferred.end(), f) != deferred.end(); };
  for (const auto& e : s.queue) {
    if (isDeferred(e.finger)) {
      later.push_back(e);
      continue;
    }
    // Looked up for each event, since a push_back below may move the touches in memory.
    Touch* t = FindTouch(e.finger);
    switch (e.kind) {
      case Event::Down:
        if (!t) {
          s.touches.push_back({e.finger, TouchPhase::Began, e.pos});
        } else if (t->phase == TouchPhase::Stationary || t->phase == TouchPhase::Moved) {
          t->phase = TouchPhase::Began;  // a lost up: start over
          t->position = e.pos;
        } else {
          deferred.push_back(e.finger);
          later.push_back(e);
        }
        break;
      case Event::Move:
        if (!t) break;
        t->position = e.pos;
        if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
        break;
      case Event::Up:
        if (!t) break;
        if (t->phase == TouchPhase::Began) {
          deferred.push_back(e.finger);
          later.push_back(e);
          break;
        }
        t->position = e.pos;
        t->phase = TouchPhase::Ended;
        break;
      case Event::Cancel:
        if (t) t->phase = TouchPhase::Canceled;
        break;
    }
  }
  s.queue.swap(later);
}

void Input::Reset() {
  S().touches.clear();
  S().queue.clear();
  S().fingerIds.clear();
}

}  // namespace Tilora::Engine
