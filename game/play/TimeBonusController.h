// The flying seconds of a cleared time item: a pooled label that drifts off its cell, then flies,
// faster and faster, to the time bar, adds its seconds there and goes back to the pool.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <string>

namespace Tilora::Game::Play {

class TimeBonusController : public Engine::Component {
 public:
  // Shows one more than the whole seconds of `time` and starts the flight.
  void SetTextTimeBonus(float time);
  // The flight, one step a frame: a half-second drift toward a random point near the start, a
  // still frame, then the flight to the bar, which adds `time` on arrival.
  Engine::Routine MoveToTimebar(float time);

  // What the label shows for `time` seconds: the whole part plus one.
  static std::string BonusText(float time);
};

}  // namespace Tilora::Game::Play
