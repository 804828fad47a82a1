// The board as it is drawn, read back from a rendered frame: the empty slots stand out from the
// gaps between them, and the six block colours stay apart in lightness, also as seen with
// either red-green colour blindness.
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "game/common/Enums.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "support/PlayApp.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Common::BlockColor;
using Rgb = std::array<float, 3>;  // linear light, 0 to 1

float Linear(float srgb) { return srgb <= 0.04045f ? srgb / 12.92f : std::pow((srgb + 0.055f) / 1.055f, 2.4f); }
float Luminance(const Rgb& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }
// CIE L* of a colour's luminance.
float Lightness(const Rgb& c) {
  const float y = Luminance(c);
  return y > 0.008856f ? 116.f * std::cbrt(y) - 16.f : 903.3f * y;
}

// Colour-vision simulations on linear RGB (Machado, Oliveira and Fernandes, 2009, full strength).
using Matrix = std::array<std::array<float, 3>, 3>;
constexpr Matrix kNormal{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Matrix kDeuteranopia{{{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}}};
constexpr Matrix kProtanopia{{{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}}};

Rgb Seen(const Matrix& m, const Rgb& c) {
  Rgb out{};
  for (int i = 0; i < 3; ++i) out[i] = std::clamp(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2], 0.f, 1.f);
  return out;
}

class BoardLookTest : public Testing::PlayApp {
 protected:
  void TearDown() override {
    if (frame) SDL_FreeSurface(frame);
    PlayApp::TearDown();
  }

  static BlockController* cell(int x, int y) { return grid()->ListBlock()[x][y]; }

  // Draws the current frame and keeps it for sampling.
  void Render() {
    const std::string file = (dataDir / "frame.png").string();
    Driver("screen " + file);
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    frame = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(png);
    ASSERT_NE(frame, nullptr);
  }

  // The mean colour of a 5 × 5 patch around a world point.
  Rgb Sample(Vec3 world) const {
    Vec3 s = Camera::main()->WorldToScreenPoint(world);
    const int cx = static_cast<int>(s.x), cy = frame->h - 1 - static_cast<int>(s.y);
    Rgb sum{};
    int n = 0;
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x) {
        const auto* p = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch + x * 4;
        for (int i = 0; i < 3; ++i) sum[i] += Linear(p[i] / 255.f);
        ++n;
      }
    for (float& v : sum) v /= static_cast<float>(n);
    return sum;
  }

  SDL_Surface* frame = nullptr;
};

TEST_F(BoardLookTest, EmptySlotsStandOutFromTheGapsBetweenThem) {
  StartGame();
  Render();
  const Vec3 a = cell(4, 4)->node()->position(), b = cell(5, 4)->node()->position();
  const float slot = Luminance(Sample(a));
  const float gap = Luminance(Sample((a + b) * 0.5f));
  EXPECT_GE((slot + 0.05f) / (gap + 0.05f), 1.6f) << "slot " << slot << ", gap " << gap;
}

TEST_F(BoardLookTest, BlockColoursStayApartInLightnessAlsoWithoutRedGreenVision) {
  StartGame();
  for (int c = 0; c < 6; ++c) {
    cell(c, 4)->VirtualCheck(static_cast<BlockColor>(c));
    cell(c, 4)->onCheck();
  }
  Frames(30);  // the landing settle is over
  Render();
  struct View {
    const char* name;
    const Matrix& m;
  };
  for (const View& v : {View{"normal", kNormal}, View{"deuteranopia", kDeuteranopia}, View{"protanopia", kProtanopia}}) {
    std::array<float, 6> l{};
    for (int c = 0; c < 6; ++c) {
      // Below the gloss, on the face of the block.
      const Vec3 p = cell(c, 4)->node()->position() + Vec3{0.f, -0.1f, 0.f};
      l[static_cast<std::size_t>(c)] = Lightness(Seen(v.m, Sample(p)));
    }
    for (int i = 0; i < 6; ++i)
      for (int j = i + 1; j < 6; ++j)
        EXPECT_GE(std::fabs(l[static_cast<std::size_t>(i)] - l[static_cast<std::size_t>(j)]), 6.f)
            << v.name << ": colours " << i << " and " << j;
  }
}

}  // namespace
}  // namespace Tilora::Game::Play
