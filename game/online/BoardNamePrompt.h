// The name the daily board shows for this player, asked before the first game goes on it: a
// popup with a text field, the rules in plain words, OK and Cancel. OK takes the name only when
// the board's client accepts it, else it says why and the field stays open. Return confirms,
// Escape (or the controller's B) cancels; a controller player can take the name offered. The
// daily result card and the home screen's settings each hold one.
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

class BoardNamePrompt {
 public:
  static constexpr const char* PATH = "Play/UIGameplay/PopupBoardName";
  // The longest name the field takes, in characters.
  static constexpr int MAX_CHARS = 16;

  // Builds the popup hidden, last under `canvas`.
  BoardNamePrompt(Engine::Node* canvas, BoardClient* client);
  ~BoardNamePrompt();
  BoardNamePrompt(const BoardNamePrompt&) = delete;
  BoardNamePrompt& operator=(const BoardNamePrompt&) = delete;

  // Shows the popup with `suggested` in the field and starts typing into it; `chosen` runs once
  // the client has taken a name.
  void Open(const std::string& suggested, std::function<void()> chosen);
  bool IsOpen() const;
  // The name offered to a player who has none yet ("Player 4821"), so that a controller, which
  // cannot type, can take one.
  static std::string OfferedName();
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

  BoardClient* client = nullptr;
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

}  // namespace Tilora::Game::Online
