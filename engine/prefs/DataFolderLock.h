// One copy of the app per data folder: an advisory lock on a file in the folder, held for the
// rest of the process, so that two copies never overwrite each other's saves.
#pragma once

#include <filesystem>

namespace Tilora::Engine {

class DataFolderLock {
 public:
  enum class Result {
    HELD,         // this process holds the folder
    BUSY,         // another process holds it
    UNAVAILABLE,  // the folder or its lock file cannot be made or locked (nothing can be written there either)
  };
  // Takes the lock on `dir` (made when missing); again for a folder this process holds, HELD.
  static Result Acquire(const std::filesystem::path& dir);
};

}  // namespace Tilora::Engine
