// The glyphs labels are drawn from: each font, pixel size and stroke width's glyph rasterised once,
// into textures every label shares, and a line of text laid out from them as SDL_ttf lays it out.
// A score that changes every frame or a label that grows and shrinks draws pieces of what is
// there already, and the renderer scales them.
#pragma once

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

namespace Tilora::Engine {

class GlyphAtlas {
 public:
  // One glyph's raster in a line: its texture, the rectangle there, and where that rectangle's
  // top-left lies in the line's pixels.
  struct Piece {
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    int x = 0, y = 0;
  };
  // A line of text in one font and size, drawn in up to three stroke widths: `w` × `h` are the
  // pixels SDL_ttf gives the line at the widest stroke (the last one asked); each stroke's glyphs
  // are placed in them. `w` is 0 for a line of no width (nothing to draw).
  struct Line {
    int w = 0, h = 0;
    std::array<std::vector<Piece>, 3> strokes;
  };

  // Lays `utf8` out in `font` (a family of Font) at `px` pixels, each of `strokes` (0 the plain
  // glyphs; at most three, widest last) for `renderer`. False when the font or the renderer
  // cannot make them, with the reason in `why` (empty when the font said it already).
  static bool Lay(SDL_Renderer* renderer, const std::string& font, int px, const std::vector<int>& strokes,
                  const std::string& utf8, Line& out, std::string& why);
  // Glyph rasters made since the start: a label drawn again from glyphs it has made adds none.
  static unsigned long long rasterised();
  // Changes when pieces handed out before may point at textures that are gone.
  static unsigned long long generation();
  // Frees every texture (before a renderer goes) and forgets every glyph.
  static void ReleaseAll();
};

}  // namespace Tilora::Engine
