// The sprite's texture cache: textures in use stay while other sizes come and go, and the sizes an
// animation left behind go once the sprite rests on screen.
#include "engine/render/Sprite.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace Tilora::Engine;

namespace {

TEST(SpriteTest, ATextureDrawnEveryFrameSurvivesAScalingAnimation) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(target, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(r, nullptr);
  {
    auto sprite = Sprite::FromSvg("Test/Cache",
                                  R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                  R"(<rect width="10" height="10" fill="#ff0000"/></svg>)");
    // The smallest size is the one drawn every frame (pieces in the tray); a piece being
    // lifted runs through many larger sizes meanwhile.
    SDL_Texture* steady = sprite->TextureFor(r, 10, 10, false);
    ASSERT_NE(steady, nullptr);
    SDL_SetTextureAlphaMod(steady, 77);  // tells this very texture from a re-rasterised one
    for (int size = 20; size < 60; size += 2) {
      ASSERT_NE(sprite->TextureFor(r, size, size, false), nullptr);
      SDL_Texture* again = sprite->TextureFor(r, 10, 10, false);
      Uint8 mark = 0;
      SDL_GetTextureAlphaMod(again, &mark);
      ASSERT_TRUE(again == steady && mark == 77) << "re-rasterised after size " << size;
    }
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}

// A card pops in through a smaller size and rests at its own; a sprite drawn once (a popup now
// hidden) is not on screen. What the last frames did not draw of the card goes; the rest stays.
TEST(SpriteTest, TheSizesAnAnimationLeftGoOnceTheSpriteRests) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(target, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(r, nullptr);
  {
    const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                      R"(<rect width="10" height="10" fill="#20a0ff"/></svg>)";
    auto card = Sprite::FromSvg("Test/Card", svg), hidden = Sprite::FromSvg("Test/Hidden", svg);
    // Each texture marked, to tell it from one made again.
    auto mark = [&](Sprite& s, int side, Uint8 m) { SDL_SetTextureAlphaMod(s.TextureFor(r, side, side, false), m); };
    auto marked = [&](Sprite& s, int side) {
      Uint8 m = 0;
      SDL_GetTextureAlphaMod(s.TextureFor(r, side, side, false), &m);
      return m;
    };
    struct Case {
      unsigned frames;  // frames a size may go undrawn and stay
      bool poppedSizeStays;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
      SCOPED_TRACE(c.frames);
      Sprite::BeginFrame();
      mark(*hidden, 30, 55);
      Sprite::BeginFrame();
      mark(*card, 20, 66);  // popping in
      Sprite::BeginFrame();
      mark(*card, 40, 77);  // at rest
      Sprite::ReleaseStale(c.frames);
      EXPECT_EQ(marked(*card, 40), 77) << "the size on screen stays";
      EXPECT_EQ(marked(*hidden, 30), 55) << "a sprite not on screen keeps its textures";
      EXPECT_EQ(marked(*card, 20) == 66, c.poppedSizeStays);
    }
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}

}  // namespace
