// A label SDL cannot draw mid-game is left out of the frame (said once on stderr) and the rest of
// the frame is drawn; a text of no width is nothing to draw and no failure. A weight or an outline
// makes the glyphs heavier and stays solid inside them.
#include "engine/core/Node.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/DrawnFrame.h"
#include "support/HeadlessApp.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Tilora::Engine;

namespace {

// A label whose glyphs (or the texture they go in) cannot be made, as when memory runs out.
class FailingText : public Text {
 public:
  enum class Fault { None, NoPixels, NoTexture };
  Fault fault = Fault::None;

 protected:
  bool LayOut(SDL_Renderer* renderer, const Raster& r, GlyphAtlas::Line& line, std::string& why) const override {
    switch (fault) {
      case Fault::NoPixels: why = "out of memory"; return false;
      case Fault::NoTexture:
        // A renderer that makes no textures: the atlas has nowhere to put the glyphs.
        return GlyphAtlas::Lay(nullptr, font, r.px, Strokes(r), text(), line, why);
      case Fault::None: break;
    }
    return Text::LayOut(renderer, r, line, why);
  }
};

class TextTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Boot("TextTest", [this](Scene& s) {
      s.CreateNode("Main Camera")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
      Node* canvas = s.CreateNode("Canvas");
      canvas->AddComponent<Canvas>();
      auto node = std::make_unique<Node>("Label");
      node->AddComponent<RectTransform>()->size = {400, 120};
      label = node->AddComponent<FailingText>();
      canvas->AddChild(std::move(node));
    });
  }

  std::vector<std::uint32_t> Draw() {
    std::string error;
    EXPECT_TRUE(App::Instance().RenderFrameOffscreen(error)) << error;
    const SDL_Surface* s = App::Instance().offscreen();
    std::vector<std::uint32_t> p(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
    for (int y = 0; y < s->h; ++y)
      std::memcpy(p.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w),
                  static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                  static_cast<std::size_t>(s->w) * 4);
    return p;
  }

  FailingText* label = nullptr;
};

TEST_F(TextTest, ALabelThatCannotBeDrawnIsLeftOutOfTheFrame) {
  label->SetText("");
  const auto without = Draw();
  label->SetText("GO");
  const auto with = Draw();
  ASSERT_NE(with, without) << "the label is drawn when nothing fails";

  struct Case {
    const char* what;
    FailingText::Fault fault;
    const char* text;
    const char* told;  // on stderr, once; empty: nothing
  };
  const Case cases[] = {
      {"no pixels", FailingText::Fault::NoPixels, "GO!", "text \"GO!\" at 61 px is not drawn: out of memory\n"},
      {"no texture", FailingText::Fault::NoTexture, "GO?", "text \"GO?\" at 61 px is not drawn: texture: "},
      {"zero-width text", FailingText::Fault::None, "\u200B", ""},
  };
  for (const Case& c : cases) {
    label->fault = c.fault;
    label->SetText(c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Draw(), without) << c.what;
    EXPECT_EQ(Draw(), without) << c.what;
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told.rfind(c.told, 0), 0u) << c.what << ": " << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), *c.told ? 1 : 0) << c.what << ": told once: " << told;
  }
  label->fault = FailingText::Fault::None;
  label->SetText("GO");
  EXPECT_EQ(Draw(), with) << "drawn again once it can be";
}

// Across the middle of a "0" the fill colour makes one run per stroke: a hollow glyph shows each
// stroke's two edges with the outline's colour (or nothing) between them.
TEST_F(TextTest, WeightedGlyphsAreSolidAndHeavier) {
  const Tilora::Testing::Rgb8 kWhite{255, 255, 255};
  label->SetText("0");
  label->fontSize = 90;
  label->shadowColor.a = 0.f;
  Frames(1);
  const auto plain = Tilora::Testing::DrawnFrame().AcrossTheMiddle(kWhite);
  ASSERT_EQ(plain.count, 2) << "the plain glyph's two strokes";
  struct Case {
    const char* what;
    float weight, outline, shadow;
  };
  const Case cases[] = {
      {"weight", 3, 0, 0},
      {"weight and outline", 3, 6, 0},
      {"weight, outline and shadow", 3, 6, 0.5f},
  };
  for (const Case& c : cases) {
    label->weight = c.weight;
    label->outlineWidth = c.outline;
    label->outlineColor = {0.48f, 0.05f, 0.13f, 1.f};
    label->shadowColor.a = c.shadow;
    Frames(1);
    const auto drawn = Tilora::Testing::DrawnFrame().AcrossTheMiddle(kWhite);
    EXPECT_EQ(drawn.count, 2) << c.what << ": the inside of each stroke is the fill colour, not the outline's";
    EXPECT_GE(drawn.firstWidth, plain.firstWidth + 2 * static_cast<int>(c.weight)) << c.what << ": heavier by the weight on each side";
  }
}

}  // namespace
