// The preference store: ints and strings by key, held in memory and written behind to one JSON
// file (`prefs.json` in the data folder) by PrefsWriter, atomically and in order. A file that
// cannot be read is kept aside and the store starts from the generation before it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace Tilora::Engine {

class Prefs {
 public:
  // The most an entry may hold: the largest one the game writes, a full board's saved game, is
  // under 10 KB, and a few KB more for anything to come. A longer value is refused when it is
  // written (the old one stays), and left out when a file is read. Keys are short names.
  static constexpr std::size_t kMaxValueBytes = 64u << 10;
  static constexpr std::size_t kMaxKeyBytes = 256;

  // Uses `dataDir`/prefs.json and reads it now, after the last folder's writes are on disk. A
  // missing file reads as an empty store. A file that cannot be read (bad bytes, truncated, not
  // one object of ints and strings) is reported on standard error, kept as prefs.json.bad at the
  // first write, and the store starts from prefs.json.bak when that one reads. Not `writable`
  // (a folder this copy cannot lock): read as it is, and nothing is ever written or moved there;
  // `notSaved` says why in a few words for the player.
  static void Open(const std::filesystem::path& dataDir, bool writable = true, const std::string& notSaved = "");
  // Why what the player does is not being saved, in a few words for the screen ("the data
  // folder is read-only"); empty while saving works. A write that failed counts until one
  // goes through.
  static std::string NotSaved();
  // Where the platform itself keeps nothing (a browser without storage): the reason NotSaved gives.
  static void SetNotSaved(const std::string& why);
  static const std::filesystem::path& FilePath();

  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  // Strings are kept byte for byte, also when they are not UTF-8.
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  // Takes `key` out of the store, keeps its value in prefs.aside.json beside the store (as long
  // as that file stays under 1 MiB) and says so on standard error with `why`. The game calls it
  // for an entry it cannot use.
  static void SetAside(const std::string& key, const std::string& why);
  // Runs at the end of every Open: the game's look over its own entries (it sets aside what it
  // cannot use). Empty: none.
  static void SetOpenCheck(std::function<void()> check);
  static void DeleteKey(const std::string& key);
  // The whole store as one JSON object, as the file holds it (bytes that are not UTF-8 appear
  // escaped, see Prefs.cpp).
  static const nlohmann::json& All();
  // A key whose value is a secret (a player's key): stored as any other, left out of Shown().
  static void SetPrivate(const std::string& key);
  // The store as All() gives it without its private keys: what the driver's `prefs` prints.
  static nlohmann::json Shown();
  // Waits until every change is on disk (the orderly quit, and before reading the file).
  static void Flush();
  // Flushes and stops the writing thread (before a fork; the next change starts it again).
  static void Close();
  // Flushes; false when the last write could not reach the disk (the store in memory is current).
  static bool LastWriteOk();

 private:
  static void OpenFile(const std::filesystem::path& dataDir, bool writable, const std::string& notSaved);
  static void Write();
};

}  // namespace Tilora::Engine
