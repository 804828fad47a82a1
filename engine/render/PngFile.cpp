/*
 * Encodes a surface to PNG in memory first, then writes the bytes to disk in one go. The encoder
 * sees an SDL stream whose callbacks work on a local buffer, so an encoding failure returns before
 * the target file is opened or truncated. Each later step, down to closing the file, can still
 * turn the result into a failure.
 */
#include "engine/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Tilora::Engine {

namespace {
// An SDL stream over a growing byte buffer, so the encoder's output is written (and checked) at once.
struct Buffer {
  std::vector<unsigned char> bytes;
  std::size_t pos = 0;
};
Buffer& Of(SDL_RWops* rw) { return *static_cast<Buffer*>(rw->hidden.unknown.data1); }

Sint64 Size(SDL_RWops* rw) { return static_cast<Sint64>(Of(rw).bytes.size()); }
Sint64 Seek(SDL_RWops* rw, Sint64 offset, int whence) {
  Buffer& b = Of(rw);
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(b.pos) : Size(rw);
  if (base + offset < 0) return SDL_SetError("seek before the start");
  // A position past the end is accepted; the next write fills the gap with zeros.
  b.pos = static_cast<std::size_t>(base + offset);
  return static_cast<Sint64>(b.pos);
}
size_t Read(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t Write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  Buffer& b = Of(rw);
  std::size_t n = size * count;
  // Grows only when the write passes the end: with 10 bytes and pos 4, writing 3 keeps 10, writing
  // 8 makes 12.
  if (b.bytes.size() < b.pos + n) b.bytes.resize(b.pos + n);
  std::memcpy(b.bytes.data() + b.pos, data, n);
  b.pos += n;
  return count;
}
int Close(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}
}  // namespace

bool PngFile::Save(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
  Buffer buffer;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    error = std::string("out of memory: ") + SDL_GetError();
    return false;
  }
  rw->size = Size;
  rw->seek = Seek;
  rw->read = Read;
  rw->write = Write;
  rw->close = Close;
  rw->hidden.unknown.data1 = &buffer;
  // The final 1 hands the stream over to be closed through Close, so it is not freed here.
  if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
    error = "cannot encode " + file.string() + ": " + IMG_GetError();
    return false;
  }
  errno = 0;
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) {
    error = "cannot write " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(buffer.bytes.data(), 1, buffer.bytes.size(), f) == buffer.bytes.size();
  ok = std::fflush(f) == 0 && ok;
  // Saved before fclose, which may change errno; fclose's own error counts only if the earlier
  // steps succeeded.
  int why = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    why = errno;
  }
  if (!ok) {
    error = "cannot write " + file.string() + ": " + std::strerror(why ? why : EIO);
    return false;
  }
  return true;
}

}  // namespace Tilora::Engine
