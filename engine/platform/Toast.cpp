/*
 * Shows one short message at a time in a panel near the bottom of the screen, fading it in and
 * out. Show builds the nodes on first use through Ensure, then Present fits the text and restarts
 * the clock; a second Show replaces the message in place. Update advances the time each frame and
 * calls Hide at the end, which switches off the panel but keeps the nodes for the next message.
 * The static s_instance links these calls, and OnDestroy clears it so that a later Show builds
 * anew.
 */
#include "engine/platform/Toast.h"

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <SDL_ttf.h>

#include <algorithm>
#include <memory>

namespace Tilora::Engine {

namespace {
// Canvas units (the screen is 1000 high).
constexpr float kFontSize = 24.f;
constexpr float kMinFontSize = 16.f;
constexpr float kHeight = 62.f;
constexpr float kPadding = 34.f;   // text to rounded end, each side
constexpr float kMinWidth = 200.f;
constexpr float kMargin = 24.f;    // to the screen's sides
constexpr float kAboveBottom = 165.f;
constexpr float kFadeIn = 0.15f;
constexpr float kFadeOut = 0.3f;
constexpr int kMeasurePx = 64;
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// Width of `text` in canvas units at `fontSize`.
float MeasureWidth(const std::string& text, float fontSize) {
  // Measured at a fixed 64 pixels and scaled: 320 pixels wide there is 120 units at font size 24.
  int w = 0, h = 0;
  if (TTF_Font* f = Font::Get("Comfortaa", kMeasurePx)) {
    TTF_SetFontOutline(f, 0);
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0) return static_cast<float>(w) * fontSize / kMeasurePx;
  }
  // Counts bytes, not characters, so accented text comes out wider: 10 bytes at size 24 give 132
  // units.
  return static_cast<float>(text.size()) * fontSize * 0.55f;  // no font: a fair estimate
}
}  // namespace

Toast* Toast::Ensure() {
  if (s_instance) return s_instance;
  auto root = std::make_unique<Node>(NODE_NAME);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingLayer = "Overlay";
  auto* toast = root->AddComponent<Toast>();

  auto panel = std::make_unique<Node>("toastPanel");
  panel->SetLocalPosition({0.f, kAboveBottom, 0.f});
  auto* rect = panel->AddComponent<RectTransform>();
  rect->anchor = {0.5f, 0.f};
  rect->size = {kMinWidth, kHeight};
  auto* image = panel->AddComponent<Image>();
  image->SetSprite(Sprite::Load(SPRITE));
  image->raycastTarget = false;

  auto label = std::make_unique<Node>("txtToast");
  auto* textRect = label->AddComponent<RectTransform>();
  textRect->size = {kMinWidth, kHeight};
  auto* text = label->AddComponent<Text>();
  text->fontSize = kFontSize;
  text->raycastTarget = false;
  text->shadowColor = {0.f, 0.f, 0.f, 0.4f};
  text->shadowOffset = {0.f, -2.f};

  // Read while `panel` still owns its node, as the move into the root below empties it.
  toast->m_panel = panel.get();
  toast->m_image = image;
  toast->m_rect = rect;
  toast->m_text = text;
  toast->m_textRect = textRect;
  panel->AddChild(std::move(label));
  root->AddChild(std::move(panel));
  toast->m_panel->SetActive(false);
  s_instance = toast;
  // Hung under the persistent root rather than a scene's own nodes.
  SceneManager::PersistentRoot()->AddChild(std::move(root));
  return toast;
}

void Toast::Show(const std::string& text, float seconds) {
  // Written as a negated test so that a NaN duration also hides the toast.
  if (text.empty() || !(seconds > 0.f)) {
    Hide();
    return;
  }
  Ensure()->Present(text, seconds);
}

void Toast::Hide() {
  Toast* t = s_instance;
  if (!t) return;
  t->m_visible = false;
  t->m_message.clear();
  if (t->m_panel) t->m_panel->SetActive(false);
}

std::optional<std::string> Toast::CurrentText() {
  if (!s_instance || !s_instance->m_visible) return std::nullopt;
  // The full message, even when the label shows a shortened one.
  return s_instance->m_message;
}

void Toast::Present(const std::string& text, float seconds) {
  m_message = text;
  m_duration = seconds;
  m_elapsed = 0.f;
  m_shownFrame = Time::frameCount();
  m_visible = true;

  // Fit the label to the text; a text too long for the screen gets a smaller font.
  float maxWidth = 1000.f;
  // The 1000 above stays in force only when the node has no canvas.
  if (Canvas* c = Canvas::Of(node())) maxWidth = c->size().x - 2.f * kMargin;
  float fontSize = kFontSize;
  float textWidth = MeasureWidth(text, fontSize);
  // Only the text scales, the padding does not. With maxWidth 514, a text 600 wide at size 24
  // leaves 514 - 68 = 446 for itself, so the size becomes 24 * 446 / 600 = 17.84.
  if (textWidth + 2.f * kPadding > maxWidth && textWidth > 0.f)
    fontSize = std::max(kMinFontSize, fontSize * (maxWidth - 2.f * kPadding) / textWidth);
  // Still too long at the smallest size: cut it (at a character boundary) and end it with "…".
  std::string shown = text;
  textWidth = MeasureWidth(shown, fontSize);
  if (textWidth + 2.f * kPadding > maxWidth && textWidth > 0.f) {
    // A first cut in proportion, so a very long text costs only a few measurements.
    auto keep = static_cast<std::size_t>(static_cast<float>(shown.size()) * (maxWidth - 2.f * kPadding) / textWidth) + 2;
    // This may split a multi-byte character. textWidth still holds the uncut width, so the loop
    // below runs at least once, drops the broken tail and adds the ellipsis.
    if (keep < shown.size()) shown = shown.substr(0, keep);
  }
  while (textWidth + 2.f * kPadding > maxWidth && shown.size() > 1) {
    std::size_t cut = shown.size() - 1;
    // From the second pass on the text ends with the three-byte ellipsis, so the cut starts at the
    // byte before it; otherwise only the ellipsis would be removed and put back. The step below
    // then backs up over UTF-8 continuation bytes to the character's first byte.
    if (shown.size() >= 4 && shown.compare(shown.size() - 3, 3, kEllipsis) == 0) cut = shown.size() - 4;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown = shown.substr(0, cut) + kEllipsis;
    textWidth = MeasureWidth(shown, fontSize);
  }
  // std::clamp needs its upper bound to be no lower than its lower one, hence the max for a canvas
  // narrower than the minimum width.
  float width = std::clamp(textWidth + 2.f * kPadding, kMinWidth, std::max(kMinWidth, maxWidth));
  m_rect->size = {width, kHeight};
  m_textRect->size = {width - kPadding, kHeight};
  m_text->fontSize = fontSize;
  m_text->SetText(shown);
  m_panel->SetActive(true);
  // Starts transparent and slightly small, the values Update computes for zero elapsed time.
  Apply(0.f, 0.9f);
}

void Toast::Apply(float alpha, float pop) {
  Color c = m_image->color();
  c.a = alpha;
  m_image->SetColor(c);
  Color t = m_text->color();
  t.a = alpha;
  m_text->SetColor(t);
  m_panel->SetLocalScale({pop, pop, 1.f});
}

void Toast::Update() {
  if (!m_visible) return;
  // The frame that showed the toast does not count towards its time.
  if (Time::frameCount() != m_shownFrame) m_elapsed += Time::unscaledDeltaTime();
  // The small tolerance keeps rounding in the summed frame times from holding the toast one frame
  // longer.
  if (m_elapsed >= m_duration - 1e-4f) {
    Hide();
    return;
  }
  // The lower of the two ramps wins, so a toast shorter than both fades together never reaches
  // full opacity. For a 2 second toast at 0.075 s, `in` is 0.5 and `out` is 1, giving alpha 0.5
  // and a scale of 0.9 + 0.1 * 0.75 = 0.975.
  float in = std::min(1.f, m_elapsed / kFadeIn);
  float out = std::min(1.f, (m_duration - m_elapsed) / kFadeOut);
  float alpha = std::min(in, out);
  float pop = 0.9f + 0.1f * (1.f - (1.f - in) * (1.f - in));
  Apply(alpha, pop);
}

void Toast::OnDestroy() {
  // Compared first, so destroying some other Toast leaves the shared one registered.
  if (s_instance == this) s_instance = nullptr;
}

}  // namespace Tilora::Engine
