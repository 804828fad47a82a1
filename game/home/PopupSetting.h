// The settings popup: music and sound switches (icon and grey look follow the stored switch, and
// so does the mixer), the Symbols switch (shapes on the blocks from the next game on), the
// privacy page, and quitting the app. Where the daily board is there, a row for it too: the
// player's name on it, a switch to leave or join it, and Rename (the result card's name prompt).
#pragma once

#include "game/home/BasePopup.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tilora::Engine {
class Text;
}

namespace Tilora::Game::Online {
class BoardClient;
class BoardNamePrompt;
}  // namespace Tilora::Game::Online

namespace Tilora::Game::Home {

class PopupSetting : public BasePopup {
 public:
  static constexpr const char* PATH = "Home/PopupSetting";
  static constexpr const char* PRIVACY_SETTING = "privacyUrl";
  // How much taller the card grows for the board's row.
  static constexpr float BOARD_ROW_HEIGHT = 160.f;
  static constexpr const char* NOT_JOINED = "Not joined";

  // Builds the popup and applies the stored music and sound switches to the mixer. The board's
  // row follows the home screen's board client, when it has one.
  PopupSetting(Engine::Node* popupContainer, PopupKey popupKey, PopupManager* popupController);
  ~PopupSetting() override;

  std::string getPopupPath() const override { return PATH; }

  void onTurnMusic();
  void onTurnSound();
  void onTurnSymbols();
  // The stored switch applied to the icons, the button's look and the mixer.
  void TurnMusic();
  void TurnSound();
  void TurnSymbols();
  // The privacy page in the browser; only an https address is ever opened.
  void onLinkToPrivacy();
  // The orderly quit: the pause notice comes first.
  void onQuit();

  // The board's switch: leaves the board, or joins it (asking a name first when there is none).
  void onTurnBoard();
  // The name prompt, with the name the board shows now.
  void onRename();
  // Each frame: the name prompt's keys and field, and the row following the client.
  void Update();
  // The row shown (the board is there) and the name prompt open.
  bool BoardShown() const { return boardShown; }
  bool PromptOpen() const;

  Engine::Button* btnMusic = nullptr;
  Engine::Button* btnSound = nullptr;
  Engine::Button* btnQuit = nullptr;
  Engine::Node* icMusicOn = nullptr;
  Engine::Node* icMusicOff = nullptr;
  Engine::Node* icSoundOn = nullptr;
  Engine::Node* icSoundOff = nullptr;
  Engine::Button* btnSymbols = nullptr;
  Engine::Node* icSymbolsOn = nullptr;
  Engine::Node* icSymbolsOff = nullptr;
  Engine::Button* btnBoard = nullptr;
  Engine::Button* btnRename = nullptr;
  Engine::Node* icBoardOn = nullptr;
  Engine::Node* icBoardOff = nullptr;

 private:
  Engine::Node* Icon(Engine::Button* button, const char* name) const;
  // The row, its switch and the name as the client has them; the card grows for the row when
  // the board is there and is as it always was when not.
  void RefreshBoard();
  void LayOutBoard(bool shown);
  bool Joined() const;
  Online::BoardNamePrompt* Prompt();

  Online::BoardClient* client = nullptr;
  std::unique_ptr<Online::BoardNamePrompt> prompt;  // made the first time it is needed
  Engine::Node* boardRow = nullptr;
  Engine::Text* txtBoardName = nullptr;
  float nameFontSize = 0.f;
  bool boardShown = false;
  std::uint64_t shownRevision = 0;
  // The card's pieces where the template (and the Quit button's absence) put them.
  struct Placed {
    Engine::Node* node;
    float y;
  };
  std::vector<Placed> placed;
  float cardHeight = 0.f, shadowHeight = 0.f;
  Engine::Node* card = nullptr;
  Engine::Node* cardShadow = nullptr;
};

}  // namespace Tilora::Game::Home
