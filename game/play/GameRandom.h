// The game's seeded generator as the stream the rules core draws from.
#pragma once

#include "engine/core/Random.h"
#include "game/rules/RandomStream.h"

namespace Tilora::Game::Play {

class GameRandom final : public Rules::RandomStream {
 public:
  int Range(int minInclusive, int maxExclusive) override { return Engine::Random::Range(minInclusive, maxExclusive); }
  // The one the play scene draws from.
  static GameRandom& Stream() {
    static GameRandom stream;
    return stream;
  }
};

}  // namespace Tilora::Game::Play
