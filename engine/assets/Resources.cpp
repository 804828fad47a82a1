/*
 * Turns resource paths into files and parsed JSON. Find tries the asset roots in order, so a file
 * in an earlier root hides one of the same path in a later root. LoadJson keeps the parsed value
 * in a shared cache, while TakeJson hands it over and removes it. Changing the roots or clearing
 * the cache raises a generation number, which other caches compare with their own to see that
 * their contents are stale.
 */
#include "engine/assets/Resources.h"

#include "engine/base/JsonDepth.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace Tilora::Engine {
namespace fs = std::filesystem;

namespace {
// An installed game finds its assets beside its program (<prefix>/bin/tilora and
// <prefix>/share/tilora), wherever the prefix was put. A program run from its build folder has
// no such folder and uses the source tree's assets and the build's generated ones.
std::vector<fs::path> DefaultRoots() {
  if (char* base = SDL_GetBasePath()) {
    fs::path installed = fs::path(base) / TILORA_DATA_FROM_BIN;
    SDL_free(base);
    std::error_code ec;
    // With the error_code overload an absent folder is plain false, not an exception. When found,
    // the installed folder is the only root.
    if (fs::is_directory(installed / "Resources", ec)) return {installed.lexically_normal()};
  }
  return {fs::path(TILORA_SOURCE_ASSETS), fs::path(TILORA_GEN_ASSETS)};
}
std::vector<fs::path>& RootList() {
  static std::vector<fs::path> roots = DefaultRoots();
  return roots;
}
std::map<std::string, nlohmann::json>& JsonCache() {
  static std::map<std::string, nlohmann::json> cache;
  return cache;
}
unsigned long long& GenerationCounter() {
  // Starts at 1, so that a cache whose remembered generation is 0 refreshes at its first use.
  static unsigned long long n = 1;
  return n;
}
bool SafeRelative(const std::string& p) {
  // Resource paths are relative and never climb out of the asset root.
  if (p.empty() || p.front() == '/') return false;
  // Normalizing resolves inner steps first: "Play/../Grid" becomes "Grid" and passes,
  // "Play/../../x" becomes "../x" and is refused.
  return fs::path(p).lexically_normal().string().rfind("..", 0) != 0;
}
}  // namespace

void Resources::SetRoots(std::vector<fs::path> roots) {
  RootList() = std::move(roots);
  // JSON parsed from the old roots must not be served for the new ones.
  ClearCache();
}

const std::vector<fs::path>& Resources::Roots() { return RootList(); }

std::optional<fs::path> Resources::Find(const std::string& resourcePath, const std::string& ext) {
  if (!SafeRelative(resourcePath)) return std::nullopt;
  for (const auto& root : RootList()) {
    fs::path p = root / "Resources" / (resourcePath + ext);
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

fs::path Resources::Require(const std::string& resourcePath, const std::string& ext) {
  if (auto p = Find(resourcePath, ext)) return *p;
  throw std::runtime_error("missing resource \"" + resourcePath + "\" (" + ext + ")");
}

std::vector<std::string> Resources::ListFolder(const std::string& folderPath, const std::string& ext) {
  std::vector<std::string> names;
  if (!SafeRelative(folderPath)) return names;
  for (const auto& root : RootList()) {
    fs::path dir = root / "Resources" / folderPath;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (entry.is_regular_file() && entry.path().extension() == ext)
        names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  // unique removes only neighbours, so it needs the sort above. A name present in two roots is
  // listed once.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<std::string> paths;
  paths.reserve(names.size());
  for (auto& n : names) paths.push_back(folderPath + "/" + n);
  return paths;
}

namespace {
nlohmann::json ParseJsonFile(const std::string& resourcePath) {
  fs::path p = Resources::Require(resourcePath, ".json");
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read resource \"" + resourcePath + "\"");
  std::stringstream text;
  text << in.rdbuf();
  // Measured on the text before parsing, so a file nested too deep never becomes a tree for
  // recursive code to walk. Exactly 128 levels still pass.
  if (JsonNestingDepth(text.str()) > Resources::kMaxJsonDepth)
    throw std::runtime_error("resource \"" + resourcePath + "\" nests deeper than " + std::to_string(Resources::kMaxJsonDepth) + " levels");
  // With exceptions off, a syntax error gives a discarded value, and the error thrown can name the
  // resource.
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded()) throw std::runtime_error("invalid JSON in resource \"" + resourcePath + "\"");
  return j;
}
}  // namespace

const nlohmann::json& Resources::LoadJson(const std::string& resourcePath) {
  auto& cache = JsonCache();
  if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
  // Parsing happens before the insertion, so a failure caches nothing and the next call tries
  // again. The returned reference stays valid while other entries are added, until TakeJson takes
  // this path or the cache is cleared.
  return cache.emplace(resourcePath, ParseJsonFile(resourcePath)).first->second;
}

nlohmann::json Resources::TakeJson(const std::string& resourcePath) {
  auto& cache = JsonCache();
  if (auto it = cache.find(resourcePath); it != cache.end()) {
    nlohmann::json j = std::move(it->second);
    cache.erase(it);
    return j;
  }
  return ParseJsonFile(resourcePath);
}

std::optional<fs::path> Resources::FindRootFile(const std::string& name) {
  for (const auto& root : RootList()) {
    std::error_code ec;
    if (fs::is_regular_file(root / name, ec)) return root / name;
  }
  return std::nullopt;
}

void Resources::ClearCache() {
  JsonCache().clear();
  ++GenerationCounter();
}

unsigned long long Resources::Generation() { return GenerationCounter(); }

}  // namespace Tilora::Engine
