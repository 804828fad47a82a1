// Opens and closes a panel through its animator's "Show" and "Hide" states, so that it fades in
// and out as a whole. Shown, it is switched on, takes touches and plays "Show" from the start (a
// panel caught on its way out comes back). Hidden, it plays "Hide", which ends by switching the
// panel off; from that moment a touch on it does nothing and goes no further (EventSystem). A
// panel without a "Hide" state goes at once.
#pragma once

namespace Tilora::Engine {

class Node;

class PanelFade {
 public:
  static constexpr const char* SHOW = "Show";
  static constexpr const char* HIDE = "Hide";

  static void Show(Node* panel);
  static void Hide(Node* panel);
  // Switched on and not on its way out.
  static bool IsShown(const Node* panel);
};

}  // namespace Tilora::Engine
