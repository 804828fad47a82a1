// TrueType fonts by family and pixel size: Comfortaa Bold for the UI, DejaVu Sans Bold as fallback.
#pragma once

#include <string>

typedef struct _TTF_Font TTF_Font;

namespace Tilora::Engine {

class Font {
 public:
  // An open font of `family` ("Comfortaa" or "DejaVu") at `pixelSize`. A family whose file is
  // missing or cannot be opened draws in DejaVu instead (said once on standard error); nullptr
  // when no font file can be opened at all. A family has one font, set to the size of the last
  // call: use what this returns before asking for another size of it.
  static TTF_Font* Get(const std::string& family, int pixelSize);
  // The file of `family`: the one set, else the system's.
  static std::string PathOf(const std::string& family);
  // Uses `file` for `family` from now on (empty: the system's again); closes what is open.
  static void SetFile(const std::string& family, const std::string& file);
  static void CloseAll();
};

}  // namespace Tilora::Engine
