/*
 * Plays a script of text lines against the running app. Each line is cut at '#', split into words
 * and looked up in a command table, and its handler works through the engine's own input, scene
 * and platform calls. Game time moves only when a handler runs frames of 1/60 s, so touches, keys
 * and typed text are followed by a frame before the next line is read. Handlers report trouble by
 * throwing; Execute turns that into an "error:" line and Run carries on with a failing status. The
 * table, the state providers, the touch and the line's remaining text live in one static state.
 */
#include "engine/platform/Driver.h"

#include "engine/audio/AudioPlayback.h"
#include "engine/base/LocalDate.h"
#include "engine/core/Component.h"
#include "engine/core/KeyedList.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/KeyInput.h"
#include "engine/input/TextInput.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/platform/AdsSdkOffline.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/App.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Toast.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderable.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace Tilora::Engine {

namespace {
// Declared ahead because the constructor of State fills its table with it.
void RegisterBuiltins(std::map<std::string, Driver::Command>& c);

// The longest `click` lets a panel on its way out over its button fade (1 s; fades are 0.2 s).
constexpr int kClosingFrames = 60;

struct State {
  // This runs while the static in S() is still being made, so RegisterBuiltins has to use the map
  // it is handed; calling S() directly there would enter the unfinished initialization again. The
  // handlers may call S(), since they run later.
  State() { RegisterBuiltins(commands); }
  std::map<std::string, Driver::Command> commands;
  KeyedList<Driver::StateProvider> providers;
  bool quit = false;
  // The finger's last place in pixels from the top left; TouchUp lifts it there.
  Vec2 touch{0, 0};
  bool touching = false;
  std::string rest;  // the running command's text after its name
};
State& S() {
  static State s;
  return s;
}

// Being noreturn, it lets a function such as Number end in a catch block without returning a
// value.
[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

// The whole word has to be the number: "12px" stops after two of its four characters and fails.
// Words such as "inf" and "nan", which stod takes, fail the finite check. The runtime_error that
// Fail throws inside the try is neither of the two types caught below, so it passes through with
// its own message.
double Number(const std::vector<std::string>& a, std::size_t i) {
  if (i >= a.size()) Fail("missing argument " + std::to_string(i + 1));
  try {
    std::size_t used = 0;
    double v = std::stod(a[i], &used);
    if (used != a[i].size() || !std::isfinite(v)) Fail("not a number: " + a[i]);
    return v;
  } catch (const std::invalid_argument&) {
    Fail("not a number: " + a[i]);
  } catch (const std::out_of_range&) {
    Fail("number out of range: " + a[i]);
  }
}

int Count(const std::vector<std::string>& a, std::size_t i) {
  double v = Number(a, i);
  // The range is checked before the cast, so the value fits an int. 3 and 3.0 pass, 2.5 and -1 do
  // not.
  if (v < 0 || v > 1e7 || v != std::floor(v)) Fail("not a frame count: " + a[i]);
  return static_cast<int>(v);
}

// A screen pixel: any number within a generous reach of the screen (no float overflow downstream).
float Pixel(const std::vector<std::string>& a, std::size_t i) {
  double v = Number(a, i);
  if (std::fabs(v) > 1e6) Fail("pixel out of range: " + a[i]);
  return static_cast<float>(v);
}

// A switch argument: 0 or 1.
bool Switch(const std::vector<std::string>& a, const char* command) {
  double v = Number(a, 0);
  if (v != 0 && v != 1) Fail(std::string(command) + " takes 0 or 1");
  return v == 1;
}

// Pixels to one decimal, rounded in double so the printed number is the rounded one.
double Tenth(float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; }

// Goes depth first with a parent before its children, and takes inactive nodes too; callers that
// want active ones filter the result.
void CollectByName(Node* n, const std::string& name, std::vector<Node*>& out) {
  if (n->name() == name) out.push_back(n);
  for (auto& c : n->children()) CollectByName(c.get(), name, out);
}

std::vector<Node*> NodesNamed(const std::string& name) {
  std::vector<Node*> out;
  // Without an active scene only the persistent nodes are searched. Scene nodes come first in the
  // result, which decides between nodes that are not drawn.
  if (Scene* s = SceneManager::ActiveScene()) CollectByName(s->root(), name, out);
  CollectByName(SceneManager::PersistentRoot(), name, out);
  return out;
}

// Among nodes, the one a finger would meet first: the latest in draw order.
Node* Topmost(const std::vector<Node*>& nodes) {
  if (nodes.empty()) return nullptr;
  std::vector<Renderable*> order;
  Renderer::CollectDrawOrder(order);
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    for (Node* n : nodes)
      if ((*it)->node() == n) return n;
  // None of them is in the draw order: the first active one is taken, else the first found, so a
  // null comes back only for an empty list.
  for (Node* n : nodes)
    if (n->activeInHierarchy()) return n;
  return nodes.front();
}

// The box is in world units, and callers turn it into pixels. A layout rectangle goes before drawn
// bounds, and those before a collider. `out` is filled in every case; false means that it is just
// the node's position with no size.
bool ScreenBox(Node* n, Bounds& out) {
  if (auto* rt = n->GetComponent<RectTransform>()) {
    out = rt->worldBounds();
    return true;
  }
  if (auto* r = n->GetComponent<Renderable>()) {
    out = r->bounds();
    return true;
  }
  if (auto* c = n->GetComponent<BoxCollider2D>()) {
    out = c->bounds();
    return true;
  }
  Vec2 p = n->position().xy();
  out = {p, p};
  return false;
}

void RegisterBuiltins(std::map<std::string, Driver::Command>& c) {
  c["frames"] = [](const auto& a) { Driver::RunFrames(Count(a, 0)); return std::string(); };
  c["wait"] = [](const auto& a) {
    double sec = Number(a, 0);
    if (sec < 0 || sec > 1e5) Fail("not a duration: " + a[0]);
    // Rounded up to whole frames: 0.5 s is 30 frames and 0.51 s (30.6) is 31. The tiny amount
    // taken off keeps a product that lands a rounding error above a whole number from costing one
    // more frame. The limit on the seconds keeps the result within an int.
    Driver::RunFrames(static_cast<int>(std::ceil(sec * 60.0 - 1e-9)));
    return std::string();
  };
  c["down"] = [](const auto& a) {
    Driver::TouchDown({Pixel(a, 0), Pixel(a, 1)});
    // One frame with the finger down, so that the game meets the touch before the next line runs.
    Driver::RunFrames(1);
    return std::string();
  };
  c["move"] = [](const auto& a) {
    if (!S().touching) Fail("no touch is down");
    Driver::TouchMove({Pixel(a, 0), Pixel(a, 1)});
    Driver::RunFrames(1);
    return std::string();
  };
  c["up"] = [](const auto&) {
    if (!S().touching) Fail("no touch is down");
    Driver::TouchUp();
    Driver::RunFrames(1);
    return std::string();
  };
  c["hold"] = [](const auto& a) {
    if (!S().touching) Fail("no touch is down");
    // Frames pass with the finger where it was last put; unlike `frames`, this insists that a
    // touch is down.
    Driver::RunFrames(Count(a, 0));
    return std::string();
  };
  c["tap"] = [](const auto& a) {
    Driver::TouchDown({Pixel(a, 0), Pixel(a, 1)});
    // The press and the release each get a frame of their own, just as a `down` line and an `up`
    // line would give them.
    Driver::RunFrames(1);
    Driver::TouchUp();
    Driver::RunFrames(1);
    return std::string();
  };
  c["click"] = [](const auto& a) {
    if (a.empty()) Fail("click needs a button name");
    // The name is the rest of the line and not the first argument, so a button's name may contain
    // blanks.
    const std::string& name = Driver::RestOfLine();
    // Filtered before Topmost chooses, so that a hidden, disabled or fading namesake drawn later
    // cannot be picked over a button that can be pressed.
    std::vector<Node*> buttons;
    for (Node* n : NodesNamed(name))
      if (n->activeInHierarchy() && n->touchableInHierarchy() && n->GetComponent<Button>() &&
          n->GetComponent<Button>()->isActiveAndEnabled())
        buttons.push_back(n);  // a panel fading out is passed by
    Node* n = Topmost(buttons);
    if (!n) Fail("no active button named " + name);
    Bounds b;
    ScreenBox(n, b);
    Vec2 p = Driver::WorldToScreenTopLeft(Vec3(b.center()));
    // The event system counts y from the bottom while TouchDown takes it from the top, so both
    // forms of the point are needed. On a screen 1000 high, y 100 from the top is 900 here.
    Vec2 bottomLeft{p.x, static_cast<float>(Screen::height()) - p.y};
    auto* button = n->GetComponent<Button>();
    // Tested before any frame runs: a button that is covered fails at once, and only one that is
    // merely waiting for a closing panel gets the frames below.
    if (EventSystem::ButtonAt(bottomLeft) != button) Fail("button " + name + " is covered or not interactable");
    // A panel on its way out over it keeps a finger's touch: its fade runs out first.
    for (int f = 0; f < kClosingFrames && EventSystem::TouchTargetAt(bottomLeft) != button; ++f) Driver::RunFrames(1);
    if (EventSystem::TouchTargetAt(bottomLeft) != button) Fail("button " + name + " stays under a closing panel");
    Driver::TouchDown(p);
    Driver::RunFrames(1);
    Driver::TouchUp();
    Driver::RunFrames(1);
    return std::string();
  };
  // The notice is given to the app within the command itself, and no frame is run for it; `resume`
  // and `focus` work the same way.
  c["pause"] = [](const auto&) { App::Instance().NotifyPause(true); return std::string(); };
  c["resume"] = [](const auto&) { App::Instance().NotifyPause(false); return std::string(); };
  c["focus"] = [](const auto& a) {
    App::Instance().NotifyFocus(Switch(a, "focus"));
    return std::string();
  };
  c["net"] = [](const auto& a) {
    Device::SetNetworkReachable(Switch(a, "net"));
    return std::string();
  };
  c["ads"] = [](const auto& a) {
    const bool on = Switch(a, "ads");
    AdsSdkOffline* ads = AdsSdkOffline::Current();
    if (!ads) Fail("the ads provider in use is not the offline one");
    ads->SetFill(on);
    return std::string();
  };
  c["date"] = [](const auto& a) {
    // Anything but exactly one word counts as no date, and so gets the same message as a day that
    // does not parse.
    const auto date = a.size() == 1 ? LocalDate::Parse(a[0]) : std::nullopt;
    if (!date) Fail("date takes a day of the calendar as YYYY-MM-DD");
    LocalDate::Set(*date);
    return std::string();
  };
  c["state"] = [](const auto&) { return Driver::Dump(Driver::State()); };
  c["prefs"] = [](const auto&) { return Driver::Dump(Prefs::Shown()); };
  c["find"] = [](const auto& a) {
    if (a.empty()) Fail("find needs a name");
    const std::string& name = Driver::RestOfLine();
    auto all = NodesNamed(name);
    std::vector<Node*> active;
    for (Node* n : all)
      if (n->activeInHierarchy()) active.push_back(n);
    // Active nodes are preferred, but when there are none the inactive ones are used, so a hidden
    // node is still reported, with "active" false.
    Node* n = Topmost(active.empty() ? all : active);
    // Every field is there, null when nothing was found.
    nlohmann::json j{{"name", name}, {"found", n != nullptr}, {"active", false}, {"text", nullptr},
                     {"x", nullptr},  {"y", nullptr},         {"w", nullptr},     {"h", nullptr}};
    if (n) {
      j["active"] = n->activeInHierarchy();
      if (auto* t = n->GetComponent<Text>()) j["text"] = t->text();
      else j["text"] = nullptr;
      Bounds b;
      // The return value is not needed: a node with no box reports its position, with width and
      // height 0.
      ScreenBox(n, b);
      Vec2 c0 = Driver::WorldToScreenTopLeft(Vec3(b.center()));
      Camera* cam = Camera::main();
      // Without a camera the scale is 1 and WorldToScreenTopLeft gives 0, 0, so the answer keeps
      // its shape.
      float ppu = cam ? cam->PixelsPerUnit() : 1.f;
      j["x"] = Tenth(c0.x);
      j["y"] = Tenth(c0.y);
      // From world units to pixels: a width of 2 at 50 pixels a unit is reported as 100.
      j["w"] = Tenth(b.size().x * ppu);
      j["h"] = Tenth(b.size().y * ppu);
    }
    return Driver::Dump(j);
  };
  c["screen"] = [](const auto& a) {
    if (a.empty()) Fail("screen needs a file name");
    std::string err;
    if (!App::Instance().SaveScreenshot(Driver::RestOfLine(), err)) Fail(err);
    return std::string();
  };
  c["key"] = [](const auto& a) {
    // An SDL key name, optionally after modifiers: "Shift+Tab", "Alt+Return".
    if (a.size() != 1) Fail("key needs one key name (Shift+, Ctrl+ or Alt+ may come before it)");
    std::string name = a[0];
    int mods = 0;
    // Takes modifiers off the front, in upper or lower case, until what is left is the key. A plus
    // at the very end is not a separator, so "Ctrl++" gives Ctrl and the key "+". An unknown word
    // before a plus stops the loop and leaves the name whole for KeyDown to judge.
    for (auto plus = name.find('+'); plus != std::string::npos && plus + 1 < name.size(); plus = name.find('+')) {
      std::string mod = name.substr(0, plus);
      for (auto& ch : mod) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (mod == "shift") mods |= KeyInput::kShift;
      else if (mod == "ctrl") mods |= KeyInput::kCtrl;
      else if (mod == "alt") mods |= KeyInput::kAlt;
      else break;
      name = name.substr(plus + 1);
    }
    if (!KeyInput::KeyDown(name, mods)) Fail("unknown key " + a[0]);
    Driver::RunFrames(1);
    return std::string();
  };
  c["type"] = [](const auto& a) {
    // The rest of the line, into the text field being edited, as a keyboard types it.
    if (a.empty()) Fail("type needs the text to type");
    if (!TextInput::Active()) Fail("no text field is being edited");
    // Blanks between the typed words stay as they were written, because the text comes from the
    // line itself and not from the split arguments.
    TextInput::Type(Driver::RestOfLine());
    Driver::RunFrames(1);
    return std::string();
  };
  c["pad"] = [](const auto& a) {
    if (a.size() != 1) Fail("pad needs one button name");
    if (!KeyInput::PadButton(a[0])) Fail("unknown controller button " + a[0]);
    Driver::RunFrames(1);
    return std::string();
  };
  // Sets the driver's own flag, not the application's: Run stops before its next line, and the
  // game is not told.
  c["quit"] = [](const auto&) { S().quit = true; return std::string(); };
}

std::vector<std::string> Split(const std::string& line) {
  std::istringstream ss(line);
  std::vector<std::string> words;
  for (std::string w; ss >> w;) words.push_back(w);
  return words;
}

// The same characters that end a word for Split in the default locale, so AfterFirstWord and Split
// agree on where the command's name ends.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The text after the first word, outer blanks trimmed.
std::string AfterFirstWord(const std::string& line) {
  // Skips leading blanks, the first word and the blanks after it: "  click  Play Again " gives
  // "Play Again". A line of one word gives an empty text.
  std::size_t i = 0;
  while (i < line.size() && Blank(line[i])) ++i;
  while (i < line.size() && !Blank(line[i])) ++i;
  while (i < line.size() && Blank(line[i])) ++i;
  std::size_t end = line.size();
  while (end > i && Blank(line[end - 1])) --end;
  return line.substr(i, end - i);
}

// Reads one line of at most Driver::kMaxLine bytes. A longer one comes back at once with
// `tooLong` set, the rest of it left in the stream for SkipLine. False at end of input.
bool ReadLine(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  // Characters come straight from the buffer, so the length can be checked one by one before the
  // line grows.
  std::streambuf* sb = in.rdbuf();
  for (bool any = false;; any = true) {
    int c = sb->sbumpc();
    // A last line without a line end still counts: `any` is true once a character was read, so the
    // end of input is reported by the next call.
    if (c == std::char_traits<char>::eof()) return any;
    if (c == '\n') return true;
    // Checked before the character is added, so a line of exactly kMaxLine bytes is accepted. The
    // character in hand is already out of the stream, but it cannot be the line end, which was
    // tested above, so SkipLine still stops at the right place.
    if (line.size() == Driver::kMaxLine) {
      tooLong = true;
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
}

// Drops the rest of the line, however long (a stream without line ends never grows a buffer).
void SkipLine(std::istream& in) {
  // The line end itself is consumed too, which leaves the stream at the start of the next line.
  std::streambuf* sb = in.rdbuf();
  for (int c = sb->sbumpc(); c != std::char_traits<char>::eof() && c != '\n'; c = sb->sbumpc()) {
  }
}
}  // namespace

long long Driver::WholeNumber(const std::vector<std::string>& a, std::size_t i, long long lo, long long hi,
                              const std::string& what) {
  if (i >= a.size()) Fail("missing " + what);
  const std::string& s = a[i];
  long long v = 0;
  // Unlike stod, this takes no leading blanks and no plus sign, and works in whole numbers
  // throughout, so large values lose no digits.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A number too big for long long still has all its digits consumed, so it passes this test and
  // gets the range message below, while "12x" stops early and fails here.
  if (ec == std::errc::invalid_argument || end != s.data() + s.size()) Fail(what + " is not a whole number: " + s);
  if (ec == std::errc::result_out_of_range || v < lo || v > hi)
    Fail(what + " must be " + std::to_string(lo) + " to " + std::to_string(hi) + ": " + s);
  return v;
}

// Good for the handler that is running; the next Execute that finds its command puts that line's
// text here.
const std::string& Driver::RestOfLine() { return S().rest; }

// Gives one line without indentation. Bytes that are not valid UTF-8 are replaced, where the
// library's default would throw and lose the whole answer.
std::string Driver::Dump(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// A name already in the table gets the new handler, and that holds for the built-in commands too.
void Driver::RegisterCommand(const std::string& name, Command command) { S().commands[name] = std::move(command); }

void Driver::AddStateProvider(const std::string& name, StateProvider provider) {
  S().providers.Set(name, std::move(provider));
}

bool Driver::quitRequested() { return S().quit; }

void Driver::RunFrames(int n) {
  // The quit flag is looked at before each frame, so a long wait ends early once the game asks to
  // quit. The step is fixed and does not follow the clock: 60 frames are one second of game time
  // however fast they run.
  for (int i = 0; i < n && !Application::quitRequested(); ++i) App::Instance().Frame(1.f / 60.f);
}

Vec2 Driver::WorldToScreenTopLeft(Vec3 world) {
  Camera* cam = Camera::main();
  // With no camera there is nothing to project with, and the top left corner is returned.
  if (!cam) return {0, 0};
  Vec3 p = cam->WorldToScreenPoint(world);
  return {p.x, static_cast<float>(Screen::height()) - p.y};
}

// Script lines count y from the top and Input counts it from the bottom. The same sum works in
// both directions: at a height of 720, 20 becomes 700 and 700 becomes 20.
static Vec2 Flip(Vec2 topLeft) { return {topLeft.x, static_cast<float>(Screen::height()) - topLeft.y}; }

void Driver::TouchDown(Vec2 p) {
  S().touch = p;
  S().touching = true;
  // The driver has a single finger, number 0, in its down, move and up calls alike.
  Input::FingerDown(0, Flip(p));
}

void Driver::TouchMove(Vec2 p) {
  S().touch = p;
  Input::FingerMove(0, Flip(p));
}

void Driver::TouchUp() {
  S().touching = false;
  // A release carries no position of its own, so the finger lifts where the last TouchDown or
  // TouchMove left it.
  Input::FingerUp(0, Flip(S().touch));
}

// Values that are absent are written as null instead of being left out, so a script can count on
// these keys being there.
nlohmann::json Driver::State() {
  nlohmann::json j;
  j["scene"] = SceneManager::ActiveSceneName();
  j["audio"] = AudioPlayback::Instance().StateJson();
  const auto toast = Toast::CurrentText();
  j["toast"] = toast ? nlohmann::json(*toast) : nlohmann::json(nullptr);
  const std::string ad = AdsSdk::Instance().ShowingKind();
  j["ad"] = ad.empty() ? nlohmann::json(nullptr) : nlohmann::json(ad);
  const auto& opened = Application::lastOpenedUrl();
  j["opened"] = opened ? nlohmann::json(*opened) : nlohmann::json(nullptr);
  if (const auto& share = AndroidBridge::lastShare())
    j["share"] = {{"subject", share->subject}, {"title", share->title}, {"type", share->type}, {"text", share->text}};
  else
    j["share"] = nullptr;
  Button* focused = FocusNavigator::Focused();
  j["focus"] = focused ? nlohmann::json(focused->node()->name()) : nlohmann::json(nullptr);
  j["typing"] = TextInput::Active() ? nlohmann::json(TextInput::Text()) : nlohmann::json(nullptr);
  // Providers run last and are handed the whole object, so they can add keys beside the ones above
  // and can also overwrite them.
  for (const auto& [name, provider] : S().providers) provider(j);
  return j;
}

bool Driver::Execute(const std::string& rawLine, std::ostream& out) {
  // A '#' starts a comment wherever it stands, even within a name or typed text: "type a#b" types
  // "a".
  std::string line = rawLine.substr(0, rawLine.find('#'));
  auto words = Split(line);
  // A blank line or one that is all comment succeeds without doing anything.
  if (words.empty()) return true;
  auto it = S().commands.find(words[0]);
  if (it == S().commands.end()) {
    out << "error: unknown command " << words[0] << std::endl;
    return false;
  }
  std::vector<std::string> args(words.begin() + 1, words.end());
  // Set before the handler is called, since handlers read it through RestOfLine. It comes from the
  // line with its comment already cut off.
  S().rest = AfterFirstWord(line);
  try {
    std::string result = it->second(args);
    // Commands with nothing to tell print nothing. The flush lets a program reading the other end
    // have the answer before the next command runs.
    if (!result.empty()) out << result << std::endl;
    return true;
  } catch (const SceneStartError& e) {
    // Reported like other errors but passed on, and as Run does not catch it, the whole script
    // ends there.
    out << "error: " << e.what() << std::endl;
    throw;  // nothing can run on a scene that did not start
  } catch (const std::exception& e) {
    out << "error: " << e.what() << std::endl;
    return false;
  }
}

int Driver::Run(std::istream& in, std::ostream& out) {
  int status = 0;
  std::string line;
  bool tooLong = false;
  // Both quit flags are tested before the read, so after a quit no further line is waited for or
  // taken from the stream.
  while (!S().quit && !Application::quitRequested() && ReadLine(in, line, tooLong)) {
    if (tooLong) {
      out << "error: line longer than " << kMaxLine / 1024 << " KiB" << std::endl;
      status = 1;
      SkipLine(in);
    } else if (!Execute(line, out)) {
      // A failed line does not stop the script; the status stays 1 even if all later lines
      // succeed.
      status = 1;
    }
  }

  // Copied over so that quitRequested answers true whichever side asked.
  if (Application::quitRequested()) S().quit = true;  // the game asked to quit: orderly too
  return status;
}

// Commands and state providers stay registered; what is cleared is the driver's own quit flag and
// its note of a finger being down.
void Driver::Reset() {
  S().quit = false;
  S().touching = false;
}

}  // namespace Tilora::Engine
