/*
 * Sends requests through the page's fetch and routes the answers back by number. Send records the
 * id in pending and calls tilora_js_http; when the promise settles, the page copies the answer
 * into malloc'd buffers and calls tilora_http_answer. That builds an HttpResponse, frees the
 * buffers and gives it to Deliver, which moves the id from pending to the owning transport's
 * answered list for Poll. Live() is how Deliver finds the owner, so each transport adds itself on
 * construction and leaves on destruction.
 */
#ifdef __EMSCRIPTEN__

#include "engine/net/FetchTransport.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Tilora::Engine {

namespace {

// The transports alive, and the last request number given (numbers are unique across them).
std::vector<FetchTransport*>& Live() {
  static std::vector<FetchTransport*> live;
  return live;
}
std::uint64_t lastId = 0;

// The request in the page: fetch with its own timeout (an AbortController), no cache, the
// answer's bytes, headers and status handed back through tilora_http_answer. A body over the
// cap, a timeout or no answer at all comes back as not reached.
EM_JS(void, tilora_js_http, (double id, const char* method, const char* url, const char* body, int timeoutMs, int maxBody), {
  var m = UTF8ToString(method), u = UTF8ToString(url), b = UTF8ToString(body);
  var controller = typeof AbortController == 'function' ? new AbortController() : null;
  var timedOut = false;
  var timer = setTimeout(function() { timedOut = true; if (controller) controller.abort(); }, timeoutMs);
  var headers = {'Accept': 'application/json'};
  var options = {method: m, headers: headers, cache: 'no-store', credentials: 'same-origin', redirect: 'error'};
  if (controller) options.signal = controller.signal;
  if (m === 'POST') { headers['Content-Type'] = 'application/json'; options.body = b; }
  function copy(bytes) {
    // The buffer is requested before HEAPU8 is touched, since an allocation that grows memory can
    // replace that view. The extra byte holds a NUL, so head and why can be read as C strings.
    var ptr = Module['_tilora_http_buffer'](bytes.length + 1);
    HEAPU8.set(bytes, ptr);
    HEAPU8[ptr + bytes.length] = 0;
    return ptr;
  }
  function text(s) { return copy(new TextEncoder().encode(s)); }
  function answer(reached, status, bytes, head, why) {
    clearTimeout(timer);
    // Once the runtime has aborted, calling into the module is no longer possible.
    if (ABORT) return;
    // Without an AbortController a late fetch can still succeed; it is turned into a timeout here.
    if (timedOut && reached) { reached = 0; why = 'timed out'; }
    Module['_tilora_http_answer'](id, reached, status, copy(bytes), bytes.length, text(head), text(why));
  }
  var none = new Uint8Array(0);
  fetch(u, options).then(function(r) {
    // A missing Content-Length counts as 0 and passes, so the size is checked again once the bytes
    // are in.
    var length = Number(r.headers.get('Content-Length') || 0);
    if (length > maxBody) return answer(0, r.status, none, '', 'the answer is too large');
    return r.arrayBuffer().then(function(buffer) {
      if (buffer.byteLength > maxBody) return answer(0, r.status, none, '', 'the answer is too large');
      var head = [];
      r.headers.forEach(function(value, name) { head.push(name + ': ' + value); });
      answer(1, r.status, new Uint8Array(buffer), head.join('\n'), '');
    });
  }).catch(function(e) {
    // Network errors, aborts and redirects, which the options reject, end here with status 0.
    answer(0, 0, none, '', timedOut ? 'timed out' : 'no answer from the network');
  });
});

}  // namespace

FetchTransport::FetchTransport() { Live().push_back(this); }

FetchTransport::~FetchTransport() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::uint64_t FetchTransport::Send(HttpRequest request) {
  const std::uint64_t id = ++lastId;
  // Recorded before the page gets the request, because Deliver drops an answer whose id is not
  // pending.
  pending.insert(id);
  // The id travels as a double, which holds whole numbers exactly up to 2^53.
  tilora_js_http(static_cast<double>(id), request.method.c_str(), request.url.c_str(), request.body.c_str(),
                 std::max(1, request.timeoutMs), static_cast<int>(kMaxBody));
  return id;
}

std::vector<HttpResponse> FetchTransport::Poll() {
  std::vector<HttpResponse> out;
  out.swap(answered);
  return out;
}

void FetchTransport::Deliver(HttpResponse response) {
  for (FetchTransport* t : Live())
    if (t->pending.erase(response.id)) {
      t->answered.push_back(std::move(response));
      return;
    }
}

}  // namespace Tilora::Engine

extern "C" {
// A buffer the page fills with an answer's bytes; tilora_http_answer frees it.
EMSCRIPTEN_KEEPALIVE char* tilora_http_buffer(int size) { return static_cast<char*>(std::malloc(static_cast<std::size_t>(size))); }

// Takes ownership of body, head and why: everything is copied out before the frees at the end,
// which also run for failed requests.
EMSCRIPTEN_KEEPALIVE void tilora_http_answer(double id, int reached, int status, char* body, int bodyLength, char* head, char* why) {
  Tilora::Engine::HttpResponse r;
  r.id = static_cast<std::uint64_t>(id);
  r.reached = reached != 0;
  r.status = status;
  // Copied by length, since a body may contain NUL bytes.
  if (r.reached && body) r.body.assign(body, static_cast<std::size_t>(std::max(0, bodyLength)));
  if (!r.reached && why) r.error = why;
  const std::string text = head ? head : "";
  // Headers are read only for reached answers. A line that starts below the byte cap is taken
  // whole; later ones are ignored.
  for (std::size_t at = 0; r.reached && at < text.size() && at < Tilora::Engine::HttpTransport::kMaxHeaderBytes;) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // Advanced before the continue below, so a malformed line cannot stall the loop.
    at = end + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // For "content-type: text/html" the colon is at 12 and the value starts at 14. A value of
    // spaces alone becomes an empty string.
    const std::size_t from = line.find_first_not_of(' ', colon + 1);
    r.headers[name] = from == std::string::npos ? std::string() : line.substr(from);
  }
  std::free(body);
  std::free(head);
  std::free(why);
  Tilora::Engine::FetchTransport::Deliver(std::move(r));
}
}

#endif
