// Gives a button exactly one click handler, so rebinding never stacks handlers.
#pragma once

#include <functional>

namespace Tilora::Engine {
class Button;
}

class ExtensionMethod {
 public:
  static void SetAction(Tilora::Engine::Button* button, std::function<void()> action);
};
