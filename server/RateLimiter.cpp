#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace Tilora::Server {
namespace {
// Callers remembered at most; past it, the buckets that have refilled are forgotten (a full
// bucket is the same as none), and if a flood of new callers leaves none full, all are.
constexpr std::size_t kMaxCallers = 100000;
}  // namespace

RateLimiter::RateLimiter(int perMinute, int burst)
    : perSecond_(perMinute / 60.0), burst_(std::max(1, burst)) {}

int RateLimiter::Take(const std::string& who, Clock::time_point now) {
  if (perSecond_ <= 0) return 0;
  std::lock_guard lock(mutex_);
  auto refilled = [&](const Bucket& b) {
    return std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * perSecond_);
  };
  if (buckets_.size() >= kMaxCallers && !buckets_.count(who)) {
    std::erase_if(buckets_, [&](const auto& kv) { return refilled(kv.second) >= burst_; });
    if (buckets_.size() >= kMaxCallers) buckets_.clear();
  }
  auto [it, fresh] = buckets_.try_emplace(who, Bucket{burst_, now});
  Bucket& b = it->second;
  b.tokens = refilled(b);
  b.at = now;
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond_)));
}

}  // namespace Tilora::Server
