#ifdef __EMSCRIPTEN__

#include "engine/net/FetchTransport.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Tilora::Engine {

// One request under way: what the browser reads while it runs (the method, headers and body
// must outlive the call) and the transport to answer, cleared when the transport goes first.
struct FetchTransport::Pending {
  FetchTransport* owner = nullptr;
  std::uint64_t id = 0;
  HttpRequest request;
  Pending* next = nullptr;
};

namespace {

void Unlink(FetchTransport::Pending*& list, FetchTransport::Pending* p) {
  for (FetchTransport::Pending** at = &list; *at; at = &(*at)->next)
    if (*at == p) {
      *at = p->next;
      return;
    }
}

HttpResponse Read(emscripten_fetch_t* fetch, std::uint64_t id, bool reached) {
  HttpResponse r;
  r.id = id;
  r.reached = reached;
  r.status = fetch->status;
  if (!reached) {
    r.error = fetch->status == 0 ? "no answer from the network" : "the request failed";
    return r;
  }
  if (fetch->numBytes > HttpTransport::kMaxBody) {
    r.reached = false;
    r.error = "the answer is too large";
    return r;
  }
  if (fetch->data && fetch->numBytes > 0) r.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
  if (length > 0 && length <= HttpTransport::kMaxHeaderBytes) {
    std::string text(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
    text.resize(length);
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos || colon == 0) continue;
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      const std::size_t from = line.find_first_not_of(" \t", colon + 1);
      r.headers[name] = from == std::string::npos ? std::string() : line.substr(from);
    }
  }
  return r;
}

void Done(emscripten_fetch_t* fetch, bool ok) {
  auto* p = static_cast<FetchTransport::Pending*>(fetch->userData);
  // An error with a whole answer (a 404, a 429) reached the server; a status of 0 or a request
  // that did not finish did not.
  const bool reached = ok || (fetch->status != 0 && fetch->readyState == 4);
  if (p->owner) p->owner->Answer(Read(fetch, p->id, reached));
  emscripten_fetch_close(fetch);
  delete p;
}

void OnSuccess(emscripten_fetch_t* fetch) { Done(fetch, true); }
void OnError(emscripten_fetch_t* fetch) { Done(fetch, false); }

}  // namespace

FetchTransport::FetchTransport() = default;

FetchTransport::~FetchTransport() {
  for (Pending* p = open; p; p = p->next) p->owner = nullptr;
}

void FetchTransport::Answer(HttpResponse response) {
  for (Pending* p = open; p; p = p->next)
    if (p->id == response.id) {
      Unlink(open, p);
      p->owner = nullptr;
      break;
    }
  answered.push_back(std::move(response));
}

std::uint64_t FetchTransport::Send(HttpRequest request) {
  auto* p = new Pending{this, ++lastId, std::move(request), open};
  open = p;
  ++inFlight;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, p->request.method.c_str(), sizeof(attr.requestMethod) - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(1, p->request.timeoutMs));
  static const char* const kGetHeaders[] = {"Accept", "application/json", nullptr};
  static const char* const kPostHeaders[] = {"Accept", "application/json", "Content-Type", "application/json", nullptr};
  attr.requestHeaders = p->request.method == "POST" ? kPostHeaders : kGetHeaders;
  if (!p->request.body.empty()) {
    attr.requestData = p->request.body.data();
    attr.requestDataSize = p->request.body.size();
  }
  attr.userData = p;
  attr.onsuccess = OnSuccess;
  attr.onerror = OnError;
  const std::uint64_t id = p->id;
  emscripten_fetch(&attr, p->request.url.c_str());
  return id;
}

std::vector<HttpResponse> FetchTransport::Poll() {
  std::vector<HttpResponse> out;
  out.swap(answered);
  inFlight -= std::min(inFlight, out.size());
  return out;
}

}  // namespace Tilora::Engine

#endif
