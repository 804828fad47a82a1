/*
 * Frees SDL objects through overloads picked by the pointer's type; the bodies live here so that
 * the header gets by with forward declarations. unique_ptr calls them only for a non-null pointer.
 */
#include "engine/base/SdlOwners.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

namespace Tilora::Engine {

void SdlDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
void SdlDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
void SdlDeleter::operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
void SdlDeleter::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
void SdlDeleter::operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
void SdlDeleter::operator()(TTF_Font* f) const { TTF_CloseFont(f); }
void SdlDeleter::operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }

}  // namespace Tilora::Engine
