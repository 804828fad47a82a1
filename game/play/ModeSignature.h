// The mode's own mark on the play screen, in its home button's colours: a frame around the board
// and an accent light in the backdrop behind it, so that the three modes look apart at a glance.
#pragma once

#include <string>
#include <vector>

namespace Tilora::Engine {
class Node;
}

namespace Tilora::Game::Play {

class ModeSignature {
 public:
  ModeSignature() = delete;
  // Puts both on the board panel `grid` for the mode named `modeName` ("Classic"): the art
  // "Ui/ModeFrame<name>" and "Ui/ModeGlow<name>".
  static void Add(Engine::Node* grid, const std::string& modeName);
  // The art of the mode named `modeName`, frame then accent light.
  static std::vector<std::string> Art(const std::string& modeName);
};

}  // namespace Tilora::Game::Play
