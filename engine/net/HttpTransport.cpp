/*
 * Picks the transport for the build's platform and reads the retry delay out of a response's
 * headers.
 */
#include "engine/net/HttpTransport.h"

#include "engine/net/CurlTransport.h"
#include "engine/net/FetchTransport.h"

#include <charconv>

namespace Tilora::Engine {

std::optional<int> HttpResponse::RetryAfterSeconds() const {
  auto it = headers.find("retry-after");
  if (it == headers.end()) return std::nullopt;
  const std::string& v = it->second;
  std::size_t from = v.find_first_not_of(" \t"), to = v.find_last_not_of(" \t");
  if (from == std::string::npos) return std::nullopt;
  int seconds = 0;
  const char* end = v.data() + to + 1;
  auto [p, ec] = std::from_chars(v.data() + from, end, seconds);
  // The number must fill the trimmed value: " 120 " gives 120, while "12s", "-5", a date or a
  // number too large for int gives nullopt.
  if (ec != std::errc() || p != end || seconds < 0) return std::nullopt;
  return seconds;
}

std::unique_ptr<HttpTransport> HttpTransport::Create() {
#ifdef __EMSCRIPTEN__
  return std::make_unique<FetchTransport>();
#else
  return std::make_unique<CurlTransport>();
#endif
}

bool HttpTransport::PageOrigin() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

}  // namespace Tilora::Engine
