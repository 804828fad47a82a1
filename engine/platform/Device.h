// Device services: network reachability. On the desktop it asks the OS for a default route
// (reachable when it cannot tell); headless it is reachable; the driver's `net 0|1` forces it.
#pragma once

#include <optional>
#include <string>

namespace Tilora::Engine {

class Device {
 public:
  static bool isNetworkReachable();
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
