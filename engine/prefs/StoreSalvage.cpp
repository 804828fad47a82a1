#include "engine/prefs/StoreSalvage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Tilora::Engine {

namespace {

// The file's bytes one at a time, read in pieces, at most kMaxScanBytes of them.
class Bytes {
 public:
  explicit Bytes(int fd) : m_fd(fd) {}
  int Peek() {
    if (m_pos == m_len && !Fill()) return -1;
    return static_cast<unsigned char>(m_buf[m_pos]);
  }
  int Get() {
    const int c = Peek();
    if (c >= 0) ++m_pos;
    return c;
  }
  void SkipSpace() {
    for (int c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek()) ++m_pos;
  }
  bool cut() const { return m_cut; }

 private:
  bool Fill() {
    if (m_total >= StoreSalvage::kMaxScanBytes) {
      m_cut = true;
      return false;
    }
    for (;;) {
      const ssize_t n = ::read(m_fd, m_buf, sizeof m_buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      m_pos = 0;
      m_len = static_cast<std::size_t>(n);
      m_total += m_len;
      return true;
    }
  }
  int m_fd;
  char m_buf[65536];
  std::size_t m_pos = 0, m_len = 0, m_total = 0;
  bool m_cut = false;
};

// A JSON string from its opening quote, as written; kept while it fits `cap` bytes, otherwise
// read to its end and reported too long. False when the file ends inside it.
bool ReadString(Bytes& in, std::size_t cap, std::string& out, bool& tooLong) {
  out.clear();
  tooLong = false;
  auto keep = [&](int c) {
    if (out.size() >= cap) tooLong = true;
    else out += static_cast<char>(c);
  };
  keep(in.Get());  // the quote
  for (;;) {
    const int c = in.Get();
    if (c < 0) return false;
    keep(c);
    if (c == '"') return true;
    if (c == '\\') {
      const int e = in.Get();
      if (e < 0) return false;
      keep(e);
    }
  }
}

// Any other value, as written, to the comma or brace that ends it: an array or object is walked
// over whole (strings inside it included), a number or word is kept while it fits `cap`.
bool ReadOther(Bytes& in, std::size_t cap, std::string& out, bool& tooLong) {
  out.clear();
  tooLong = false;
  int depth = 0;
  std::string skipped;
  bool ignored = false;
  for (;;) {
    const int c = in.Peek();
    if (c < 0) return depth == 0 && !out.empty();
    if (depth == 0 && (c == ',' || c == '}' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) return !out.empty() || tooLong;
    if (c == '"') {
      if (!ReadString(in, 0, skipped, ignored)) return false;
      tooLong = true;  // only inside an array or object: not an entry of the store
      continue;
    }
    in.Get();
    if (c == '[' || c == '{') ++depth;
    if ((c == ']' || c == '}') && --depth < 0) return false;
    if (out.size() < cap) out += static_cast<char>(c);
    else tooLong = true;
  }
}

std::string Shortened(const std::string& rawKey) {
  std::string k = rawKey.size() >= 2 ? rawKey.substr(1, rawKey.size() - 2) : rawKey;
  return k.size() > 40 ? k.substr(0, 40) + "..." : k;
}

}  // namespace

StoreSalvage::Result StoreSalvage::Read(const std::filesystem::path& file, std::size_t maxKey, std::size_t maxValue) {
  Result r;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    r.whole = false;
    return r;
  }
  Bytes in(fd);
  r.whole = false;
  in.SkipSpace();
  if (in.Get() == '{') {
    std::string key, value;
    for (;;) {
      in.SkipSpace();
      if (in.Peek() == '}') {
        in.Get();
        in.SkipSpace();
        r.whole = in.Peek() < 0 && !in.cut();
        break;
      }
      bool keyTooLong = false, valueTooLong = false;
      // A key's escapes may take up to six bytes a character.
      if (in.Peek() != '"' || !ReadString(in, 6 * maxKey + 2, key, keyTooLong)) break;
      in.SkipSpace();
      if (in.Get() != ':') break;
      in.SkipSpace();
      const bool read = in.Peek() == '"' ? ReadString(in, 2 * maxValue + 2, value, valueTooLong)
                                         : ReadOther(in, 64, value, valueTooLong);
      if (!read) break;
      bool kept = false;
      if (!keyTooLong && !valueTooLong) {
        const nlohmann::json member = nlohmann::json::parse("{" + key + ":" + value + "}", nullptr, false);
        if (member.is_object() && member.size() == 1) {
          const auto first = member.begin();
          const std::string& k = first.key();
          const nlohmann::json& v = first.value();
          const bool fits = v.is_number_integer() || (v.is_string() && v.get_ref<const std::string&>().size() <= maxValue);
          if (fits && k.size() <= maxKey) {
            r.members[k] = v;
            kept = true;
          }
        }
      }
      if (!kept) r.dropped.push_back(Shortened(key));
      in.SkipSpace();
      const int sep = in.Get();
      if (sep == ',') continue;
      if (sep == '}') {
        in.SkipSpace();
        r.whole = in.Peek() < 0 && !in.cut();
      }
      break;
    }
  }
  ::close(fd);
  return r;
}

}  // namespace Tilora::Engine
