// Asynchronous HTTP for whoever needs it: a request goes out off the main thread (or through the
// browser's own fetch) and its answer is picked up on the main thread by Poll, once a frame, so
// no frame ever waits for the network. It knows nothing of what is asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tilora::Engine {

struct HttpRequest {
  std::string method = "GET";  // GET or POST
  // Desktop: an absolute http:// or https:// address. In a page: a path on the page's own origin
  // ("/api/health"), the only place a page asks.
  std::string url;
  std::string body;  // sent as application/json when not empty
  int timeoutMs = 5000;
};

struct HttpResponse {
  std::uint64_t id = 0;  // what Send returned
  // False when no answer came: no connection, a timeout, an answer cut short or over the cap.
  bool reached = false;
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string error;                           // not reached: why, in a few words

  // Retry-After as a number of seconds (the HTTP date form is not used by anyone we talk to).
  std::optional<int> RetryAfterSeconds() const;
};

class HttpTransport {
 public:
  // The largest answer taken: anything longer is a failure, not a bigger buffer.
  static constexpr std::size_t kMaxBody = 1u << 20;
  static constexpr std::size_t kMaxHeaderBytes = 16u << 10;

  virtual ~HttpTransport() = default;
  // Starts a request and returns at once; its answer comes from a later Poll.
  virtual std::uint64_t Send(HttpRequest request) = 0;
  // The answers that came in since the last call, on the caller's (main) thread.
  virtual std::vector<HttpResponse> Poll() = 0;
  // Requests sent and not yet answered by Poll.
  virtual std::size_t InFlight() const = 0;

  // The platform's transport: libcurl on a thread of its own on the desktop and headless, the
  // browser's fetch in a page.
  static std::unique_ptr<HttpTransport> Create();
  // True in a browser page: requests can only go to the page's own origin, by path.
  static bool PageOrigin();
};

}  // namespace Tilora::Engine
