// The desktop's HTTP transport against a small server on 127.0.0.1: answers with their status,
// body and headers, a POST's body, no connection, a timeout, an answer over the cap, and a
// transport that goes while a request is under way. Nothing waits on the caller's thread.
#include "engine/net/HttpTransport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace {

using Tilora::Engine::HttpRequest;
using Tilora::Engine::HttpResponse;
using Tilora::Engine::HttpTransport;
using Clock = std::chrono::steady_clock;

// Runs each test against its own httplib server, which listens on a loopback port from a second
// thread while the test talks to it through a fresh HttpTransport. Each handler in SetUp provokes
// one outcome, and its numbers are tied to the limits the tests check. Requests whose answer
// matters go through Ask, which sends one and polls until the answer with the same id arrives. The
// last test calls Send itself, as it drops the transport before any answer.
class HttpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Retry-After", "12");
      res.set_content(R"({"ok":true})", "application/json");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(R"({"error":"There is no such page."})", "application/json");
    });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // Longer than the 300 ms timeout and the 1200 ms bound of the failure test, so a transport
      // that waited for this handler would miss the bound.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      // One byte past the cap, the smallest body that must be refused.
      res.set_content(std::string(HttpTransport::kMaxBody + 1, 'x'), "text/plain");
    });
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    // bind_to_any_port already listens: a request now waits in the queue until the thread runs.
  }
  void TearDown() override {
    // Stopping comes first: it makes listen_after_bind return, and without that the join would
    // wait forever.
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  // Sends, checks that the call came back at once, and polls (as frames do) until the answer.
  HttpResponse Ask(HttpTransport& t, HttpRequest r) {
    const auto start = Clock::now();
    const std::uint64_t id = t.Send(std::move(r));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100)) << "Send returns at once";
    // Holds only when nothing else is under way on this transport, so calls to Ask must follow one
    // another.
    EXPECT_EQ(t.InFlight(), 1u);
    // 600 turns of 16 ms are about 9.6 s, longer than the longest timeout used here (5 s), so a
    // request that times out still ends as an answer.
    for (int frame = 0; frame < 600; ++frame) {
      for (HttpResponse& answer : t.Poll()) {
        EXPECT_EQ(answer.id, id);
        EXPECT_EQ(t.InFlight(), 0u);
        return answer;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    ADD_FAILURE() << "no answer within 10 s";
    return {};
  }

  httplib::Server server;
  std::thread thread;
  int port = 0;
};

TEST_F(HttpTransportTest, AnswersComeWithTheirStatusBodyAndHeaders) {
  auto t = HttpTransport::Create();
  HttpResponse ok = Ask(*t, {"GET", Url("/hello"), "", 3000});
  EXPECT_TRUE(ok.reached);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, R"({"ok":true})");
  // Found under the lower-case name, though the server sends it as Content-Type.
  EXPECT_EQ(ok.headers["content-type"], "application/json");
  EXPECT_EQ(ok.RetryAfterSeconds(), 12);

  HttpResponse missing = Ask(*t, {"GET", Url("/missing"), "", 3000});
  EXPECT_TRUE(missing.reached) << "an error status is an answer";
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, R"({"error":"There is no such page."})");
  EXPECT_EQ(missing.RetryAfterSeconds(), std::nullopt);

  // The request names no content type, so the echoed prefix shows that the transport adds
  // application/json itself; the ë shows that UTF-8 passes unchanged.
  HttpResponse echo = Ask(*t, {"POST", Url("/echo"), R"({"a":"Zoë"})", 3000});
  EXPECT_EQ(echo.status, 200);
  EXPECT_EQ(echo.body, R"(application/json|{"a":"Zoë"})");
}

// Each failure arrives through Poll like any answer, with reached false, so Ask's checks of id and
// InFlight cover failures too.
TEST_F(HttpTransportTest, NoConnectionATimeoutAndAnAnswerOverTheCapAreFailures) {
  auto t = HttpTransport::Create();
  httplib::Server closed;
  const int freePort = closed.bind_to_any_port("127.0.0.1");
  closed.stop();
  HttpResponse refused = Ask(*t, {"GET", "http://127.0.0.1:" + std::to_string(freePort) + "/", "", 3000});
  EXPECT_FALSE(refused.reached);
  EXPECT_FALSE(refused.error.empty());

  const auto start = Clock::now();
  HttpResponse slow = Ask(*t, {"GET", Url("/slow"), "", 300});
  EXPECT_FALSE(slow.reached);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1200)) << "the timeout ends the wait";

  HttpResponse huge = Ask(*t, {"GET", Url("/huge"), "", 5000});
  EXPECT_FALSE(huge.reached);
  EXPECT_TRUE(huge.body.empty());
  EXPECT_EQ(huge.error, "the answer is too large");

  // Send does not reject the scheme on the spot: the request gets an id, counts as in flight and
  // fails through Poll.
  HttpResponse unsupported = Ask(*t, {"GET", "file:///etc/hostname", "", 1000});
  EXPECT_FALSE(unsupported.reached) << "only http and https";
}

TEST_F(HttpTransportTest, ATransportGoesAtOnceWithARequestUnderWay) {
  auto t = HttpTransport::Create();
  t->Send({"GET", Url("/slow"), "", 5000});
  // Gives the request time to reach the handler, which then has some 1400 ms left to sleep; a
  // reset within 500 ms therefore waits neither for the answer nor for the 5 s timeout.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto start = Clock::now();
  t.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace
