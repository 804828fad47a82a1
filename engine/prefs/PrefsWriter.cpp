#include "engine/prefs/PrefsWriter.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

namespace Tilora::Engine {
namespace fs = std::filesystem;

namespace {

constexpr int kKeptAside = 3;

std::string Errno(const std::string& what) {
  std::string s = what;
  s += ": ";
  s += std::strerror(errno);
  return s;
}

bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool SyncFolder(const fs::path& dir) {
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool ok = ::fsync(dfd) == 0;
  ::close(dfd);
  return ok;
}

// A temp name beside `file` that nothing else uses: "<file>.tmp-" and eight hex digits.
std::string TempName(const fs::path& file) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%08x",
                (seed ^ (static_cast<unsigned>(::getpid()) << 16)) + counter.fetch_add(0x9e3779b9u));
  return file.string() + ".tmp-" + suffix;
}

}  // namespace

PrefsWriter& PrefsWriter::Instance() {
  static PrefsWriter writer;
  return writer;
}

PrefsWriter::~PrefsWriter() { Stop(); }

bool PrefsWriter::WriteAtomic(const fs::path& file, const std::string& text, std::string& error) {
  std::string tmp;
  int fd = -1;
  // O_EXCL with O_NOFOLLOW: never an existing file, never through a link planted under the name.
  // Owner only: the store holds the player's board key, which other users must not read.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = TempName(file);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = Errno("cannot create a temp file");
    return false;
  }
  bool ok = WriteAll(fd, text);
  if (!ok) error = Errno("write");
  if (ok && ::fsync(fd) != 0) {
    error = Errno("fsync");
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = Errno("close");
    ok = false;
  }
  if (ok && std::rename(tmp.c_str(), file.c_str()) != 0) {
    error = Errno("rename");
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (!SyncFolder(file.parent_path())) {
    error = Errno("fsync of the folder");
    return false;
  }
  return true;
}

bool PrefsWriter::BackUp(const fs::path& file, const std::string& text, std::string& error) {
  const std::string bak = file.string() + ".bak";
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::string tmp = TempName(bak);
      if (::link(file.c_str(), tmp.c_str()) != 0) {
        if (errno == EEXIST) continue;
        break;  // a folder that holds no second names: a copy instead
      }
      const bool renamed = std::rename(tmp.c_str(), bak.c_str()) == 0;
      if (!renamed) error = Errno("rename");
      // Renaming a name onto another name of the same file (the back-up made for a write that
      // then failed) succeeds and leaves both: the temp name goes either way.
      ::unlink(tmp.c_str());
      return renamed;
    }
  }
  return WriteAtomic(bak, text, error);
}

bool PrefsWriter::MoveAside(const fs::path& file, std::string& error) {
  auto aside = [&](int n) {
    std::string name = file.string();
    name += ".bad";
    if (n > 0) {
      name += '.';
      name += std::to_string(n);
    }
    return fs::path(name);
  };
  std::error_code ec;
  for (int n = kKeptAside - 1; n > 0; --n)
    if (fs::exists(fs::symlink_status(aside(n - 1), ec))) fs::rename(aside(n - 1), aside(n), ec);
  if (std::rename(file.c_str(), aside(0).c_str()) != 0) {
    error = Errno("cannot move " + file.filename().string() + " aside");
    return false;
  }
  SyncFolder(file.parent_path());
  return true;
}

void PrefsWriter::RemoveStaleTemps(const fs::path& file) {
  std::error_code ec;
  const std::string prefix = file.filename().string() + ".tmp";
  for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) fs::remove(entry.path(), ec);  // a link itself, never its target
  }
}

void PrefsWriter::Target(const fs::path& file, std::string onDisk, bool keepAside) {
  Flush();
  std::lock_guard lock(m_mutex);
  m_file = file;
  m_onDisk = std::move(onDisk);
  m_keepAside = keepAside;
  m_lastOk = true;
  m_failing.store(false, std::memory_order_relaxed);
  m_reported = false;
  m_toldBackUp = m_toldAside = false;
}

