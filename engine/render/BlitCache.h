// Keeps what a large, slow copy of a software renderer left on screen, and puts those pixels
// back when a later frame makes the same copy over the same pixels.
//
// A frame is a list of copies from the clear on. The pixels under a copy are those the copies
// before it that overlap it made, so a copy whose texture, rectangles, colour and blend are the
// same, and whose overlapping predecessors are the same, in the same order, leaves the same
// pixels: they are read back once it has been made so on two frames in a row, and copied in
// place of it from then on. The result is the same to the bit; a big panel blended (or scaled)
// over the backdrop costs one plain copy instead of a blend per pixel. Where a later kept copy
// covers part of one (the board over its frame, the frame over the glow behind it), only the
// rest of it is kept.
//
// The copies are made when the frame ends, once all of them are known: a frame drawn into an
// output that still holds the frame before (a window's own pixels) draws only the rectangle
// where the two lists differ, or nothing at all.
//
// Textures take part only when they carry an identity (`Stamp`, given by the code that makes
// them, whose pixels never change afterwards): a texture freed and another made at the same
// address are never taken for one another.
#pragma once

#include "engine/base/SdlOwners.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace Tilora::Engine {

class BlitCache {
 public:
  // One copy as it goes to SDL: RenderCopy (integer rectangle), RenderCopyF or RenderCopyExF.
  struct Op {
    enum class Kind : std::uint8_t { Clear, Copy, CopyF, CopyEx };
    Kind kind = Kind::Copy;
    std::uint64_t texture = 0;  // the texture's identity (set by Copy); 0 for none (never the same twice)
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0.0;
    int flip = 0;
    Uint8 r = 255, g = 255, b = 255, a = 255;  // colour and alpha modulation, or the clear colour
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_Rect reach{};  // the pixels it may change (derived from the above), within the output
    bool operator==(const Op& o) const;
  };

  // The cache of `renderer` (made on first use).
  static BlitCache& For(SDL_Renderer* renderer);
  // Frees every cache's pixels: before a renderer goes (Sprite::ReleaseTextures does it).
  static void ReleaseAll();
  // Gives `texture` an identity for the copies above; its pixels must never change afterwards.
  static void Stamp(SDL_Texture* texture);
  // Off: every copy is made as it is (tests compare both ways).
  static void SetEnabled(bool enabled);

  // The frame begins with a clear of a `width` × `height` output in this colour.
  void BeginFrame(int width, int height, Uint8 r, Uint8 g, Uint8 b);
  // Makes `op` with `texture` (its modulation and blend set here, and put back after), or puts
  // back the pixels it made before; `texture` must live until the frame ends.
  void Copy(Op op, SDL_Texture* texture);
  // Makes the frame's copies and drops what this frame did not use. With `changed`, the output
  // still holds the frame this cache drew last and only what differs is drawn again: `changed`
  // gets the rectangle that may have changed (empty when nothing did).
  void EndFrame(SDL_Rect* changed = nullptr);
  // The output was drawn past this cache: the next frame is drawn whole.
  void Forget() { m_haveLast = false; }
  // How many copies were put back rather than made, since the cache began.
  unsigned long long reused() const { return m_reused; }
  // The draw calls of the last whole frame as a GPU renderer makes them: SDL sends the copies
  // in a row that share a texture and a blend mode as one, so each change of texture or blend
  // (and the clear) is a call.
  int drawCalls() const { return m_lastCalls; }

 private:
  explicit BlitCache(SDL_Renderer* renderer) : m_renderer(renderer) {}
  // Pixels read back from the output, put back at `at`.
  struct Strip {
    SDL_Rect at{};
    TexturePtr pixels;
  };
  struct Entry {
    std::vector<Op> key;        // the copy, then its overlapping predecessors in order
    std::vector<Strip> pixels;  // what the copy left over its reach, but for `covered`
    SDL_Rect covered{};         // the part a later kept copy puts back over it (empty: none)
    unsigned long long frame = 0;  // the last frame that made this copy
    unsigned long long drawn = 0;  // the last frame that put it back (or read it)
  };
  // A copy of this frame and how it is made: from kept pixels (`entry`), made and read back,
  // or made.
  struct Planned {
    Op op;
    SDL_Texture* texture = nullptr;
    int entry = -1;
    bool capture = false;
    std::vector<Op> key;  // for a capture
  };
  // Whether `op` is worth remembering: large, and blended or scaled.
  bool Worth(const Op& op) const;
  void Make(const Op& op, SDL_Texture* texture);
  // Counts the copy of `texture` with `blend` among the frame's draw calls.
  void Count(const SDL_Texture* texture, SDL_BlendMode blend);
  bool Capture(const Op& op, std::vector<Op> key);
  // Reads `r` of the output into a texture of its own.
  TexturePtr ReadBack(const SDL_Rect& r);
  // Which copies come from kept pixels and which are read back, for this frame's list.
  void Plan();
  // A kept copy with a band cut out comes back only where a later one of this frame puts the
  // band back (and nothing between reads what lies there); else it is made as it first was.
  void Demote();
  // The rectangle where this frame's list differs from the last one's, grown until every copy
  // that cannot be cut (scaled or turned) lies inside it or outside it; false when the lists
  // are alike.
  bool Changed(SDL_Rect& out) const;
  // Makes the planned copies: the whole frame, or only within `clip`.
  void Run(const SDL_Rect* clip);
  // Keeps of `entry`, the pixels of copy `i` just made or put back whole, only what no later
  // kept copy of this frame covers.
  void Crop(std::size_t i, std::size_t entry);

  SDL_Renderer* m_renderer;
  bool m_on = false;  // this frame: a software renderer at its own size
  int m_width = 0, m_height = 0;
  unsigned long long m_frame = 0;
  std::vector<Planned> m_plan;  // with m_on: this frame's copies, made when it ends
  std::vector<Op> m_lastOps;   // the list of the frame drawn before, for `changed`
  bool m_haveLast = false;
  std::vector<Entry> m_entries;
  std::vector<Entry> m_seen;  // keys of last frame's and this frame's large copies, not yet kept
  long long m_keptPixels = 0;
  unsigned long long m_reused = 0;
  int m_calls = 0, m_lastCalls = 0;
  const SDL_Texture* m_callTexture = nullptr;
  SDL_BlendMode m_callBlend = SDL_BLENDMODE_INVALID;
};

}  // namespace Tilora::Engine
