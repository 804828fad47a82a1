// Writes a surface as a PNG file, reporting every failure (a full disk, a folder, no access).
#pragma once

#include <filesystem>
#include <string>

struct SDL_Surface;

namespace Tilora::Engine {

class PngFile {
 public:
  // False, with the reason naming the file, when the file could not be written whole.
  static bool Save(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);
};

}  // namespace Tilora::Engine
