#ifdef __EMSCRIPTEN__
#include "engine/platform/WebPage.h"

#include "engine/audio/AudioPlayback.h"
#include "engine/core/SceneManager.h"
#include "engine/input/KeyInput.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/App.h"
#include "engine/platform/Application.h"
#include "engine/platform/Driver.h"
#include "engine/platform/Toast.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsWriter.h"
#include "engine/render/Camera.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <sstream>

// The page's side (web/library_tilora.js).
extern "C" {
double tilora_js_canvas_box(int which);
double tilora_js_safe_area(int which);
void tilora_js_published(int driver);
void tilora_js_persist();
void tilora_js_after_frame();
void tilora_js_first_frame();
void tilora_js_open(const char* url);
void tilora_js_share(const char* title, const char* text);
}

namespace Tilora::Engine {

namespace {
constexpr const char* kNoStorage = "This browser keeps no saves here: the game lasts until the tab closes";
constexpr const char* kNoAnswer = "This browser's storage did not answer: this visit is not saved";
constexpr const char* kSetAside = "Some saved data here could not be read: it was set aside, and saving goes on";

struct State {
  bool driver = false;
  bool ended = false;  // quit, or a scene that could not start: nothing more runs
  bool storageTold = false;
  std::string shareCopied;  // the toast of the share under way, once the page has copied its text
  bool drawn = false;
  ino_t prefsFile = 0;
  int writesBehind = 0;  // preference files written after their frames, and the time they took
  double writeBehindMs = 0;
  std::string answer;  // what tilora_command returned last (the page copies it at once)
};
State& S() {
  static State s;
  return s;
}

// Adds the node's centre and size in the page's CSS pixels to `find`'s answer (null in the driver page).
void AddPageBox(nlohmann::json& j) {
  for (const char* k : {"pageX", "pageY", "pageW", "pageH"}) j[k] = nullptr;
  if (S().driver || !j.value("found", false) || !j["x"].is_number()) return;
  // The canvas shows the render resolution centred and whole, as large as it fits.
  const double left = tilora_js_canvas_box(0), top = tilora_js_canvas_box(1);
  const double w = tilora_js_canvas_box(2), h = tilora_js_canvas_box(3);
  if (!(w > 0 && h > 0)) return;
  const double rw = Screen::width(), rh = Screen::height();
  const double scale = std::min(w / rw, h / rh);
  const double x0 = left + (w - rw * scale) / 2, y0 = top + (h - rh * scale) / 2;
  auto tenth = [](double v) { return std::round(v * 10.0) / 10.0; };
  j["pageX"] = tenth(x0 + j["x"].get<double>() * scale);
  j["pageY"] = tenth(y0 + j["y"].get<double>() * scale);
  j["pageW"] = tenth(j["w"].get<double>() * scale);
  j["pageH"] = tenth(j["h"].get<double>() * scale);
}

std::string FirstWord(const std::string& line) {
  std::istringstream ss(line.substr(0, line.find('#')));
  std::string w;
  ss >> w;
  return w;
}
}  // namespace

Screen::Insets WebPage::SafeArea(float density) {
  auto side = [density](int which) {
    const double v = tilora_js_safe_area(which);
    return std::isfinite(v) && v > 0 ? static_cast<float>(v) * density : 0.f;
  };
  return {side(0), side(1), side(2), side(3)};
}

void WebPage::Publish(bool driver) {
  S().driver = driver;
  // The driver's page writes after each command line (below); the live page after the frame.
  PrefsWriter::Instance().WriteLater(driver ? [] {} : [] { tilora_js_after_frame(); });
  tilora_js_published(driver ? 1 : 0);
}

std::string WebPage::Command(const std::string& text) {
  std::ostringstream out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string name = FirstWord(line);
    if (name.empty()) continue;
    if (line.size() > Driver::kMaxLine) {
      out << "error: line longer than " << Driver::kMaxLine / 1024 << " KiB" << std::endl;
    } else if (S().ended) {
      out << "error: the game has ended" << std::endl;
    } else if (!S().driver && name != "state" && name != "find" && name != "prefs") {
      out << "error: the live page answers state, find and prefs; " << name << " runs in the driver page (?driver)" << std::endl;
    } else if (name == "find") {
      std::ostringstream one;
      Driver::Execute(line, one);
      std::string result = one.str();
      nlohmann::json j = nlohmann::json::parse(result, nullptr, false);
      if (j.is_object()) {
        AddPageBox(j);
        result = Driver::Dump(j) + "\n";
      }
      out << result;
    } else {
      try {
        Driver::Execute(line, out);
      } catch (const SceneStartError&) {
        S().ended = true;  // its message is out already
      }
      if (S().driver) WriteBehind();  // the live page writes after its frames
      if (Driver::quitRequested() || Application::quitRequested()) {
        // The orderly end: the pause notice (the game saves), as closing the window does.
        if (!Application::isPaused()) App::Instance().NotifyPause(true);
        Prefs::Flush();
        S().ended = true;
      }
    }
  }
  return out.str();
}

