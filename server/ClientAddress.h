// Who a request comes from, for the rate limits: the socket's peer, or, when the peer is one of
// the trusted proxies (a load balancer in front), the right-most address of X-Forwarded-For that
// is not one of them. A client that is not a trusted proxy cannot name its own address.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tilora::Server {

class ClientAddress {
 public:
  // Adds the proxies of one `--trusted-proxy` value: addresses or ADDR/BITS ranges (IPv4 or
  // IPv6), separated by commas. False (and nothing added) when one of them is not an address.
  bool Trust(std::string_view list);
  bool TrustsAny() const { return !trusted_.empty(); }
  // The client's address in its usual written form; `forwardedFor`: the request's
  // X-Forwarded-For values in the order they came.
  std::string Of(const std::string& peer, const std::vector<std::string>& forwardedFor) const;

 private:
  // Sixteen bytes, an IPv4 address as its IPv4-mapped IPv6 form, so both spellings match.
  using Bytes = std::array<std::uint8_t, 16>;
  struct Range {
    Bytes base;
    int bits;
  };
  static std::optional<Bytes> Parse(std::string_view text);
  static std::string Written(const Bytes& address);
  bool Trusted(const Bytes& address) const;

  std::vector<Range> trusted_;
};

}  // namespace Tilora::Server
