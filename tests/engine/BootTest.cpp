// A second boot in the same process starts from a clean engine, and registrations made twice
// (a second boot, a second set-up) replace the first instead of adding to it.
#include "engine/assets/Resources.h"
#include "engine/assets/Settings.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/App.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Driver.h"
#include "engine/render/Camera.h"
#include "support/HeadlessApp.h"

#include <nlohmann/json.hpp>

#include <fstream>

using namespace Tilora::Engine;

namespace {

class BootTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    // An asset root of the test's own in front: a template and a settings file it rewrites.
    std::filesystem::create_directories(root.path / "Resources" / "Boot");
    Write("first");
    Resources::SetRoots({root.path, TILORA_TEST_ASSETS, TILORA_SOURCE_ASSETS, TILORA_GEN_ASSETS});
  }
  void TearDown() override {
    HeadlessApp::TearDown();
    Resources::SetRoots({TILORA_TEST_ASSETS, TILORA_SOURCE_ASSETS, TILORA_GEN_ASSETS});
  }
  void Write(const std::string& word) {
    std::ofstream(root.path / "Resources" / "Boot" / "Probe.json") << nlohmann::json{{"name", word}}.dump();
    std::ofstream(root.path / "settings.json") << nlohmann::json{{"probe", word}}.dump();
  }
  void BootStage() {
    Boot("BootStage", [](Scene& s) { s.CreateNode("Main Camera")->AddComponent<Camera>(); });
  }
  nlohmann::json State() { return nlohmann::json::parse(Driver("state")); }

  Tilora::Testing::TempDir root;
};

TEST_F(BootTest, NothingOfTheFirstBootReachesTheSecond) {
  BootStage();
  Application::OpenURL("https://example.org/first");
  AndroidBridge::Share({"subject", "title", "text/plain", "first", ""});
  Driver("net 0");
  Driver("down 10 10");
  AudioMixer* mixer = AudioMixer::Load("AudioMixer");
  ASSERT_TRUE(mixer->SetFloat("MusicVolume", AudioMixer::kMinDb));
  ASSERT_EQ(Template::Load("Boot/Probe")->Build()->name(), "first");
  ASSERT_EQ(Settings::Get("probe"), "first");
  auto first = State();
  ASSERT_EQ(first["opened"], "https://example.org/first");
  ASSERT_EQ(first["share"]["text"], "first");
  ASSERT_FALSE(Device::isNetworkReachable());

  // The files change between the runs, as a tool's would.
  Write("second");
  App::Instance().Shutdown();
  BootStage();
  auto second = State();
  EXPECT_EQ(second["opened"], nullptr);
  EXPECT_EQ(second["share"], nullptr);
  EXPECT_TRUE(Device::isNetworkReachable());
  float musicDb = AudioMixer::kMinDb;
  EXPECT_TRUE(mixer->GetFloat("MusicVolume", musicDb));
  EXPECT_EQ(musicDb, 0.f);
  EXPECT_EQ(Template::Load("Boot/Probe")->Build()->name(), "second");
  EXPECT_EQ(Settings::Get("probe"), "second");
  EXPECT_EQ(Driver("move 20 20", true), "error: no touch is down");
}

// A settings file that cannot be used says what is wrong with it, at every ask (a later ask once
// told of a key missing from a file that was never read).
TEST_F(BootTest, ASettingsFileThatCannotBeUsedSaysWhy) {
  Resources::SetRoots({root.path});
  const std::vector<std::pair<const char*, std::string>> cases = {
      {nullptr, "settings.json is missing from the assets"},
      {"", "settings.json is empty"},
      {"{\"packageName\": ", "settings.json is not valid JSON"},
      {"[\"packageName\"]", "settings.json is not a JSON object"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(message);
    std::filesystem::remove(root.path / "settings.json");
    if (text) std::ofstream(root.path / "settings.json") << text;
    Resources::ClearCache();
    for (int ask = 0; ask < 2; ++ask) {
      try {
        Settings::Get("packageName");
        ADD_FAILURE() << "read";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), message);
      }
    }
  }
}

TEST_F(BootTest, RegisteringUnderANameAgainReplacesTheFirst) {
  int firstCalls = 0, loadedFirst = 0, loadedSecond = 0;
  Driver::AddStateProvider("bootProbe", [&](nlohmann::json& s) {
    ++firstCalls;
    s["bootProbe"] = 1;
  });
  Driver::AddStateProvider("bootProbe", [](nlohmann::json& s) { s["bootProbe"] = 2; });
  SceneManager::AddLoadedListener("bootProbe", [&] { ++loadedFirst; });
  SceneManager::AddLoadedListener("bootProbe", [&] { ++loadedSecond; });
  BootStage();
  EXPECT_EQ(State()["bootProbe"], 2);
  EXPECT_EQ(firstCalls, 0);
  EXPECT_EQ(loadedFirst, 0);
  EXPECT_EQ(loadedSecond, 1);
  // Nothing that outlives the test may call back into it.
  Driver::AddStateProvider("bootProbe", [](nlohmann::json&) {});
  SceneManager::AddLoadedListener("bootProbe", [] {});
}

TEST_F(BootTest, AppNeedsAStartScene) {
  AppConfig config;
  config.headless = true;
  config.dataDir = dataDir;
  EXPECT_THROW(App::Instance().Boot(config), std::runtime_error);
}

}  // namespace
