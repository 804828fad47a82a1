// One copy of the app per data folder: advisory locks on a file in the folder and on the folder
// itself, held for the rest of the process, so that two copies never overwrite each other's saves.
// The folder's own lock cannot be deleted from under a running copy as the file can.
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
  // name makes the folder UNAVAILABLE, never followed or waited on. A lock file free while the
  // folder is held (a running copy's .lock was deleted) makes it UNAVAILABLE too. `shown` gets
  // the same in a few words for the window ("the data folder is read-only").
  static Result Acquire(const std::filesystem::path& dir, std::string* why = nullptr, std::string* shown = nullptr);
};

}  // namespace Tilora::Engine
