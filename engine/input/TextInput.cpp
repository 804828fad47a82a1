/*
 * Keeps the one text entry of the process in a function-local State that every method reaches
 * through S(). Text coming in from Begin, Type or SetText passes Printable and then
 * FirstCharacters, so the stored text has no control characters and at most maxChars code points.
 * Changed() bumps the revision and asks for a redraw, while Show() hands text, box and limit to
 * the editor's callback if one is set. Outside an open entry, feeding calls do nothing.
 */
#include "engine/input/TextInput.h"

#include "engine/core/Redraw.h"

#include <SDL.h>

#include <algorithm>

namespace Tilora::Engine {

namespace {
struct State {
  bool active = false;
  std::string text;
  int maxChars = 0;
  TextInput::Box box;
  std::uint64_t revision = 0;
  TextInput::Editor editor;
};
State& S() {
  static State s;
  return s;
}

// UTF-8 bytes of the form 10xxxxxx continue a character; the others start one.
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The text with control characters (C0, DEL, C1) taken out: a field holds one line of words.
std::string Printable(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) continue;
    // C1 controls are U+0080..U+009F: C2 80..C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0 &&
        Continuation(static_cast<unsigned char>(utf8[i + 1]))) {
      // Skips the second byte of the pair as well; left behind, it would be a stray continuation
      // byte.
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

void Changed() {
  ++S().revision;
  Redraw::Request();
}

void Show() {
  auto& s = S();
  if (s.editor.show) s.editor.show(s.text, s.box, s.maxChars);
}
}  // namespace

std::size_t TextInput::Characters(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += !Continuation(static_cast<unsigned char>(c));
  return n;
}

std::string TextInput::FirstCharacters(std::string_view utf8, std::size_t n) {
  std::size_t seen = 0, i = 0;
  for (; i < utf8.size(); ++i) {
    // Stops at the lead byte of character n + 1, so no character is split: "aéb" with n = 2 breaks
    // at byte 3 and keeps "aé".
    if (!Continuation(static_cast<unsigned char>(utf8[i])) && seen++ == n) break;
  }
  return std::string(utf8.substr(0, i));
}

void TextInput::Begin(const std::string& text, Box box, int maxChars) {
  auto& s = S();
  if (!s.active) {
    s.active = true;
    // A limit of zero or less becomes 1, which also keeps the casts to size_t from wrapping.
    s.maxChars = maxChars > 0 ? maxChars : 1;
    s.text = FirstCharacters(Printable(text), static_cast<std::size_t>(s.maxChars));
    Changed();
  }
  s.box = box;
  Show();
}

void TextInput::Place(Box box) {
  auto& s = S();
  if (!s.active || box == s.box) return;
  s.box = box;
  Show();
}

void TextInput::End() {
  auto& s = S();
  if (!s.active) return;
  // Cleared before hide runs, so a callback that feeds text or calls End again finds the entry
  // closed. The text itself stays readable until the next Begin or Reset.
  s.active = false;
  if (s.editor.hide) s.editor.hide();
  Changed();
}

bool TextInput::Active() { return S().active; }
const std::string& TextInput::Text() { return S().text; }
std::uint64_t TextInput::Revision() { return S().revision; }
bool TextInput::EditorDrawsText() { return S().active && S().editor.drawsText; }

void TextInput::Type(std::string_view utf8) {
  auto& s = S();
  if (!s.active) return;
  // The min keeps this unsigned subtraction from going below zero. With a limit of 10 and 8
  // characters held, room is 2.
  const std::size_t room = static_cast<std::size_t>(s.maxChars) - std::min(Characters(s.text), static_cast<std::size_t>(s.maxChars));
  const std::string add = FirstCharacters(Printable(utf8), room);
  if (add.empty()) return;
  s.text += add;
  Changed();
}

void TextInput::SetText(std::string_view utf8) {
  auto& s = S();
  if (!s.active) return;
  std::string next = FirstCharacters(Printable(utf8), static_cast<std::size_t>(s.maxChars));
  if (next == s.text) return;
  s.text = std::move(next);
  Changed();
}

void TextInput::Backspace() {
  auto& s = S();
  if (!s.active || s.text.empty()) return;
  // Steps back over continuation bytes to the lead byte: for "aé" (3 bytes) end goes from 2 to 1,
  // leaving "a".
  std::size_t end = s.text.size() - 1;
  while (end > 0 && Continuation(static_cast<unsigned char>(s.text[end]))) --end;
  s.text.resize(end);
  Changed();
}

bool TextInput::TakesKey(int key, int mods) {
  if (!S().active) return false;
  // Tested before the modifiers, so Ctrl+Backspace also belongs to the entry.
  if (key == SDLK_BACKSPACE) return true;
  if (mods & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return false;
  if (key >= 32 && key < 127) return true;
  switch (key) {
    case SDLK_KP_0: case SDLK_KP_1: case SDLK_KP_2: case SDLK_KP_3: case SDLK_KP_4:
    case SDLK_KP_5: case SDLK_KP_6: case SDLK_KP_7: case SDLK_KP_8: case SDLK_KP_9:
    case SDLK_KP_PERIOD: case SDLK_KP_MINUS: case SDLK_KP_PLUS: case SDLK_KP_MULTIPLY: case SDLK_KP_DIVIDE:
      return true;
    default:
      return false;
  }
}

bool TextInput::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_TEXTINPUT: Type(e.text.text); return true;
    case SDL_TEXTEDITING: return true;  // an IME's word in the making: the IME's window shows it
    default: return false;
  }
}

void TextInput::SetEditor(Editor editor) {
  auto& s = S();
  // The old editor must be hidden before it is overwritten, as its hide callback is lost with it.
  if (s.active && s.editor.hide) s.editor.hide();
  s.editor = std::move(editor);
  if (s.active) Show();
}

void TextInput::Reset() {
  // Runs first because hide is still needed; the assignment below then sets the revision back to
  // 0.
  End();
  S() = State{};
}

}  // namespace Tilora::Engine
