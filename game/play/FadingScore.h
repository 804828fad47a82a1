// The floating "+N" of a move: a pooled label whose animation rises and fades it, then
// hands it back to the pool.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Tilora::Engine {
class Node;
class Text;
}  // namespace Tilora::Engine

namespace Tilora::Game::Play {

class FadingScore : public Engine::Component {
 public:
  void Awake() override;
  bool OnMessage(const std::string& method) override;

  // Re-parents the label keeping its local placement (now relative to `parent`).
  FadingScore* SetParent(Engine::Node* parent);
  void SetText(const std::string& str);
  // End of the label's animation: back to the pool.
  void onAnimationDone();

  Engine::Text* TxtScore() const { return txtScore; }

 private:
  Engine::Text* txtScore = nullptr;
};

}  // namespace Tilora::Game::Play
