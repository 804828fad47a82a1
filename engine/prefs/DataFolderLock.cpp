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

namespace {
bool ReadOnlyError(int err) { return err == EACCES || err == EPERM || err == EROFS; }
}  // namespace

DataFolderLock::Result DataFolderLock::Acquire(const fs::path& dir, std::string* why, std::string* shown) {
  // Lock files stay open until the process ends: the kernel lets go of the locks then, however
  // the process ends.
  static std::map<fs::path, int> held;
  auto unavailable = [&](const std::string& reason, const std::string& brief) {
    if (why) *why = reason;
    if (shown) *shown = brief;
    return Result::UNAVAILABLE;
  };
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return unavailable("cannot make the folder: " + ec.message(), "the data folder cannot be made");
  const fs::path key = fs::weakly_canonical(dir, ec);
  if (held.count(key)) return Result::HELD;
  const fs::path file = dir / ".lock";
  // Never through a link, never waiting on a FIFO put under the name.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int err = errno;
    if (err == ELOOP) return unavailable(".lock: it is a link", ".lock in the data folder is not a plain file");
    if (err == EISDIR) return unavailable(".lock: " + std::string(std::strerror(err)), ".lock in the data folder is not a plain file");
    return unavailable(".lock: " + std::string(std::strerror(err)),
                       ReadOnlyError(err) ? "the data folder is read-only" : "the data folder cannot be locked");
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return unavailable(".lock: it is not a regular file", ".lock in the data folder is not a plain file");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::BUSY;
    return unavailable(std::string(".lock: ") + std::strerror(err), "the data folder cannot be locked");
  }
  // The folder itself: a copy whose .lock was deleted still holds it. Where a folder cannot be
  // opened or locked at all, the lock file alone stands.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0 && ::flock(dfd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(dfd);
    ::close(fd);
    return unavailable("another copy holds the folder, though its .lock was removed",
                       "another copy of Tilora is using this data folder");
  }
  held[key] = fd;
  return Result::HELD;
}

}  // namespace Tilora::Engine
