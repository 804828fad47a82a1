/*
 * Keeps lists of sprite paths in one map shared by the whole process; a scene's check gathers the
 * matching lists in key order, hands them to Sprite::Prefetch together, then loads them one by
 * one.
 */
#include "engine/render/AssetReach.h"

#include "engine/render/Sprite.h"

#include <map>
#include <utility>

namespace Tilora::Engine {

namespace {
struct Reach {
  std::string scene;
  std::vector<std::string> sprites;
};
// Built on the first call, so a list can be set even during static initialisation.
std::map<std::string, Reach>& Lists() {
  static std::map<std::string, Reach> byKey;
  return byKey;
}
}  // namespace

void AssetReach::SetSprites(const std::string& key, const std::string& scene, std::vector<std::string> resourcePaths) {
  Lists()[key] = {scene, std::move(resourcePaths)};
}

void AssetReach::Check(const std::string& scene) {
  // Loaded sprites are cached: the art is ready when the scene picks it.
  std::vector<std::string> reached;
  for (const auto& [key, reach] : Lists())
    if (reach.scene.empty() || reach.scene == scene) reached.insert(reached.end(), reach.sprites.begin(), reach.sprites.end());
  Sprite::Prefetch(reached);
  for (const std::string& path : reached) Sprite::Load(path);
}

}  // namespace Tilora::Engine
