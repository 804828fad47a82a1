#include "engine/ui/Font.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <utility>

namespace Tilora::Engine {

namespace {
std::map<std::pair<std::string, int>, TTF_Font*>& Open() {
  static std::map<std::pair<std::string, int>, TTF_Font*> m;
  return m;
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
  if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
  if (pixelSize < 4) pixelSize = 4;
  if (pixelSize > 400) pixelSize = 400;
  auto key = std::make_pair(family, pixelSize);
  auto& open = Open();
  if (auto it = open.find(key); it != open.end()) return it->second;
  if (open.size() > 48) CloseAll();
  std::string path = PathOf(family);
  TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  open[key] = f;
  return f;
}

void Font::CloseAll() {
  for (auto& [k, f] : Open())
    if (f) TTF_CloseFont(f);
  Open().clear();
}

}  // namespace Tilora::Engine