void WebPage::FrameDrawn() {
  if (S().drawn) return;
  S().drawn = true;
  tilora_js_first_frame();
}

void WebPage::PersistIfChanged() {
  if (S().driver) return;  // the driver's data folder lives in memory only
  struct stat st {};
  if (::stat(Prefs::FilePath().c_str(), &st) != 0 || st.st_ino == S().prefsFile) return;
  S().prefsFile = st.st_ino;
  tilora_js_persist();
}

void WebPage::WriteBehind() {
  const double start = emscripten_get_now();
  if (PrefsWriter::Instance().WriteQueued()) {
    ++S().writesBehind;
    S().writeBehindMs += emscripten_get_now() - start;
  }
  // Also after a write that a pause notice made at once.
  PersistIfChanged();
}

void WebPage::Share(const std::string& title, const std::string& text, const std::string& copiedMessage) {
  S().shareCopied = copiedMessage;
  tilora_js_share(title.c_str(), text.c_str());  // it answers through tilora_share_copied
}

std::string WebPage::Address() {
  return emscripten_run_script_string("location.origin + location.pathname");
}

void WebPage::OpenInNewTab(const std::string& url) {
  tilora_js_open(url.c_str());
}

}  // namespace Tilora::Engine

// What the page calls.
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* tilora_command(const char* text) {
  using Tilora::Engine::S;
  S().answer = Tilora::Engine::WebPage::Command(text ? text : "");
  return S().answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void tilora_write_behind() { Tilora::Engine::WebPage::WriteBehind(); }

// The package that comes after the first frame is in the file system: the music that waited for it starts.
EMSCRIPTEN_KEEPALIVE void tilora_late_arrived() { Tilora::Engine::AudioPlayback::Instance().StartWaiting(); }

// The browser's Back: a phone's Back key, which the game takes as Escape (it closes what is open).
EMSCRIPTEN_KEEPALIVE void tilora_back() { Tilora::Engine::KeyInput::KeyDown("AC Back"); }

// How many preference files were written after their frames, and the milliseconds that took
// (tools/web/figures.py).
EMSCRIPTEN_KEEPALIVE int tilora_writes_behind() { return Tilora::Engine::S().writesBehind; }
EMSCRIPTEN_KEEPALIVE double tilora_writes_behind_ms() { return Tilora::Engine::S().writeBehindMs; }

EMSCRIPTEN_KEEPALIVE void tilora_share_copied(int copied) {
  using Tilora::Engine::AndroidBridge;
  // What was copied, as the desktop says it: the link, or the day's result line.
  const std::string& done = Tilora::Engine::S().shareCopied;
  Tilora::Engine::Toast::ShowShort(copied ? (done.empty() ? std::string(AndroidBridge::COPIED_MESSAGE) : done) : AndroidBridge::COPY_FAILED_MESSAGE);
}

// The browser's storage cannot be had (a private window) or is full: said once, the game goes on.
EMSCRIPTEN_KEEPALIVE void tilora_storage_unavailable() {
  using Tilora::Engine::S;
  if (S().storageTold) return;
  S().storageTold = true;
  Tilora::Engine::Prefs::SetNotSaved("this browser keeps no saves here");
  Tilora::Engine::Toast::ShowLong(Tilora::Engine::kNoStorage);
}

// The browser's storage did not answer in time: this visit plays in memory, the next one uses it.
EMSCRIPTEN_KEEPALIVE void tilora_storage_slow() {
  using Tilora::Engine::S;
  if (S().storageTold) return;
  S().storageTold = true;
  Tilora::Engine::Prefs::SetNotSaved("the browser's storage did not answer");
  Tilora::Engine::Toast::ShowLong(Tilora::Engine::kNoAnswer);
}

// Entries of the browser's storage that could not be read were set aside (the page names them
// on the console); the store started from what was left, and saving goes on.
EMSCRIPTEN_KEEPALIVE void tilora_storage_set_aside(int entries) {
  if (entries > 0) Tilora::Engine::Toast::ShowLong(Tilora::Engine::kSetAside);
}
}
#endif
