// The name the daily board shows for this player, asked before the first game goes on it: a
// popup with a text field, the rules in plain words, OK and Cancel. OK takes the name only when
// the board's client accepts it, else it says why and the field stays open. Return confirms,
// Escape (or the controller's B) cancels; a controller player can take the name offered.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Tilora::Engine {
class Node;
class Text;
}  // namespace Tilora::Engine

namespace Tilora::Game::Online {
class BoardClient;
}

namespace Tilora::Game::Play {

class BoardNamePrompt {
 public:
  static constexpr const char* PATH = "Play/UIGameplay/PopupBoardName";
  // The longest name the field takes, in characters.
  static constexpr int MAX_CHARS = 16;

  // Builds the popup hidden, last under `canvas`.
  BoardNamePrompt(Engine::Node* canvas, Online::BoardClient* client);
  ~BoardNamePrompt();
  BoardNamePrompt(const BoardNamePrompt&) = delete;
  BoardNamePrompt& operator=(const BoardNamePrompt&) = delete;

  // Shows the popup with `suggested` in the field and starts typing into it; `chosen` runs once
  // the client has taken a name.
  void Open(const std::string& suggested, std::function<void()> chosen);
  bool IsOpen() const;
  // Each frame while open: the field follows the text, the editor follows the field, Return confirms.
  void Update();

  void onOK();
  void onCancel();
  void onField();

 private:
  void Close();
  void ShowText();
  // Begins the entry with `text` over the field's box on screen (`begin`), or moves it there.
  void PlaceEditor(bool begin, const std::string& text);

  Online::BoardClient* client = nullptr;
  Engine::Node* popup = nullptr;
  Engine::Node* field = nullptr;
  Engine::Node* caret = nullptr;
  Engine::Text* txtField = nullptr;
  Engine::Text* txtPlaceholder = nullptr;
  Engine::Text* txtWhy = nullptr;
  std::function<void()> whenChosen;
  std::uint64_t shownRevision = 0;
  bool shownDrawsText = false;
  int framesOpen = 0;
  bool editing = false;  // the entry is this popup's
};

}  // namespace Tilora::Game::Play
