#include "engine/prefs/Prefs.h"

#include "engine/prefs/DataFile.h"
#include "engine/prefs/PrefsWriter.h"
#include "engine/prefs/StoreSalvage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace Tilora::Engine {
namespace fs = std::filesystem;

namespace {

// Keys and strings are held as the file holds them: JSON text must be UTF-8, so a NUL and every
// byte that is not part of a UTF-8 sequence is written as a NUL followed by the byte's two hex
// digits ("\u0000ff" in the file). Text without a NUL reads back as it stands.
constexpr char kEscape = '\0';

// Length of the UTF-8 sequence at `p` (RFC 3629: no overlong forms, no surrogates, at most
// U+10FFFF), or 0 when the bytes there are not one.
std::size_t Utf8Length(const unsigned char* p, std::size_t left) {
  auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) { return i < left && p[i] >= lo && p[i] <= hi; };
  const unsigned c = p[0];
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
  if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
  if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}

std::string Encode(const std::string& raw) {
  const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
  const std::size_t n = raw.size();
  std::size_t i = 0;
  while (i < n && p[i] != 0 && Utf8Length(p + i, n - i) != 0) i += Utf8Length(p + i, n - i);
  if (i == n) return raw;  // the common case: plain UTF-8
  std::string out(raw, 0, i);
  static const char* hex = "0123456789abcdef";
  while (i < n) {
    const std::size_t len = p[i] == 0 ? 0 : Utf8Length(p + i, n - i);
    if (len != 0) {
      out.append(raw, i, len);
      i += len;
    } else {
      out += kEscape;
      out += hex[p[i] >> 4];
      out += hex[p[i] & 15];
      ++i;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Decode(const std::string& text) {
  if (text.find(kEscape) == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kEscape && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];  // a NUL of some other writer: kept as it is
    }
  }
  return out;
}

struct State {
  fs::path dir;
  fs::path file;
  bool writable = true;
  std::string notSaved;
  std::set<std::string> toldTooLong;
  std::function<void()> openCheck;  // keys whose too long value was refused (said once each)
  std::set<std::string> privateKeys;
  nlohmann::json data = nlohmann::json::object();
};
State& S() {
  static State s;
  return s;
}

// What a store file holds: nothing (absent), everything (good), or not all of it (bad: the
// members it could keep are in `data`, `why` says what is wrong).
struct Loaded {
  enum Kind { ABSENT, GOOD, BAD } kind = ABSENT;
  nlohmann::json data = nlohmann::json::object();
  std::string text;
  std::string why;
};

// "a, b and 3 more" of the keys left out.
std::string Named(const std::vector<std::string>& keys) {
  std::string out;
  const std::size_t shown = std::min<std::size_t>(keys.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + keys[i];
  if (keys.size() > shown) out += " and " + std::to_string(keys.size() - shown) + " more";
  return out;
}

std::string Dropped(const std::vector<std::string>& keys) {
  return std::to_string(keys.size()) + (keys.size() == 1 ? " entry" : " entries") + " over " +
         std::to_string(Prefs::kMaxValueBytes >> 10) + " KiB or unreadable left out: " + Named(keys);
}

bool Fits(const std::string& key, const nlohmann::json& v) {
  return key.size() <= Prefs::kMaxKeyBytes && (!v.is_string() || v.get_ref<const std::string&>().size() <= Prefs::kMaxValueBytes);
}

Loaded Load(const fs::path& file) {
  Loaded l;
  switch (DataFile::Read(file, l.text, l.why)) {
    case DataFile::Result::ABSENT: return l;
    case DataFile::Result::REFUSED: l.kind = Loaded::BAD; return l;
    case DataFile::Result::TOO_BIG: {
      // Too large to take whole: every entry that fits is kept, the file set aside.
      l.kind = Loaded::BAD;
      StoreSalvage::Result salvaged = StoreSalvage::Read(file, Prefs::kMaxKeyBytes, Prefs::kMaxValueBytes);
      for (auto& [k, v] : salvaged.members.items()) {
        const std::string key = Encode(Decode(k));
        nlohmann::json value = v.is_string() ? nlohmann::json(Encode(Decode(v.get<std::string>()))) : v;
        if (Fits(key, value)) l.data[key] = std::move(value);
        else salvaged.dropped.push_back(k.substr(0, 40));
      }
      if (!salvaged.dropped.empty()) l.why += "; " + Dropped(salvaged.dropped);
      if (!salvaged.whole) l.why += "; the rest of it does not read";
      return l;
    }
    case DataFile::Result::READ: l.kind = Loaded::BAD; break;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(l.text);
  } catch (const nlohmann::json::parse_error& e) {
    l.why = l.text.empty() ? "it is empty" : "it is not valid JSON at byte " + std::to_string(e.byte);
    return l;
  } catch (const nlohmann::json::exception&) {
    l.why = "it holds a number too big to read";  // the parser's out_of_range, such as 1e400
    return l;
  }
  if (!j.is_object()) {
    l.why = "it is not one JSON object";
    return l;
  }
  bool all = true;
  std::vector<std::string> tooLong;
  for (auto& [k, v] : j.items()) {
    const std::string key = Encode(Decode(k));
    nlohmann::json value;
    if (v.is_number_integer()) value = v;
    else if (v.is_string()) value = Encode(Decode(v.get<std::string>()));
    else {
      all = false;
      continue;
    }
    if (Fits(key, value)) l.data[key] = std::move(value);
    else tooLong.push_back(k.substr(0, 40));
  }
  if (!all) l.why = "it holds values that are neither integers nor strings";
  if (!tooLong.empty()) l.why += (l.why.empty() ? "" : "; ") + Dropped(tooLong);
  if (l.why.empty()) l.kind = Loaded::GOOD;
  return l;
}

}  // namespace

namespace {
// A key or value past the caps is refused, the store as it was, and said once a key.
bool Refused(const std::string& key, std::size_t valueBytes) {
  if (key.size() <= Prefs::kMaxKeyBytes && valueBytes <= Prefs::kMaxValueBytes) return false;
  if (S().toldTooLong.insert(key.substr(0, 40)).second)
    std::fprintf(stderr, "prefs: %s not stored: an entry holds a key of at most %zu bytes and a value of at most %zu KiB (%zu bytes)\n",
                 key.substr(0, 40).c_str(), Prefs::kMaxKeyBytes, Prefs::kMaxValueBytes >> 10, valueBytes);
  return true;
}
}  // namespace

void Prefs::SetOpenCheck(std::function<void()> check) { S().openCheck = std::move(check); }

void Prefs::Open(const fs::path& dataDir, bool writable, const std::string& notSaved) {
  OpenFile(dataDir, writable, notSaved);
  if (S().openCheck) S().openCheck();
}

void Prefs::OpenFile(const fs::path& dataDir, bool writable, const std::string& notSaved) {
  auto& s = S();
  PrefsWriter& writer = PrefsWriter::Instance();
  writer.Flush();
  s.dir = dataDir;
  s.file = dataDir / "prefs.json";
  s.writable = writable;
  s.notSaved = writable ? "" : (notSaved.empty() ? "this copy cannot write its data folder" : notSaved);
  const fs::path bak = s.file.string() + ".bak";
  if (writable) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    PrefsWriter::RemoveStaleTemps(s.file);
    PrefsWriter::RemoveStaleTemps(bak);
  }

  Loaded main = Load(s.file);
  s.data = main.data;
  if (main.kind == Loaded::GOOD) {
    if (writable) writer.Target(s.file, main.text, false);
    return;
  }
  // No file, or one that does not read whole: start from the generation before it, unless the
  // file itself gave us members (they are newer than any back-up).
  std::string from = "empty";
  if (main.data.empty()) {
    Loaded previous = Load(bak);
    if (previous.kind == Loaded::GOOD) {
      s.data = previous.data;
      from = "from prefs.json.bak";
    } else if (previous.kind == Loaded::BAD) {
      std::string error;
      const bool aside = writable && PrefsWriter::MoveAside(bak, error);
      std::fprintf(stderr, "prefs: %s cannot be read either (%s)%s\n", bak.c_str(), previous.why.c_str(),
                   aside ? "; kept as prefs.json.bak.bad" : "");
    }
  } else {
    from = "with the members it could read";
  }
  if (main.kind == Loaded::BAD)
    std::fprintf(stderr, "prefs: %s cannot be read (%s); %sthe store starts %s\n", s.file.c_str(), main.why.c_str(),
                 writable ? "it is kept as prefs.json.bad and " : "", from.c_str());
  else if (!s.data.empty())
    std::fprintf(stderr, "prefs: %s is missing; the store starts %s\n", s.file.c_str(), from.c_str());
  if (writable) writer.Target(s.file, "", main.kind == Loaded::BAD);
}

