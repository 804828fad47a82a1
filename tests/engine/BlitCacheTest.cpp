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

#include <string>
#include <vector>

namespace {

using namespace Tilora::Engine;

constexpr int kSide = 400;  // 40 pixels a unit under a camera 10 units high

class BlitCacheTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Boot("BlitCacheTest", [](Scene&) {});
  }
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

TEST_F(BlitCacheTest, KeptCopiesDrawTheSameFramesAsCopiesMadeEachTime) {
  scene().CreateNode("Main Camera")->AddComponent<Camera>();
  const auto backdrop = Sprite::FromSvg(
      "backdrop", Svg(400, 400, "<defs><linearGradient id=\"g\" x2=\"1\" y2=\"1\"><stop offset=\"0\" stop-color=\"#203060\"/>"
                                "<stop offset=\"1\" stop-color=\"#a04080\"/></linearGradient></defs>"
                                "<rect width=\"400\" height=\"400\" fill=\"url(#g)\"/>"),
      40.f);
  const auto panel = Sprite::FromSvg(
      "panel", Svg(240, 160, "<rect x=\"4\" y=\"4\" width=\"232\" height=\"152\" rx=\"30\" fill=\"#ffffff\" fill-opacity=\"0.55\"/>"),
      40.f);
  const auto dot = Sprite::FromSvg("dot", Svg(40, 40, "<circle cx=\"20\" cy=\"20\" r=\"18\" fill=\"#f0c020\"/>"), 40.f);
  Add("backdrop", backdrop, 0);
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

  // Frame by frame: what moves or changes colour.
  auto pose = [&](int frame) {
    under->node()->SetLocalPosition({frame < 4 ? -1.f : frame < 7 ? 0.f : 1.5f, frame < 7 ? 2.f : -2.f, 0.f});
    over->node()->SetLocalPosition({-4.f + 0.5f * static_cast<float>(frame), 0.f, 0.f});
    tinted->SetColor(frame < 5 ? Color{1.f, 0.6f, 0.5f, 0.8f} : Color{0.4f, 1.f, 0.7f, 1.f});
  };
  constexpr int kFrames = 11;
  auto draw = [&](bool kept, unsigned long long& reused) {
    BlitCache::SetEnabled(kept);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    std::vector<std::vector<Uint32>> frames;
    if (renderer) {
      for (int f = 0; f < kFrames; ++f) {
        pose(f);
        Renderer::DrawFrame(renderer, kSide, kSide);
        SDL_RenderPresent(renderer);
        const auto* px = static_cast<const Uint32*>(surface->pixels);
        frames.emplace_back(px, px + kSide * kSide);
      }
      reused = BlitCache::For(renderer).reused();
    }
    Renderer::ReleaseTextures();
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return frames;
  };
  unsigned long long reusedWithout = 0, reusedWith = 0;
  const auto made = draw(false, reusedWithout);
  const auto kept = draw(true, reusedWith);
  BlitCache::SetEnabled(true);
  ASSERT_EQ(made.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(kept.size(), made.size());
  EXPECT_EQ(reusedWithout, 0u);
  EXPECT_GE(reusedWith, 6u) << "the still panels are put back on the frames they repeat";
  for (int f = 0; f < kFrames; ++f) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(made[static_cast<std::size_t>(f)] == kept[static_cast<std::size_t>(f)]) << "the same pixels";
  }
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
