// Puts the preference store's text on disk off the main thread, on a thread of lower priority
// (a core it shares with the frames goes to the frames first): each text atomically (a fresh
// temp file, fsync, rename over, fsync of the folder), one after another, a newer text replacing
// one still queued. Keeps the file as it was before the last write as "<file>.bak", and moves a
// file that could not be read aside ("<file>.bad", the last three kept) before replacing it;
// either step, when it cannot be done, is skipped and the write goes on. Where there are no
// threads (the browser page) the text is made and written after the frame.
#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Tilora::Engine {

class PrefsWriter {
 public:
  static PrefsWriter& Instance();
  PrefsWriter(const PrefsWriter&) = delete;
  PrefsWriter& operator=(const PrefsWriter&) = delete;
  ~PrefsWriter();

  // Where the next texts go, after what is queued for the old place is written. `onDisk` is the
  // text the file holds now (empty: no file); `keepAside` says the file there could not be read,
  // so it is moved aside rather than replaced.
  void Target(const std::filesystem::path& file, std::string onDisk, bool keepAside);
  // Queues the whole store, returns at once: a copy for the writing thread, which makes its
  // text; without a thread, the store itself, read when it is written after the frame (so the
  // newest state goes, and nothing is copied in the frame): it must outlive that write, as the
  // preference store's own does.
  void Queue(const nlohmann::json& store);
  // Waits until every queued text is on disk (or has failed); without a thread, writes it now.
  void Flush();
  // No writing thread from now on (a platform without threads): Queue calls `later` (once until
  // the store is written), which has WriteQueued run after the frame. Empty: the writing thread
  // again.
  void WriteLater(std::function<void()> later);
  // Without a thread: writes the store queued last, if one waits. Returns whether one did.
  bool WriteQueued();
  // After a Flush: whether the last write reached the disk.
  bool LastOk();
  // Without waiting: whether the last write done failed (cheap enough for every frame).
  bool Failing() const { return m_failing.load(std::memory_order_relaxed); }
  // Flushes and ends the writing thread (before a fork, and at the end of tests); the next Queue
  // starts a new one.
  void Stop();

  // Writes `text` to `file` through a fresh temp file beside it, created without following links.
  static bool WriteAtomic(const std::filesystem::path& file, const std::string& text, std::string& error);
  // Keeps `file` as it is as "<file>.bak": a second name for it, its text on disk already and
  // nothing to write or sync (the folder is synced with the write that follows); where the
  // folder holds no second names, or `file` is not a plain file, a fresh copy of `text`.
  static bool BackUp(const std::filesystem::path& file, const std::string& text, std::string& error);
  // Renames `file` to "<file>.bad", the older ones to ".bad.1" and ".bad.2".
  static bool MoveAside(const std::filesystem::path& file, std::string& error);
  // Removes temp files a killed write left beside `file`.
  static void RemoveStaleTemps(const std::filesystem::path& file);

 private:
  PrefsWriter() = default;
  void Run();
  // Writes the pending store, the lock let go meanwhile.
  void WritePending(std::unique_lock<std::mutex>& lock);
  // One text to disk: the folder, the file moved aside or backed up, the new file. Writer thread.
  bool WriteOne(const std::string& text, std::string& error);

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::thread m_thread;
  bool m_stop = false;
  bool m_busy = false;
  bool m_noThread = false;  // no thread could be started: texts are written by Queue itself
  std::function<void()> m_later;  // no thread: asks for WriteQueued after the frame
  bool m_asked = false;           // m_later was called for the store waiting
  const nlohmann::json* m_laterStore = nullptr;  // no thread: the store to write after the frame
  std::optional<nlohmann::json> m_pending;
  // Owned by the writing thread while it runs; changed by Target only when it is idle.
  std::filesystem::path m_file;
  std::string m_onDisk;
  bool m_keepAside = false;
  bool m_lastOk = true;
  std::atomic<bool> m_failing{false};
  bool m_reported = false;
  bool m_toldBackUp = false;  // a back-up or set-aside step that failed is said once per file
  bool m_toldAside = false;
};

}  // namespace Tilora::Engine
