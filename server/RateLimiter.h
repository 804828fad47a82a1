// Requests allowed per caller (a player key's hash, an address): a bucket of `burst` requests
// that refills at `perMinute`. It lives in the process, so each server process counts on its own.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Tilora::Server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // `perMinute` 0: no limit.
  RateLimiter(int perMinute, int burst);
  // 0 when the request may go on (and is counted), else the whole seconds to wait.
  int Take(const std::string& who, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  double perSecond_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace Tilora::Server