void PrefsWriter::Queue(const nlohmann::json& store) {
  std::unique_lock lock(m_mutex);
  if (m_later) {
    // The file after the frame, and its text then too: the store may change again before.
    m_laterStore = &store;
    if (m_asked) return;
    m_asked = true;
    const std::function<void()> later = m_later;
    lock.unlock();
    later();
    return;
  }
  m_pending = store;  // a store still waiting is replaced: only the newest matters
  if (!m_thread.joinable() && !m_noThread) {
    m_stop = false;
    try {
      m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      m_noThread = true;  // a platform without threads: every text is written here
    }
  }
  if (m_noThread) {
    WritePending(lock);
    return;
  }
  m_wake.notify_one();
}

void PrefsWriter::WriteLater(std::function<void()> later) {
  Stop();
  WriteQueued();
  std::lock_guard lock(m_mutex);
  m_later = std::move(later);
  m_asked = false;
}

bool PrefsWriter::WriteQueued() {
  std::unique_lock lock(m_mutex);
  m_asked = false;
  if (!m_later || !m_laterStore) return false;  // the thread's store is the thread's to write
  m_pending = *std::exchange(m_laterStore, nullptr);
  WritePending(lock);
  return true;
}

void PrefsWriter::Flush() {
  WriteQueued();
  std::unique_lock lock(m_mutex);
  m_idle.wait(lock, [this] { return !m_pending && !m_busy; });
}

bool PrefsWriter::LastOk() {
  Flush();
  std::lock_guard lock(m_mutex);
  return m_lastOk;
}

void PrefsWriter::Stop() {
  {
    std::lock_guard lock(m_mutex);
    if (!m_thread.joinable()) return;
    m_stop = true;
    m_wake.notify_one();
  }
  m_thread.join();
}

void PrefsWriter::Run() {
  // Background work: where it shares a core with the frames, the frames come first.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_pending || m_stop; });
    if (!m_pending) return;  // stopping with nothing left to write
    WritePending(lock);
  }
}

void PrefsWriter::WritePending(std::unique_lock<std::mutex>& lock) {
  const nlohmann::json store = std::move(*m_pending);
  m_pending.reset();
  m_busy = true;
  lock.unlock();
  const std::string text = store.dump();
  std::string error;
  const bool ok = WriteOne(text, error);
  lock.lock();
  m_busy = false;
  m_lastOk = ok;
  m_failing.store(!ok, std::memory_order_relaxed);
  if (!ok && !m_reported)
    std::fprintf(stderr, "prefs: cannot write %s (%s); the game goes on with its data in memory and tries again at the next change\n",
                 m_file.c_str(), error.c_str());
  m_reported = !ok;
  if (!m_pending) m_idle.notify_all();
}

bool PrefsWriter::WriteOne(const std::string& text, std::string& error) {
  if (text == m_onDisk && !m_keepAside) return true;
  std::error_code ec;
  fs::create_directories(m_file.parent_path(), ec);
  if (ec) {
    error = "cannot make the folder: " + ec.message();
    return false;
  }
  // Keeping the old file (aside or as the back-up) is a courtesy: when it cannot be done, the
  // write goes on without it, and that is said once.
  std::string why;
  if (m_keepAside) {
    if (fs::exists(fs::symlink_status(m_file, ec)) && !MoveAside(m_file, why) && !m_toldAside) {
      std::fprintf(stderr, "prefs: %s, so the unreadable %s is replaced\n", why.c_str(), m_file.c_str());
      m_toldAside = true;
    }
    m_keepAside = false;
  } else if (!m_onDisk.empty() && !BackUp(m_file, m_onDisk, why) && !m_toldBackUp) {
    std::fprintf(stderr, "prefs: cannot keep %s as %s.bak (%s); saving goes on without a back-up\n", m_file.c_str(),
                 m_file.filename().c_str(), why.c_str());
    m_toldBackUp = true;
  }
  if (!WriteAtomic(m_file, text, error)) return false;
  m_onDisk = text;
  return true;
}

}  // namespace Tilora::Engine
