// Maps resource paths ("Play/Grid/Block") to files under the asset roots and caches parsed JSON.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Tilora::Engine {

class Resources {
 public:
  // Asset roots, searched in order; each holds a Resources/ folder. Defaults: the installed
  // share/tilora/ beside the program's bin/ when there is one, else (a build folder) the source
  // tree's assets/ and the build's generated assets/.
  static void SetRoots(std::vector<std::filesystem::path> roots);
  static const std::vector<std::filesystem::path>& Roots();

  // The file of `resourcePath` with extension `ext` (".json", ".svg", ".wav"), or nothing.
  static std::optional<std::filesystem::path> Find(const std::string& resourcePath, const std::string& ext);
  // Like Find, but throws std::runtime_error naming the resource when it is missing.
  static std::filesystem::path Require(const std::string& resourcePath, const std::string& ext);

  // Resource paths of the files with extension `ext` directly inside the folder `folderPath`,
  // in file-name order (stable across runs), without extension.
  static std::vector<std::string> ListFolder(const std::string& folderPath, const std::string& ext);

  // Parsed JSON of `resourcePath`.json, cached; throws naming the path when missing, invalid or
  // nested deeper than kMaxJsonDepth.
  static constexpr int kMaxJsonDepth = 128;
  static const nlohmann::json& LoadJson(const std::string& resourcePath);
  // The same JSON, owned by the caller and no longer cached (a caller with a cache of its own,
  // so that one copy is kept).
  static nlohmann::json TakeJson(const std::string& resourcePath);

  // A file at the top of an asset root (e.g. "settings.json").
  static std::optional<std::filesystem::path> FindRootFile(const std::string& name);

  static void ClearCache();
  // Changes with every change of roots or cache clear: caches of loaded assets start again then.
  static unsigned long long Generation();
};

}  // namespace Tilora::Engine
