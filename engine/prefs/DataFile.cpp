#include "engine/prefs/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Tilora::Engine {

namespace {
std::string Kind(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}
}  // namespace

DataFile::Result DataFile::Read(const std::filesystem::path& file, std::string& text, std::string& why) {
  text.clear();
  why.clear();
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return Result::ABSENT;
    why = std::string("cannot read it: ") + std::strerror(errno);
    return Result::REFUSED;
  }
  // A link is followed to a regular file only; what it names is looked at before it is opened,
  // so opening never has a device's side effects.
  if (::stat(file.c_str(), &st) != 0) {
    why = std::string("cannot read it: ") + std::strerror(errno);
    return Result::REFUSED;
  }
  if (!S_ISREG(st.st_mode)) {
    why = Kind(st.st_mode);
    return Result::REFUSED;
  }
  const std::string tooBig = "it is larger than " + std::to_string(kMaxBytes >> 20) + " MiB";
  if (static_cast<unsigned long long>(st.st_size) > kMaxBytes) {
    why = tooBig;
    return Result::TOO_BIG;
  }
  // O_NONBLOCK: should a FIFO take the name between the look and the open, the open does not wait.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = std::string("cannot read it: ") + std::strerror(errno);
    return Result::REFUSED;
  }
  Result result = Result::READ;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = Kind(st.st_mode);
    result = Result::REFUSED;
  }
  // Read to the end, whatever the size said, but never past the cap.
  char buf[65536];
  while (result == Result::READ) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("cannot read it: ") + std::strerror(errno);
      result = Result::REFUSED;
    } else if (n == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(n) > kMaxBytes) {
      why = tooBig;
      result = Result::TOO_BIG;
    } else {
      text.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (result != Result::READ) text.clear();
  return result;
}

}  // namespace Tilora::Engine