const fs::path& Prefs::FilePath() { return S().file; }

std::string Prefs::NotSaved() {
  if (!S().notSaved.empty()) return S().notSaved;
  if (PrefsWriter::Instance().Failing()) return "the data folder cannot be written";
  return {};
}

void Prefs::SetNotSaved(const std::string& why) { S().notSaved = why; }

int Prefs::GetInt(const std::string& key, int defaultValue) {
  auto& d = S().data;
  auto it = d.find(Encode(key));
  if (it == d.end() || !it->is_number_integer()) return defaultValue;
  // A huge unsigned value would wrap into a small signed one.
  if (it->is_number_unsigned() && it->get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
    return defaultValue;
  long long v = it->get<long long>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
  return static_cast<int>(v);
}

void Prefs::SetInt(const std::string& key, int value) {
  if (Refused(Encode(key), 0)) return;
  S().data[Encode(key)] = value;
  Write();
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
  auto& d = S().data;
  auto it = d.find(Encode(key));
  if (it == d.end() || !it->is_string()) return defaultValue;
  return Decode(it->get_ref<const std::string&>());
}


void Prefs::SetString(const std::string& key, const std::string& value) {
  std::string encoded = Encode(value);
  if (Refused(Encode(key), encoded.size())) return;
  S().data[Encode(key)] = std::move(encoded);
  Write();
}

void Prefs::SetAside(const std::string& key, const std::string& why) {
  auto& s = S();
  const auto it = s.data.find(Encode(key));
  if (it == s.data.end()) return;
  std::string kept = "not kept: this copy writes nothing to its data folder";
  if (s.writable && !s.file.empty()) {
    // One object of what was set aside, newest last; an older entry of the same key stays.
    const fs::path aside = s.dir / "prefs.aside.json";
    std::string text, error;
    nlohmann::json all = nlohmann::json::object();
    if (DataFile::Read(aside, text, error) == DataFile::Result::READ) {
      all = nlohmann::json::parse(text, nullptr, false);
      if (!all.is_object()) all = nlohmann::json::object();
    }
    std::string name = it.key();
    for (int n = 2; all.contains(name); ++n) name = it.key() + "#" + std::to_string(n);
    all[name] = *it;
    text = all.dump();
    if (text.size() > (1u << 20)) kept = "not kept: prefs.aside.json is full";
    else if (!PrefsWriter::WriteAtomic(aside, text, error)) kept = "not kept: " + error;
    else kept = "kept in prefs.aside.json";
  }
  std::fprintf(stderr, "prefs: %s set aside (%s); %s\n", it.key().substr(0, 80).c_str(), why.c_str(), kept.c_str());
  s.data.erase(it);
  Write();
}

bool Prefs::HasKey(const std::string& key) { return S().data.contains(Encode(key)); }

void Prefs::DeleteKey(const std::string& key) {
  if (S().data.erase(Encode(key))) Write();
}

const nlohmann::json& Prefs::All() { return S().data; }

void Prefs::SetPrivate(const std::string& key) { S().privateKeys.insert(Encode(key)); }

nlohmann::json Prefs::Shown() {
  nlohmann::json shown = S().data;
  for (const std::string& key : S().privateKeys) shown.erase(key);
  return shown;
}

void Prefs::Flush() { PrefsWriter::Instance().Flush(); }

void Prefs::Close() { PrefsWriter::Instance().Stop(); }

bool Prefs::LastWriteOk() { return PrefsWriter::Instance().LastOk(); }

void Prefs::Write() {
  auto& s = S();
  // No data folder (tests that never open one), or one this copy may not write: memory only.
  if (s.file.empty() || !s.writable) return;
  PrefsWriter::Instance().Queue(s.data);
}

}  // namespace Tilora::Engine
