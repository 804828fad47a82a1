#include "engine/prefs/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace Tilora::Engine {
namespace fs = std::filesystem;

namespace {
struct State {
  fs::path dir;
  fs::path file;
  nlohmann::json data = nlohmann::json::object();
  bool writeOk = true;
};
State& S() {
  static State s;
  return s;
}

bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

void Prefs::Open(const fs::path& dataDir) {
  auto& s = S();
  s.dir = dataDir;
  s.file = dataDir / "prefs.json";
  s.data = nlohmann::json::object();
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  std::ifstream in(s.file, std::ios::binary);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  // Keep only values of the two kinds the store holds.
  for (auto& [k, v] : j.items())
    if (v.is_number_integer() || v.is_string()) s.data[k] = v;
}

const fs::path& Prefs::FilePath() { return S().file; }

int Prefs::GetInt(const std::string& key, int defaultValue) {
  auto& d = S().data;
  auto it = d.find(key);
  if (it == d.end() || !it->is_number_integer()) return defaultValue;
  // A huge unsigned value would wrap into a small signed one.
  if (it->is_number_unsigned() && it->get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
    return defaultValue;
  long long v = it->get<long long>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
  return static_cast<int>(v);
}

void Prefs::SetInt(const std::string& key, int value) {
  S().data[key] = value;
  Write();
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
  auto& d = S().data;
  auto it = d.find(key);
  if (it == d.end() || !it->is_string()) return defaultValue;
  return it->get<std::string>();
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  S().data[key] = value;
  Write();
}

bool Prefs::HasKey(const std::string& key) { return S().data.contains(key); }

void Prefs::DeleteKey(const std::string& key) {
  if (S().data.erase(key)) Write();
}

void Prefs::DeleteAll() {
  S().data = nlohmann::json::object();
  Write();
}

const nlohmann::json& Prefs::All() { return S().data; }

bool Prefs::LastWriteOk() { return S().writeOk; }

void Prefs::Write() {
  auto& s = S();
  if (s.file.empty()) return;  // no data folder: memory only (tests that never open one)
  // Text that is not valid UTF-8 is stored with replacement characters rather than failing the write.
  const std::string text = s.data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const fs::path tmp = s.file.string() + ".tmp";
  s.writeOk = false;
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), s.file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return;
  }
  int dfd = ::open(s.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  s.writeOk = true;
}

}  // namespace Tilora::Engine
