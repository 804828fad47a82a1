// HTTP in a browser page through the browser's own fetch: the page runs the request and hands
// its answer back to the game, which keeps it until the next Poll. Only the page's origin is
// asked (the URLs are paths), and nothing is cached on the way.
#pragma once

#ifdef __EMSCRIPTEN__

#include "engine/net/HttpTransport.h"

#include <set>

namespace Tilora::Engine {

class FetchTransport : public HttpTransport {
 public:
  FetchTransport();
  // Requests still under way are left to the browser and their answers dropped.
  ~FetchTransport() override;

  std::uint64_t Send(HttpRequest request) override;
  std::vector<HttpResponse> Poll() override;
  std::size_t InFlight() const override { return pending.size() + answered.size(); }

  // The page's answer to request `id`, whichever transport sent it (the page calls it).
  static void Deliver(HttpResponse response);

 private:
  std::set<std::uint64_t> pending;
  std::vector<HttpResponse> answered;
};

}  // namespace Tilora::Engine

#endif
