/*
 * Rounds the clock's time in double arithmetic with floor and fmod, so a half goes to the even
 * neighbour whatever rounding mode is set.
 */
#include "game/rules/Clock.h"

#include <cmath>

namespace Tilora::Game::Rules {

long long ClockSeconds(float time) {
  double whole = std::floor(static_cast<double>(time));
  const double fraction = static_cast<double>(time) - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<long long>(whole);
}

std::string ClockText(float time) { return std::to_string(ClockSeconds(time)); }

}  // namespace Tilora::Game::Rules
