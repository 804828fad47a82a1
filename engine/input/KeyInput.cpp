/*
 * Gathers keyboard, controller and stick input as named presses and hands them out a frame at a
 * time. HandleEvent passes key events to KeyDown, buttons to PadButtonPress and left stick motion
 * to PadAxis; whatever counts as a press ends in Queue. BeginFrame then makes the queued presses
 * the current ones, which GetKeyDown and Presses read. Keys that an open text entry takes are left
 * to TextInput and not queued.
 */
#include "engine/input/KeyInput.h"

#include "engine/input/TextInput.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace Tilora::Engine {

namespace {
struct State {
  std::vector<KeyInput::Press> queue, frame;
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  int stickX = 0, stickY = 0;  // -1, 0, 1: where each stick axis was last pushed
};
State& S() {
  static State s;
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: tolower is undefined for a negative char, which a non-ASCII key
           // name can contain.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int ModsOf(Uint16 sdl) {
  // Left and right keys fold into one bit, and locks such as Caps Lock are dropped, because Is
  // compares modifiers for equality.
  int m = 0;
  if (sdl & KMOD_SHIFT) m |= KeyInput::kShift;
  if (sdl & KMOD_CTRL) m |= KeyInput::kCtrl;
  if (sdl & KMOD_ALT) m |= KeyInput::kAlt;
  return m;
}

// Held keys repeat only where a repeat means something: moving.
bool Repeats(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT: case SDLK_RIGHT: case SDLK_UP: case SDLK_DOWN:
    case SDLK_a: case SDLK_d: case SDLK_w: case SDLK_s:
      return true;
    default:
      return false;
  }
}

void Queue(std::string key, int mods) { S().queue.push_back({std::move(key), mods}); }

void PadButtonPress(SDL_GameControllerButton b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: Queue("Up", 0); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: Queue("Down", 0); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: Queue("Left", 0); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: Queue("Right", 0); break;
    case SDL_CONTROLLER_BUTTON_A: Queue("Return", 0); break;
    case SDL_CONTROLLER_BUTTON_B: Queue("Escape", 0); break;
    case SDL_CONTROLLER_BUTTON_START: Queue("Pause", 0); break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: Queue("Tab", KeyInput::kShift); break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: Queue("Tab", 0); break;
    default: break;
  }
}
}  // namespace

bool KeyInput::GetKeyDown(std::string_view key, int mods) {
  for (const auto& p : S().frame)
    if (Is(p, key, mods)) return true;
  return false;
}

const std::vector<KeyInput::Press>& KeyInput::Presses() { return S().frame; }

bool KeyInput::Is(const Press& p, std::string_view key, int mods) {
  // The alias works one way: asking for "Escape" matches an "AC Back" press, but asking for "AC
  // Back" does not match Escape.
  return p.mods == mods && (SameName(p.key, key) || (SameName(p.key, "AC Back") && SameName(key, "Escape")));
}


bool KeyInput::KeyDown(std::string_view name, int mods) {
  // Copied into a std::string because a string_view need not end in a null.
  SDL_Keycode k = SDL_GetKeyFromName(std::string(name).c_str());
  if (k == SDLK_UNKNOWN) return false;
  // While a text entry is open the keys that type are its own.
  if (TextInput::TakesKey(k, mods & (kCtrl | kAlt) ? KMOD_CTRL : 0)) {
    // The entry was asked with Ctrl or Alt given as KMOD_CTRL and Shift left out. A key it takes
    // still returns true, as its name was known.
    if (k == SDLK_BACKSPACE) TextInput::Backspace();
    return true;
  }
  if (k == SDLK_KP_ENTER) k = SDLK_RETURN;  // one Enter, wherever it sits on the keyboard
  Queue(SDL_GetKeyName(k), mods);
  return true;
}

bool KeyInput::PadButton(std::string_view button) {
  SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(std::string(button).c_str());
  if (b == SDL_CONTROLLER_BUTTON_INVALID) return false;
  PadButtonPress(b);
  return true;
}

void KeyInput::PadAxis(bool vertical, float value) {
  int& last = vertical ? S().stickY : S().stickX;
  // Between 0.25 and 0.5 the last direction holds, so a stick trembling near the threshold does
  // not press repeatedly. Values 0.6, 0.4, 0.6 press once; 0.6, 0.2, 0.6 press twice. A jump from
  // 0.6 to -0.6 presses the opposite arrow at once.
  int now = value > 0.5f ? 1 : value < -0.5f ? -1 : (value > -0.25f && value < 0.25f) ? 0 : last;
  if (now == last) return;
  // Stored before the return for 0, so that coming back to the middle arms the next press.
  last = now;
  if (now == 0) return;
  if (vertical) Queue(now > 0 ? "Down" : "Up", 0);  // the stick's y grows downward
  else Queue(now > 0 ? "Right" : "Left", 0);
}

bool KeyInput::HandleEvent(const SDL_Event& e) {
  auto& s = S();
  switch (e.type) {
    case SDL_KEYDOWN:
      // Asked before the repeat filter, which would otherwise swallow a held Backspace.
      if (TextInput::TakesKey(e.key.keysym.sym, e.key.keysym.mod)) {
        if (e.key.keysym.sym == SDLK_BACKSPACE) TextInput::Backspace();  // held, it repeats
        return true;
      }
      if (e.key.repeat && !Repeats(e.key.keysym.sym)) return true;
      KeyDown(SDL_GetKeyName(e.key.keysym.sym), ModsOf(e.key.keysym.mod));
      return true;
    case SDL_KEYUP: return true;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        // SDL's added event carries a device index but the removed event an instance id, so pads
        // are stored by instance id for the removal to find them.
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (s.pads.count(id)) SDL_GameControllerClose(pad);  // already open: SDL keeps one count per open
        else s.pads[id] = pad;
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = s.pads.find(e.cdevice.which); it != s.pads.end()) {
        SDL_GameControllerClose(it->second);
        s.pads.erase(it);
      }
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      PadButtonPress(static_cast<SDL_GameControllerButton>(e.cbutton.button));
      return true;
    case SDL_CONTROLLERBUTTONUP: return true;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        PadAxis(e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY, static_cast<float>(e.caxis.value) / 32767.f);
      return true;
    default: return TextInput::HandleEvent(e);
  }
}

void KeyInput::BeginFrame() {
  auto& s = S();
  // The swap leaves last frame's presses in the queue, and the clear drops them, so each press is
  // visible for one frame.
  s.frame.swap(s.queue);
  s.queue.clear();
}

void KeyInput::Reset() {
  auto& s = S();
  // The map holds plain pointers, so clearing it alone would leave the controllers open. After
  // this a pad is opened again only by a new added event.
  for (auto& [id, pad] : s.pads) SDL_GameControllerClose(pad);
  s.pads.clear();
  s.queue.clear();
  s.frame.clear();
  s.stickX = s.stickY = 0;
}

}  // namespace Tilora::Engine
