/*
 * Works out which address a request is counted under. Parse brings every spelling to sixteen
 * bytes, Trust collects the proxies' ranges in that form, and Of walks from the socket's peer back
 * through the forwarded addresses until one lies outside the ranges. The list of ranges has no
 * lock, so Trust must be done before calls of Of run beside it.
 */
#include "server/ClientAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace Tilora::Server {
namespace {

// The prefix ::ffff:0:0/96, which marks an IPv4 address inside an IPv6 one.
constexpr std::uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The comma-separated items of `list`, trimmed.
std::vector<std::string_view> Items(std::string_view list) {
  // An empty list still gives one empty item, and so does a trailing comma. Trust refuses such an
  // item, and Of stops at it.
  std::vector<std::string_view> items;
  while (true) {
    const std::size_t comma = list.find(',');
    items.push_back(Trim(list.substr(0, comma)));
    if (comma == std::string_view::npos) return items;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

std::optional<ClientAddress::Bytes> ClientAddress::Parse(std::string_view text) {
  // Some proxies write a port: "[2001:db8::1]:443", "192.0.2.1:443".
  if (text.size() > 2 && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
    text = text.substr(1, close - 1);
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    // Exactly one colon means IPv4 with a port, since an IPv6 address has at least two.
    text = text.substr(0, text.find(':'));
  }
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
  // inet_pton needs a terminating zero, which a string_view does not promise.
  const std::string s(text);
  Bytes b{};
  in_addr v4{};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
    std::memcpy(b.data(), kMapped, sizeof kMapped);
    std::memcpy(b.data() + 12, &v4, 4);
    return b;
  }
  if (inet_pton(AF_INET6, s.c_str(), b.data()) == 1) return b;
  return std::nullopt;
}

std::string ClientAddress::Written(const Bytes& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (std::memcmp(address.data(), kMapped, sizeof kMapped) == 0) inet_ntop(AF_INET, address.data() + 12, text, sizeof text);
  else inet_ntop(AF_INET6, address.data(), text, sizeof text);
  return text;
}

bool ClientAddress::Trust(std::string_view list) {
  // Gathered apart and added at the end, so a bad item leaves the list as it was.
  std::vector<Range> added;
  for (std::string_view item : Items(list)) {
    int bits = 128;
    const std::size_t slash = item.find('/');
    std::string_view address = item.substr(0, slash);
    // A proxy's address is written plainly: no brackets, no port.
    if (address.empty() || address.front() == '[' || std::count(address.begin(), address.end(), ':') == 1) return false;
    const std::optional<Bytes> base = Parse(address);
    if (!base) return false;
    const bool v4 = address.find(':') == std::string_view::npos;
    if (slash != std::string_view::npos) {
      const std::string_view digits = item.substr(slash + 1);
      // Three digits at most also keep std::stoi within range.
      if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
      bits = std::stoi(std::string(digits));
      if (bits > (v4 ? 32 : 128)) return false;
      // The mapped prefix takes the first 96 bits, so an IPv4 /24 becomes 120.
      if (v4) bits += 96;
    }
    added.push_back(Range{*base, bits});
  }
  trusted_.insert(trusted_.end(), added.begin(), added.end());
  return true;
}

bool ClientAddress::Trusted(const Bytes& address) const {
  return std::any_of(trusted_.begin(), trusted_.end(), [&](const Range& r) {
    // An IPv4 /20 is 116 bits: 14 whole bytes, then 4 bits compared under the mask 0xF0.
    const int whole = r.bits / 8, rest = r.bits % 8;
    if (std::memcmp(address.data(), r.base.data(), static_cast<std::size_t>(whole)) != 0) return false;
    // Needed for a full 128 bits too, where `whole` is 16 and the byte read below would lie past
    // the end.
    if (rest == 0) return true;
    const auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
    return (address[static_cast<std::size_t>(whole)] & mask) == (r.base[static_cast<std::size_t>(whole)] & mask);
  });
}

std::string ClientAddress::Of(const std::string& peer, const std::vector<std::string>& forwardedFor) const {
  const std::optional<Bytes> from = Parse(peer);
  if (!from) return peer;
  // A peer outside the ranges is the client itself, and its header is not looked at.
  if (!Trusted(*from)) return Written(*from);
  // Each proxy adds the address it was reached from at the right: walk back from the nearest
  // one while the hops are trusted. The first one that is not is the client (whatever it wrote
  // further left is its own say); an entry that is no address leaves the hop that passed it on.
  Bytes hop = *from;
  for (auto header = forwardedFor.rbegin(); header != forwardedFor.rend(); ++header) {
    const std::vector<std::string_view> items = Items(*header);
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
      const std::optional<Bytes> address = Parse(*item);
      if (!address) return Written(hop);
      if (!Trusted(*address)) return Written(*address);
      hop = *address;
    }
  }
  // Every hop was a listed proxy, so the furthest one stands for the client; without a header that
  // is the peer.
  return Written(hop);
}

}  // namespace Tilora::Server
