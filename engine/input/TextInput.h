// Typing text into one field at a time: a screen begins an entry over its field's box, the
// platform's editor takes the keys (SDL's text input events on the desktop, with the IME's
// window by the field; in the browser page a real <input> laid over the field, so a phone's
// keyboard opens with it and closes when it goes), and the screen reads the text back each
// frame. While an entry is open the keys that type are the entry's: they reach no shortcut and
// no focus ring. Return and Escape still come through KeyInput, for the screen to confirm or
// cancel with; the headless driver types with `type TEXT`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

union SDL_Event;

namespace Tilora::Engine {

class TextInput {
 public:
  // A field's box in render pixels, origin at the top-left.
  struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
  };
  // Where the platform edits the text. `show` opens (or moves) the editor over `box` with the
  // entry's text and its longest length in characters; `hide` closes it. `drawsText`: the editor
  // shows the text itself (the page's <input>), so the screen draws none over it.
  struct Editor {
    std::function<void(const std::string& text, Box box, int maxChars)> show;
    std::function<void()> hide;
    bool drawsText = false;
  };

  // Opens an entry holding `text` (cut to `maxChars` characters) over `box`; an entry already
  // open is moved there and keeps what was typed.
  static void Begin(const std::string& text, Box box, int maxChars);
  // The field moved (a resize, a turn of the phone): the editor follows.
  static void Place(Box box);
  static void End();
  static bool Active();
  static const std::string& Text();
  // Grows with every change of the text.
  static std::uint64_t Revision();
  static bool EditorDrawsText();

  // Feeding, by the platform's editor and the driver. Type adds at the end (characters past
  // the longest length and control characters are dropped); SetText replaces the whole text
  // (the page's <input>); Backspace takes the last character off.
  static void Type(std::string_view utf8);
  static void SetText(std::string_view utf8);
  static void Backspace();
  // True for a key that types while an entry is open (letters, digits, marks, space, the
  // keypad's, Backspace): it is the entry's and no shortcut's.
  static bool TakesKey(int sdlKeycode, int mods);
  // SDL_TEXTINPUT and SDL_TEXTEDITING; true when the event was one of them.
  static bool HandleEvent(const SDL_Event& e);

  static void SetEditor(Editor editor);
  // Closes the entry and forgets the editor.
  static void Reset();

  // UTF-8 helpers: the number of characters (code points), and the text cut to at most `n`.
  static std::size_t Characters(std::string_view utf8);
  static std::string FirstCharacters(std::string_view utf8, std::size_t n);
};

}  // namespace Tilora::Engine
