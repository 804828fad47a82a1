// A file's bytes mapped read-only into memory: the system reads them in as they are used and may
// drop them again, so a long clip played from its file costs no memory of the program's own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace Tilora::Engine {

class MappedFile {
 public:
  // Null when the file cannot be opened or mapped (or the platform maps no files).
  static std::unique_ptr<MappedFile> Open(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const unsigned char* data() const { return m_data; }
  std::size_t size() const { return m_size; }

 private:
  MappedFile(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
  const unsigned char* m_data;
  std::size_t m_size;
};

}  // namespace Tilora::Engine
