// What the browser build's older standard library lacks, in one place: coroutines under their
// experimental names, and float to_chars / from_chars. Elsewhere these are the standard ones.
#pragma once

#include <algorithm>
#include <charconv>
#include <system_error>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define TILORA_NO_FLOAT_CHARCONV 1
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#endif

namespace Tilora::Engine {

// The shortest decimal text that reads back as `v`, fixed or scientific, whichever is shorter
// (fixed on a tie), as std::to_chars(first, last, v) writes it.
inline std::to_chars_result FloatToChars(char* first, char* last, float v) {
#ifndef TILORA_NO_FLOAT_CHARCONV
  return std::to_chars(first, last, v);
#else
  char sci[32] = "0";
  if (v == 0.f) {
    std::snprintf(sci, sizeof sci, std::signbit(v) ? "-0" : "0");
  } else {
    for (int p = 1; p <= 9; ++p) {  // nine significant digits always read back
      std::snprintf(sci, sizeof sci, "%.*e", p - 1, static_cast<double>(v));
      if (std::strtof(sci, nullptr) == v) break;
    }
  }
  std::string best = sci;
  if (v != 0.f) {
    // The same digits written out in fixed notation.
    const char* e = std::strchr(sci, 'e');
    const int exp = std::atoi(e + 1);
    std::string digits;
    for (const char* c = sci; c < e; ++c)
      if (*c >= '0' && *c <= '9') digits += *c;
    std::string fixed = v < 0 ? "-" : "";
    if (exp >= 0) {
      if (static_cast<int>(digits.size()) <= exp + 1) {
        fixed += digits + std::string(static_cast<std::size_t>(exp + 1) - digits.size(), '0');
      } else {
        fixed += digits.substr(0, static_cast<std::size_t>(exp + 1)) + "." + digits.substr(static_cast<std::size_t>(exp + 1));
      }
    } else {
      fixed += "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    }
    // printf writes the exponent as to_chars does ("1e+20", "1e-05").
    if (fixed.size() <= best.size()) best = fixed;
  }
  if (static_cast<std::size_t>(last - first) < best.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, best.data(), best.size());
  return {first + best.size(), std::errc()};
#endif
}

// Reads a float as std::from_chars(first, last, v) does (no leading blanks, no '+').
inline std::from_chars_result FloatFromChars(const char* first, const char* last, float& v) {
#ifndef TILORA_NO_FLOAT_CHARCONV
  return std::from_chars(first, last, v);
#else
  const char* p = first;
  if (p < last && *p == '-') ++p;
  if (p >= last || !((*p >= '0' && *p <= '9') || *p == '.')) return {first, std::errc::invalid_argument};
  std::string text(first, static_cast<std::size_t>(std::min<std::ptrdiff_t>(last - first, 64)));
  char* end = nullptr;
  const float r = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  v = r;
  return {first + (end - text.c_str()), std::errc()};
#endif
}

}  // namespace Tilora::Engine
