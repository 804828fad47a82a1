// The sprite's texture cache: textures in use stay while other sizes come and go.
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

}  // namespace
