// Loading assets: every template and sprite the game ships loads; broken copies of real files
// fail at load with a message naming the file and what is wrong; a scene whose template fails
// does not start.
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "engine/render/Sprite.h"
#include "game/setup/GameSetup.h"
#include "support/HeadlessApp.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>

using namespace Tilora::Engine;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

json Real(const std::string& resourcePath) {
  return json::parse(Read(fs::path(TILORA_SOURCE_ASSETS) / "Resources" / (resourcePath + ".json")));
}

// The first component of `type` in a node tree, depth first.
json* FirstComponent(json& node, const std::string& type) {
  for (auto& c : node["components"])
    if (c["type"] == type) return &c;
  if (node.contains("children"))
    for (auto& ch : node["children"])
      if (json* c = FirstComponent(ch, type)) return c;
  return nullptr;
}

json Including(json node, const std::string& path) {
  node["children"].push_back({{"name", "inner"}, {"template", path}});
  return node;
}

class AssetsTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Tilora::Game::Common::GameSetup::Register();
    // Broken copies in a folder searched before the real assets.
    Resources::SetRoots({dir.path, TILORA_SOURCE_ASSETS, TILORA_GEN_ASSETS});
  }
  void TearDown() override {
    HeadlessApp::TearDown();
    Resources::SetRoots({TILORA_TEST_ASSETS, TILORA_SOURCE_ASSETS, TILORA_GEN_ASSETS});
  }
  void Write(const std::string& relative, const std::string& text) {
    fs::path p = dir.path / "Resources" / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    Resources::ClearCache();
  }
  Tilora::Testing::TempDir dir;
};

TEST_F(AssetsTest, EveryShippedTemplateAndSpriteLoads) {
  Resources::SetRoots({TILORA_SOURCE_ASSETS, TILORA_GEN_ASSETS});
  std::vector<std::string> templates, sprites;
  const fs::path root = fs::path(TILORA_SOURCE_ASSETS) / "Resources";
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string path = fs::relative(e.path(), root).replace_extension().generic_string();
    if (e.path().extension() == ".json" && path != "AudioMixer") templates.push_back(path);
    if (e.path().extension() == ".svg") sprites.push_back(path);
  }
  ASSERT_FALSE(templates.empty());
  ASSERT_FALSE(sprites.empty());
  for (const auto& p : templates) EXPECT_NO_THROW(Template::Load(p)) << p;
  for (const auto& p : sprites) EXPECT_NO_THROW(Sprite::Load(p)) << p;
}

