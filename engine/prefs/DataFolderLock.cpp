#include "engine/prefs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <system_error>

namespace Tilora::Engine {
namespace fs = std::filesystem;

DataFolderLock::Result DataFolderLock::Acquire(const fs::path& dir, std::string* why) {
  // Lock files stay open until the process ends: the kernel lets go of the lock then, however the
  // process ends.
  static std::map<fs::path, int> held;
  auto unavailable = [&](const std::string& reason) {
    if (why) *why = reason;
    return Result::UNAVAILABLE;
  };
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return unavailable("cannot make the folder: " + ec.message());
  const fs::path key = fs::weakly_canonical(dir, ec);
  if (held.count(key)) return Result::HELD;
  const fs::path file = dir / ".lock";
  // Never through a link, never waiting on a FIFO put under the name.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return unavailable(std::string(".lock: ") + (errno == ELOOP ? "it is a link" : std::strerror(errno)));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return unavailable(".lock: it is not a regular file");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::BUSY;
    return unavailable(std::string(".lock: ") + std::strerror(err));
  }
  held[key] = fd;
  return Result::HELD;
}

}  // namespace Tilora::Engine
