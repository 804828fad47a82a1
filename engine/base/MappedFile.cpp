#include "engine/base/MappedFile.h"

#ifndef __EMSCRIPTEN__  // the browser's files live in memory already
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Tilora::Engine {

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path) {
#ifdef __EMSCRIPTEN__
  (void)path;
  return nullptr;
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* p = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);  // the mapping keeps the file
  if (p == MAP_FAILED) return nullptr;
  // Read ahead now, so that whoever reads it later (the mixer's thread) does not wait on the disk.
  ::madvise(p, static_cast<std::size_t>(st.st_size), MADV_WILLNEED);
  return std::unique_ptr<MappedFile>(new MappedFile(static_cast<const unsigned char*>(p), static_cast<std::size_t>(st.st_size)));
#endif
}

MappedFile::~MappedFile() {
#ifndef __EMSCRIPTEN__
  ::munmap(const_cast<unsigned char*>(m_data), m_size);
#endif
}

}  // namespace Tilora::Engine
