/*
 * Runs HTTP transfers on one worker thread and passes data across it through two queues guarded by
 * the mutex. Send numbers a request, queues it in waiting and wakes the worker. Run turns each job
 * into a Transfer, drives them together through the multi handle, and puts finished responses into
 * answered, which Poll empties. A request that fails to start is answered too, so its id still
 * comes back. Send and Poll belong to one thread, since lastId has no guard.
 */
#ifndef __EMSCRIPTEN__

#include "engine/net/CurlTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <map>
#include <memory>

namespace Tilora::Engine {

namespace {

// One transfer on the thread: its request, the answer as it comes, and curl's pieces of it.
struct Transfer {
  std::uint64_t id = 0;
  HttpRequest request;
  HttpResponse response;
  std::size_t headerBytes = 0;
  bool overCap = false;
  curl_slist* headers = nullptr;
  CURL* easy = nullptr;
  // The easy handle goes first because it still refers to the header list.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // A body of exactly kMaxBody passes; one more byte trips the cap. Taking fewer bytes than
  // offered makes curl fail the transfer, and overCap lets Finish tell this from other write
  // errors.
  if (t->response.body.size() + n > HttpTransport::kMaxBody) {
    t->overCap = true;
    return 0;  // ends the transfer
  }
  t->response.body.append(data, n);
  return n;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Runs on across the heads of one transfer: clearing the headers below does not reset it.
  t->headerBytes += n;
  if (t->headerBytes > HttpTransport::kMaxHeaderBytes) {
    t->overCap = true;
    return 0;
  }
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    t->response.headers.clear();  // a new answer's head (after a 100 Continue)
    return n;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return n;
  std::string name = line.substr(0, colon);
  // Header names are case-insensitive, and lookups such as RetryAfterSeconds use lower case. A
  // repeated name keeps its last value.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::size_t from = line.find_first_not_of(" \t", colon + 1);
  t->response.headers[name] = from == std::string::npos ? std::string() : line.substr(from);
  return n;
}

// Returns a Transfer whose easy is null when curl gives no handle; Run checks for that before
// adding it.
std::unique_ptr<Transfer> Start(std::uint64_t id, HttpRequest request) {
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->request = std::move(request);
  t->response.id = id;
  t->easy = curl_easy_init();
  if (!t->easy) return t;
  CURL* e = t->easy;
  // At least 1, because curl reads a timeout of 0 as no limit.
  const long timeout = std::max(1, t->request.timeoutMs);
  curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for timeouts, which do not suit a multi-threaded program.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout);
  // Connecting gets at most 3 seconds of the whole: a timeout of 5000 gives 3000, one of 2000
  // stays 2000.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeout, 3000L));
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Tilora");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  // The raw pointer stays good when the unique_ptr is moved into the running map, since the
  // Transfer itself does not move.
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  t->headers = curl_slist_append(t->headers, "Accept: application/json");
  if (t->request.method == "POST") {
    t->headers = curl_slist_append(t->headers, "Content-Type: application/json");
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise curl
    // would measure the body up to its first NUL.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->request.body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t->request.body.c_str());
  } else if (t->request.method != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->request.method.c_str());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  return t;
}

void Finish(Transfer& t, CURLcode result) {
  // Success means an HTTP answer came, whatever its status: a 404 is reached with status 404.
  if (result == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.reached = true;
    t.response.status = static_cast<int>(status);
    return;
  }
  t.response.reached = false;
  // Drops whatever part had arrived, so a failed response carries no half body.
  t.response.body.clear();
  t.response.headers.clear();
  t.response.error = t.overCap ? "the answer is too large" : curl_easy_strerror(result);
}

}  // namespace

CurlTransport::CurlTransport() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi = curl_multi_init();
  // Started last, because Run reads multi straight away.
  worker = std::thread([this] { Run(); });
}

CurlTransport::~CurlTransport() {
  {
    std::lock_guard<std::mutex> g(lock);
    stopping = true;
  }
  // Cuts short a wait in curl_multi_poll, so the join need not sit out its timeout.
  if (multi) curl_multi_wakeup(static_cast<CURLM*>(multi));
  worker.join();
  if (multi) curl_multi_cleanup(static_cast<CURLM*>(multi));
}

std::uint64_t CurlTransport::Send(HttpRequest request) {
  const std::uint64_t id = ++lastId;
  // Counted before the job is visible to the worker and lowered only in Poll, so the count cannot
  // drop below zero.
  ++inFlight;
  {
    std::lock_guard<std::mutex> g(lock);
    waiting.push_back(Job{id, std::move(request)});
  }
  if (multi) curl_multi_wakeup(static_cast<CURLM*>(multi));
  return id;
}

std::vector<HttpResponse> CurlTransport::Poll() {
  std::vector<HttpResponse> out;
  {
    std::lock_guard<std::mutex> g(lock);
    // The swap keeps the lock short; the caller handles the answers without holding up the worker.
    out.swap(answered);
  }
  inFlight -= out.size();
  return out;
}

void CurlTransport::Run() {
  auto* m = static_cast<CURLM*>(multi);
  std::map<CURL*, std::unique_ptr<Transfer>> running;
  auto answer = [this](HttpResponse r) {
    std::lock_guard<std::mutex> g(lock);
    answered.push_back(std::move(r));
  };
  for (;;) {
    std::deque<Job> jobs;
    {
      std::lock_guard<std::mutex> g(lock);
      if (stopping) break;
      jobs.swap(waiting);
    }
    for (Job& job : jobs) {
      std::unique_ptr<Transfer> t = Start(job.id, std::move(job.request));
      // A Transfer that fails here is freed at the end of this pass, after its response has been
      // moved out.
      if (!m || !t->easy || curl_multi_add_handle(m, t->easy) != CURLM_OK) {
        t->response.error = "the request could not be started";
        answer(std::move(t->response));
        continue;
      }
      CURL* e = t->easy;
      running[e] = std::move(t);
    }
    // Without a multi handle the jobs above have all been answered as failures, so the loop just
    // sleeps and looks again.
    if (!m) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    int still = 0;
    curl_multi_perform(m, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = running.find(msg->easy_handle);
      if (it == running.end()) continue;
      // Uses msg before the handle is removed, as removal invalidates the message. Erasing comes
      // last, since it frees the Transfer.
      Finish(*it->second, msg->data.result);
      curl_multi_remove_handle(m, it->first);
      answer(std::move(it->second->response));
      running.erase(it);
    }
    // Sleeps until a socket is ready, a wakeup arrives or a second passes. A wakeup sent before
    // the wait begins still ends it, so a job queued just now is not left waiting.
    curl_multi_poll(m, nullptr, 0, 1000, nullptr);
  }
  // Handles must leave the multi handle before the map's destruction cleans them up.
  for (auto& [easy, t] : running) curl_multi_remove_handle(m, easy);
}

}  // namespace Tilora::Engine

#endif
