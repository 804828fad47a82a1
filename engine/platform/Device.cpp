#include "engine/platform/Device.h"

#include "engine/platform/Application.h"

#include <fstream>
#include <sstream>

namespace Tilora::Engine {

namespace {
[[maybe_unused]] std::string ReadFile(const char* path) {  // not in a page, which has no /proc
  std::ifstream in(path);
  if (!in) return "";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// /proc/net/route: "Iface Destination Gateway Flags ..." in hex, one route a line after a header.
bool Ipv4Default(const std::string& table) {
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string iface, dest, gateway, flags;
    if (!(f >> iface >> dest >> gateway >> flags)) continue;
    unsigned long bits = 0;
    try {
      bits = std::stoul(flags, nullptr, 16);
    } catch (const std::exception&) {
      continue;
    }
    if (iface != "lo" && dest == "00000000" && (bits & 0x1u)) return true;  // RTF_UP
  }
  return false;
}

// /proc/net/ipv6_route: "dest plen src splen nexthop metric refcnt use flags iface", no header.
bool Ipv6Default(const std::string& table) {
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string dest, plen, src, splen, hop, metric, ref, use, flags, iface;
    if (!(f >> dest >> plen >> src >> splen >> hop >> metric >> ref >> use >> flags >> iface)) continue;
    unsigned long bits = 0;
    try {
      bits = std::stoul(flags, nullptr, 16);
    } catch (const std::exception&) {
      continue;
    }
    const bool anyDest = dest.find_first_not_of('0') == std::string::npos && plen == "00";
    // Up and not a reject route (RTF_REJECT 0x0200, which "unreachable" defaults carry).
    if (iface != "lo" && anyDest && (bits & 0x1u) && !(bits & 0x200u)) return true;
  }
  return false;
}
}  // namespace

std::optional<bool> Device::HasDefaultRoute(const std::string& ipv4Table, const std::string& ipv6Table) {
  if (ipv4Table.empty() && ipv6Table.empty()) return std::nullopt;
  return Ipv4Default(ipv4Table) || Ipv6Default(ipv6Table);
}

bool Device::IsLoopbackHost(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    return close != std::string_view::npos && host.substr(1, close - 1) == "::1";
  }
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  // A dotted IPv4 address whose first number is 127.
  int parts = 0, digits = 0;
  for (char c : host) {
    if (c == '.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 3) {
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 3 && digits > 0 && host.substr(0, 4) == "127.";
}

bool Device::isHostReachable(std::string_view host) {
  if (!s_forced && IsLoopbackHost(host)) return true;
  return isNetworkReachable();
}

bool Device::isNetworkReachable() {
  if (s_forced) return *s_forced;
  if (Application::isHeadless()) return true;
#ifdef __EMSCRIPTEN__
  // A page has no routing table to read (each ask for one is two failed file lookups): the
  // page's own requests tell whether the network answers.
  return true;
#else
  return HasDefaultRoute(ReadFile("/proc/net/route"), ReadFile("/proc/net/ipv6_route")).value_or(true);
#endif
}

}  // namespace Tilora::Engine
