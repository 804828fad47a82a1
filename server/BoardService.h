// The board's API, apart from HTTP: each call takes what the request carried and answers a status
// and a JSON body. It keeps nothing between requests but the rate limits' counts.
#pragma once

#include "server/DailyVerifier.h"
#include "server/PlayerName.h"
#include "server/RateLimiter.h"
#include "server/Store.h"

#include <chrono>
#include <string>
#include <string_view>

namespace Tilora::Server {

struct Reply {
  int status = 200;
  std::string body;
  int retryAfter = 0;  // seconds, with a 429
};

struct Limits {
  int submitsPerKeyPerMinute = 6;
  int submitsPerAddressPerMinute = 120;
  int readsPerAddressPerMinute = 600;
};

class BoardService {
 public:
  static constexpr std::size_t MAX_BODY = 16 * 1024;
  static constexpr int MAX_DEPTH = 16;
  static constexpr int TOP_ROWS = BOARD_ROWS;

  BoardService(Store& store, const DailyVerifier& verifier, const Limits& limits);

  Reply Submit(std::string_view date, std::string_view body, const std::string& address);
  Reply Board(std::string_view date, const std::string* playerKey, const std::string& address);
  Reply Health() const;
  // The body of an error reply.
  static std::string Error(std::string_view sentence);

 private:
  Store& store_;
  const DailyVerifier& verifier_;
  PlayerName names_;
  RateLimiter keySubmits_;
  RateLimiter addressSubmits_;
  RateLimiter addressReads_;
};

}  // namespace Tilora::Server
