// Device services: network reachability (the headless driver can switch it off).
#pragma once

namespace Tilora::Engine {

class Device {
 public:
  static bool isNetworkReachable() { return s_reachable; }
  static void SetNetworkReachable(bool on) { s_reachable = on; }

 private:
  static inline bool s_reachable = true;
};

}  // namespace Tilora::Engine
