#include "engine/ui/Font.h"

#include "engine/platform/SdlOwners.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

namespace Tilora::Engine {

namespace {
// Null for a font that cannot be opened, so it is tried (and told) once. Never destroyed at exit,
// when the font library may be gone already: `CloseAll` closes them while it is up.
std::map<std::pair<std::string, int>, FontPtr>& Open() {
  static auto* m = new std::map<std::pair<std::string, int>, FontPtr>();
  return *m;
}
}  // namespace

std::string Font::PathOf(const std::string& family) {
  static const char* comfortaa[] = {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"};
  static const char* dejavu[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
  if (family != "DejaVu")
    for (auto* p : comfortaa)
      if (std::filesystem::exists(p)) return p;
  for (auto* p : dejavu)
    if (std::filesystem::exists(p)) return p;
  return {};
}

TTF_Font* Font::Get(const std::string& family, int pixelSize) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    static bool told = false;
    if (!told) std::fprintf(stderr, "fonts: %s\n", TTF_GetError());
    told = true;
    return nullptr;
  }
  if (pixelSize < 4) pixelSize = 4;
  if (pixelSize > 400) pixelSize = 400;
  auto key = std::make_pair(family, pixelSize);
  auto& open = Open();
  if (auto it = open.find(key); it != open.end()) return it->second.get();
  if (open.size() > 48) CloseAll();
  std::string path = PathOf(family);
  FontPtr f(path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize));
  if (f) {
    TTF_SetFontHinting(f.get(), TTF_HINTING_LIGHT);
  } else if (path.empty()) {
    std::fprintf(stderr, "font \"%s\": no font file found\n", family.c_str());
  } else {
    std::fprintf(stderr, "font \"%s\" at %d px (%s): %s\n", family.c_str(), pixelSize, path.c_str(), TTF_GetError());
  }
  return (open[key] = std::move(f)).get();
}

void Font::CloseAll() { Open().clear(); }

}  // namespace Tilora::Engine
