#include "engine/prefs/Prefs.h"

#include "engine/prefs/DataFile.h"
#include "engine/prefs/PrefsWriter.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <limits>
#include <system_error>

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

Loaded Load(const fs::path& file) {
  Loaded l;
  switch (DataFile::Read(file, l.text, l.why)) {
    case DataFile::Result::ABSENT: return l;
    case DataFile::Result::REFUSED: l.kind = Loaded::BAD; return l;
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
  for (auto& [k, v] : j.items()) {
    if (v.is_number_integer()) l.data[Encode(Decode(k))] = v;
    else if (v.is_string()) l.data[Encode(Decode(k))] = Encode(Decode(v.get<std::string>()));
    else all = false;
  }
  if (all) l.kind = Loaded::GOOD;
  else l.why = "it holds values that are neither integers nor strings";
  return l;
}

}  // namespace

void Prefs::Open(const fs::path& dataDir, bool writable, const std::string& notSaved) {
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
  S().data[Encode(key)] = Encode(value);
  Write();
}

bool Prefs::HasKey(const std::string& key) { return S().data.contains(Encode(key)); }

void Prefs::DeleteKey(const std::string& key) {
  if (S().data.erase(Encode(key))) Write();
}

void Prefs::DeleteAll() {
  S().data = nlohmann::json::object();
  Write();
}

const nlohmann::json& Prefs::All() { return S().data; }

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
