// Device services: network reachability. On the desktop it asks the OS for a default route
// (reachable when it cannot tell); headless it is reachable; the driver's `net 0|1` forces it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tilora::Engine {

class Device {
 public:
  static bool isNetworkReachable();
  // Whether a server at `host` (a URL's host, with or without its port) can be reached: one on
  // this machine's loopback always can, needing no network; any other as isNetworkReachable.
  // The driver's `net 0|1` forces both.
  static bool isHostReachable(std::string_view host);
  // 127.0.0.0/8, "localhost", ::1, in a URL's spelling ("127.0.0.1:8080", "[::1]:80").
  static bool IsLoopbackHost(std::string_view host);
  // Forces reachability on or off until Reset (the driver's `net`).
  static void SetNetworkReachable(bool on) { s_forced = on; }
  static void Reset() { s_forced.reset(); }

  // Whether a routing table (the text of /proc/net/route or /proc/net/ipv6_route) has a default
  // route that is up on an interface other than the loopback; nothing when it cannot be read.
  static std::optional<bool> HasDefaultRoute(const std::string& ipv4Table, const std::string& ipv6Table);

 private:
  static inline std::optional<bool> s_forced;
};

}  // namespace Tilora::Engine
