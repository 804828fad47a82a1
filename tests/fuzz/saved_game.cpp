// Fuzz target: the saved-game reader. Any bytes as the text under a mode's saved-game key: read
// as a record; a record the writer's text reads back the same; and a record that passes the
// playability check is restored into a real play scene of each mode it fits, saved again, and
// that save must be one the reader takes back.
#include "FuzzApp.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "engine/prefs/Prefs.h"
#include "game/common/GameManager.h"
#include "game/model/GameDataModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using Tilora::Game::Model::GameDataModel;

namespace {

std::vector<std::size_t> groupSizes;
const char* const kKeys[] = {"pref_classical", "pref_time", "pref_bomb"};

[[noreturn]] void Broken(const char* what, const std::string& text) {
  std::fprintf(stderr, "saved_game: %s\n%s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Tilora::Fuzz::BootGame("HomeScene");
  for (const auto& group : Tilora::Game::Common::GameManager::Instance()->ListAllPuzzle()) groupSizes.push_back(group.size());
  Tilora::Fuzz::EndGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto record = GameDataModel::FromJson(text);
  if (!record) return 0;
  const std::string written = GameDataModel::ToJson(*record);
  const auto reread = GameDataModel::FromJson(written);
  if (!reread || GameDataModel::ToJson(*reread) != written) Broken("the writer's text does not read back the same", written);

  for (int mode = 0; mode < 3; ++mode) {
    const int size8or10 = mode == 0 ? 10 : 8;
    if (!GameDataModel::IsPlayable(*record, static_cast<Tilora::Game::Common::GameMod>(mode), size8or10, groupSizes)) continue;
    Tilora::Engine::Prefs::SetString(kKeys[mode], text);
    Tilora::Fuzz::BootGame("PlayScene", mode);
    Tilora::Engine::Driver::RunFrames(3);
    Tilora::Engine::App::Instance().NotifyPause(true);  // saves the restored game
    const auto saved = GameDataModel::FromJson(Tilora::Engine::Prefs::GetString(kKeys[mode]));
    const bool over = Tilora::Engine::Prefs::GetString(kKeys[mode]).empty();
    if (!over && (!saved || !GameDataModel::IsPlayable(*saved, static_cast<Tilora::Game::Common::GameMod>(mode), size8or10, groupSizes)))
      Broken("a restored game saves a record the reader refuses", Tilora::Engine::Prefs::GetString(kKeys[mode]));
    Tilora::Engine::Prefs::SetString(kKeys[mode], "");
    Tilora::Fuzz::EndGame();
  }
  return 0;
}
