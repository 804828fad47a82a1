// HTTP in a browser page through the browser's own fetch (emscripten's fetch API): the browser
// runs the request and its answer is kept until the next Poll. Only the page's origin is asked.
#pragma once

#ifdef __EMSCRIPTEN__

#include "engine/net/HttpTransport.h"

namespace Tilora::Engine {

class FetchTransport : public HttpTransport {
 public:
  FetchTransport();
  // Requests still under way are left to finish and their answers dropped.
  ~FetchTransport() override;

  std::uint64_t Send(HttpRequest request) override;
  std::vector<HttpResponse> Poll() override;
  std::size_t InFlight() const override { return inFlight; }

  // The browser's callbacks (public for them; not for callers).
  struct Pending;
  void Answer(HttpResponse response);

 private:
  std::vector<HttpResponse> answered;
  std::size_t inFlight = 0;
  std::uint64_t lastId = 0;
  Pending* open = nullptr;  // requests under way, a list through Pending::next
};

}  // namespace Tilora::Engine

#endif
