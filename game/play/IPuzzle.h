// What the touch dispatcher drives on the piece it holds: lift, follow the finger, drop, go back.
#pragma once

#include "engine/core/Math.h"

namespace Tilora::Game::Interface {

class IPuzzle {
 public:
  virtual ~IPuzzle() = default;
  virtual void onSelect() = 0;
  virtual void onDrop() = 0;
  // `touchPosition`: the finger in screen pixels (origin bottom-left), z = 0.
  virtual void onDrag(Engine::Vec3 touchPosition) = 0;
  virtual void onReturnDefault() = 0;
};

}  // namespace Tilora::Game::Interface
