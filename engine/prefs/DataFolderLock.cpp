#include "engine/prefs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <system_error>

namespace Tilora::Engine {
namespace fs = std::filesystem;

DataFolderLock::Result DataFolderLock::Acquire(const fs::path& dir) {
  // Lock files stay open until the process ends: the kernel lets go of the lock then, however the
  // process ends.
  static std::map<fs::path, int> held;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path key = fs::weakly_canonical(dir, ec);
  if (held.count(key)) return Result::HELD;
  const fs::path file = dir / ".lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return Result::UNAVAILABLE;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? Result::BUSY : Result::UNAVAILABLE;
  }
  held[key] = fd;
  return Result::HELD;
}

}  // namespace Tilora::Engine
