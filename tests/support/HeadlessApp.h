// Test fixture: the real app booted headless in a fresh data folder, driven frame by frame.
#pragma once

#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Tilora::Testing {

// The current frame as the software renderer draws it, read pixel by pixel (origin top-left).
struct DrawnFrame {
  int w = 0, h = 0;
  std::vector<std::uint32_t> argb;  // row by row
  std::array<int, 3> Rgb(int x, int y) const {
    const std::uint32_t p = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)};
  }
  // The runs of pixels within `tolerance` (on every channel) of `rgb` along the middle row of
  // such pixels inside the box [x0, x1) × [y0, y1) (the whole frame by default): how many, and the
  // first one's width. Across a glyph such as "0" drawn solid there are two, one per stroke.
  struct Runs {
    int count = 0;
    int firstWidth = 0;
  };
  Runs AcrossTheMiddle(std::array<int, 3> rgb, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1, int tolerance = 56) const;
};

class HeadlessApp : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Boots with `startScene` (a scene registered before, or one built by `builder`).
  // `beforeStart` runs once the engine is up, just before the start scene loads.
  void Boot(const std::string& startScene, std::function<void(Engine::Scene&)> builder = nullptr, int width = 720,
            int height = 1280, std::function<void()> beforeStart = nullptr);
  void Frames(int n);
  // Runs one driver line; returns what it printed (without the newline). Fails the test on error
  // unless `mayFail`.
  std::string Driver(const std::string& line, bool mayFail = false);
  Engine::Scene& scene();
  // Draws the current frame (as `screen` does) and reads it back.
  static DrawnFrame ReadFrame();

  std::filesystem::path dataDir;
};

// A folder removed when the object goes.
struct TempDir {
  TempDir();
  ~TempDir();
  std::filesystem::path path;
};

}  // namespace Tilora::Testing
