// Writes a whole small file so that a reader (or the next start after a crash) sees either the
// old contents or the new, never a part: a temp file of its own beside it, flushed to disk,
// renamed over the file, and the folder flushed.
#pragma once

#include <filesystem>
#include <string>

namespace Tilora::Engine {

class AtomicFile {
 public:
  // False when any step failed; the old file is then left as it was and no temp file remains.
  static bool Write(const std::filesystem::path& file, const std::string& text);
};

}  // namespace Tilora::Engine
