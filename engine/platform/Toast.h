// A short message over everything: a rounded dark label near the bottom of the screen that fades
// in, stays and fades out. A newer message replaces the one on screen. It lives on a node that
// survives scene loads, on its own screen canvas drawn on the "Overlay" layer, and never takes a
// touch from what lies below it.
#pragma once

#include "engine/core/Component.h"

#include <optional>
#include <string>

namespace Tilora::Engine {

class Image;
class Node;
class RectTransform;
class Text;

class Toast : public Component {
 public:
  static constexpr float SHORT_SECONDS = 2.f;
  static constexpr float LONG_SECONDS = 3.5f;
  static constexpr const char* SPRITE = "Ui/Toast";
  static constexpr const char* NODE_NAME = "Toast";

  // Shows `text` for `seconds` of real time (unaffected by the time scale), replacing any toast
  // on screen. An empty text or a non-positive duration hides the toast.
  static void Show(const std::string& text, float seconds);
  static void ShowShort(const std::string& text) { Show(text, SHORT_SECONDS); }
  static void ShowLong(const std::string& text) { Show(text, LONG_SECONDS); }
  static void Hide();
  // The text while a toast is on screen (fading included), otherwise nothing.
  static std::optional<std::string> CurrentText();

  void Update() override;
  bool Scheduled() const override { return m_visible; }  // its time on screen runs out
  void OnDestroy() override;

 private:
  static Toast* Ensure();
  void Present(const std::string& text, float seconds);
  void Apply(float alpha, float pop);

  static inline Toast* s_instance = nullptr;
  Node* m_panel = nullptr;
  Image* m_image = nullptr;
  Text* m_text = nullptr;
  RectTransform* m_rect = nullptr;
  RectTransform* m_textRect = nullptr;
  std::string m_message;
  float m_elapsed = 0.f;
  float m_duration = 0.f;
  long long m_shownFrame = -1;
  bool m_visible = false;
};

}  // namespace Tilora::Engine
