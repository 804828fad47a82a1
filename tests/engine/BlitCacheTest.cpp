// The software renderer's kept copies change nothing on screen: frames drawn with them match,
// to the bit, the same frames drawn without them, while what lies under a kept copy moves.
#include "engine/core/Node.h"
#include "engine/render/BlitCache.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "support/HeadlessApp.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Tilora::Engine;

constexpr int kSide = 400;  // 40 pixels a unit under a camera 10 units high

// Boots an empty scene for each test, so what is drawn is what the test adds through Add.
class BlitCacheTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Boot("BlitCacheTest", [](Scene&) {});
  }
  // The scene owns the node; the returned pointer serves to move or recolour the sprite later. A
  // higher order is drawn on top.
  SpriteRenderer* Add(const std::string& name, const Sprite::Ptr& sprite, int order) {
    auto* r = scene().CreateNode(name)->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite);
    r->SetSortingOrder(order);
    return r;
  }
};

std::string Svg(int w, int h, const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\">" + body + "</svg>";
}

TEST_F(BlitCacheTest, KeptCopiesAndFramesDrawnOverTheLastDrawTheSameFramesAsCopiesMadeEachTime) {
  scene().CreateNode("Main Camera")->AddComponent<Camera>();
  const auto backdrop = Sprite::FromSvg(
      "backdrop", Svg(400, 400, "<defs><linearGradient id=\"g\" x2=\"1\" y2=\"1\"><stop offset=\"0\" stop-color=\"#203060\"/>"
                                "<stop offset=\"1\" stop-color=\"#a04080\"/></linearGradient></defs>"
                                "<rect width=\"400\" height=\"400\" fill=\"url(#g)\"/>"),
      40.f);
  const auto panel = Sprite::FromSvg(
      "panel", Svg(240, 160, "<rect x=\"4\" y=\"4\" width=\"232\" height=\"152\" rx=\"30\" fill=\"#ffffff\" fill-opacity=\"0.55\"/>"),
      40.f);
  const auto wide = Sprite::FromSvg(
      "wide", Svg(400, 100, "<rect width=\"400\" height=\"100\" fill=\"#10a0f0\" fill-opacity=\"0.4\"/>"), 40.f);
  const auto dot = Sprite::FromSvg("dot", Svg(40, 40, "<circle cx=\"20\" cy=\"20\" r=\"18\" fill=\"#f0c020\"/>"), 40.f);
  Add("backdrop", backdrop, 0);
  // A veil across the screen and a band over part of it: the veil's kept copy keeps only what
  // the band's leaves showing, until the band changes colour.
  SpriteRenderer* veil = Add("veil", wide, 1);
  veil->node()->SetLocalScale({1.f, 2.f, 1.f});
  veil->node()->SetLocalPosition({0.f, -2.5f, 0.f});
  SpriteRenderer* band = Add("band", wide, 1);
  band->node()->SetLocalPosition({0.f, -2.5f, 0.f});
  SpriteRenderer* under = Add("under", dot, 1);  // moves beneath the panels
  SpriteRenderer* squeezed = Add("squeezed", panel, 2);
  squeezed->node()->SetLocalScale({0.85f, 1.f, 1.f});  // drawn scaled
  squeezed->node()->SetLocalPosition({-1.f, 2.5f, 0.f});
  SpriteRenderer* tinted = Add("tinted", panel, 2);
  tinted->node()->SetLocalPosition({0.5f, -2.f, 0.f});
  SpriteRenderer* turned = Add("turned", panel, 3);
  turned->node()->SetLocalRotation(30.f);
  turned->node()->SetLocalPosition({0.f, 0.5f, 0.f});
  SpriteRenderer* over = Add("over", dot, 4);  // moves above them
  SpriteRenderer* breathing = Add("breathing", panel, 5);  // grows a little, as the home logo does
  breathing->node()->SetLocalPosition({2.f, 3.f, 0.f});

  // Frame by frame: what moves, grows or changes colour; some frames repeat the one before.
  auto pose = [&](int frame) {
    under->node()->SetLocalPosition({frame < 4 ? -1.f : frame < 7 ? 0.f : 1.5f, frame < 7 ? 2.f : -2.f, 0.f});
    over->node()->SetLocalPosition({-4.f + 0.5f * static_cast<float>(std::min(frame, 9)), 0.f, 0.f});
    tinted->SetColor(frame < 5 ? Color{1.f, 0.6f, 0.5f, 0.8f} : Color{0.4f, 1.f, 0.7f, 1.f});
    band->SetColor(frame == 8 ? Color{1.f, 0.5f, 0.5f, 1.f} : Color{1.f, 1.f, 1.f, 1.f});
    const float grow = 1.f + 0.02f * static_cast<float>(std::clamp(frame - 10, 0, 2));
    breathing->node()->SetLocalScale({0.5f * grow, 0.5f * grow, 1.f});
  };
  constexpr int kFrames = 14;
  enum class Way { Made, Kept, OverTheLast };
  struct Drawn {
    std::vector<std::vector<Uint32>> frames;
    std::vector<SDL_Rect> changed;
    unsigned long long reused = 0;
  };
  auto draw = [&](Way way) {
    BlitCache::SetEnabled(way != Way::Made);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    Drawn out;
    if (renderer) {
      for (int f = 0; f < kFrames; ++f) {
        pose(f);
        SDL_Rect changed{};
        Renderer::DrawFrame(renderer, kSide, kSide, way == Way::OverTheLast && f > 0 ? &changed : nullptr);
        SDL_RenderPresent(renderer);
        const auto* px = static_cast<const Uint32*>(surface->pixels);
        out.frames.emplace_back(px, px + kSide * kSide);
        out.changed.push_back(changed);
      }
      out.reused = BlitCache::For(renderer).reused();
    }
    Renderer::ReleaseTextures();
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return out;
  };
  const Drawn made = draw(Way::Made);
  const Drawn kept = draw(Way::Kept);
  const Drawn redrawn = draw(Way::OverTheLast);
  BlitCache::SetEnabled(true);
  ASSERT_EQ(made.frames.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(kept.frames.size(), made.frames.size());
  ASSERT_EQ(redrawn.frames.size(), made.frames.size());
  EXPECT_EQ(made.reused, 0u);
  EXPECT_GE(kept.reused, 6u) << "the still panels are put back on the frames they repeat";
  for (int f = 0; f < kFrames; ++f) {
    SCOPED_TRACE(f);
    const auto i = static_cast<std::size_t>(f);
    EXPECT_TRUE(made.frames[i] == kept.frames[i]) << "the same pixels with kept copies";
    EXPECT_TRUE(made.frames[i] == redrawn.frames[i]) << "the same pixels drawn over the frame before";
  }
  // From frame 10 on only the breathing panel grows: frame 12 draws again only around it (11
  // keeps the copy turned beside it), and frame 13, the same as 12, draws nothing.
  const SDL_Rect& c = redrawn.changed[12];
  EXPECT_GT(c.w, 0);
  EXPECT_LT(c.w * c.h, kSide * kSide / 5) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  EXPECT_GE(c.x, kSide / 2) << "the breathing panel's corner";
  EXPECT_TRUE(redrawn.changed[13].w <= 0 || redrawn.changed[13].h <= 0) << "nothing changed";
}

// A frame's draw calls, as SDL sends copies to a GPU: the copies in a row from one texture with
// one blend mode are one call, and each change of texture starts another.
TEST_F(BlitCacheTest, CopiesInARowFromOneTextureAreOneDrawCall) {
  scene().CreateNode("Main Camera")->AddComponent<Camera>();
  const auto dot = Sprite::FromSvg("dot", Svg(40, 40, "<circle cx=\"20\" cy=\"20\" r=\"18\" fill=\"#f0c020\"/>"), 40.f);
  const auto bar = Sprite::FromSvg("bar", Svg(80, 20, "<rect width=\"80\" height=\"20\" rx=\"6\" fill=\"#3080f0\"/>"), 40.f);
  std::vector<SpriteRenderer*> dots, bars;
  for (int i = 0; i < 4; ++i) {
    dots.push_back(Add("dot", dot, 2 * i));
    dots.back()->node()->SetLocalPosition({-3.f + 2.f * static_cast<float>(i), 1.f, 0.f});
    bars.push_back(Add("bar", bar, 2 * i + 1));
    bars.back()->node()->SetLocalPosition({-3.f + 2.f * static_cast<float>(i), -1.f, 0.f});
  }
  BlitCache::SetEnabled(false);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  ASSERT_NE(renderer, nullptr);
  struct Case {
    const char* what;
    bool barsAfterDots;
    int calls;  // the clear's included
  };
  for (const Case& c : {Case{"dot, bar, dot, bar…", false, 1 + 8}, Case{"the dots, then the bars", true, 1 + 2}}) {
    for (int i = 0; i < 4; ++i) {
      dots[static_cast<std::size_t>(i)]->SetSortingOrder(c.barsAfterDots ? i : 2 * i);
      bars[static_cast<std::size_t>(i)]->SetSortingOrder(c.barsAfterDots ? 10 + i : 2 * i + 1);
    }
    Renderer::DrawFrame(renderer, kSide, kSide);
    EXPECT_EQ(Renderer::DrawCalls(), c.calls) << c.what;
  }
  Renderer::ReleaseTextures();
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  BlitCache::SetEnabled(true);
}

}  // namespace
