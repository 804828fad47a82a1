// Test fixture: the real app booted headless in a fresh data folder, driven frame by frame.
#pragma once

#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace Tilora::Testing {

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

  std::filesystem::path dataDir;
};

// A folder removed when the object goes.
struct TempDir {
  TempDir();
  ~TempDir();
  std::filesystem::path path;
};

}  // namespace Tilora::Testing
