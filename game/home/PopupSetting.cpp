/*
 * Wires the settings card's buttons to stored switches, the privacy page, quitting and an optional
 * row for the online board. The constructor builds the template, looks up its nodes, shows the
 * stored states and then records the card's layout, in that order, because each step reads what
 * the one before left. From then on RefreshBoard brings the row in line with the board client; the
 * button handlers call it directly, and Update calls it when the client's revision has moved.
 * LayOutBoard works from the recorded places, so the row can come and go without the card
 * drifting.
 */
#include "game/home/PopupSetting.h"

#include "engine/assets/Settings.h"
#include "engine/core/Node.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameManager.h"
#include "game/common/SwitchButton.h"
#include "game/home/HomeManager.h"
#include "game/home/PopupManager.h"
#include "game/online/BoardClient.h"
#include "game/online/BoardNamePrompt.h"

#include <stdexcept>

namespace Tilora::Game::Home {

using Common::GameManager;
using Common::SwitchButton;

PopupSetting::PopupSetting(Engine::Node* container, PopupKey key, PopupManager* owner)
    : BasePopup(container, key, owner) {
  Build();
  btnMusic = FindButton("btnMusic");
  ExtensionMethod::SetAction(btnMusic, [this] { onTurnMusic(); });
  icMusicOff = Icon(btnMusic, "icMusicOff");
  icMusicOn = Icon(btnMusic, "icMusicOn");
  // Shows the stored switch at once; the button and both icons must have been found by now.
  TurnMusic();

  btnSound = FindButton("btnSound");
  ExtensionMethod::SetAction(btnSound, [this] { onTurnSound(); });
  icSoundOff = Icon(btnSound, "icSoundOff");
  icSoundOn = Icon(btnSound, "icSoundOn");
  TurnSound();

  btnSymbols = FindButton("btnSymbols");
  ExtensionMethod::SetAction(btnSymbols, [this] { onTurnSymbols(); });
  icSymbolsOff = Icon(btnSymbols, "icSymbolsOff");
  icSymbolsOn = Icon(btnSymbols, "icSymbolsOn");
  TurnSymbols();

  Engine::Button* btnPrivacy = FindButton("btnPrivacy");
  ExtensionMethod::SetAction(btnPrivacy, [this] { onLinkToPrivacy(); });

  btnQuit = FindButton("btnQuit");
  ExtensionMethod::SetAction(btnQuit, [this] { onQuit(); });
  if (!Engine::Application::canQuit()) {
    // No Quit where the app cannot end itself; the privacy button takes the middle of the space.
    Engine::Node* privacy = btnPrivacy->node();
    Engine::Vec3 p = privacy->localPosition();
    // Halfway between the two buttons: with privacy at -100 and Quit at -200, it ends at -150.
    p.y = (p.y + btnQuit->node()->localPosition().y) / 2;
    privacy->SetLocalPosition(p);
    btnQuit->node()->SetActive(false);
  }

  // The daily board's row: hidden, and the card as it was, until the client says the board is there.
  client = owner && owner->controller ? owner->controller->Board() : nullptr;
  boardRow = Find("boardRow");
  boardRow->SetActive(false);
  btnBoard = FindButton("btnBoard");
  ExtensionMethod::SetAction(btnBoard, [this] { onTurnBoard(); });
  icBoardOn = Icon(btnBoard, "icBoardOn");
  icBoardOff = Icon(btnBoard, "icBoardOff");
  btnRename = FindButton("btnRename");
  ExtensionMethod::SetAction(btnRename, [this] { onRename(); });
  txtBoardName = Find("txtBoardName")->GetComponent<Engine::Text>();
  if (!txtBoardName) throw std::runtime_error("template \"" + getPopupPath() + "\": \"txtBoardName\" has no text");
  // Kept because RefreshBoard shrinks the text for a wide name and needs the template's size to
  // start from again.
  nameFontSize = txtBoardName->fontSize;
  card = Find("card");
  cardShadow = Find("cardShadow");
  cardHeight = card->GetComponent<Engine::RectTransform>()->size.y;
  shadowHeight = cardShadow->GetComponent<Engine::RectTransform>()->size.y;
  // Recorded after the privacy button may have moved, and before RefreshBoard, whose layout starts
  // from these heights. The row itself is left out, since the others move around it.
  for (auto& child : card->children())
    if (child.get() != boardRow) placed.push_back({child.get(), child->localPosition().y});
  RefreshBoard();
}

// Defined here, where BoardNamePrompt is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
PopupSetting::~PopupSetting() = default;

// A template without the icon stops the build with an error naming the popup, the button and the
// icon, so the switches can use the pointers unchecked.
Engine::Node* PopupSetting::Icon(Engine::Button* button, const char* name) const {
  Engine::Node* n = button->node()->FindChild(name);
  if (!n)
    throw std::runtime_error("template \"" + getPopupPath() + "\": \"" + button->node()->name() + "\" has no \"" + name +
                             "\"");
  return n;
}

void PopupSetting::TurnMusic() { SwitchButton::Turn(SwitchButton::Setting::Music, btnMusic, icMusicOn, icMusicOff); }
void PopupSetting::TurnSound() { SwitchButton::Turn(SwitchButton::Setting::Sound, btnSound, icSoundOn, icSoundOff); }
void PopupSetting::TurnSymbols() {
  SwitchButton::Turn(SwitchButton::Setting::Symbols, btnSymbols, icSymbolsOn, icSymbolsOff);
}
void PopupSetting::onTurnMusic() { SwitchButton::onTurn(SwitchButton::Setting::Music, btnMusic, icMusicOn, icMusicOff); }
void PopupSetting::onTurnSound() { SwitchButton::onTurn(SwitchButton::Setting::Sound, btnSound, icSoundOn, icSoundOff); }
void PopupSetting::onTurnSymbols() {
  SwitchButton::onTurn(SwitchButton::Setting::Symbols, btnSymbols, icSymbolsOn, icSymbolsOff);
}

void PopupSetting::onLinkToPrivacy() {
  const std::string& url = Engine::Settings::Get(PRIVACY_SETTING);
  if (Engine::AndroidBridge::IsHttpsAddress(url)) Engine::Application::OpenURL(url);
}

void PopupSetting::onQuit() {
  GameManager::InstanceAudio()->playClicked();
  Engine::Application::Quit();
}

// The prompt does not exist until it is first needed, which counts as closed.
bool PopupSetting::PromptOpen() const { return prompt && prompt->IsOpen(); }

Online::BoardNamePrompt* PopupSetting::Prompt() {
  // Over everything on the home screen, the settings popup included.
  if (!prompt) prompt = std::make_unique<Online::BoardNamePrompt>(popupContainer, client);
  return prompt.get();
}

void PopupSetting::Update() {
  if (prompt) prompt->Update();
  // Comparing revisions keeps the text and layout work out of frames in which the client has not
  // changed.
  if (client && client->Revision() != shownRevision) RefreshBoard();
}

// On the board: opted in, under a name (a game goes on it only then).
bool PopupSetting::Joined() const { return client && client->OptedIn() && !client->Name().empty(); }

void PopupSetting::LayOutBoard(bool shown) {
  boardShown = shown;
  boardRow->SetActive(shown);
  // The row goes between the switches and the buttons below them: what is above it moves up
  // by half the row, what is below moves down by half, and the card grows by the row.
  const float rowY = boardRow->localPosition().y, half = shown ? BOARD_ROW_HEIGHT * 0.5f : 0.f;
  // Each height is worked out from the recorded one, not the current one, so repeated calls do not
  // add up. With the row at 0 and shown, a piece at 200 goes to 280 and one at -200 to -280, and
  // the card grows by 160. With the row hidden, half is 0 and the recorded places come back.
  for (const Placed& p : placed) {
    Engine::Vec3 at = p.node->localPosition();
    at.y = p.y + (p.y > rowY ? half : -half);
    p.node->SetLocalPosition(at);
  }
  card->GetComponent<Engine::RectTransform>()->size.y = cardHeight + 2.f * half;
  cardShadow->GetComponent<Engine::RectTransform>()->size.y = shadowHeight + 2.f * half;
}

void PopupSetting::RefreshBoard() {
  // Noted first, so that Update does not refresh again for a change this call already shows.
  if (client) shownRevision = client->Revision();
  const bool enabled = client && client->Enabled();
  // The layout is redone only when the board appears or goes; boardShown starts false, matching
  // the hidden row and untouched card of the constructor.
  if (enabled != boardShown) LayOutBoard(enabled);
  if (!enabled) return;
  const bool joined = Joined();
  SwitchButton::Show(joined, btnBoard, icBoardOn, icBoardOff);
  // The name is the player's own: it is drawn as plain text, smaller when it is wide.
  const Engine::Color white{1, 1, 1, 1}, label{0.86f, 0.84f, 1.f, 1.f};
  // An earlier wide name may have left a smaller size, so the full size is restored before the
  // width is measured.
  txtBoardName->fontSize = nameFontSize;
  txtBoardName->SetText(joined ? client->Name() : std::string(NOT_JOINED));
  txtBoardName->SetColor(joined ? white : label);
  const float room = txtBoardName->node()->GetComponent<Engine::RectTransform>()->size.x, wide = txtBoardName->TextWidth();
  // Scales by the overshoot: at size 40, a text 400 wide in a room of 300 is drawn at 30.
  if (wide > room) txtBoardName->fontSize = nameFontSize * room / wide;
}

// Leaves the board when joined. Otherwise it joins at once if a name is stored, or opens the
// prompt if none is.
void PopupSetting::onTurnBoard() {
  if (!client) return;
  GameManager::InstanceAudio()->playClicked();
  if (Joined()) {
    client->SetOptedIn(false);
  } else if (client->Name().empty()) {
    // The first time: a name, then the player is on the board.
    Prompt()->Open(Online::BoardNamePrompt::OfferedName(), [this] {
      // Opting in waits for the prompt's callback, so merely opening the prompt does not join the
      // board.
      client->SetOptedIn(true);
      RefreshBoard();
    });
  } else {
    client->SetOptedIn(true);
  }
  RefreshBoard();
}

// Changes the name without touching the opt-in, so a player who has left the board stays off it
// after renaming.
void PopupSetting::onRename() {
  if (!client) return;
  GameManager::InstanceAudio()->playClicked();
  const std::string& now = client->Name();
  Prompt()->Open(now.empty() ? Online::BoardNamePrompt::OfferedName() : now, [this] { RefreshBoard(); });
}

}  // namespace Tilora::Game::Home
