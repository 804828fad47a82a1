// One copy of the app per data folder: an advisory lock on a file in the folder, held for the
// rest of the process, so that two copies never overwrite each other's saves.
#pragma once

#include <filesystem>
#include <string>

namespace Tilora::Engine {

class DataFolderLock {
 public:
  enum class Result {
    HELD,         // this process holds the folder
    BUSY,         // another process holds it
    UNAVAILABLE,  // the folder or its lock file cannot be made, opened or locked: `why` says what
  };
  // Takes the lock on `dir` (made when missing); again for a folder this process holds, HELD.
  // The lock file is a regular file of the folder's own: a link, a folder or a FIFO under its
  // name makes the folder UNAVAILABLE, never followed or waited on.
  static Result Acquire(const std::filesystem::path& dir, std::string* why = nullptr);
};

}  // namespace Tilora::Engine
