/*
 * Boots the one shared app instance without a window and drives it by frames and driver lines.
 * SetUp only prepares the data path and asset roots; the test calls Boot itself before anything
 * that needs a scene, and TearDown shuts the app down.
 */
#include "support/HeadlessApp.h"

#include "engine/assets/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"

#include <atomic>
#include <sstream>
#include <unistd.h>

namespace Tilora::Testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<int> n{0};
  // The process id keeps parallel test programs apart and the counter separates folders within
  // one. Leftovers of an earlier process with the same id are cleared first.
  path = fs::temp_directory_path() / ("tilora-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  fs::remove_all(path);
  fs::create_directories(path);
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor, which
  // would end the program.
  std::error_code ec;
  fs::remove_all(path, ec);
}

void HeadlessApp::SetUp() {
  // Lives until the program exits; each test gets a numbered path below it, which is not created
  // here.
  static TempDir root;
  static int n = 0;
  dataDir = root.path / std::to_string(n++);
  Engine::Resources::SetRoots({TILORA_TEST_ASSETS, TILORA_SOURCE_ASSETS, TILORA_GEN_ASSETS});
}

void HeadlessApp::TearDown() { Engine::App::Instance().Shutdown(); }

void HeadlessApp::Boot(const std::string& startScene, std::function<void(Engine::Scene&)> builder, int width, int height,
                       std::function<void()> beforeStart) {
  if (builder) Engine::SceneManager::Register(startScene, std::move(builder));
  Engine::AppConfig config;
  config.headless = true;
  config.dataDir = dataDir;
  config.seed = 1234;
  config.width = width;
  config.height = height;
  config.startScene = startScene;
  config.beforeStartScene = std::move(beforeStart);
  Engine::App::Instance().Boot(config);
}

void HeadlessApp::Frames(int n) { Engine::Driver::RunFrames(n); }

std::string HeadlessApp::Driver(const std::string& line, bool mayFail) {
  std::ostringstream out;
  bool ok = Engine::Driver::Execute(line, out);
  if (!mayFail) {
    EXPECT_TRUE(ok) << line << " -> " << out.str();
  }
  std::string s = out.str();
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

Engine::Scene& HeadlessApp::scene() { return *Engine::SceneManager::ActiveScene(); }

}  // namespace Tilora::Testing
