// A random stream that answers from a script (then the lowest value) and remembers each range
// it was asked for: the draws a rule makes, in order.
#pragma once

#include "game/rules/RandomStream.h"

#include <deque>
#include <utility>
#include <vector>

namespace Tilora::Game::Rules::Testing {

class ScriptedStream final : public RandomStream {
 public:
  explicit ScriptedStream(std::deque<int> answers = {}) : m_answers(std::move(answers)) {}
  int Range(int lo, int hi) override {
    asked.emplace_back(lo, hi);
    if (m_answers.empty()) return lo;
    const int v = m_answers.front();
    m_answers.pop_front();
    return v;
  }
  std::vector<std::pair<int, int>> asked;

 private:
  std::deque<int> m_answers;
};

}  // namespace Tilora::Game::Rules::Testing