// Sprites loaded together are proved on several threads and cached; the ones that do not load
// are left for Load to fail on, with its own message.
TEST_F(AssetsTest, PrefetchedSpritesAreCachedAndBrokenOnesStillFailAtLoad) {
  const std::string svg = Read(fs::path(TILORA_SOURCE_ASSETS) / "Resources/Ui/Button/Close.svg");
  std::vector<std::string> good;
  for (int i = 0; i < 12; ++i) {
    good.push_back("Test/Good" + std::to_string(i));
    Write(good.back() + ".svg", svg);
  }
  Write("Test/Cut.svg", svg.substr(0, svg.find('>', svg.find("<svg"))));
  std::vector<std::string> asked = good;
  asked.insert(asked.begin() + 5, {"Test/Cut", "Test/Missing", good[0]});
  Sprite::Prefetch(asked);
  // Gone from the disk: only the cache can give them now.
  for (const auto& path : good) fs::remove(dir.path / "Resources" / (path + ".svg"));
  const Vec2 size = Sprite::FromSvg("Close", svg)->pixelSize();
  for (const auto& path : good) {
    Sprite::Ptr s;
    ASSERT_NO_THROW(s = Sprite::Load(path)) << path;
    EXPECT_EQ(s->path(), path);
    EXPECT_EQ(s->pixelSize().x, size.x);
    EXPECT_EQ(s->pixelSize().y, size.y);
  }
  for (const auto& [path, says] : {std::pair{"Test/Cut", "sprite \"Test/Cut\" cannot be drawn"}, {"Test/Missing", "Test/Missing"}}) {
    try {
      Sprite::Load(path);
      ADD_FAILURE() << path << " loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
}

TEST_F(AssetsTest, BrokenCopiesFailAtLoadNamingFileAndFault) {
  const json setting = Real("Home/PopupSetting");
  const json rating = Real("Home/PopupRating");
  const std::string svg = Read(fs::path(TILORA_SOURCE_ASSETS) / "Resources/Ui/Button/Close.svg");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::function<void()> load;
    std::vector<std::string> message;  // each part must be in the error
  };
  auto loadTemplate = [](const char* p) { return [p] { Template::Load(p); }; };
  json position = setting;
  position["position"] = "abc";
  json member = setting;
  (*FirstComponent(member["children"][1], "Image"))["sprite"] = 5;
  json deep = {{"name", "n0"}};
  for (int i = 1; i <= 40; ++i) deep = {{"name", "n" + std::to_string(i)}, {"children", json::array({deep})}};
  std::string brackets = setting.dump();
  brackets.insert(brackets.find("\"name\""), "\"pad\": " + std::string(100000, '[') + std::string(100000, ']') + ", ");
  // A real sprite cut short inside its root tag: its size reads well, its drawing does not.
  const std::string cutSvg = svg.substr(0, svg.find('>', svg.find("<svg")));
  json usesBrokenSprite = setting;
  (*FirstComponent(usesBrokenSprite, "Image"))["sprite"] = "Test/Broken";
  const std::vector<Case> cases = {
      {"includes itself",
       {{"Home/PopupSetting.json", Including(setting, "Home/PopupSetting").dump()}},
       loadTemplate("Home/PopupSetting"),
       {"templates include each other: \"Home/PopupSetting\" -> \"Home/PopupSetting\""}},
      {"cycle through another",
       {{"Home/PopupSetting.json", Including(setting, "Home/PopupRating").dump()},
        {"Home/PopupRating.json", Including(rating, "Home/PopupSetting").dump()}},
       loadTemplate("Home/PopupSetting"),
       {"templates include each other: \"Home/PopupSetting\" -> \"Home/PopupRating\" -> \"Home/PopupSetting\""}},
      {"100,000 brackets",
       {{"Home/PopupSetting.json", brackets}},
       loadTemplate("Home/PopupSetting"),
       {"template \"Home/PopupSetting\"", "nests deeper than 128 levels"}},
      {"nodes nested 40 deep",
       {{"Home/PopupSetting.json", deep.dump()}},
       loadTemplate("Home/PopupSetting"),
       {"template \"Home/PopupSetting\"", "nodes nest deeper than 32 levels"}},
      {"node member of the wrong type",
       {{"Home/PopupSetting.json", position.dump()}},
       loadTemplate("Home/PopupSetting"),
       {"template \"Home/PopupSetting\"", "node \"PopupSetting\"", "\"position\" must be", "not \"abc\""}},
      {"component member of the wrong type",
       {{"Home/PopupSetting.json", member.dump()}},
       loadTemplate("Home/PopupSetting"),
       {"template \"Home/PopupSetting\"", "component Image", "\"sprite\": type must be string, but is number"}},
      {"sprite whose body cannot be drawn",
       {{"Test/Broken.svg", cutSvg}},
       [] { Sprite::Load("Test/Broken"); },
       {"sprite \"Test/Broken\" cannot be drawn"}},
      {"template using that sprite",
       {{"Test/Broken.svg", cutSvg}, {"Home/PopupSetting.json", usesBrokenSprite.dump()}},
       loadTemplate("Home/PopupSetting"),
       {"template \"Home/PopupSetting\"", "sprite \"Test/Broken\" cannot be drawn"}},
      {"a broken template inside a sound one",
       {{"Home/PopupRating.json", position.dump()}, {"Home/PopupSetting.json", Including(setting, "Home/PopupRating").dump()}},
       loadTemplate("Home/PopupSetting"),
       {"template \"Home/PopupRating\" (in \"Home/PopupSetting\")", "\"position\" must be"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path / "Resources");
    for (const auto& [file, text] : c.files) Write(file, text);
    try {
      c.load();
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      for (const auto& part : c.message) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
  }
  // The same files, sound again, load.
  fs::remove_all(dir.path / "Resources");
  Resources::ClearCache();
  EXPECT_NO_THROW(Template::Load("Home/PopupSetting"));
}

// Art the game picks only while a scene runs (a piece that fits nowhere, a line's glow, a lifted
// piece's marks, an ad's icon and badge, a toast, the statistics chart's best bar) is loaded with
// the scene: a broken copy stops the scene's start, named, instead of the game mid-move.
TEST_F(AssetsTest, ArtPickedWhileASceneRunsIsCheckedWhenItLoads) {
  const std::string svg = Read(fs::path(TILORA_SOURCE_ASSETS) / "Resources/Ui/Button/Close.svg");
  const std::string cutSvg = svg.substr(0, svg.find('>', svg.find("<svg")));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"PlayScene", "Play/Puzzle/BlockGreyed"}, {"PlayScene", "Play/Grid/LineGlow/4"}, {"PlayScene", "Play/Puzzle/NoFit"},
      {"PlayScene", "Ads/IconTime"},            {"PlayScene", "Ads/AdChoices"},        {"PlayScene", "Ui/Toast"},
      {"HomeScene", "Ui/ChartBarBest"},         {"HomeScene", "Ads/IconBomb"},
  };
  for (const auto& [sceneName, path] : cases) {
    SCOPED_TRACE(path);
    fs::remove_all(dir.path / "Resources");
    Write(path + ".svg", cutSvg);
    try {
      Boot(sceneName);
      ADD_FAILURE() << "the scene started";
    } catch (const SceneStartError& e) {
      EXPECT_NE(std::string(e.what()).find("scene \"" + sceneName + "\" cannot start: sprite \"" + path + "\" cannot be drawn"),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(SceneManager::ActiveScene(), nullptr);
    App::Instance().Shutdown();
  }
}

// A popup template that does not load stops the home scene at its start, headless as in a
// window: the scene is gone, the driver says why, and the next command finds nothing to touch.
TEST_F(AssetsTest, BrokenPopupTemplateFailsTheSceneStart) {
  json broken = Real("Home/PopupSetting");
  broken["position"] = "abc";
  Write("Home/PopupSetting.json", broken.dump());
  Boot("HomeScene");
  std::ostringstream out;
  try {
    Driver::Execute("frames 1", out);
    ADD_FAILURE() << "the scene started";
  } catch (const SceneStartError& e) {
    EXPECT_NE(std::string(e.what()).find("scene \"HomeScene\" cannot start: template \"Home/PopupSetting\""),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(out.str().rfind("error: scene \"HomeScene\" cannot start", 0), 0u) << out.str();
  EXPECT_EQ(SceneManager::ActiveScene(), nullptr);
  EXPECT_EQ(Driver("click btnSetting", true), "error: no active button named btnSetting");
}

}  // namespace
