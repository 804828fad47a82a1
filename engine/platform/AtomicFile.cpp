/*
 * Fills a temp file in the target's own folder, then renames it over the target, since rename can
 * replace a file in one step only within one file system.
 */
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Tilora::Engine {

bool AtomicFile::Write(const std::filesystem::path& file, const std::string& text) {
  std::string tmp = file.string() + ".XXXXXX";  // unique: two writers never share a temp file
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  // mkstemp creates the file with access for its owner alone.
  bool ok = ::fchmod(fd, 0644) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    // write may take fewer bytes than asked, so `done` advances by what it took.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, or a crash could leave the file's name on contents that never
  // reached the disk.
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  std::filesystem::path dir = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace Tilora::Engine
