// HTTP through libcurl on a thread of its own (desktop and headless): the thread runs every
// transfer at once through curl's multi interface; the main thread only hands requests over and
// takes the answers in.
#pragma once

#ifndef __EMSCRIPTEN__

#include "engine/net/HttpTransport.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace Tilora::Engine {

class CurlTransport : public HttpTransport {
 public:
  CurlTransport();
  // Stops the thread at once: transfers under way are dropped, unanswered.
  ~CurlTransport() override;

  std::uint64_t Send(HttpRequest request) override;
  std::vector<HttpResponse> Poll() override;
  std::size_t InFlight() const override { return inFlight; }

 private:
  struct Job {
    std::uint64_t id = 0;
    HttpRequest request;
  };
  void Run();

  void* multi = nullptr;  // CURLM, used by the thread alone (and to wake it)
  std::mutex lock;        // guards the three below
  std::deque<Job> waiting;
  std::vector<HttpResponse> answered;
  bool stopping = false;
  std::atomic<std::size_t> inFlight{0};
  std::uint64_t lastId = 0;
  std::thread worker;
};

}  // namespace Tilora::Engine

#endif
