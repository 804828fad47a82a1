// TrueType fonts by family and pixel size: Comfortaa Bold for the UI, DejaVu Sans Bold as fallback.
#pragma once

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace Tilora::Engine {

class Font {
 public:
  // An open font of `family` ("Comfortaa" or "DejaVu") at `pixelSize`; nullptr when no font
  // file can be opened.
  static TTF_Font* Get(const std::string& family, int pixelSize);
  static std::string PathOf(const std::string& family);
  static void CloseAll();
};

}  // namespace Tilora::Engine
