#include "engine/ui/Font.h"

#include "engine/base/SdlOwners.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace Tilora::Engine {

namespace {
constexpr const char* kFallback = "DejaVu";

// A family's font, opened once and set to each size asked for: its file is read and its face
// made ready (the hinter's look at every glyph the font has among it) once, not at every new
// size a label grows through.
struct Opened {
  FontPtr font;  // null for a font that cannot be opened, so it is tried (and told) once
  int px = 0;
};
// Never destroyed at exit, when the font library may be gone already: `CloseAll` closes them
// while it is up.
std::map<std::string, Opened>& Open() {
  static auto* m = new std::map<std::string, Opened>();
  return *m;
}
std::map<std::string, std::string>& SetFiles() {
  static std::map<std::string, std::string> files;
  return files;
}
// Families already said to fall back (once a run each).
std::set<std::string>& Told() {
  static std::set<std::string> told;
  return told;
}

std::string SystemFile(const std::string& family) {
  const char* file = family == kFallback ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                         : "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
  return file;
}

FontPtr OpenFile(const std::string& path, int pixelSize, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "no font file at " + path;
    return nullptr;
  }
  FontPtr f(TTF_OpenFont(path.c_str(), pixelSize));
  if (f) TTF_SetFontHinting(f.get(), TTF_HINTING_LIGHT);
  else error = path + ": " + TTF_GetError();
  return f;
}
}  // namespace

std::string Font::PathOf(const std::string& family) {
  auto it = SetFiles().find(family);
  return it != SetFiles().end() ? it->second : SystemFile(family);
}

void Font::SetFile(const std::string& family, const std::string& file) {
  CloseAll();
  if (file.empty()) SetFiles().erase(family);
  else SetFiles()[family] = file;
  Told().clear();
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
  auto& open = Open();
  if (auto it = open.find(family); it != open.end()) {
    Opened& o = it->second;
    if (o.font && o.px != pixelSize) {
      if (TTF_SetFontSize(o.font.get(), pixelSize) != 0) {
        std::fprintf(stderr, "font \"%s\" at %d px: %s\n", family.c_str(), pixelSize, TTF_GetError());
        return nullptr;
      }
      o.px = pixelSize;
    }
    return o.font.get();
  }
  std::string error;
  FontPtr f = OpenFile(PathOf(family), pixelSize, error);
  if (!f && family != kFallback) {
    // A missing or broken UI font: the text is drawn all the same, in the fallback.
    std::string fallbackError;
    f = OpenFile(PathOf(kFallback), pixelSize, fallbackError);
    if (Told().insert(family).second)
      std::fprintf(stderr, "font \"%s\" cannot be used (%s); %s\n", family.c_str(), error.c_str(),
                   f ? "text is drawn in DejaVu Sans Bold instead" : ("nor DejaVu Sans Bold (" + fallbackError + "): no text is drawn").c_str());
  } else if (!f && Told().insert(family).second) {
    std::fprintf(stderr, "font \"%s\" cannot be used (%s): no text is drawn\n", family.c_str(), error.c_str());
  }
  return (open[family] = Opened{std::move(f), pixelSize}).font.get();
}

void Font::CloseAll() { Open().clear(); }

}  // namespace Tilora::Engine
