// Owners of the SDL objects the engine makes: each frees its object with the call SDL pairs with
// the one that made it, so an early return or an exception never leaks a surface or a texture.
// A texture must go before its renderer (SDL frees a renderer's textures with it).
#pragma once

#include <memory>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Window;
struct SDL_RWops;
typedef struct _TTF_Font TTF_Font;
struct Mix_Chunk;

namespace Tilora::Engine {

struct SdlDeleter {
  void operator()(SDL_Surface* s) const;
  void operator()(SDL_Texture* t) const;
  void operator()(SDL_Renderer* r) const;
  void operator()(SDL_Window* w) const;
  void operator()(SDL_RWops* rw) const;
  void operator()(TTF_Font* f) const;
  void operator()(Mix_Chunk* c) const;
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RWopsPtr = std::unique_ptr<SDL_RWops, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;
using ChunkPtr = std::unique_ptr<Mix_Chunk, SdlDeleter>;

}  // namespace Tilora::Engine
