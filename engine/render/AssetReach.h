// Art that code picks while a scene runs (a greyed piece, a line's glow, an ad's icon), which no
// template of the scene names: listed here, it is loaded when the scene loads, so a broken file
// stops the scene's start, named, instead of failing in the middle of a game.
#pragma once

#include <string>
#include <vector>

namespace Tilora::Engine {

class AssetReach {
 public:
  // Sprites that `scene` can reach (an empty `scene`: every scene), listed under `key`; a list
  // set again under the same key replaces the one before.
  static void SetSprites(const std::string& key, const std::string& scene, std::vector<std::string> resourcePaths);
  // Loads every sprite `scene` can reach; throws, naming the file, at the first that does not load.
  static void Check(const std::string& scene);
};

}  // namespace Tilora::Engine
