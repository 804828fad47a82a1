// The preference store: ints and strings by key, held in memory and written behind to one JSON
// file (`prefs.json` in the data folder) by PrefsWriter, atomically and in order. A file that
// cannot be read is kept aside and the store starts from the generation before it.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>

namespace Tilora::Engine {

class Prefs {
 public:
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
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // The whole store as one JSON object, as the file holds it (bytes that are not UTF-8 appear
  // escaped, see Prefs.cpp).
  static const nlohmann::json& All();
  // Waits until every change is on disk (the orderly quit, and before reading the file).
  static void Flush();
  // Flushes and stops the writing thread (before a fork; the next change starts it again).
  static void Close();
  // Flushes; false when the last write could not reach the disk (the store in memory is current).
  static bool LastWriteOk();

 private:
  static void Write();
};

}  // namespace Tilora::Engine
